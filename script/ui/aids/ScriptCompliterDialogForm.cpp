/*
 * Shows completion entries as a two-column list at an editor's caret and signals when the user
 * picks one. SetItems stores the entries and fill turns them into rows, each carrying its index
 * into m_items, so sorting moves the rows while callers keep using the same indexes. ApplyFilter
 * hides rows instead of deleting them, and selection, counting and movement work on the rows left
 * visible. SetItems rebuilds the rows, which drops filter and selection, so ApplyFilter has to
 * come after it.
 */
#include "ScriptCompliterDialogForm.h"

#include "foundation/ini/IniFile.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "script/codeinfo/CompletionFilter.h"

#include <Qsci/qsciscintilla.h>
#include <QActionGroup>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace qx {

namespace {
// kIndexRole sits on column 0 and holds the row's index into m_items; kDeclRole sits on column 1
// and holds the declaration painted after the name.
constexpr int kIndexRole = Qt::UserRole + 1;
constexpr int kDeclRole = Qt::UserRole + 2;

QColor kindColour(int kind)
{
    switch (kind) {
    case TComplListItem::Variable: return QColor(128, 0, 0);     // maroon
    case TComplListItem::Constant: return QColor(0, 128, 0);     // green
    case TComplListItem::Type: return QColor(128, 128, 0);       // olive
    case TComplListItem::Function: return QColor(0, 0, 255);     // blue
    default: return QColor(0, 128, 128);                          // teal: properties, procedures
    }
}

// Column 1: the name in bold, then the declaration in normal weight.
class NameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style draws the cell with its text cleared, which leaves background and selection; the
    // two text parts are then painted on top.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString name = opt.text;
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QFont bold = opt.font;
        bold.setBold(true);
        const QRect r = opt.rect.adjusted(3, 0, 0, 0);
        painter->save();
        painter->setPen(opt.state & QStyle::State_Selected ? opt.palette.color(QPalette::HighlightedText) : QColor(Qt::black));
        painter->setFont(bold);
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, name);
        // The declaration starts where the bold name ends: a name 40 pixels wide puts it 43 pixels
        // from the cell's left edge, 3 of them the margin.
        const int w = QFontMetrics(bold).horizontalAdvance(name);
        painter->setFont(opt.font);
        painter->drawText(r.adjusted(w, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data(kDeclRole).toString());
        painter->restore();
    }
};
} // namespace

TScriptCompliterDialogForm::TScriptCompliterDialogForm(const QString &iniFile, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_iniFile(iniFile)
{
    setObjectName(QStringLiteral("ScriptCompliterDialogForm"));
    setWindowTitle(QStringLiteral("Выбор параметра"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    LList = new QTreeWidget(this);
    LList->setObjectName(QStringLiteral("LList"));
    LList->setColumnCount(2);
    LList->setHeaderHidden(true);
    LList->setRootIsDecorated(false);
    LList->setSelectionBehavior(QAbstractItemView::SelectRows);
    LList->setFocusPolicy(Qt::NoFocus);
    LList->setColumnWidth(0, 66);
    // The view does not take ownership of a column delegate, so LList is made its parent and
    // deletes it.
    LList->setItemDelegateForColumn(1, new NameDelegate(LList));
    LList->setContextMenuPolicy(Qt::CustomContextMenu);
    LList->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LList);
    int w = 373, h = 212;
    if (!m_iniFile.isEmpty()) {
        TMemIniFile ini(m_iniFile);
        w = ini.ReadInteger(QStringLiteral("CForm"), QStringLiteral("Width"), w);
        h = ini.ReadInteger(QStringLiteral("CForm"), QStringLiteral("Height"), h);
        m_sort = ini.ReadInteger(QStringLiteral("short"), QStringLiteral("type"), 0) == 1 ? 1 : 0;
    }
    // Stored sizes have a floor: a saved width of 10 opens as 60, a saved height of 10 as 40.
    resize(std::max(w, 60), std::max(h, 40));
    connect(LList, &QTreeWidget::itemDoubleClicked, this, [this] { emit chosen(); });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto *group = new QActionGroup(PopupMenu1);
    N1 = PopupMenu1->addAction(QStringLiteral("&Сортировать по типу"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu1->addAction(QStringLiteral("&Сортировать по имени"));
    N2->setObjectName(QStringLiteral("N2"));
    for (QAction *a : {N1, N2}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    // The current mode's action is checked just before the menu opens; exec returns null when the
    // menu is dismissed, and the mode then stays.
    connect(LList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        (m_sort == 1 ? N2 : N1)->setChecked(true);
        if (QAction *picked = PopupMenu1->exec(LList->viewport()->mapToGlobal(at))) SetSortMode(picked == N2 ? 1 : 0);
    });
    LoadFormLanguage(this);
}

// Size and sort mode are written only here, so changes made while the window lives reach the ini
// file when it is destroyed.
TScriptCompliterDialogForm::~TScriptCompliterDialogForm()
{
    if (m_iniFile.isEmpty()) return;
    TMemIniFile ini(m_iniFile);
    ini.WriteInteger(QStringLiteral("CForm"), QStringLiteral("Width"), width());
    ini.WriteInteger(QStringLiteral("CForm"), QStringLiteral("Height"), height());
    ini.WriteInteger(QStringLiteral("short"), QStringLiteral("type"), m_sort);
    (void)ini.UpdateFileOrNote();
}

void TScriptCompliterDialogForm::SetItems(const QList<TComplListItem> &items)
{
    m_items = items;
    fill();
}

void TScriptCompliterDialogForm::fill()
{
    LList->clear();
    QList<int> order;
    for (int i = 0; i < m_items.size(); ++i) order << i;
    // The sort ignores case and is stable, so entries with equal keys keep their order from
    // SetItems: kind words b, a, b at indexes 0, 1, 2 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const QString &x = m_sort == 1 ? m_items[a].Name : m_items[a].KindWord;
        const QString &y = m_sort == 1 ? m_items[b].Name : m_items[b].KindWord;
        return QString::localeAwareCompare(x.toLower(), y.toLower()) < 0;
    });
    const QFont bold = [this] { QFont f = LList->font(); f.setBold(true); return f; }();
    int nameWidth = 0;
    for (int i : order) {
        const TComplListItem &e = m_items[i];
        auto *item = new QTreeWidgetItem(LList, {e.KindWord, e.Name});
        item->setForeground(0, kindColour(e.KindNo));
        item->setData(0, kIndexRole, i);
        item->setData(1, kDeclRole, e.Decl);
        // Both parts are measured in bold, though the declaration is painted in normal weight; the
        // 6 includes the delegate's 3 pixel margin.
        nameWidth = std::max(nameWidth, QFontMetrics(bold).horizontalAdvance(e.Name + e.Decl) + 6);
    }
    LList->setColumnWidth(1, nameWidth);
}

// Rows stand in sort order, so an entry is looked up by its stored index, not by row number; an
// index without a row, such as -1, gives null.
QTreeWidgetItem *TScriptCompliterDialogForm::itemOf(int index) const
{
    for (int i = 0; i < LList->topLevelItemCount(); ++i)
        if (LList->topLevelItem(i)->data(0, kIndexRole).toInt() == index) return LList->topLevelItem(i);
    return nullptr;
}

void TScriptCompliterDialogForm::SetSortMode(int mode)
{
    // fill deletes the rows, and the hidden flags and the selection go with them, so both are
    // saved by entry index first and put back on the new rows.
    const int selected = SelectedIndex();
    QList<bool> hidden;
    for (int i = 0; i < m_items.size(); ++i) hidden << (itemOf(i) && itemOf(i)->isHidden());
    m_sort = mode == 1 ? 1 : 0;
    fill();
    for (int i = 0; i < m_items.size(); ++i) itemOf(i)->setHidden(hidden.value(i));
    if (QTreeWidgetItem *item = itemOf(selected)) LList->setCurrentItem(item);
}

void TScriptCompliterDialogForm::ApplyFilter(const QList<bool> &visible, int selected)
{
    for (int i = 0; i < LList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = LList->topLevelItem(i);
        // An entry past the end of `visible` stays shown: three flags for five entries leave
        // entries 3 and 4 visible.
        item->setHidden(!visible.value(item->data(0, kIndexRole).toInt(), true));
    }
    if (QTreeWidgetItem *item = itemOf(selected)) {
        LList->setCurrentItem(item);
        LList->scrollToItem(item);
    } else {
        LList->setCurrentItem(nullptr);
    }
}

int TScriptCompliterDialogForm::SelectedIndex() const
{
    // A current row that the filter has hidden counts as no selection.
    const QTreeWidgetItem *item = LList->currentItem();
    return item && !item->isHidden() ? item->data(0, kIndexRole).toInt() : -1;
}

int TScriptCompliterDialogForm::VisibleCount() const
{
    int n = 0;
    for (int i = 0; i < LList->topLevelItemCount(); ++i) n += LList->topLevelItem(i)->isHidden() ? 0 : 1;
    return n;
}

void TScriptCompliterDialogForm::MoveSelection(int by)
{
    QList<QTreeWidgetItem *> visible;
    for (int i = 0; i < LList->topLevelItemCount(); ++i)
        if (!LList->topLevelItem(i)->isHidden()) visible << LList->topLevelItem(i);
    if (visible.isEmpty()) return;
    const int at = int(visible.indexOf(LList->currentItem()));
    // Steps count visible rows and stop at the ends: with 5 visible, position 3 plus 4 gives 7,
    // held to 4. If the current row is missing or hidden, the top visible row is taken whatever
    // `by` is.
    const int to = at < 0 ? 0 : std::clamp(at + by, 0, int(visible.size()) - 1);
    LList->setCurrentItem(visible[to]);
    LList->scrollToItem(visible[to]);
}

void TScriptCompliterDialogForm::Show(QsciScintilla *editor)
{
    hide();
    if (!editor) return;
    const long pos = editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    const int x = int(editor->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, pos));
    const int y = int(editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos));
    const int lineHeight = int(editor->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0));
    // The bottom edge of the caret's line: y 100 with a line height of 16 gives 116, converted to
    // screen coordinates.
    const QPoint below = editor->viewport()->mapToGlobal(QPoint(x, y + lineHeight));
    QScreen *screen = QGuiApplication::screenAt(below);
    if (!screen) screen = QGuiApplication::primaryScreen();
    move(CompletionListPlace(below, size(), screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20), lineHeight));
    // The caret position at opening is kept for ShownLine and ShownColumn, since the caret can
    // move while the list is up.
    editor->getCursorPosition(&m_line, &m_column);
    m_shown = true;
    show();
    raise();
    // A step of 0 selects the top visible row here, because the current row is missing or hidden.
    if (!LList->currentItem() || LList->currentItem()->isHidden()) MoveSelection(0);
}

void TScriptCompliterDialogForm::HideList()
{
    hide();
    m_shown = false;
}

bool TScriptCompliterDialogForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Sent even when no row is selected, in which case SelectedIndex gives -1; returning
            // true keeps the key from the tree.
            emit chosen();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qx
