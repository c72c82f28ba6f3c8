/*
 * Shows named rows in a dialog, narrows them as the user types and offers the focused row once the
 * dialog is accepted. The dialog owns the rows in m_rows; the model holds a reference to them and
 * a list of visible indices, so m_rows must be filled before build() and left unchanged
 * afterwards. Row numbers are of two kinds, source rows (places in m_rows) and view rows (places
 * in the filtered list), and the model translates between them. Typed text goes through
 * FilterRegionRows to SetVisible and then FocusRow, and UpdateList switches OK to match the
 * selection.
 */
#include "SelectRegionForm.h"

#include "foundation/core/ValList.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qx::str {
QX_PROGRAM_STRING(sr_synonyms_caption, u"Синонимы для [%s]");
} // namespace qx::str

namespace qx {

// Matches by prefix; a blank filter keeps every row and chooses the first. Indices are appended in
// rising order, which RegionPickModel::ViewRow needs for its binary search.
RegionFilterResult FilterRegionRows(const std::vector<TIElementReg> &rows, const QString &filterText)
{
    RegionFilterResult out;
    const QString filter = filterText.toLower().trimmed();
    out.visible.reserve(rows.size());
    int exact = -1;
    for (int i = 0; i < int(rows.size()); ++i) {
        const QString &name = rows[size_t(i)].Name;
        if (!filter.isEmpty() && name.left(filter.size()).toLower().trimmed() != filter)
            continue;
        out.visible.push_back(i);
        // A kept name of the filter's length beats an earlier, longer one: with the rows "Омск
        // район" and "Омск" and the filter "омск", both stay visible and row 1 is chosen, not row
        // 0.
        if (exact < 0 && !filter.isEmpty() && name.size() == filter.size())
            exact = i;
    }
    if (!out.visible.empty())
        out.chosen = exact >= 0 ? exact : out.visible.front();
    return out;
}

// The visible rows of the picker: name and code.
class RegionPickModel : public QAbstractTableModel {
public:
    RegionPickModel(const std::vector<TIElementReg> &rows, QObject *parent) : QAbstractTableModel(parent), m_rows(rows)
    {
        m_visible.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            m_visible[i] = int(i);
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A flat table has no children, so a valid parent must report zero rows, or the tree view
        // would find rows below rows.
        return parent.isValid() ? 0 : int(m_visible.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        const TIElementReg &r = m_rows[size_t(m_visible[size_t(index.row())])];
        return index.column() == 0 ? r.Name : r.Code;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 2)
            return {};
        return m_headers[section];
    }
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override
    {
        // The base class defaults this role to EditRole, while headerData answers DisplayRole, so
        // both set the same caption.
        if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0 || section >= 2)
            return false;
        m_headers[section] = value.toString();
        emit headerDataChanged(orientation, section, section);
        return true;
    }
    void SetVisible(std::vector<int> visible)
    {
        // The reset makes the view and its selection model drop the old view rows, so the caller
        // has to set the focus again, as Edit1Change does.
        beginResetModel();
        m_visible = std::move(visible);
        endResetModel();
    }
    int SourceRow(int row) const { return row >= 0 && row < rowCount() ? m_visible[size_t(row)] : -1; }
    // Gives the view row of a source row, or -1 when it is filtered out. With m_visible 1, 4, 7,
    // source 4 gives 1; source 5 lands on 7 and gives -1.
    int ViewRow(int source) const
    {
        const auto it = std::lower_bound(m_visible.begin(), m_visible.end(), source);
        return it != m_visible.end() && *it == source ? int(it - m_visible.begin()) : -1;
    }

private:
    const std::vector<TIElementReg> &m_rows;
    std::vector<int> m_visible;
    QString m_headers[2] = {QStringLiteral("Название"), QStringLiteral("Код\\Параметр")};
};

} // namespace qx

TSelectRegionForm::TSelectRegionForm(QWidget *parent, std::vector<qx::TIElementReg> rows, int focus)
    : QDialog(parent), m_rows(std::move(rows))
{
    build();
    FocusRow(focus);
}

namespace {

// Null values are skipped, so `focus` counts the rows made, not places in the value list: with
// only value 0 null and value 2 the first match, focus is 1. The match is exact, letter case
// included. A null `list` fails the cast and gives no rows.
std::vector<qx::TIElementReg> synonymRows(TObject *list, const QString &word, int &focus)
{
    std::vector<qx::TIElementReg> rows;
    focus = -1;
    auto *values = dynamic_cast<TValList *>(list);
    if (!values)
        return rows;
    for (int32_t i = 0; i < values->GetCount(); ++i) {
        const TVal *v = values->GetVal(i);
        if (!v)
            continue;
        rows.push_back({v->AsString(), v->Key, 0});
        if (focus < 0 && rows.back().Name == word)
            focus = int(rows.size()) - 1;
    }
    return rows;
}

} // namespace

TSelectRegionForm::TSelectRegionForm(QWidget *parent, TObject *list, const QString &word) : QDialog(parent)
{
    int focus = -1;
    m_rows = synonymRows(list, word, focus);
    build();
    // Follows build(), which sets the region caption and would overwrite this one.
    setWindowTitle(qx::str::sr_synonyms_caption.Text().replace(QStringLiteral("%s"), word));
    m_list->setColumnHidden(1, true);
    FocusRow(focus);
}

TSelectRegionForm::~TSelectRegionForm() = default;

void TSelectRegionForm::build()
{
    setObjectName(QStringLiteral("TSelectRegionForm"));
    setWindowTitle(QStringLiteral("Выбор региона"));
    resize(420, 460);
    m_model = new qx::RegionPickModel(m_rows, this);
    auto *layout = new QVBoxLayout(this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("uList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setModel(m_model);
    m_list->header()->resizeSection(0, 260);
    layout->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Button2"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("Button1"));
    buttons->addWidget(qx::DialogButtons(this, m_ok, m_cancel));
    layout->addLayout(buttons);

    connect(m_edit, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_list, &QTreeView::doubleClicked, this, [this] { Button2Click(); });
    // The selection model comes with setModel, so these connections have to be made after it.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateList(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateList(); });
    // A reset clears the selection without selection signals, so OK has to be refreshed from here.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { UpdateList(); });
    LoadFormLanguage(this);
    UpdateList();
}

void TSelectRegionForm::FocusRow(int row)
{
    const int viewRow = m_model->ViewRow(row);
    if (viewRow < 0) {
        m_list->selectionModel()->clearCurrentIndex();
        m_list->clearSelection();
        UpdateList();
        return;
    }
    const QModelIndex index = m_model->index(viewRow, 0);
    // Whole rows must be selected, because selectedRows() in UpdateList counts only rows selected
    // in all their columns.
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(index, QAbstractItemView::PositionAtTop);
    UpdateList();
}

int TSelectRegionForm::focusedSource() const
{
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    return current.isValid() ? m_model->SourceRow(current.row()) : -1;
}

// Points into m_rows, so the result must not outlive the dialog.
const qx::TIElementReg *TSelectRegionForm::FocusedRow() const
{
    const int row = focusedSource();
    return row >= 0 ? &m_rows[size_t(row)] : nullptr;
}

int TSelectRegionForm::VisibleCount() const
{
    return m_model->rowCount();
}

void TSelectRegionForm::Edit1Change()
{
    // The chosen row is a source row, so it keeps its meaning after SetVisible renumbers the view
    // rows; -1, when nothing matches, leaves OK disabled.
    qx::RegionFilterResult result = qx::FilterRegionRows(m_rows, m_edit->text());
    m_model->SetVisible(std::move(result.visible));
    FocusRow(result.chosen);
}

// Moves the list's focus while the keyboard focus stays in the filter box. The two keys are used
// up even when no row is visible.
bool TSelectRegionForm::Edit1KeyDown(int key)
{
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    const int count = m_model->rowCount();
    if (count > 0) {
        const QModelIndex current = m_list->selectionModel()->currentIndex();
        // With nothing focused, the first key press takes the row at the top of the viewport
        // without stepping, or row 0 if none is found there. Otherwise the step stops at the ends:
        // among 3 rows, Down on row 2 stays at 2.
        int row = current.isValid() ? current.row() : m_list->indexAt(QPoint(0, 0)).row();
        if (row < 0)
            row = 0;
        else if (current.isValid())
            row = key == Qt::Key_Up ? std::max(0, row - 1) : std::min(count - 1, row + 1);
        const QModelIndex index = m_model->index(row, 0);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_list->scrollTo(index);
    }
    UpdateList();
    return true;
}

void TSelectRegionForm::UpdateList()
{
    if (!m_ok || !m_list->selectionModel())
        return;
    const bool focused = m_list->selectionModel()->currentIndex().isValid();
    // Extended selection lets several rows be marked, but the dialog offers just one: two selected
    // rows turn OK off.
    m_ok->setEnabled(focused && m_list->selectionModel()->selectedRows().size() == 1);
}

void TSelectRegionForm::Button2Click()
{
    const qx::TIElementReg *row = FocusedRow();
    if (!row)
        return;
    if (m_acceptCheck && !m_acceptCheck(*row))
        return;
    // Set before accept(), which emits signals whose receivers may read Tag.
    Tag = 1;
    accept();
}

void TSelectRegionForm::Button1Click()
{
    Tag = 0;
    reject();
}

bool TSelectRegionForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress &&
        Edit1KeyDown(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TSelectRegionForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_edit->setFocus();
}

void qx::RegisterSelectRegionFormInCatalog()
{
    // The factory passes one sample row and no focus, so OK starts disabled until a row is chosen.
    RegisterCatalogWindow({QStringLiteral("TSelectRegionForm"),
                           [](QWidget *parent) -> QWidget * {
                               return new TSelectRegionForm(parent, std::vector<TIElementReg>{{QStringLiteral("Москва"), QStringLiteral("213"), 0}});
                           },
                           QStringLiteral("Button2")});
}
