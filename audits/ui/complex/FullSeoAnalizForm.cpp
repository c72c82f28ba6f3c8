/*
 * Runs a site analysis window: a tree of checks on the left, a tree of results in the middle, a
 * log on the right and a details box below. The constructor builds the widgets and menus and then
 * starts a loader, which reports through PrepereToLoad, LoadStatus, BuildParamsTree and
 * FinishedLoad. A click on the start button hands the address, the proxies and the shared m_scan
 * to a scan worker, which calls back into the window to announce rows before and after it adds
 * them. The three tree models read m_scan in place, so a change to its lists has to be bracketed
 * by the models' begin and end calls or followed by a reset. Workers must end before the trees go,
 * and the trees before the items they show.
 */
#include "FullSeoAnalizForm.h"

#include "AddNewParamInComplexAnalizForm.h"
#include "audits/complex/ComplexCheckItems.h"
#include "audits/complex/ComplexCheckScaner.h"
#include "audits/complex/ComplexStrings.h"
#include "audits/complex/ComplexTreeModels.h"
#include "audits/complex/ComplexWindowLogic.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "settings/SettingsStore.h"
#include "shell/services/ShellServices.h"
#include "shell/ui/OptForm.h"
#include "web/proxy/ProxyRunCheck.h"
#include "web/cache/CashClass.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/ui/proxy/ProxyListControllerForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <numeric>
#include <QScrollBar>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QPainter>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The hook lives in a function-local static, so it exists from its first use whatever the order of
// static initialisation. It is returned by reference because SetMessageHook assigns to it, and
// there is one hook for all windows of this class.
TFullSeoAnalizForm::MessageHook &messageHook()
{
    static TFullSeoAnalizForm::MessageHook hook;
    return hook;
}

const QString kOptions = QStringLiteral("FullSeoAnalizSiteComplex");

// `def` counts only when there is no settings store at all. With a store, the store's own answer
// is returned and `def` is not passed on to it.
bool option(const char *key, bool def)
{
    qx::TSettingsStore *store = qx::TSettingsStore::Instance();
    return store ? store->Bool(kOptions, QLatin1String(key)) : def;
}

// A pattern that does not fit one integer comes back unformatted, so a faulty translation costs
// the number in the text and does not throw out of a menu command.
QString fmt(const QString &pattern, int64_t n)
{
    try {
        return qx::Format(pattern, {qx::FormatArg::fromInt(n)});
    } catch (const qx::FormatError &) {
        return pattern;
    }
}

// Column "Параметр" of a site row also shows the site's status after its name, coloured by state.
class ResultsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == 1) {
            // A value's picture: the cell's background, the picture 3 pixels right of the column's left
            // edge and 2 below the row's top.
            QStyleOptionViewItem opt = option;
            // The option is filled as usual and then stripped of icon and text, so that the style
            // still paints the background and selection but leaves the picture to the code below.
            initStyleOption(&opt, index);
            const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
            opt.features &= ~QStyleOptionViewItem::HasDecoration;
            opt.icon = QIcon();
            opt.text.clear();
            const QWidget *view = option.widget;
            QStyle *style = view ? view->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);
            if (!picture.isNull()) {
                painter->save();
                // The clip keeps a picture larger than the cell from painting over the
                // neighbouring column or row.
                painter->setClipRect(option.rect);
                painter->drawImage(option.rect.topLeft() + QPoint(3, 2), picture);
                painter->restore();
            }
            return;
        }
        // The name is painted first by the base class; the status is then drawn on top, to the
        // right of it.
        QStyledItemDelegate::paint(painter, option, index);
        const QString status = index.data(qx::ComplexResultsModel::StatusRole).toString();
        if (index.column() != 0 || status.isEmpty())
            return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Measured with the font from initStyleOption, not the painter's, because the model may
        // give a row its own font and the status must start where that text ends.
        const int textWidth = QFontMetrics(opt.font).horizontalAdvance(opt.text);
        // The base class leaves room for an icon when there is one or when the decoration flag is
        // set. With a 16 pixel decoration and a name 100 pixels wide the status starts at 16 + 6 +
        // 100 + 12 = 134 pixels from the cell's left edge; without an icon at 112.
        const int iconWidth = opt.icon.isNull() && opt.features.testFlag(QStyleOptionViewItem::HasDecoration) == false
                                  ? 0
                                  : opt.decorationSize.width() + 6;
        QRect r = option.rect.adjusted(iconWidth + textWidth + 12, 0, 0, 0);
        // The painter is shared by all cells of the view, so the pen colour has to be put back.
        painter->save();
        painter->setPen(index.data(qx::ComplexResultsModel::StatusColorRole).value<QColor>());
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("[") + status + QStringLiteral("]"));
        painter->restore();
    }
};

} // namespace

// Replaces the message boxes of ask and ShowMessage for every window of this class. An empty hook
// brings the real boxes back.
void TFullSeoAnalizForm::SetMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}

// The order matters. The widgets come before the menus, which attach to the trees and read their
// selection models; the language is loaded once both exist; the loader starts last because it is
// given the items and the proxies and calls back into the finished window. Without a locale object
// the window counts as Russian with an empty suffix.
TFullSeoAnalizForm::TFullSeoAnalizForm(QWidget *parent) : TServiceWindow(parent)
{
    setObjectName(QStringLiteral("TFullSeoAnalizForm"));
    setWindowTitle(QString::fromUtf8("Комплексный анализ показателей сайта"));
    const TLacaleAppObject *locale = LacaleAppObject();
    const QString suffix = locale ? locale->GetLanguagePriffex() : QString();
    const bool russian = !locale || locale->Language() == TLacaleAppObject::Russian;
    // Done before any widget is built. An exception leaves the constructor, so the destructor
    // below does not run, and the factory at the end turns it into a null window.
    m_items = std::make_unique<TComplexCheckItems>(qx::ComplexFolder(), suffix); // may throw
    m_scan.view = this;
    buildWidgets();
    buildMenus();
    LoadFormLanguage(this);
    readLayout();
    m_scan.history.Load();
    refreshUrlBox();
    // Set after refreshUrlBox, because filling the list must not decide what the box shows at the
    // start.
    URLBox->setEditText(QStringLiteral("http://"));
    m_proxies = std::make_unique<TProxySwitcherList>(qx::DataPath(QStringLiteral("projects/list/ffck_x_et_px.ini")));
    SetLoadState(0);
    m_loader = qx::MakeWorker<TComplexCheckLoader>(this, m_proxies.get(), m_items.get(), TCashClass::Instance(), russian);
    m_loader->ProcessAction();
}

TFullSeoAnalizForm::~TFullSeoAnalizForm()
{
    // Set first: while the workers are waited for, their steps can still reach this window, and
    // from here on ask answers no, while ShowMessage and FocusNode do nothing.
    m_closing = true;
    // QWidget's destructor closes the window, and the address box then loses focus and says its
    // editing finished: by then only a QWidget is left to receive it.
    disconnect(URLBox->lineEdit(), nullptr, this, nullptr);
    // Both workers finish (serving their GUI-thread steps) before the trees they fill go.
    if (TComplexCheckScaner *scan = m_scanner.data()) {
        scan->Stop(false);
        (void)scan->WaitFor();
    }
    // m_loading is still true after this if FinishedLoad has not run; then the progress display is
    // ended here, since nobody else would do it.
    m_loader.reset();
    if (auto *services = qx::TShellServices::Instance())
        if (auto *sink = services->LoadStatus(); sink && m_loading)
            sink->End(QStringLiteral("..."));
    // Has to happen while the splitters and trees still exist, as their sizes and visibility are
    // read from them.
    saveLayout();
    if (!m_scan.history.Save())
        qWarning("URL history not saved");
    // The views go before the lists their models show.
    delete uList;
    delete VT;
    delete LogTree;
    delete ParamsModel;
    delete ResultsModel;
    delete LogModel;
    // The nodes hold plain pointers to the items, so they go before m_items deletes what they
    // point at.
    m_scan.params.clear();
    m_items.reset(); // modified items save themselves
}

int TFullSeoAnalizForm::ServiceType() const
{
    return qx::kServiceFullSeoAnaliz;
}

// Finds an action by the object name given in buildMenus. UpdateMenus uses the result without a
// null check, so renaming or removing an action there means changing the names asked for as well.
QAction *TFullSeoAnalizForm::action(const char *name) const
{
    return OwnAction(QLatin1String(name));
}

// Splitter3 stacks Splitter1 above the details box, and Splitter1 holds the parameters, results
// and log in that order. The layout code addresses the panes by these positions (0, 1, 2 across
// and 0, 1 down), so the order in which the children are created must not change.
void TFullSeoAnalizForm::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QString::fromUtf8("URL сайта для анализа"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *top = new QHBoxLayout(GroupBox1);
    URLBox = new QComboBox(GroupBox1);
    URLBox->setObjectName(QStringLiteral("URLBox"));
    URLBox->setEditable(true);
    URLBox->setMaxVisibleItems(15);
    // Pressing Enter must not add the typed text to the list, which is filled from the stored
    // history alone.
    URLBox->setInsertPolicy(QComboBox::NoInsert);
    URLBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SpeedButton1 = new QPushButton(QString::fromUtf8("Анализ"), GroupBox1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QString::fromUtf8("Стоп"), GroupBox1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setEnabled(false);
    top->addWidget(URLBox, 1);
    top->addWidget(SpeedButton1);
    top->addWidget(SpeedButton2);
    layout->addWidget(GroupBox1);
    Label1 = new QLabel(QStringLiteral("........"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);

    Splitter3 = new QSplitter(Qt::Vertical, this);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    Splitter1 = new QSplitter(Qt::Horizontal, Splitter3);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));

    uList = new QTreeView(Splitter1);
    uList->setObjectName(QStringLiteral("uList"));
    // Each model gets a pointer to a part of m_scan, not a copy. Scan, window and views therefore
    // work on the same data, and a list must not change without its model being told.
    ParamsModel = new qx::ComplexParamsModel(&m_scan.params, this);
    uList->setModel(ParamsModel);
    uList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    uList->setContextMenuPolicy(Qt::CustomContextMenu);

    VT = new QTreeView(Splitter1);
    VT->setObjectName(QStringLiteral("VT"));
    ResultsModel = new qx::ComplexResultsModel(&m_scan.results, this);
    // The results and the log share m_images; AddIcon appends to it and hands out the position.
    ResultsModel->SetImages(&m_images);
    VT->setModel(ResultsModel);
    VT->setItemDelegate(new ResultsDelegate(VT));
    VT->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VT->setContextMenuPolicy(Qt::CustomContextMenu);
    VT->header()->resizeSection(0, 300);
    VT->header()->resizeSection(1, 46);
    VT->header()->resizeSection(2, 125);
    // On a small screen the name column gives way, so that the value column's caption stays in view.
    qx::KeepCaptionsInView(VT->header(), 0);

    LogTree = new QTreeView(Splitter1);
    LogTree->setObjectName(QStringLiteral("LogTree"));
    LogModel = new qx::ComplexLogModel(&m_scan.log, this);
    LogModel->SetImages(&m_images);
    LogTree->setModel(LogModel);
    LogTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LogTree->setContextMenuPolicy(Qt::CustomContextMenu);

    MoreInfo = new QPlainTextEdit(Splitter3);
    MoreInfo->setObjectName(QStringLiteral("MoreInfo"));
    MoreInfo->setReadOnly(true);
    // When the window grows, the extra width goes to the results pane and the extra height to the
    // trees, while the side panes and the details box keep their size.
    Splitter1->setStretchFactor(1, 1);
    Splitter3->setStretchFactor(0, 1);
    layout->addWidget(Splitter3, 1);

    connect(SpeedButton1, &QPushButton::clicked, this, &TFullSeoAnalizForm::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFullSeoAnalizForm::StopClick);
    connect(URLBox->lineEdit(), &QLineEdit::editingFinished, this, &TFullSeoAnalizForm::UrlBoxLeft);
    // Connected after setModel, because that call is what gives the view the selection model
    // listened to here.
    connect(VT->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        ShowMoreInfoData();
        UpdateMenus();
    });
    connect(VT->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateMenus(); });
    connect(uList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateMenus(); });
    connect(uList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateMenus(); });
    connect(LogTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateMenus(); });
    connect(LogTree, &QTreeView::doubleClicked, this, &TFullSeoAnalizForm::LogFindSite);
    // Handle 1 lies between the parameters and the results. Once the user has dragged it,
    // m_paramsMoved stays true and fitParamsPane leaves the width alone for the rest of the
    // window's life. The setSizes call in clampSplitters does not emit this signal, so the two
    // cannot call each other in a circle.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this](int, int index) {
        m_paramsMoved = m_paramsMoved || index == 1;
        clampSplitters();
    });
    connect(Splitter3, &QSplitter::splitterMoved, this, [this] { clampSplitters(); });
}

void TFullSeoAnalizForm::buildMenus()
{
    // Creates one menu command. The object name is the key for action(), and the action belongs to
    // the window, so it outlives its menu's popups and can be attached to a tree as well.
    auto add = [this](QMenu *menu, const char *name, const char *caption, QKeySequence key,
                      std::function<void()> run) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // The same key serves different menus: Delete removes parameters in one tree and sites
            // in another. This context limits a shortcut to the widget the action is attached to,
            // so the focused tree decides which one runs.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(a, &QAction::triggered, this, std::move(run));
        menu->addAction(a);
        return HoldCommand(a);
    };
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    add(PopupMenu1, "N1", "&Переместить вверх", QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { MoveParam(true); });
    add(PopupMenu1, "N2", "&Переместить вниз", QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { MoveParam(false); });
    PopupMenu1->addSeparator();
    add(PopupMenu1, "N3", "&Выделить всё", QKeySequence(Qt::CTRL | Qt::Key_A), [this] { uList->selectAll(); });
    add(PopupMenu1, "N4", "&Выбрать все показатели", {}, [this] { ParamsModel->SetAllTicks(qx::ComplexParamsModel::Tick); });
    add(PopupMenu1, "N5", "&Снять все показатели", {}, [this] { ParamsModel->SetAllTicks(qx::ComplexParamsModel::Untick); });
    add(PopupMenu1, "N6", "&Инверсия выбранных показателей", {},
        [this] { ParamsModel->SetAllTicks(qx::ComplexParamsModel::Invert); });
    PopupMenu1->addSeparator();
    add(PopupMenu1, "N7", "&Изменить шрифт параметра (ов)", {}, [this] { ParamsFont(); });
    add(PopupMenu1, "N8", "&Изменить цвет названия параметра (ов)", {}, [this] { ParamsColor(); });
    PopupMenu1->addSeparator();
    QMenu *manage = PopupMenu1->addMenu(QString::fromUtf8("&Управление параметрами"));
    manage->setObjectName(QStringLiteral("N9"));
    manage->menuAction()->setObjectName(QStringLiteral("N9"));
    HoldCommand(manage->menuAction());
    add(manage, "N10", "&Создать новый параметр обработки", {}, [this] { NewParam(); });
    add(manage, "N11", "&Изменить параметр обработки", {}, [this] { EditParam(); });
    add(manage, "N12", "&Перестроить структуру дерева параметров", {}, [this] { RebuildParamsTree(); });
    PopupMenu1->addSeparator();
    add(PopupMenu1, "N13", "&Удалить обработчик", QKeySequence(Qt::Key_Delete), [this] { DeleteParams(true); });
    add(PopupMenu1, "N14", "&Удалить параметр на время текущей сессии работы сервиса",
        QKeySequence(Qt::SHIFT | Qt::Key_Delete), [this] { DeleteParams(false); });
    // Attaching the actions to the tree is what makes their shortcuts work while it has the focus.
    // The first call covers the submenu only as a single entry, so its commands are added
    // separately.
    uList->addActions(PopupMenu1->actions());
    uList->addActions(manage->actions());

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    add(PopupMenu2, "N15", "&Копировать значение в буфер обмена", QKeySequence(Qt::CTRL | Qt::Key_C), [this] {
        if (const qx::ComplexResultNode *n = qx::ComplexResultsModel::NodeAt(VT->currentIndex()))
            QApplication::clipboard()->setText(n->value);
    });
    QMenu *manual = PopupMenu2->addMenu(QString::fromUtf8("&Просмотр результата вручную"));
    manual->setObjectName(QStringLiteral("N16"));
    manual->menuAction()->setObjectName(QStringLiteral("N16"));
    HoldCommand(manual->menuAction());
    add(manual, "N17", "&Копировать ссылку", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] {
        if (const qx::ComplexResultNode *n = qx::ComplexResultsModel::NodeAt(VT->currentIndex()))
            QApplication::clipboard()->setText(n->link);
    });
    add(manual, "N18", "&Открыть в браузере", QKeySequence(Qt::CTRL | Qt::Key_O), [this] {
        const qx::ComplexResultNode *n = qx::ComplexResultsModel::NodeAt(VT->currentIndex());
        if (n && !n->link.isEmpty())
            if (auto *services = qx::TShellServices::Instance())
                (void)services->GoToWebPage(n->link);
    });
    PopupMenu2->addSeparator();
    add(PopupMenu2, "N19", "&Удалить сайт(ы)", QKeySequence(Qt::Key_Delete), [this] { DeleteSelectedSites(); });
    PopupMenu2->addSeparator();
    add(PopupMenu2, "N22", "Управление списком прокси серверов", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { N22Click(); });
    add(PopupMenu2, "N23", "&Параметры сервиса", {}, [] {
        if (TOptForm *options = TOptForm::Instance())
            options->ShowOptionsForm(6, false);
    });
    // As with the parameter tree: the shortcuts for copying a link and opening it sit in the
    // submenu and need their own call.
    VT->addActions(PopupMenu2->actions());
    VT->addActions(manual->actions());

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    add(PopupMenu3, "N24", "&Найти сайт в списке", {}, [this] { LogFindSite(); });
    add(PopupMenu3, "N25", "&Копировать в буфер обмена", {}, [this] {
        if (const qx::ComplexLogNode *n = LogModel->NodeAt(LogTree->currentIndex()))
            QApplication::clipboard()->setText(n->text);
    });
    add(PopupMenu3, "N26", "&Удалить", {}, [this] { LogDelete(); });
    add(PopupMenu3, "N27", "&Очистить лог анализа", {}, [this] { LogClear(); });

    // The states are worked out again right before the menu opens, because they also depend on
    // things that send this window no signal, such as the option CanDragNextU.
    connect(uList, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        UpdateMenus();
        PopupMenu1->popup(uList->viewport()->mapToGlobal(p));
    });
    connect(VT, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        UpdateMenus();
        PopupMenu2->popup(VT->viewport()->mapToGlobal(p));
    });
    connect(LogTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        UpdateMenus();
        PopupMenu3->popup(LogTree->viewport()->mapToGlobal(p));
    });
    UpdateMenus();
}

// Collects the state of the trees into plain input structures, lets ParamMenuState and
// ResultsMenuState decide, and copies the answers to the actions. Call it after a change of
// selection, load state, scan state or tree content; a disabled action also switches its shortcut
// off.
void TFullSeoAnalizForm::UpdateMenus()
{
    // Makes the call harmless while the window is still being built.
    if (!uList || !PopupMenu1)
        return;
    const QModelIndex focus = uList->currentIndex();
    const qsizetype node = ParamsModel->NodeAt(focus);
    qx::ComplexParamMenuInput p;
    p.loadState = LoadState();
    p.hasNodes = !m_scan.params.isEmpty();
    p.selected = int(uList->selectionModel()->selectedRows().size());
    p.focusedIsItem = ParamsModel->ItemAt(focus) != nullptr;
    p.canDrag = option("CanDragNextU", true);
    // Whether a step up or down is possible is asked for the current node, not for the selection,
    // since MoveParam moves the current row.
    p.aboveIsItem = qx::CanMoveParamNode(m_scan.params, node, true);
    p.belowIsItem = qx::CanMoveParamNode(m_scan.params, node, false);
    const qx::ComplexParamMenuState ps = qx::ParamMenuState(p);
    action("N1")->setEnabled(ps.up);
    action("N2")->setEnabled(ps.down);
    // N12 follows its own flag; the other four share one. The comparison goes through string_view
    // so that it compares the characters and not the pointers.
    for (const char *n : {"N3", "N4", "N5", "N6", "N12"})
        action(n)->setEnabled(n == std::string_view("N12") ? ps.rebuild : ps.selectAll);
    action("N7")->setEnabled(ps.font);
    action("N8")->setEnabled(ps.font);
    action("N9")->setEnabled(ps.newParam);
    action("N10")->setEnabled(ps.newParam);
    action("N11")->setEnabled(ps.edit);
    action("N13")->setEnabled(ps.remove);
    action("N14")->setEnabled(ps.remove);

    const qx::ComplexResultNode *focused = qx::ComplexResultsModel::NodeAt(VT->currentIndex());
    qx::ComplexResultsMenuInput r;
    r.focused = focused != nullptr;
    r.running = ScanRunning();
    const QModelIndexList rows = VT->selectionModel()->selectedRows();
    r.selected = int(rows.size());
    r.hasValue = focused && !focused->value.isEmpty();
    r.hasLink = focused && !focused->link.isEmpty();
    // Level 0 is a site. A selected row below that level is reported separately, because the
    // delete command works on whole sites.
    for (const QModelIndex &i : rows)
        if (const qx::ComplexResultNode *n = qx::ComplexResultsModel::NodeAt(i); n && n->level != 0)
            r.nonSiteSelected = true;
    const qx::ComplexResultsMenuState rs = qx::ResultsMenuState(r);
    action("N15")->setEnabled(rs.copy);
    action("N16")->setEnabled(rs.copyLink);
    action("N17")->setEnabled(rs.copyLink);
    action("N18")->setEnabled(rs.open);
    action("N19")->setEnabled(rs.remove);

    // All four log commands need a current log row, even the one that clears the whole log, and
    // none is available during a scan, which adds to the same log.
    const bool log = LogTree->currentIndex().isValid() && !ScanRunning();
    for (const char *n : {"N24", "N25", "N26", "N27"})
        action(n)->setEnabled(log);
}

// Gives the shell's menu the same facts UpdateMenus collects for N19: a current row, a running
// scan, and whether a row below site level is selected.
bool TFullSeoAnalizForm::GetDeleteMenuEnabled() const
{
    bool nonSite = false;
    for (const QModelIndex &i : VT->selectionModel()->selectedRows())
        if (const qx::ComplexResultNode *n = qx::ComplexResultsModel::NodeAt(i); n && n->level != 0)
            nonSite = true;
    return qx::GetDeleteMenuEnabled(VT->currentIndex().isValid(), ScanRunning(), nonSite);
}

// The state of a shell menu entry, asked for by the name of the method behind it. Names not known
// here are passed to the base class.
TServiceWindow::TCommandState TFullSeoAnalizForm::CommandState(const QString &source) const
{
    if (source == u"GetDeleteMenuEnabled") {
        TCommandState s;
        s.known = true;
        // The entry is hidden, not just greyed, when nothing can be deleted.
        s.enabled = s.visible = GetDeleteMenuEnabled();
        return s;
    }
    return TServiceWindow::CommandState(source);
}

// Runs a shell command by its method name. True means it was handled; other names go to the base
// class together with the tag, which the commands here do not need.
bool TFullSeoAnalizForm::RunCommand(const QString &method, int tag)
{
    if (method == u"N33Click")
        N33Click();
    else if (method == u"N34Click")
        N34Click();
    else if (method == u"DeleteSelectedSites")
        DeleteSelectedSites();
    else if (method == u"N22Click")
        N22Click();
    else
        return TServiceWindow::RunCommand(method, tag);
    return true;
}

TProxySwitcherList *TFullSeoAnalizForm::ServiceProxyList()
{
    return m_proxies.get();
}

// True only for OK. While the window is closing the answer is no, so whatever the question guards
// is not done and no box opens over a dying window.
bool TFullSeoAnalizForm::ask(const QString &text)
{
    if (m_closing)
        return false;
    // The second argument tells the hook whether an answer is wanted: true here, false in
    // ShowMessage, where the result is dropped.
    if (messageHook())
        return messageHook()(text, true);
    TDefaultMessageBox box(this);
    box.SetText(text);
    box.setbutton(TDefaultMessageBox::mOKCancel);
    box.setsound(TDefaultMessageBox::mQuestion);
    return box.Execute() == TDefaultMessageBox::mrOk;
}

// For messages that come out of a worker's step: the box would otherwise run its event loop inside
// that step. The text is captured by value because the caller's string may be gone by then.
void TFullSeoAnalizForm::ShowEndMessage(const QString &text)
{
    qx::AfterWorkerStep(this, [this, text] { ShowMessage(text); });
}

void TFullSeoAnalizForm::ShowMessage(const QString &text)
{
    if (m_closing)
        return;
    if (messageHook()) {
        (void)messageHook()(text, false);
        return;
    }
    TDefaultMessageBox box(this);
    box.SetText(text);
    (void)box.Execute();
}

// ---- layout

void TFullSeoAnalizForm::readLayout()
{
    const TMemIniFile ini(qx::DataPath(QStringLiteral("dataparam.ini")));
    const QString s = QLatin1String(kLayoutSection);
    // Widths too small to grab are replaced: a stored 3 becomes 50 for the parameters and 15 for
    // the log. The destructor's saveLayout writes the corrected values back if nothing newer is
    // known.
    m_paramsWidth = ini.ReadInteger(s, QStringLiteral("width"), 193);
    if (m_paramsWidth < 10)
        m_paramsWidth = 50;
    m_moreHeight = ini.ReadInteger(s, QStringLiteral("MoreHeight"), 90);
    m_logWidth = ini.ReadInteger(s, QStringLiteral("LogWidth"), 200);
    if (m_logWidth < 10)
        m_logWidth = 15;
    const bool visible = ini.ReadBool(s, QStringLiteral("visible"), true);
    m_logVisible = ini.ReadBool(s, QStringLiteral("LogVisible"), true);
    // The shell's options take over the stored visibility, because N33Click and N34Click read the
    // state to apply from there.
    if (auto *services = qx::TShellServices::Instance()) {
        services->MenuOptions().N33 = visible;
        services->MenuOptions().N34 = m_logVisible;
    }
    uList->setVisible(visible);
    LogTree->setVisible(m_logVisible);
    // Provisional sizes, as the splitter has no real width yet; showEvent sets them again from the
    // same members.
    Splitter1->setSizes({m_paramsWidth, 500, m_logWidth});
    Splitter3->setSizes({400, std::max(m_moreHeight, 15)});
}

// Widens the parameter pane until its names fit, but never narrows it and never takes so much that
// the captions of the results are cut off. It does nothing before the first show, during loading,
// on an empty or hidden tree, or after the user has set the width by hand.
void TFullSeoAnalizForm::fitParamsPane()
{
    if (m_paramsMoved || !m_shown || m_loading || !uList->isVisibleTo(this) || ParamsModel->rowCount() == 0)
        return;
    // The cast is needed because QTreeView declares sizeHintForColumn protected while its base
    // class has it public. The frame on both sides and the scroll bar are added, as they take room
    // from the names.
    const int names = static_cast<QAbstractItemView *>(uList)->sizeHintForColumn(0) + 2 * uList->frameWidth() +
                      uList->verticalScrollBar()->sizeHint().width();
    // The least width the results pane needs: its frame plus the full caption of each column.
    int captions = 2 * VT->frameWidth();
    for (int logical = 0; logical < VT->header()->count(); ++logical)
        captions += qx::SectionCaptionWidth(VT->header(), logical);
    const QList<int> h = Splitter1->sizes();
    const int total = std::accumulate(h.begin(), h.end(), 0);
    const int log = LogTree->isVisibleTo(this) ? h.value(2) : 0;
    // With a total of 1000, a log of 200, captions of 300 and names needing 650, the result is
    // min(650, 500) = 500, which leaves the results exactly their 300.
    const int width = std::min(names, total - log - captions);
    // Also covers a negative result in a narrow window.
    if (width <= h.value(0))
        return;
    // Remembered as well, so that a later save or first-show pass starts from the fitted width.
    m_paramsWidth = width;
    Splitter1->setSizes({width, std::max(total - width - log, 10), log});
}

void TFullSeoAnalizForm::saveLayout()
{
    // Sizes are taken over only from panes that are visible and not collapsed; a hidden pane
    // reports 0, and its last known width is kept for the next time it is shown.
    TIniFile ini(qx::DataPath(QStringLiteral("dataparam.ini")));
    const QString s = QLatin1String(kLayoutSection);
    const QList<int> h = Splitter1->sizes();
    const QList<int> v = Splitter3->sizes();
    // Sizes of a window never shown are only the hidden splitters' guesses.
    if (m_shown && uList->isVisibleTo(this) && h.value(0) > 0)
        m_paramsWidth = h.value(0);
    if (m_shown && LogTree->isVisibleTo(this) && h.value(2) > 0)
        m_logWidth = h.value(2);
    if (m_shown && v.value(1) > 0)
        m_moreHeight = v.value(1);
    ini.WriteInteger(s, QStringLiteral("width"), m_paramsWidth);
    ini.WriteInteger(s, QStringLiteral("MoreHeight"), m_moreHeight);
    ini.WriteInteger(s, QStringLiteral("LogWidth"), m_logWidth);
    // isVisibleTo asks whether the pane would be seen if the window were. isVisible would be false
    // for both panes whenever the window itself is hidden, as it can be when the destructor saves.
    ini.WriteBool(s, QStringLiteral("visible"), uList->isVisibleTo(this));
    ini.WriteBool(s, QStringLiteral("LogVisible"), LogTree->isVisibleTo(this));
    (void)ini.UpdateFileOrNote();
}

// Keeps a visible pane from being dragged shut, which would leave nothing to see or grab.
// Parameters under 5 go to 10; a log or details box under 10 goes to 15. Hidden panes are skipped,
// as a size of 0 is right for them.
void TFullSeoAnalizForm::clampSplitters()
{
    QList<int> h = Splitter1->sizes();
    bool changed = false;
    if (uList->isVisibleTo(this) && h.value(0) < 5) {
        h[0] = 10;
        changed = true;
    }
    if (LogTree->isVisibleTo(this) && h.size() > 2 && h[2] < 10) {
        h[2] = 15;
        changed = true;
    }
    if (changed)
        Splitter1->setSizes(h);
    QList<int> v = Splitter3->sizes();
    if (v.size() > 1 && v[1] < 10) {
        v[1] = 15;
        Splitter3->setSizes(v);
    }
}

void TFullSeoAnalizForm::resizeEvent(QResizeEvent *event)
{
    TServiceWindow::resizeEvent(event);
    // A window grown wider gives the parameter names room again (once the splitter has its new size).
    if (m_shown)
        QTimer::singleShot(0, this, [this] { fitParamsPane(); });
}

void TFullSeoAnalizForm::showEvent(QShowEvent *event)
{
    TServiceWindow::showEvent(event);
    // First show only; later shows keep whatever sizes the user has set.
    if (!m_shown) {
        // Sizes given before the first show are scaled to the hidden splitter; give them again.
        m_shown = true;
        // Runs once the event loop is reached again, when the layout has given the splitters their
        // real size.
        QTimer::singleShot(0, this, [this] {
            const int total = Splitter1->width();
            // With a width of 1000 and stored widths of 193 and 200 the results get 607. The floor
            // of 50 holds in a window too narrow for the side panes.
            Splitter1->setSizes({m_paramsWidth, std::max(total - m_paramsWidth - m_logWidth, 50), m_logWidth});
            Splitter3->setSizes({std::max(Splitter3->height() - m_moreHeight, 50), std::max(m_moreHeight, 15)});
            fitParamsPane();
        });
    }
    ShowMoreInfoData();
    if (auto *services = qx::TShellServices::Instance())
        services->UpdateAllMenuWindow();
}

// ---- menu group

void TFullSeoAnalizForm::N33Click()
{
    // With a shell, its menu option is the new state and is just applied. Without one there is no
    // option to read, so the pane is toggled.
    bool visible = true;
    if (auto *services = qx::TShellServices::Instance())
        visible = services->MenuOptions().N33;
    else
        visible = !uList->isVisibleTo(this);
    uList->setVisible(visible);
}

// A pane that comes back squeezed below 10 gets its remembered width at the expense of the
// results: sizes 193, 800, 0 with m_logWidth 200 become 193, 600, 200. The results keep at least
// 10.
void TFullSeoAnalizForm::applyLogVisible(bool visible)
{
    m_logVisible = visible;
    LogTree->setVisible(visible);
    if (visible) {
        QList<int> h = Splitter1->sizes();
        if (h.size() > 2 && h[2] < 10) {
            h[1] = std::max(h[1] - m_logWidth, 10);
            h[2] = m_logWidth;
            Splitter1->setSizes(h);
        }
    }
}

void TFullSeoAnalizForm::N34Click()
{
    bool visible = true;
    if (auto *services = qx::TShellServices::Instance())
        visible = services->MenuOptions().N34;
    else
        visible = !LogTree->isVisibleTo(this);
    applyLogVisible(visible);
}

bool TFullSeoAnalizForm::ParamsVisible() const
{
    return uList->isVisibleTo(this);
}

// The opposite direction to N33Click: here the caller decides, and the shell's option and menus
// follow, so that a later N33Click does not apply an outdated state.
void TFullSeoAnalizForm::SetParamsVisible(bool visible)
{
    if (auto *services = qx::TShellServices::Instance()) {
        services->MenuOptions().N33 = visible;
        services->UpdateAllMenuWindow();
    }
    uList->setVisible(visible);
}

void TFullSeoAnalizForm::N22Click()
{
    ShowProxyControlWindow(m_proxies.get());
}

// ---- URL box and scan

void TFullSeoAnalizForm::refreshUrlBox()
{
    // Clearing and refilling an editable box changes its text, so what the user typed is put aside
    // and restored. The signals are blocked because nothing has really been chosen.
    const QString text = URLBox->currentText();
    const QSignalBlocker block(URLBox);
    URLBox->clear();
    URLBox->addItems(m_scan.history.urls);
    URLBox->setEditText(text);
}

void TFullSeoAnalizForm::UrlBoxLeft()
{
    // An address that cannot be made valid gives an empty string; then the typed text stays for
    // the user to correct.
    const QString url = qx::ComplexBoxUrl(URLBox->currentText());
    if (!url.isEmpty())
        URLBox->setEditText(url);
}

void TFullSeoAnalizForm::SpeedButton1Click()
{
    // Checked here as well as through the button's state, since the method can be called without a
    // click. The parameter tree has to be completely loaded because the scan works from it.
    if (ScanRunning() || LoadState() != Loaded)
        return;
    const QString url = qx::ComplexBoxUrl(URLBox->currentText());
    if (url.isEmpty()) {
        ShowMessage(qx::str::fc_win_no_url);
        URLBox->setFocus();
        return;
    }
    // The settings are read once, so the proxy question and the scan go by the same values even if
    // the options change meanwhile.
    const qx::ComplexScanSettings settings = qx::ComplexScanSettings::FromStore();
    if (qx::ProxiesMissing(settings.useProxy, m_proxies.get()) && !ask(qx::NoProxiesQuestion()))
        return;
    // Disabled at once, before the worker reports itself through SetRunning, so that a second
    // click cannot start a second scan in between.
    SpeedButton1->setEnabled(false);
    auto *scan = new TComplexCheckScaner(url, int64_t(m_scan.params.size()), m_proxies.get(), &m_scan, settings);
    // Stored before the start, so that StopClick and the destructor can reach the scan from its
    // first moment.
    m_scanner = scan;
    scan->ProcessAction();
}

void TFullSeoAnalizForm::StopClick()
{
    if (TComplexCheckScaner *scan = m_scanner.data())
        scan->StopClicked(SpeedButton2);
}

// Locks the address and the parameter tree during a scan, which reads the parameters through
// m_scan. A null worker leaves m_scanner as it is.
void TFullSeoAnalizForm::SetRunning(bool running, TComplexCheckScaner *worker)
{
    if (running && worker)
        m_scanner = worker;
    URLBox->setEnabled(!running);
    SpeedButton1->setEnabled(!running);
    SpeedButton2->setEnabled(running);
    uList->setEnabled(!running);
    UpdateMenus();
}

void TFullSeoAnalizForm::SetStatusLabel(const QString &text)
{
    Label1->setText(text);
}

void TFullSeoAnalizForm::ShowUrl(const QString &url)
{
    // In this order, because refreshUrlBox puts the old text back into the box.
    refreshUrlBox();
    URLBox->setEditText(url);
}

// Returns the position of the picture in m_images, or -1 for data that is not an image. New
// pictures go to the end, so positions handed out earlier stay right.
int TFullSeoAnalizForm::AddIcon(const QByteArray &icon)
{
    QImage image = QImage::fromData(icon);
    if (image.isNull())
        return -1;
    // Only larger pictures are scaled, keeping their proportions: 32 by 16 becomes 16 by 8, while
    // 12 by 12 stays as it is.
    if (image.width() > 16 || image.height() > 16)
        image = image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_images.append(image);
    return int(m_images.size() - 1);
}

void TFullSeoAnalizForm::FocusNode(qx::ComplexResultNode *node)
{
    if (m_closing)
        return;
    const QModelIndex at = ResultsModel->IndexOf(node);
    // The ancestors are opened first, since a row inside a closed branch cannot be scrolled to.
    // Setting the current row then updates the details box and menus through the connected signal.
    for (QModelIndex p = at.parent(); p.isValid(); p = p.parent())
        VT->expand(p);
    VT->setCurrentIndex(at);
    VT->scrollTo(at);
}

void TFullSeoAnalizForm::TreesChanged()
{
    // For changes too broad to announce row by row. Both models start afresh, and because a reset
    // loses the open branches, the results are expanded again.
    ResultsModel->Reset();
    LogModel->Reset();
    VT->expandAll();
}

// Must be called before the scan inserts the node, and ResultAdded after it, with no other
// insertion in between: the model needs both sides of the change, and a single pending parent and
// row are remembered.
void TFullSeoAnalizForm::ResultAdding(qx::ComplexResultNode *parent, qsizetype row)
{
    m_pendingParent = parent;
    m_pendingRow = row;
    ResultsModel->BeginAdd(parent, row);
}

void TFullSeoAnalizForm::ResultAdded()
{
    // Comes first, because the new row has no valid index until the insertion is closed.
    ResultsModel->EndAdd();
    // A value with a picture widens the picture column to the picture's width + 2 when narrower.
    if (m_pendingParent && m_pendingRow >= 0 && size_t(m_pendingRow) < m_pendingParent->children.size()) {
        // Found by position, since only the parent and row are remembered. At the starting column
        // width of 46 a picture up to 44 wide fits; one 88 wide widens the column to 90.
        const qx::ComplexResultNode *added = m_pendingParent->children[size_t(m_pendingRow)].get();
        const QImage picture = ResultsModel->IndexOf(added, 1).data(Qt::DecorationRole).value<QImage>();
        if (!picture.isNull() && VT->header()->sectionSize(1) < picture.width() + 2)
            VT->header()->resizeSection(1, picture.width() + 2);
    }
    if (m_pendingParent && m_pendingParent->expanded && !m_closing)
        VT->expand(ResultsModel->IndexOf(m_pendingParent));
    m_pendingParent = nullptr;
}

void TFullSeoAnalizForm::ResultChanged(qx::ComplexResultNode *node)
{
    ResultsModel->NodeChanged(node);
}

void TFullSeoAnalizForm::LogAdding(qsizetype site, qsizetype row)
{
    // The same bracket as for results: the scan adds its log row between this call and LogAdded.
    LogModel->BeginAdd(site, row);
}

void TFullSeoAnalizForm::LogAdded()
{
    LogModel->EndAdd();
}

void TFullSeoAnalizForm::ScanFinished()
{
    // SetRunning gets a null worker below and so leaves the pointer cleared. The details are shown
    // again at the end because their text also depends on whether a scan is running.
    m_scanner = nullptr;
    SetRunning(false, nullptr);
    refreshUrlBox();
    ShowMoreInfoData();
}

// ---- loader

void TFullSeoAnalizForm::PrepereToLoad(TComplexCheckLoader *loader)
{
    // From here until FinishedLoad progress texts are accepted and fitParamsPane holds back.
    m_loading = true;
    ParamsModel->SetLoading(true);
    SetLoadState(Loading);
    if (auto *services = qx::TShellServices::Instance())
        if (qx::TLoadStatusSink *sink = services->LoadStatus()) {
            // The progress display keeps the stop callback and may call it after the loader is
            // gone; the guarded pointer then reads null and nothing happens.
            QPointer<TComplexCheckLoader> bound(loader);
            sink->Begin(qx::str::fc_win_prepare, 100, [bound] {
                if (bound)
                    bound->StopClicked(nullptr);
            });
        }
    // The old nodes go before the loader refills the items, and the reset follows at once so that
    // the view has no rows for removed nodes.
    m_scan.params.clear();
    ParamsModel->Reset();
    UpdateMenus();
}

void TFullSeoAnalizForm::LoadStatus(const QString &text, int percent)
{
    // Progress that arrives outside a load is dropped, so it cannot bring back a display already
    // ended.
    if (auto *services = qx::TShellServices::Instance())
        if (qx::TLoadStatusSink *sink = services->LoadStatus(); sink && m_loading)
            sink->Progress(text, percent);
}

void TFullSeoAnalizForm::BuildParamsTree()
{
    // Built from m_items and not from the nodes on show, so items that DeleteParams took out of
    // the tree for the session alone are considered again.
    m_scan.params = qx::RecreatParamsTree(*m_items);
    ParamsModel->Reset();
    uList->expandAll();
    uList->scrollToTop();
}

void TFullSeoAnalizForm::FinishedLoad(const QString &resultText)
{
    // Cleared before everything else: fitParamsPane refuses to work while it is set, and the
    // destructor would end the progress display a second time. This part also runs while closing;
    // only what touches the window further down is skipped.
    m_loading = false;
    ParamsModel->SetLoading(false);
    if (auto *services = qx::TShellServices::Instance())
        if (qx::TLoadStatusSink *sink = services->LoadStatus())
            sink->End(QStringLiteral("..."));
    if (m_closing)
        return;
    SetLoadState(Loaded);
    fitParamsPane();
    // The loader's end step calls this: its message comes once the step has returned.
    if (!resultText.isEmpty())
        ShowEndMessage(resultText);
    UpdateMenus();
    if (auto *services = qx::TShellServices::Instance())
        services->UpdateAllMenuWindow();
}

// ---- parameter tree

QList<TComplexCheckItem *> TFullSeoAnalizForm::selectedItems() const
{
    // Section rows have no item and are left out, so the list can be empty although rows are
    // selected.
    QList<TComplexCheckItem *> out;
    for (const QModelIndex &i : uList->selectionModel()->selectedRows())
        if (TComplexCheckItem *item = ParamsModel->ItemAt(i))
            out << item;
    return out;
}

// The distinct names of the section rows, in the order of the tree.
QStringList TFullSeoAnalizForm::SectionNames() const
{
    QStringList out;
    for (const qx::ComplexTreeNode &n : m_scan.params)
        if (!n.item && !out.contains(n.section))
            out << n.section;
    return out;
}

void TFullSeoAnalizForm::MoveParam(bool up)
{
    // The action's state carries all the rules of UpdateMenus, so a direct call is held to the
    // same ones as the menu.
    if (!action(up ? "N1" : "N2")->isEnabled())
        return;
    QList<TComplexCheckItem *> renumbered;
    // The model fills `renumbered` with the items whose position has to be stored. A failed save
    // is logged and the others are still tried; the tree keeps its new order.
    const QModelIndex moved =
        ParamsModel->Move(uList->currentIndex(), up, option("SaveParamItemPosition", true), &renumbered);
    if (!moved.isValid())
        return;
    for (TComplexCheckItem *item : renumbered) {
        QString error;
        if (!item->SaveCheckedPositionValues(false, true, &error))
            qWarning("position not saved: %s", qPrintable(error));
    }
    // The moved row is made current again, so that repeated key presses carry the same parameter
    // further.
    uList->selectionModel()->setCurrentIndex(moved, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    UpdateMenus();
}

// Removes the selected parameters from the tree and, with forGood, their stored data and the items
// too. Only the lasting deletion asks first.
void TFullSeoAnalizForm::DeleteParams(bool forGood)
{
    // Collected up front, since the reset further down clears the selection they come from.
    const QList<TComplexCheckItem *> items = selectedItems();
    if (items.isEmpty() || !ParamsModel->ItemAt(uList->currentIndex()))
        return;
    if (forGood && !ask(fmt(qx::str::fc_win_delete_params, items.size())))
        return;
    // The nodes are dropped and the model reset before any item is deleted, so that the view never
    // holds a node whose item is gone.
    qx::RemoveParamNodes(m_scan.params, items);
    ParamsModel->Reset();
    uList->expandAll();
    if (forGood) {
        TCashClass *cache = TCashClass::Instance();
        for (TComplexCheckItem *item : items) {
            // Copied because the item no longer exists when the cache option is released below;
            // the index is read before DeleteItem for the same reason.
            const QString cash = item->FCash;
            QString error;
            if (!item->DeleteData(&error))
                qWarning("item not deleted: %s", qPrintable(error));
            const int32_t index = item->Index;
            m_items->DeleteItem(index, true);
            // Called after the item has left m_items, so the deleted item is not counted among the
            // remaining users of this cache option.
            qx::ReleaseCacheOption(cache, *m_items, nullptr, cash);
        }
    }
    UpdateMenus();
}

void TFullSeoAnalizForm::RebuildParamsTree()
{
    BuildParamsTree();
    UpdateMenus();
}

void TFullSeoAnalizForm::ParamsChanged(TComplexCheckItem *item, bool rebuild)
{
    // A rebuild makes the whole tree anew; without it just the row of this item is refreshed and
    // the tree stays as the user left it.
    if (rebuild)
        RebuildParamsTree();
    else
        ParamsModel->ItemChanged(item);
}

void TFullSeoAnalizForm::NewParam()
{
    if (LoadState() != Loaded)
        return;
    TAddNewParamInComplexAnalizForm dialog(this, nullptr);
    dialog.exec();
}

void TFullSeoAnalizForm::EditParam()
{
    TComplexCheckItem *item = ParamsModel->ItemAt(uList->currentIndex());
    if (LoadState() != Loaded || !item)
        return;
    TAddNewParamInComplexAnalizForm dialog(this, item);
    dialog.exec();
}

void TFullSeoAnalizForm::ParamsFont()
{
    // The focused item supplies the starting font of the dialog, while the choice goes to all
    // selected items; both are needed.
    TComplexCheckItem *focused = ParamsModel->ItemAt(uList->currentIndex());
    const QList<TComplexCheckItem *> items = selectedItems();
    if (!focused || items.isEmpty())
        return;
    bool ok = false;
    // A size of -1 tells QFont to use its default, for items that have none stored.
    QFont start(focused->FFont.name, focused->FFont.size > 0 ? focused->FFont.size : -1);
    start.setBold(focused->FFont.style & 1);
    start.setItalic(focused->FFont.style & 2);
    const QFont chosen = QFontDialog::getFont(&ok, start, this);
    if (!ok)
        return;
    for (TComplexCheckItem *item : items) {
        item->FFont.name = chosen.family();
        // A font sized in pixels reports -1 points; the item then keeps the size it had.
        if (chosen.pointSize() > 0)
            item->FFont.size = chosen.pointSize();
        // One bit for each style: bold 1, italic 2, underline 4, strike-out 8. Bold with underline
        // gives 1 + 4 = 5.
        item->FFont.style = (chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) | (chosen.underline() ? 4 : 0) |
                            (chosen.strikeOut() ? 8 : 0);
        item->FModified = true;
        QString error;
        if (!item->SaveData(&error))
            qWarning("font not saved: %s", qPrintable(error));
        ParamsModel->ItemChanged(item);
    }
}

void TFullSeoAnalizForm::ParamsColor()
{
    TComplexCheckItem *focused = ParamsModel->ItemAt(uList->currentIndex());
    const QList<TComplexCheckItem *> items = selectedItems();
    if (!focused || items.isEmpty())
        return;
    const QColor chosen = QColorDialog::getColor(qx::ComplexColor(uint32_t(focused->FFont.color)), this);
    // Cancelling the dialog gives an invalid colour.
    if (!chosen.isValid())
        return;
    // Red goes into the lowest byte, then green, then blue, the reverse of Qt's own QRgb order.
    // Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
    const auto color = decltype(focused->FFont.color)(uint32_t(chosen.red()) | (uint32_t(chosen.green()) << 8) |
                                                      (uint32_t(chosen.blue()) << 16));
    for (TComplexCheckItem *item : items) {
        // Items that already have the colour are not written again.
        if (item->FFont.color == color)
            continue;
        item->FFont.color = color;
        item->FModified = true;
        QString error;
        if (!item->SaveData(&error))
            qWarning("colour not saved: %s", qPrintable(error));
        ParamsModel->ItemChanged(item);
    }
}

// ---- results and log

void TFullSeoAnalizForm::ShowMoreInfoData()
{
    if (!MoreInfo)
        return;
    const qx::ComplexResultNode *node = qx::ComplexResultsModel::NodeAt(VT->currentIndex());
    // Also called without a current row, when the box has to lose the text of the row shown
    // before.
    MoreInfo->setPlainText(qx::ComplexDetailsText(node, ScanRunning()));
    if (node && node->level == 0) {
        // Selecting a site moves the log to the same site. A negative row means the log has
        // nothing for it, and the log's current row stays.
        const qsizetype row = m_scan.log.SiteRow(node->name);
        if (row >= 0)
            LogTree->setCurrentIndex(LogModel->index(int(row), 0));
    }
}

void TFullSeoAnalizForm::DeleteSelectedSites()
{
    if (!VT->currentIndex().isValid() || ScanRunning())
        return;
    // All rows are checked before anything is removed: one selected row below site level cancels
    // the whole command, so nothing is half deleted.
    QList<qx::ComplexResultNode *> sites;
    for (const QModelIndex &i : VT->selectionModel()->selectedRows()) {
        qx::ComplexResultNode *n = qx::ComplexResultsModel::NodeAt(i);
        if (n && n->level != 0) {
            ShowMessage(qx::str::fc_win_only_sites);
            return;
        }
        if (n)
            sites << n;
    }
    if (sites.isEmpty() || !ask(fmt(qx::str::fc_win_delete_sites, sites.size())))
        return;
    const bool deleteIcon = option("DeleteIconURL", false);
    bool logChanged = false;
    for (qx::ComplexResultNode *site : sites) {
        // A site whose name yields no address has no icon file to look for.
        if (deleteIcon && !qx::ComplexBoxUrl(site->name).isEmpty()) {
            // The scan keeps the icon under the site's name (scheme, host and a port of its own).
            const QString icon = qx::ComplexFaviconFile(site->name);
            if (QFile::exists(icon) && !QFile::remove(icon))
                qWarning("icon %s not deleted", qPrintable(icon));
        }
        // The log may list the same site more than once, so it is searched until no row is left.
        // DeleteSite has to remove a row each time for this to end.
        while (m_scan.log.SiteRow(site->name) >= 0) {
            m_scan.log.DeleteSite(site->name);
            logChanged = true;
        }
    }
    // Drops the selection and the current row while the nodes still exist, so that no handler is
    // given an index to a removed one.
    VT->selectionModel()->clear();
    // Last use of the node pointers: the icon and log steps above needed the names stored in them.
    for (qx::ComplexResultNode *site : sites)
        ResultsModel->RemoveSite(site);
    if (logChanged)
        LogModel->Reset();
    ShowMoreInfoData();
    UpdateMenus();
}

void TFullSeoAnalizForm::LogFindSite()
{
    if (ScanRunning())
        return;
    // Works for rows whose entry is 0, where the text is the site's name; other rows are ignored.
    // If the site has been removed from the results, nothing happens.
    const qx::ComplexLogNode *n = LogModel->NodeAt(LogTree->currentIndex());
    if (!n || n->entry != 0)
        return;
    if (qx::ComplexResultNode *site = m_scan.results.FindSite(n->text)) {
        const QModelIndex at = ResultsModel->IndexOf(site);
        VT->setCurrentIndex(at);
        VT->scrollTo(at);
        VT->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void TFullSeoAnalizForm::LogDelete()
{
    if (ScanRunning() || !LogTree->currentIndex().isValid() || !ask(qx::str::fc_win_delete_log))
        return;
    // Entries first (from the last), then whole sites, so the rows named stay valid.
    QList<std::pair<qsizetype, qsizetype>> rows;
    for (const QModelIndex &i : LogTree->selectionModel()->selectedRows())
        rows << qx::ComplexLogModel::RowsOf(i);
    // Descending by site, then by entry. A site's own row has a negative entry and so follows its
    // entries: (0,1), (2,-1), (2,3) becomes (2,3), (2,-1), (0,1). Erasing in this order never
    // shifts a row still to be handled.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    for (const auto &[site, entry] : rows) {
        // Rows that no longer match the log are passed over instead of being used as positions.
        if (site < 0 || size_t(site) >= m_scan.log.sites.size())
            continue;
        auto &entries = m_scan.log.sites[site].entries;
        if (entry < 0)
            m_scan.log.sites.erase(m_scan.log.sites.begin() + site);
        else if (size_t(entry) < entries.size())
            entries.erase(entries.begin() + entry);
    }
    LogModel->Reset();
    UpdateMenus();
}

void TFullSeoAnalizForm::LogClear()
{
    if (ScanRunning() || !ask(qx::str::fc_win_clear_log))
        return;
    // Emptied directly and not through the model, hence the full reset after it.
    m_scan.log.sites.clear();
    LogModel->Reset();
    UpdateMenus();
}

namespace qx {
void RegisterFullSeoAnalizWindow()
{
    // The window's constructor may throw when its items cannot be loaded. The exception is logged
    // and stops here, so whoever asks the factory for a window must be ready for null.
    RegisterServiceFactory(kServiceFullSeoAnaliz, []() -> TServiceWindow * {
        try {
            return new TFullSeoAnalizForm;
        } catch (const std::exception &e) {
            qWarning("complex analysis: %s", e.what());
            return nullptr;
        }
    });
}
} // namespace qx
