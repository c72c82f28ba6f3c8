/*
 * Runs two dialogs of the mass check: one creates or edits a parameter column, the other gathers
 * page lines, typed or loaded from a file. The column dialog copies a column into its widgets and
 * a font field, and writes nothing back until OK has passed the name check and the question about
 * a changed kind. It then works through the owning form, which adds the column to the grid, clears
 * old values and refreshes the view. The page dialog only hands out its lines. Both restore their
 * placement when built and save it in done, whichever way they close.
 */
#include "MassCheckDialogs.h"

#include "MassCheckCellDelegate.h"
#include "MassCheckParamsForm.h"
#include "audits/masscheck/MassCheckGrid.h"
#include "audits/masscheck/MassCheckStrings.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/components/ListLinesCheck.h"
#include "foundation/ui/components/ListTextEdit.h"
#include "foundation/ui/components/PlainTextMenu.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "web/params/ParamsCatalogue.h"
#include "web/ui/proxy/LinkLabel.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Placement keys: the constructor and done of a dialog must use the same one, or the saved
// position is not found again.
const QString kColumnPlacement = QStringLiteral("AddMassCheckParamWND");
const QString kPagesPlacement = QStringLiteral("AddPagesListWND");

// Hands the object back so that it can be created and named in one expression. The names have to
// be in place before LoadFormLanguage runs.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// Takes the parent for the button box from the OK button, so that button must already have been
// created with its dialog as parent.
QHBoxLayout *okCancelRow(QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(qx::DialogButtons(ok->parentWidget(), ok, cancel));
    return row;
}

// Packs the style into the bits that showFont unpacks: bold and underlined give 1 + 4 = 5. QFont
// reports a point size of -1 when it was set in pixels, which becomes 8 here. It carries no colour
// either, so the caller passes that in.
qx::MassCheckFont fromQFont(const QFont &f, uint32_t color)
{
    qx::MassCheckFont out;
    out.name = f.family();
    out.size = f.pointSize() > 0 ? f.pointSize() : 8;
    out.style = (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
    out.color = color;
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------- column dialog

TAddNewMassCheckParamForm::TAddNewMassCheckParamForm(TMassCheckParamsForm *owner, TMassCheckParamsColumn *column,
                                                     int gridColumn)
    : QDialog(owner), m_owner(owner), m_column(column), m_gridColumn(gridColumn)
{
    setObjectName(QStringLiteral("TAddNewMassCheckParamForm"));
    Label1 = named(new QLabel(QString::fromUtf8("Название значения"), this), "Label1");
    Edit1 = named(new QLineEdit(this), "Edit1");
    Label2 = named(new QLabel(QString::fromUtf8("Тип значения"), this), "Label2");
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    // The order matters: the index of an entry is stored as the column's FType and compared with
    // the Type constants.
    ComboBox1->addItems({QString::fromUtf8("Числовое значение"), QString::fromUtf8("Строковое значение"),
                         QString::fromUtf8("URL страницы")});
    Label3 = named(new QLabel(QString::fromUtf8("Операция"), this), "Label3");
    ComboBox2 = named(new QComboBox(this), "ComboBox2");
    ComboBox2->setMaxVisibleItems(20);
    CheckBox1 = named(new QCheckBox(QString::fromUtf8("Скрытая колонка значения"), this), "CheckBox1");
    Label4 = named(new QLabel(QString::fromUtf8("Шрифт значений колонки"), this), "Label4");
    Panel1 = named(new QPushButton(this), "Panel1");
    Panel1->setFlat(true);
    Button1 = named(new QPushButton(QStringLiteral("&OK"), this), "Button1");
    Button2 = named(new QPushButton(QString::fromUtf8("&Отмена"), this), "Button2");
    Button1->setDefault(true);
    // Push buttons in a dialog are auto-default, so without this Enter on the font button would
    // open the font dialog instead of pressing OK.
    Panel1->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(Label1, Edit1);
    form->addRow(Label2, ComboBox1);
    form->addRow(Label3, ComboBox2);
    form->addRow(Label4, Panel1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(CheckBox1);
    layout->addLayout(okCancelRow(Button1, Button2));

    // An empty result means the user cancelled, which Panel1Click takes as no change.
    chooseFont = [this](const QFont &current) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, current, this);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    LoadFormLanguage(this);
    // Set after the language load, so this title, which depends on whether a column is being
    // edited, is the one that stays.
    setWindowTitle(column ? qx::str::mc_edit_column.Text() : qx::str::mc_new_column.Text());
    if (column) {
        Edit1->setText(column->Name());
        // A stored type above 2 is shown as the last entry, the page URL.
        ComboBox1->setCurrentIndex(std::min<int>(column->FType, 2));
        // The list must be filled before the stored operation is selected, since loading it puts
        // the selection back on the first entry.
        loadOperations(ComboBox1->currentIndex());
        const int id = column->FType == TMassCheckParamsColumn::TypeNumber ? column->FAction : column->FStringAction;
        // An operation number beyond the list leaves the first entry selected, which UpdateOkState
        // does not accept.
        if (column->FType != TMassCheckParamsColumn::TypePageUrl && id < ComboBox2->count())
            ComboBox2->setCurrentIndex(id);
        CheckBox1->setChecked(!column->FVisible);
        m_font = column->FValFont;
    } else {
        ComboBox1->setCurrentIndex(0);
        loadOperations(0);
    }
    showFont();
    // Connected only after the widgets are filled. Otherwise setting the type above would run
    // ComboBox1Change during construction; the closing UpdateOkState sets the button once instead.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { UpdateOkState(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { UpdateOkState(); });
    connect(Panel1, &QPushButton::clicked, this, [this] { Panel1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    qx::LoadFormPositionAction(this, kColumnPlacement, 0);
    UpdateOkState();
}

TAddNewMassCheckParamForm::~TAddNewMassCheckParamForm() = default;

// The empty second argument of CreateActionList only selects the overload, for number or for
// string operations. A page URL has no operations, so its list stays empty, with index -1 and the
// box disabled.
void TAddNewMassCheckParamForm::loadOperations(int type)
{
    QStringList list;
    if (type == TMassCheckParamsColumn::TypeNumber)
        CreateActionList(list, TColumnDataAction{});
    else if (type == TMassCheckParamsColumn::TypeString)
        CreateActionList(list, TColumnDataStringAction{});
    // Keeps clearing and refilling from triggering UpdateOkState on a half-built list; callers
    // refresh the button themselves afterwards.
    const QSignalBlocker block(ComboBox2);
    ComboBox2->clear();
    ComboBox2->addItems(list);
    ComboBox2->setCurrentIndex(list.isEmpty() ? -1 : 0);
    ComboBox2->setEnabled(type != TMassCheckParamsColumn::TypePageUrl);
}

void TAddNewMassCheckParamForm::ComboBox1Change()
{
    loadOperations(ComboBox1->currentIndex());
    UpdateOkState();
}

// The first two operations do not count as a choice: index 1 keeps OK disabled, index 2 enables
// it. A page URL needs only a name, and a name made of spaces counts as empty.
void TAddNewMassCheckParamForm::UpdateOkState()
{
    const bool named = !Edit1->text().trimmed().isEmpty();
    const bool pageUrl = ComboBox1->currentIndex() == TMassCheckParamsColumn::TypePageUrl;
    const int op = ComboBox2->currentIndex();
    Button1->setEnabled(named && (pageUrl || op > 1));
}

// Follows the same size limits and style bits as MassCheckQFont, so the button previews the font
// as the grid will draw it.
void TAddNewMassCheckParamForm::showFont()
{
    QFont font(m_font.name);
    font.setPointSize(m_font.size > 0 ? std::min(m_font.size, 200) : 8);
    font.setBold(m_font.style & 1);
    font.setItalic(m_font.style & 2);
    font.setUnderline(m_font.style & 4);
    font.setStrikeOut(m_font.style & 8);
    Panel1->setFont(font);
    Panel1->setText(QStringLiteral("%1, %2").arg(m_font.name).arg(m_font.size));
}

void TAddNewMassCheckParamForm::Panel1Click()
{
    if (!chooseFont)
        return;
    if (const std::optional<QFont> font = chooseFont(Panel1->font())) {
        // The font dialog's result holds no colour, so the current one is carried over.
        m_font = fromQFont(*font, m_font.color);
        showFont();
    }
}

// Needs a column that is already in the grid, because its position is read from the header.
void TAddNewMassCheckParamForm::apply(TMassCheckParamsColumn *column, int gridColumn)
{
    column->RenameElement(Edit1->text().trimmed());
    column->FType = uint8_t(ComboBox1->currentIndex());
    // A page URL leaves the box at -1, which is stored as 0. Of the two action fields below, only
    // the one matching the type receives the number: a string column with operation 3 gets FAction
    // 0 and FStringAction 3.
    const uint8_t op = uint8_t(std::max(0, ComboBox2->currentIndex()));
    column->FAction = column->FType == TMassCheckParamsColumn::TypeNumber ? op : 0;
    column->FStringAction = column->FType == TMassCheckParamsColumn::TypeString ? op : 0;
    column->SetFFont(m_font);
    // The visual index is where the section stands now, which differs from the grid index once
    // sections have been moved.
    column->FPosition = m_owner->uList->header()->visualIndex(gridColumn);
    column->FVisible = !CheckBox1->isChecked();
    column->FModified = true;
}

// Works in a fixed order: check the name, create the column or settle a changed kind, apply the
// fields, save, refresh the grid, close. Each early return leaves the dialog open with the user's
// input.
void TAddNewMassCheckParamForm::Button1Click()
{
    if (!Button1->isEnabled())
        return;
    const QString name = Edit1->text().trimmed();
    TMassCheckParamsColumns &columns = *m_owner->Columns();
    // Finds the edited column's own index so that keeping its name is not taken for a duplicate.
    // For a new column the loop does not run and this stays -1.
    int32_t skip = -1;
    for (int32_t i = 0; m_column && i < columns.GetCount(); ++i)
        if (columns.GetColumn(i) == m_column)
            skip = i;
    if (columns.GetColumn(name, skip)) {
        m_owner->ShowMessage(qx::Format(qx::str::mc_column_exists, {qx::FormatArg::fromStr(Edit1->text())}));
        Edit1->setFocus();
        return;
    }
    TMassCheckParamsColumn *column = m_column;
    int grid = m_gridColumn;
    if (!column) {
        column = columns.AddColumn(name, true);
        if (!column)
            return;
        column->FWidth = 120;
        // The grid must know the column before apply reads its header position; the new column is
        // then the last one, so with five columns its index is 4.
        m_owner->ColumnAdded(column);
        grid = m_owner->Model()->columnCount() - 1;
    } else {
        const uint8_t type = uint8_t(ComboBox1->currentIndex());
        const int op = ComboBox2->currentIndex();
        const int oldId = column->FType == TMassCheckParamsColumn::TypeNumber ? column->FAction : column->FStringAction;
        // A page-URL column has no operation to compare, so an unchanged type is enough. For the
        // others, changing either the type or the operation counts as a new kind.
        const bool same = type == column->FType && (type == TMassCheckParamsColumn::TypePageUrl || op == oldId);
        // A column that was a page URL until now skips both the question and the clearing.
        if (!same && column->FType != TMassCheckParamsColumn::TypePageUrl) {
            // Asked before anything is written, so declining leaves the column and its values as
            // they were.
            if (!m_owner->ask(qx::str::mc_kind_changed))
                return;
            m_owner->ClearColumnValues(column->Identifier());
        }
    }
    apply(column, grid);
    QString error;
    // A failed save is reported, but the grid is still refreshed and the dialog closes with the
    // change held in memory.
    if (!column->SaveData(&error))
        m_owner->ShowMessage(error);
    m_owner->ColumnChanged(grid);
    accept();
}

// OK, cancel and closing the window all end up here, so the placement is saved on each way out,
// while the dialog is still open. The result of saving is ignored so that it cannot keep the
// dialog from closing.
void TAddNewMassCheckParamForm::done(int result)
{
    (void)qx::SaveFormPositionAction(this, kColumnPlacement);
    QDialog::done(result);
}

// ------------------------------------------------------------------------------------------ URL list

TAddPagesListForm::TAddPagesListForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAddPagesListForm"));
    setWindowTitle(QString::fromUtf8("Добавление страниц"));
    // The starting size, set before the saved placement is loaded at the end so that it does not
    // override it.
    resize(520, 400);
    Label1 = named(new QLabel(QString::fromUtf8("Список страниц (по одному на строку)"), this), "Label1");
    Memo1 = named(new qx::ListTextEdit(this), "Memo1");
    Memo1->setPlaceholderText(qx::kPageListExample); // a hint, never lines OK would add
    Label2 = named(new qx::LinkLabel(QString::fromUtf8("Загрузить из файла"), this), "Label2");
    connect(Label2, &qx::LinkLabel::Clicked, this, &TAddPagesListForm::Label2Click);
    // The menu's load command and the link above share Label2Click, so both go through the same
    // file chooser and error box.
    PopupMenu1 = qx::AttachPlainTextMenu(Memo1, [this] { Label2Click(); });
    Button1 = named(new QPushButton(QStringLiteral("&OK"), this), "Button1");
    Button2 = named(new QPushButton(QString::fromUtf8("&Отмена"), this), "Button2");
    Button1->setDefault(true);
    auto *top = new QHBoxLayout;
    top->addWidget(Label1, 1);
    top->addWidget(Label2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);
    layout->addLayout(okCancelRow(Button1, Button2));
    // A list with no URL adds nothing; lines that are none are named first.
    connect(Button1, &QPushButton::clicked, this, [this] {
        qx::AcceptWhenListFits(this, Memo1, PageLines(),
                               [](const QString &line) { return !qx::MassCheckUrlOfLine(line).isEmpty(); },
                               qx::kPageLineExample);
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Returns an empty path when the user cancels.
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, qx::str::mc_open_title.Text(), QString(),
                                            qx::str::mc_open_filter.Text());
    };
    showError = [this](const QString &text) {
        TDefaultMessageBox box(this);
        box.SetText(text);
        box.setsound(TDefaultMessageBox::mError);
        (void)box.Execute();
    };
    LoadFormLanguage(this);
    qx::LoadFormPositionAction(this, kPagesPlacement, 0);
}

TAddPagesListForm::~TAddPagesListForm() = default;

// Loads a path without showing the file dialog; a failure is passed back through the error
// argument instead of a message box.
bool TAddPagesListForm::LoadPagesFile(const QString &path, QString *error)
{
    return qx::LoadPlainTextFile(Memo1, path, error);
}

// Returns the raw lines, blank ones included: two addresses with an empty line between them give
// three entries, and an empty box gives one empty string. Callers have to pick out the usable
// lines, as the OK handler does with MassCheckUrlOfLine.
QStringList TAddPagesListForm::PageLines() const
{
    return Memo1->toPlainText().split(QLatin1Char('\n'));
}

void TAddPagesListForm::Label2Click()
{
    qx::LoadChosenPlainTextFile(Memo1, chooseFile, showError);
}

// As in the column dialog, the placement is stored before the base class closes the window, for OK
// and cancel alike.
void TAddPagesListForm::done(int result)
{
    (void)qx::SaveFormPositionAction(this, kPagesPlacement);
    QDialog::done(result);
}
