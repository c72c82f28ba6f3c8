/*
 * Lists the synonymizer's bases in a table and lets the user create, rename, activate, delete and
 * edit them. A row holds a key, a count and an error text; the name and the active mark stay in
 * the engine and are asked for by key at each paint. The first show starts a timer whose shot runs
 * the loader under a modal wait window; the loader checks the bases on its thread and passes every
 * row to the window through DoSynchronize. The button handlers refresh the button states, take the
 * selected row, call into the engine's helpers and then bring the table into line. One name dialog
 * serves both creating and renaming.
 */
#include "SynonimizerDataBasesListForm.h"

#include "BaseListHooks.h"

#include "foundation/core/ValList.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "texttools/synonymizer/DictDownloadStrings.h"
#include "texttools/synonymizer/Synonimizer.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using qx::synbaselist::BaseRow;

namespace {
// The constructor loads the window's placement under this name and done() saves it under the same
// one; the two must stay equal.
const QString kListPlacement = QStringLiteral("SynBaseListControlWND");

// Replaces the first "%s" and no other, and returns a pattern without one unchanged: "Delete %s?"
// with "a.txt" gives "Delete a.txt?". The value is inserted as it is, so a "%s" or "%1" inside a
// file name is not expanded.
QString fillS(QString pattern, const QString &value)
{
    const qsizetype i = pattern.indexOf(QStringLiteral("%s"));
    if (i >= 0)
        pattern.replace(i, 2, value);
    return pattern;
}
} // namespace

// Name dialog -------------------------------------------------------------------------------------------

TSynonimDataBaseSetNameForm::TSynonimDataBaseSetNameForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSynonimDataBaseSetNameForm"));
    setWindowTitle(QString::fromUtf8("Укажите имя базы"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QString::fromUtf8("Укажите имя базы словаря"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(QString::fromUtf8("База словаря #1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2 = new QLabel(QString::fromUtf8("Файл базы"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(QStringLiteral("newbase"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: gray"));
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Label3)})
        layout->addWidget(w);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QString::fromUtf8("&Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(qx::DialogButtons(this, Button1, Button2));
    layout->addLayout(buttons);
    // Both fields are watched so that a typed bracket is refused before it enters the text.
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { updateState(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { updateState(); });
    // accept is virtual, so the click ends up in the override below, which cleans the title and
    // checks it again.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(340);
    LoadFormLanguage(this);
    // The fields got their preset texts before the signals were connected, so the label and the OK
    // button have to be brought up to date by hand.
    updateState();
}

// After an accepted exec this is the title with its brackets already stripped by accept().
QString TSynonimDataBaseSetNameForm::Title() const { return Edit1->text(); }
QString TSynonimDataBaseSetNameForm::FileField() const { return Edit2->text(); }

// Prepares the dialog for an existing base: the file is shown but locked, so just the title can
// change. The closing updateState is not redundant, as QLineEdit sends no textChanged when the new
// text equals the old.
void TSynonimDataBaseSetNameForm::SetForRename(const QString &title, const QString &file)
{
    Edit1->setText(title);
    Edit2->setText(file);
    Edit2->setEnabled(false);
    updateState();
}

// Derives the result label and the OK button from the two fields. The button's enabled state is
// the record of validity that accept() reads, so it must be refreshed after each change of either
// field.
void TSynonimDataBaseSetNameForm::updateState()
{
    Label3->setText(qx::synbaselist::ResultFileLabel(Edit2->text()));
    Button1->setEnabled(qx::synbaselist::NameDialogAcceptable(Edit1->text(), Edit2->text()));
}

void TSynonimDataBaseSetNameForm::accept()
{
    // A paste does not pass the key filter, so brackets can still be in the title here. Stripping
    // them may leave a title that no longer passes, hence the second check before the dialog
    // closes.
    Edit1->setText(qx::synbaselist::StripBrackets(Edit1->text()));
    updateState();
    if (!Button1->isEnabled())
        return;
    QDialog::accept();
}

bool TSynonimDataBaseSetNameForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Edit1 || watched == Edit2) && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Keys such as arrows and Shift carry no text and pass through. Returning true swallows
        // the bracket, so the field never sees it.
        if (text.size() == 1 && qx::synbaselist::IsBracket(text.at(0))) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSynonimDataBaseSetNameForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    updateState();
    // Done after the base class's showEvent, which may place the dialog itself. With the parent's
    // centre at (500, 400) and a dialog of 340 by 200, whose own centre is (169, 99), the top left
    // corner goes to (331, 301).
    if (parentWidget())
        move(parentWidget()->frameGeometry().center() - rect().center());
    Edit1->setFocus();
}

// Rows model ------------------------------------------------------------------------------------------------

class SynBaseRowsModel : public QAbstractTableModel {
public:
    // The engine is not owned and may be null: names are then empty, no row is marked active and
    // sorting does nothing.
    SynBaseRowsModel(TSynonimizer *engine, QObject *parent) : QAbstractTableModel(parent), m_engine(engine)
    {
        m_headers = {QString::fromUtf8("База"), QString::fromUtf8("Имя файла"), QString::fromUtf8("Кол-во слов")};
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 3)
            return m_headers[section];
        return {};
    }
    bool setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role) override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 3)
            return false;
        m_headers[section] = value.toString();
        emit headerDataChanged(o, section, section);
        return true;
    }
    QString text(int row, int column) const
    {
        const BaseRow &r = rows[size_t(row)];
        switch (column) {
        case 0: {
            // The name is looked up at each call and not stored in the row, so a rename needs no
            // more than a repaint. A base named "Main" with the error "no file" is shown as "Main
            // [no file]".
            const QString name = m_engine ? qx::synbaselist::EntryName(*m_engine, r.key) : QString();
            return r.error.isEmpty() ? name : name + QStringLiteral(" [") + r.error + u']';
        }
        case 1:
            return r.key;
        default:
            // An empty count means that the row holds none, which is not the same as a counted
            // "0".
            return r.count.isEmpty() ? QStringLiteral("Unlnow") : r.count;
        }
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const BaseRow &r = rows[size_t(index.row())];
        const bool active = m_engine && qx::synbaselist::EntryActive(*m_engine, r.key);
        switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), index.column());
        case Qt::ForegroundRole:
            // An error colours the whole row red, before the colours of single columns are
            // considered.
            if (!r.error.isEmpty())
                return QColor(Qt::red);
            if (index.column() == 0)
                return m_engine && qx::synbaselist::EntryReadOnly(*m_engine, r.key) ? QColor(0, 64, 128) : QVariant();
            if (index.column() == 1)
                return QColor(Qt::gray);
            // A count of "15" is blue, while "0" and an empty count are both red.
            return !r.count.isEmpty() && r.count != u"0" ? QColor(Qt::blue) : QColor(Qt::red);
        case Qt::FontRole:
            if (active) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::DecorationRole:
            if (index.column() != 0)
                return {};
            return QApplication::style()->standardIcon(!r.error.isEmpty() ? QStyle::SP_MessageBoxCritical
                                                       : active           ? QStyle::SP_DialogApplyButton
                                                                          : QStyle::SP_FileIcon);
        default:
            return {};
        }
    }
    void sortRows()
    {
        if (!m_engine)
            return;
        beginResetModel();
        // Descending order swaps the arguments instead of negating the result: a negated RowLess
        // would be true for equal rows in both directions, which std::stable_sort does not allow.
        // Rows that compare equal keep their earlier order.
        std::stable_sort(rows.begin(), rows.end(), [this](const BaseRow &a, const BaseRow &b) {
            return ascending ? qx::synbaselist::RowLess(*m_engine, sortColumn, a, b)
                             : qx::synbaselist::RowLess(*m_engine, sortColumn, b, a);
        });
        // A reset makes the view forget its current and selected row, so the caller has to select
        // it again by key.
        endResetModel();
    }
    // Tells the view that all three columns of a row need repainting. Whoever writes into rows
    // directly must call this, as the model can't notice the write.
    void changed(int row)
    {
        emit dataChanged(index(row, 0), index(row, 2));
    }
    void reset(std::vector<BaseRow> r)
    {
        beginResetModel();
        rows = std::move(r);
        endResetModel();
    }
    // The new row goes to the end whatever the current sorting is, so with 3 rows it becomes row
    // 3. Qt requires the range to be announced before the vector changes.
    void append(const BaseRow &r)
    {
        beginInsertRows({}, int(rows.size()), int(rows.size()));
        rows.push_back(r);
        endInsertRows();
    }
    // The row is not checked and must exist; the view is told before the erase and after it.
    void remove(int row)
    {
        beginRemoveRows({}, row, row);
        rows.erase(rows.begin() + row);
        endRemoveRows();
    }

    std::vector<BaseRow> rows;
    int sortColumn = 0;
    bool ascending = true;

private:
    TSynonimizer *m_engine;
    QStringList m_headers;
};

// Base list window ----------------------------------------------------------------------------------------

TSynonimizerDataBasesListForm::TSynonimizerDataBasesListForm(TSynonimizer *engine, TSynonimizerTextForm *window,
                                                             QWidget *parent)
    : QDialog(parent), m_engine(engine), m_window(window)
{
    setObjectName(QStringLiteral("TSynonimizerDataBasesListForm"));
    setWindowTitle(QString::fromUtf8("Список баз синонимов"));
    resize(640, 360);
    auto *layout = new QGridLayout(this);
    List = new QTreeView(this);
    List->setObjectName(QStringLiteral("VirtualStringTree1"));
    List->setRootIsDecorated(false);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_model = new SynBaseRowsModel(engine, this);
    List->setModel(m_model);
    List->header()->setSectionsClickable(true);
    List->header()->resizeSection(0, 260);
    List->header()->resizeSection(1, 170);
    qx::KeepCaptionsInView(List->header(), 0);
    // The list spans grid rows 0 to 6; the close button stands alone in row 7, below it.
    layout->addWidget(List, 0, 0, 7, 1);
    auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // An auto-default button would become the default one on gaining the focus; with this off,
        // Enter in the list keeps meaning the close button.
        b->setAutoDefault(false);
        return b;
    };
    Button2 = button("Button2", "&Создать новую базу");
    Button3 = button("Button3", "&Удалить базу");
    Button4 = button("Button4", "&Выбрать активной");
    Button5 = button("Button5", "&Изменить имя");
    Button6 = button("Button6", "&Редактировать базу");
    Button1 = button("Button1", "&Закрыть");
    Button1->setDefault(true);
    int at = 0;
    for (QPushButton *b : {Button2, Button3, Button4, Button5, Button6})
        layout->addWidget(b, at++, 1);
    // Row 5 is empty and takes the spare height, which holds the five action buttons in rows 0 to
    // 4 together at the top.
    layout->setRowStretch(5, 1);
    layout->addWidget(Button1, 7, 1);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(List->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        // The focused row is the one the buttons act on: a row that takes the focus without a click (the
        // list gaining the focus, the neighbour of a deleted row) is selected with it.
        if (current.isValid() && !List->selectionModel()->isRowSelected(current.row()))
            List->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        UpdateButtonState();
    });
    // SelectedRow depends on the selection as well as on the current row, and either can change
    // without the other, so both signals refresh the buttons.
    connect(List->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtonState(); });
    connect(List, &QTreeView::doubleClicked, this, [this] { Button6Click(); });
    // A click on the current sort column turns the direction round; a click on another column
    // changes the column and keeps the direction. As sorting starts at column 0 ascending, the
    // very first click on that column gives descending order.
    connect(List->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == m_model->sortColumn)
            m_model->ascending = !m_model->ascending;
        else
            m_model->sortColumn = column;
        // The key is remembered because row numbers mean nothing after the sort: a row at 0 of 5
        // may end up at 4. With no row selected the key is empty.
        const QString key = SelectedRow() >= 0 ? m_model->rows[size_t(SelectedRow())].key : QString();
        m_model->sortRows();
        for (size_t i = 0; i < m_model->rows.size(); ++i)
            if (m_model->rows[i].key == key)
                SelectRow(int(i));
        UpdateButtonState();
    });

    // The check runs once, half a second after the show, so the window can appear before the modal
    // wait window covers it.
    Timer1.setSingleShot(true);
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, [this] { CheckBases(); });
    LoadFormLanguage(this);
    qx::LoadFormPositionAction(this, kListPlacement, 0);
    UpdateButtonState();
}

TSynonimizerDataBasesListForm::~TSynonimizerDataBasesListForm() = default;

const std::vector<BaseRow> &TSynonimizerDataBasesListForm::Rows() const { return m_model->rows; }

// Gives a row only when exactly one is selected and it is also the current one, otherwise -1.
// Callers must test for -1 before using it as an index, since the cast to size_t would turn it
// into a huge number.
int TSynonimizerDataBasesListForm::SelectedRow() const
{
    const QModelIndexList selected = List->selectionModel()->selectedRows();
    if (selected.size() != 1)
        return -1;
    const QModelIndex current = List->currentIndex();
    return current.isValid() && current.row() == selected[0].row() ? current.row() : -1;
}

void TSynonimizerDataBasesListForm::SelectRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    // Current row and selection are set together, as SelectedRow returns -1 when they differ.
    List->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    List->scrollTo(index, QAbstractItemView::PositionAtTop);
}

QString TSynonimizerDataBasesListForm::CellText(int row, int column) const { return m_model->text(row, column); }

// Without a single selected row or without an engine the default ButtonStates apply. Editing also
// needs the synonymizer window, which hosts the editor, while creating a base needs just the
// engine and no row.
void TSynonimizerDataBasesListForm::UpdateButtonState()
{
    const int row = SelectedRow();
    qx::synbaselist::ButtonStates s;
    if (row >= 0 && m_engine)
        s = qx::synbaselist::StatesFor(*m_engine, m_model->rows[size_t(row)]);
    Button3->setEnabled(s.remove);
    Button4->setEnabled(s.activate);
    Button5->setEnabled(s.rename);
    Button6->setEnabled(s.edit && m_window);
    Button2->setEnabled(m_engine != nullptr);
}

void TSynonimizerDataBasesListForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A load that has already begun is not repeated on later shows. Showing the window again
    // before the shot merely restarts the 500 ms.
    if (!m_loaded && m_engine)
        Timer1.start();
}

void TSynonimizerDataBasesListForm::done(int result)
{
    // The placement is saved on the first call alone, even if the dialog is finished more than
    // once.
    if (!m_placed) {
        m_placed = true;
        (void)qx::SaveFormPositionAction(this, kListPlacement);
    }
    QDialog::done(result);
}

void TSynonimizerDataBasesListForm::CheckBases()
{
    if (m_loaded || !m_engine)
        return;
    // Set before the modal loop below: events keep running during exec, and a second call must
    // find the load already taken.
    m_loaded = true;
    TGraphWaitWindowCreateForm wait(this);
    m_model->reset({});
    auto loader = qx::MakeWorker<TSynonimizerDataBaseListLoader>(&wait, this, m_engine);
    wait.SetWorker(loader.get());
    wait.exec();
    // The loader keeps plain pointers to the wait window and to this form, so it is dropped while
    // both still exist.
    loader.reset();
    UpdateButtonState();
}

// Painting is off while rows stream in, so each append does not redraw the list. EndRows must
// follow, or the list stays frozen.
void TSynonimizerDataBasesListForm::BeginRows() { List->setUpdatesEnabled(false); }

void TSynonimizerDataBasesListForm::AppendRow(const BaseRow &row) { m_model->append(row); }

void TSynonimizerDataBasesListForm::EndRows()
{
    List->setUpdatesEnabled(true);
    UpdateButtonState();
}

// Counts one base again after its editor was open. The fresh result replaces the whole row, so it
// can bring an error text as well as a new count.
void TSynonimizerDataBasesListForm::CheckCountInBase(const QString &key)
{
    for (size_t i = 0; i < m_model->rows.size(); ++i) {
        BaseRow &row = m_model->rows[i];
        // A row that already shows an error is left alone, and so is a key the engine no longer
        // has an entry for.
        if (row.key != key || !row.error.isEmpty() || !qx::synbaselist::Entry(*m_engine, key))
            continue;
        // The count runs on the GUI thread and blocks the window, hence the busy cursor until the
        // end of this pass.
        qx::BusyCursor busy;
        row = qx::synbaselist::CheckBase(*m_engine, key);
        m_model->changed(int(i));
    }
    UpdateButtonState();
}

void TSynonimizerDataBasesListForm::Button2Click()
{
    // Each handler refreshes the states and then asks its own button whether the action is
    // allowed, because it can be called without a click: a double click on the list reaches
    // Button6Click even when that button is disabled.
    UpdateButtonState();
    if (!Button2->isEnabled())
        return;
    TSynonimDataBaseSetNameForm dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString file;
    QString error;
    // An exception is turned into an error text here, so both kinds of failure end in the same
    // message and none escapes into Qt's event loop.
    try {
        error = qx::synbaselist::CreateBase(*m_engine, dialog.Title(), dialog.FileField(), file);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty()) {
        qx::BaseListMessage(this, error);
        return;
    }
    // CreateBase has filled `file`, which becomes the row's key. The count is set to "0" directly,
    // without opening the new base to count it.
    m_model->append(BaseRow{file, QStringLiteral("0"), QString()});
    SelectRow(int(m_model->rows.size()) - 1);
    UpdateButtonState();
}

void TSynonimizerDataBasesListForm::Button3Click()
{
    UpdateButtonState();
    const int row = SelectedRow();
    if (!Button3->isEnabled() || row < 0)
        return;
    // A copy and not a reference, as the row is erased below while the key is still in use up to
    // the deletion.
    const QString key = m_model->rows[size_t(row)].key;
    if (!qx::BaseListConfirm(this, fillS(qx::str::synbasedeletequestion, key)))
        return;
    // The engine comes first: removing the row moves the current one, and that signal at once asks
    // the engine for the button states of the neighbour.
    qx::synbaselist::DeleteBase(*m_engine, key);
    m_model->remove(row);
    UpdateButtonState();
}

void TSynonimizerDataBasesListForm::Button4Click()
{
    UpdateButtonState();
    const int row = SelectedRow();
    if (!Button4->isEnabled() || row < 0)
        return;
    qx::synbaselist::ActivateBase(*m_engine, m_model->rows[size_t(row)].key);
    if (m_window)
        m_window->ShowStartDataInfo();
    m_model->changed(0);
    // The active mark leaves one row and enters another, and neither needs to be row 0, so the
    // whole visible list is repainted.
    List->viewport()->update();
    UpdateButtonState();
}

void TSynonimizerDataBasesListForm::Button5Click()
{
    UpdateButtonState();
    const int row = SelectedRow();
    if (!Button5->isEnabled() || row < 0)
        return;
    const QString key = m_model->rows[size_t(row)].key;
    TSynonimDataBaseSetNameForm dialog(this);
    // The key doubles as the file name shown in the locked field.
    dialog.SetForRename(qx::synbaselist::EntryName(*m_engine, key), key);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The order of the tests matters: the start information is refreshed only after a successful
    // rename, and then only if that base is the active one and there is a window to show it.
    if (qx::synbaselist::RenameBase(*m_engine, key, dialog.Title()) && qx::synbaselist::EntryActive(*m_engine, key) &&
        m_window)
        m_window->ShowStartDataInfo();
    // The row itself holds no name, so a repaint is enough to fetch the new one.
    m_model->changed(row);
    UpdateButtonState();
}

void TSynonimizerDataBasesListForm::Button6Click()
{
    UpdateButtonState();
    const int row = SelectedRow();
    if (!Button6->isEnabled() || row < 0 || !m_window)
        return;
    // Kept as a key and not as a row number, since CheckCountInBase looks the row up again after
    // the editor returns.
    const QString key = m_model->rows[size_t(row)].key;
    // Counted again whatever the editor says: the base may have been filled (by an import of another
    // program, a built base put in place) since this list counted it.
    (void)m_window->ShowBaseControllerForm(key);
    CheckCountInBase(key);
}

// Loader -------------------------------------------------------------------------------------------------

TSynonimizerDataBaseListLoader::TSynonimizerDataBaseListLoader(TGraphWaitWindowCreateForm *wait,
                                                               TSynonimizerDataBasesListForm *form,
                                                               TSynonimizer *engine)
    : m_wait(wait), m_form(form), m_engine(engine)
{
    // The keys are read here, on the GUI thread; the thread only opens the files.
    if (TValList *list = engine->BaseList())
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (list->GetVal(i)->AsList())
                m_keys.append(list->GetVal(i)->Key);
}

void TSynonimizerDataBaseListLoader::PrepereToAction()
{
    m_wait->WorkerPrepared(this);
    m_wait->StartCopyTimer();
}

void TSynonimizerDataBaseListLoader::DoActionDataList()
{
    DoSynchronize([this] { m_form->BeginRows(); });
    // Running is asked before each base, so a stop takes effect between two bases; the one being
    // checked is finished and the rows added so far stay.
    for (qsizetype i = 0; i < m_keys.size() && Running(); ++i) {
        m_wait->SetStatusText(qx::str::synbaselistinit);
        m_wait->SetPercent(int32_t(GetPosX(i + 1, m_keys.size())));
        const BaseRow row = qx::synbaselist::CheckBase(*m_engine, m_keys[i]);
        // The row is captured by value, so the call made through DoSynchronize works on its own
        // copy and not on this loop's local.
        DoSynchronize([this, row] { m_form->AppendRow(row); });
    }
}

// EndRows undoes the BeginRows of the action and turns painting back on before the wait window is
// told that the work is over.
void TSynonimizerDataBaseListLoader::FinishedAction()
{
    m_form->EndRows();
    m_wait->WorkerFinished(QString());
}
