/*
 * Edits the link database of one site: pages, outside links and images are three tables over the
 * lists of one SiteMapDBEditor, with filtering, sorting, search, deletion, adding and changing.
 * Commands act on the active tab's selected rows, hand the change to the model, then recompute
 * which commands are enabled. Loading and map generation run as a worker under a wait window. The
 * links dialog gathers the values for added or changed rows, and the find dialog calls back into
 * the editor to search. Menus must be built before lists, and lists before the first state update.
 */
#include "SiteMapNewEditDBForm.h"

#include "foundation/core/DataFolder.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/ui/components/BalloonHint.h"
#include "foundation/ui/components/ListLinesCheck.h"
#include "foundation/ui/helpers/RowSelection.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "shell/services/ShellServices.h"
#include "shell/ui/ClickLabel.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SitemapStrings.h"
#include "sitemap/lib/sitemap_lib.h"
#include "web/ui/editor/EditorPlaceholder.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// Shared by the editor and the find dialog, which write to the same section of the same ini file.
// The find dialog's keys carry the prefix Find_ so that they cannot collide with the editor's
// ActiveList.
const QString kSection = QStringLiteral("DBEditListURL");

// Widths and default visibility of the ten columns per tab.
const int kWidths[qx::kEditColumnCount] = {200, 120, 115, 80, 100, 80, 80, 115, 60, 30};
// Width of the tenth column, indexed by tab. buildLists takes the last column from here and the
// other nine from kWidths.
const int kLastWidths[3] = {30, 191, 151};
const bool kVisible[3][qx::kEditColumnCount] = {
    {true, true, true, true, true, true, true, true, true, true},
    {true, false, true, true, false, false, false, true, true, true},
    {true, true, true, false, false, false, false, true, true, true}};

// Tabs drawn as the editor draws them: text centred, blue when selected, black otherwise.
class EditorTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // Reserves the text width plus 20 pixels, so a caption 80 pixels wide gets a tab of 100. The
    // fallback text for an empty caption has to match the one in paintEvent, otherwise the drawn
    // text would not fit the measured tab.
    QSize tabSizeHint(int index) const override
    {
        const QFontMetrics fm(font());
        const QString t = tabText(index).isEmpty() ? QStringLiteral("Unknow") : tabText(index);
        const QSize base = QTabBar::tabSizeHint(index);
        return {fm.horizontalAdvance(t) + 4 + 16, std::max(base.height(), fm.height() + 2)};
    }
    // Replaces the style's drawing completely. drawRect puts its lower border one pixel past the
    // given rectangle, so the other tabs are shortened by one to keep theirs inside. The selected
    // tab is not shortened: with a height of 24 its lower line falls on row 24, just outside rows
    // 0 to 23, and the tab looks open towards the list.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        for (int i = 0; i < count(); ++i) {
            const QRect r = tabRect(i);
            p.setPen(palette().color(QPalette::Mid));
            p.setBrush(i == currentIndex() ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
            p.drawRect(r.adjusted(0, 0, -1, i == currentIndex() ? 0 : -1));
            p.setPen(i == currentIndex() ? QColor(Qt::blue) : QColor(Qt::black));
            const QString t = tabText(i).isEmpty() ? QStringLiteral("Unknow") : tabText(i);
            p.drawText(r, Qt::AlignCenter, t);
        }
    }
};

// Column 0 carries the row's image (0 page or image, 1 outside link, 2 broken).
class EditorRowDelegate : public QStyledItemDelegate {
public:
    // The three icons are fetched from the application style once here, so painting a row only
    // picks one by index.
    explicit EditorRowDelegate(QObject *parent) : QStyledItemDelegate(parent)
    {
        const QStyle *style = QApplication::style();
        m_icons[0] = style->standardIcon(QStyle::SP_FileIcon);
        m_icons[1] = style->standardIcon(QStyle::SP_DriveNetIcon);
        m_icons[2] = style->standardIcon(QStyle::SP_MessageBoxCritical);
    }

protected:
    // Cells for which the model returns no image keep the plain option. An image number outside 0
    // to 2 is clamped, so 5 shows the broken-link icon rather than reading past the array.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant image = index.data(qx::SiteMapDBEditList::ImageIndexRole);
        if (image.isValid()) {
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->icon = m_icons[std::clamp(image.toInt(), 0, 2)];
            option->decorationSize = QSize(16, 16);
        }
    }

private:
    // Indexed by the value of ImageIndexRole: file, network drive, critical.
    QIcon m_icons[3];
};

// The bridge from a generation run or the loader to the shell's wait window.
class WaitWindowAdapter : public TSiteMapWaitWindow {
public:
    // The form is borrowed, not owned. runWithWaitWindow declares the form before the adapter, so
    // the form outlives it.
    explicit WaitWindowAdapter(TGraphWaitWindowCreateForm *form) : m_form(form) {}
    void SetPercent(int32_t percent) override { m_form->SetPercent(percent); }
    void SetStatusText(const QString &text) override { m_form->SetStatusText(text); }
    // The form must know the worker before its copy timer starts, hence this order.
    void WorkerPrepared(TThreadObject *worker) override
    {
        m_form->WorkerPrepared(worker);
        m_form->StartCopyTimer();
    }
    // The timer is stopped before the form handles the end of the run, so no further tick can come
    // in between.
    void WorkerFinished(const QString &errorText) override
    {
        m_form->PocessTimer.stop();
        m_form->WorkerFinished(errorText);
    }

private:
    TGraphWaitWindowCreateForm *m_form;
};

QVector<int> toVector(const QList<int> &rows) { return QVector<int>(rows.begin(), rows.end()); }

} // namespace

// --- the editor ------------------------------------------------------------------------------------

TSiteMapNewEditDBForm::TSiteMapNewEditDBForm(TSiteMapItemNew *site, QWidget *parent, THooks hooks, const QString &dataRoot)
    : QDialog(parent), m_site(site), m_hooks(std::move(hooks)), m_model(std::make_unique<qx::SiteMapDBEditor>(site)),
      m_root(dataRoot.isEmpty() ? qx::DataRoot() : dataRoot)
{
    // Hooks passed in by the caller win. The shared ones are completed by FillDefaults and the
    // editor's own are filled below only where they are empty, so the rest of the class can call
    // any of these without testing it.
    m_hooks.FillDefaults(this);
    if (!m_hooks.chooseFile)
        m_hooks.chooseFile = [this](const QString &title, const QString &filter) {
            return QFileDialog::getOpenFileName(this, title, QString(), filter);
        };
    // Without a shell instance, as when the window is created on its own, the default hooks for
    // opening an address and for help do nothing.
    if (!m_hooks.openAddress)
        m_hooks.openAddress = [](const QString &address) {
            if (auto *shell = qx::TShellServices::Instance())
                shell->GoToWebPage(address);
        };
    if (!m_hooks.beep)
        m_hooks.beep = [] { QApplication::beep(); };
    if (!m_hooks.help)
        m_hooks.help = [] {
            if (auto *shell = qx::TShellServices::Instance())
                shell->N16Click();
        };

    setObjectName(QStringLiteral("TSiteMapNewEditDBForm"));
    setWindowTitle(QStringLiteral("Управление базой ссылок сайта"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(860, 560);
    // The order matters: buildMenus creates the dialog's layout and the actions, buildLists adds
    // to that layout and ends in UpdateButtonState, which touches those actions. LoadFormLanguage
    // follows when all the widgets exist.
    buildMenus();
    buildLists();
    LoadFormLanguage(this);

    // setCurrentIndex does not emit activated, so this resets the shown entry without running
    // ComboBox1Change.
    ComboBox1->setCurrentIndex(0);
    // The site's address is appended after the language is loaded, so a translated title cannot
    // overwrite it. Without a site the brackets stay empty.
    setWindowTitle(windowTitle() + QStringLiteral(" [") + (m_site ? m_site->URL : QString()) + QLatin1Char(']'));
    // The relative path is appended with no separator, so m_root has to end with one.
    m_settingsFile = m_root + QStringLiteral("projects/sitemap/pow.ini");
    const TLacaleAppObject *locale = LacaleAppObject();
    // The name of the column file comes from the locale object when there is one, because the
    // widths that suit the captions depend on their language. Otherwise it is plain dbedcl.bin.
    m_columnFile = m_root + (QStringLiteral("projects/sitemap/") +
                                (locale ? locale->GetLangNameEx(QStringLiteral("dbedcl%s.bin")) : QStringLiteral("dbedcl.bin")));
    // The load is delayed by half a second after the window is shown, so that the editor can paint
    // before the wait window opens over it. Being single shot, it fires once per start.
    Timer1.setSingleShot(true);
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, &TSiteMapNewEditDBForm::StartLoad);
    // The bare captions are kept after translation because UpdateButtonState rebuilds the tab
    // texts from them. Only then is m_captionsReady set: earlier updates would have replaced the
    // captions with ones made from empty names.
    for (int i = 0; i < 3; ++i)
        m_baseNames[i] = TabControl1->tabText(i);
    m_captionsReady = true;
    for (int i = 0; i < 3; ++i)
        m_model->List(i).Clear();
    // No header caption is cut, whatever the language (saved widths of the column file come after).
    for (int tab = 0; tab < 3; ++tab)
        for (int c = 0; c < qx::kEditColumnCount; ++c)
            List(tab)->setColumnWidth(c, std::max(List(tab)->columnWidth(c), List(tab)->horizontalHeader()->sectionSizeHint(c)));
    // Comes last because it needs the settings and column paths, and because the stored widths
    // must replace the defaults set above.
    LoadParams();
    UpdateButtonState();
}

// The worker holds pointers to the model and the site, so it is destroyed here explicitly, before
// the members it uses go away.
TSiteMapNewEditDBForm::~TSiteMapNewEditDBForm()
{
    Timer1.stop();
    m_worker.reset();
}

// Creates an action owned by the dialog and, if a menu is given, puts it there. An action with a
// key is also added to the dialog itself: a WidgetWithChildrenShortcut works only for widgets that
// hold the action, and focus is normally in a table, not in the menu. An action without a key is
// left out, so a key set later needs its own addAction, as done for Copy0 and its neighbours in
// buildMenus.
QAction *TSiteMapNewEditDBForm::addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &key,
                                        std::function<void()> handler)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(a, &QAction::triggered, this, std::move(handler));
    if (menu)
        menu->addAction(a);
    return a;
}

// Builds the menu bar, the row menu and the dialog's layout. Several actions are shared between
// the Edit menu and the row menu, so enabling or disabling one in UpdateButtonState takes effect
// in both places.
void TSiteMapNewEditDBForm::buildMenus()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    FileMenu = bar->addMenu(QStringLiteral("&Файл"));
    FileMenu->setObjectName(QStringLiteral("N1"));
    EditMenu = bar->addMenu(QStringLiteral("&Правка"));
    EditMenu->setObjectName(QStringLiteral("N2"));
    LinksMenu = bar->addMenu(QStringLiteral("&Ссылки"));
    LinksMenu->setObjectName(QStringLiteral("N3"));
    HelpMenu = bar->addMenu(QStringLiteral("&Справка"));
    HelpMenu->setObjectName(QStringLiteral("N4"));

    AddFromFile = addItem(FileMenu, "AddFromFile", QStringLiteral("&Добавить ссылки из файла"),
                          QKeySequence(Qt::CTRL | Qt::Key_O), [this] { AddFromFileClick(); });
    N12 = addItem(FileMenu, "N12", QStringLiteral("&Создать файл (ы) карты из выделенных ссылок"),
                  QKeySequence(Qt::CTRL | Qt::Key_S), [this] { N12Click(); });
    FileMenu->addSeparator();
    ExitItem = addItem(FileMenu, "ExitItem", QStringLiteral("&Выход из редактирования"), QKeySequence(), [this] { close(); });
    // Set directly rather than through addItem's key argument, so this action keeps Qt's default
    // window-wide shortcut context.
    ExitItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    ColumnsMenu = new QMenu(QStringLiteral("&Колонки списка"), this);
    ColumnsMenu->setObjectName(QStringLiteral("ColumnsMenu"));
    ColumnsItem = ColumnsMenu->menuAction();
    ColumnsItem->setObjectName(QStringLiteral("ColumnsItem"));
    EditMenu->addMenu(ColumnsMenu);
    // The menu is refilled each time it opens, since its entries belong to whichever list is
    // active at that moment.
    connect(ColumnsMenu, &QMenu::aboutToShow, this, [this] { FillColumnMenu(ColumnsMenu); });
    EditMenu->addSeparator();
    Copy0 = addItem(EditMenu, "Copy0", QStringLiteral("&Копировать ссылку в буфер обмена"), QKeySequence(),
                    [this] { CopyOrOpen(0); });
    Copy1 = addItem(EditMenu, "Copy1", QStringLiteral("&Копировать ссылку размещения в буфер обмена"), QKeySequence(),
                    [this] { CopyOrOpen(1); });
    Open2 = addItem(EditMenu, "Open2", QStringLiteral("&Открыть ссылку в браузере"), QKeySequence(), [this] { CopyOrOpen(2); });
    Open3 = addItem(EditMenu, "Open3", QStringLiteral("&Открыть ссылку размещения в браузере"),
                    QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_O), [this] { CopyOrOpen(3); });
    EditMenu->addSeparator();
    N23 = addItem(EditMenu, "N23", QStringLiteral("&Удалить выделенные ссылки"), QKeySequence(), [this] { N23Click(); });
    N24 = addItem(EditMenu, "N24", QStringLiteral("&Удалить все ссылки"), QKeySequence(Qt::SHIFT | Qt::Key_Delete),
                  [this] { N24Click(); });
    EditMenu->addSeparator();
    FindItem = addItem(EditMenu, "FindItem", QStringLiteral("&Поиск по списку"), QKeySequence(Qt::CTRL | Qt::Key_F),
                       [this] { FindClick(); });
    FindNextItem = addItem(EditMenu, "FindNextItem", QStringLiteral("&Найти далее >>"), QKeySequence(Qt::Key_F3),
                           [this] { FindInActiveList(); });
    EditMenu->addSeparator();
    SelectAllItem = addItem(EditMenu, "SelectAllItem", QStringLiteral("&Выделить все"), QKeySequence(),
                            [this] { SelectAllClick(); });
    InvertItem = addItem(EditMenu, "InvertItem", QStringLiteral("&Обратить выделенное"), QKeySequence(Qt::SHIFT | Qt::Key_A),
                         [this] { InvertSelectionClick(); });
    AddLinks = addItem(LinksMenu, "AddLinks", QStringLiteral("&Добавить ссылку (и)"), QKeySequence(Qt::CTRL | Qt::Key_D),
                       [this] { URL1Click(0); });
    ModifyLinks = addItem(LinksMenu, "ModifyLinks", QStringLiteral("&Изменить ссылку (и)"),
                          QKeySequence(Qt::CTRL | Qt::Key_M), [this] { URL1Click(1); });
    HelpItem = addItem(HelpMenu, "HelpItem", QStringLiteral("&Открыть справку программы"), QKeySequence(Qt::Key_F1),
                       [this] { m_hooks.help(); });
    // The states are also refreshed when a menu opens, which covers changes that did not pass
    // through a selection change.
    connect(FileMenu, &QMenu::aboutToShow, this, &TSiteMapNewEditDBForm::UpdateButtonState);
    connect(LinksMenu, &QMenu::aboutToShow, this, &TSiteMapNewEditDBForm::UpdateButtonState);
    connect(EditMenu, &QMenu::aboutToShow, this, &TSiteMapNewEditDBForm::UpdateButtonState);

    // The row menu: copy and open, delete, select all, properties, priority and frequency.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PriorityMenu = PopupMenu1->addMenu(QStringLiteral("&Приоритет"));
    PriorityMenu->setObjectName(QStringLiteral("PriorityMenu"));
    FreqMenu = PopupMenu1->addMenu(QStringLiteral("&Частота обновления"));
    FreqMenu->setObjectName(QStringLiteral("FreqMenu"));
    PopupSeparator = PopupMenu1->addSeparator();
    // Makes one checkable entry of the priority or frequency menu. The data holds the tag (0
    // priority, 1 frequency) and the status tip holds the value itself: N50Click passes both to
    // the model and PreparePopupMenu compares the tip with the row's value. Changing a status tip
    // therefore changes what is stored.
    const auto valueItem = [this](QMenu *menu, int tag, const QString &caption, const QString &hint, const QKeySequence &key) {
        QAction *a = menu->addAction(caption);
        // The number is the count of actions after adding, separators included. The entry for no
        // priority is Priority_1, the separator takes 2, so the first real priority is Priority_3
        // and the tenth Priority_12.
        a->setObjectName(QStringLiteral("%1_%2").arg(tag == 0 ? "Priority" : "Freq").arg(menu->actions().size()));
        a->setCheckable(true);
        a->setData(tag);
        a->setStatusTip(hint);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, a] { N50Click(a); });
    };
    // The empty hint is the stored value for "not used", which is also why this entry gets the
    // mark for a row without a priority.
    valueItem(PriorityMenu, 0, QStringLiteral("&Не использовать приоритет"), QString(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    PriorityMenu->addSeparator()->setData(3);
    // The remainder maps ten entries to ten digit keys: 1 to 9 get Ctrl+1 to Ctrl+9, and 10 gets
    // Ctrl+0.
    for (int i = 1; i <= 10; ++i)
        valueItem(PriorityMenu, 0, GetPriorityByIndex(i), GetPriorityByIndex(i), QKeySequence(Qt::CTRL | (Qt::Key_0 + i % 10)));
    valueItem(FreqMenu, 1, QStringLiteral("&Не использовать частоту обновления"), QString(), QKeySequence(Qt::ALT | Qt::Key_Minus));
    FreqMenu->addSeparator()->setData(3);
    // Captions only. The value written to the database comes from GetChangeFreqByIndex, so the two
    // must stay in the same order.
    static const char16_t *const freqNames[] = {u"Постоянно (always)", u"Каждый час (hourly)", u"Каждый день (daily)",
                                                u"Каждую неделю (weekly)", u"Каждый месяц (monthly)",
                                                u"Каждый год (yearly)", u"Никогда (never)"};
    // Here the keys start from zero, unlike the priorities: entry 1 (always) gets Alt+0 and entry
    // 7 (never) gets Alt+6.
    for (int i = 1; i <= 7; ++i)
        valueItem(FreqMenu, 1, QString::fromUtf16(freqNames[i - 1]), GetChangeFreqByIndex(i),
                  QKeySequence(Qt::ALT | (Qt::Key_0 + i - 1)));
    connect(PriorityMenu, &QMenu::aboutToShow, this, &TSiteMapNewEditDBForm::PreparePopupMenu);
    connect(FreqMenu, &QMenu::aboutToShow, this, &TSiteMapNewEditDBForm::PreparePopupMenu);
    PopupMenu1->addAction(Copy0);
    PopupMenu1->addAction(Copy1);
    PopupMenu1->addAction(Open2);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(N23);
    PopupMenu1->addAction(SelectAllItem);
    PopupMenu1->addSeparator();
    Properties = addItem(PopupMenu1, "Properties", QStringLiteral("&Свойства"), QKeySequence(), [this] { URL1Click(1); });
    // Shortcuts of the row menu (the list has the focus).
    Copy0->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    Copy1->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_C));
    N23->setShortcut(QKeySequence(Qt::Key_Delete));
    SelectAllItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // These four were created without a key, so addItem did not attach them to the dialog. Without
    // this step their shortcuts would not have the same scope as the others.
    for (QAction *a : {Copy0, Copy1, N23, SelectAllItem}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // The priority and frequency keys are to work while a table has the focus and the row menu is
    // closed, so their actions are attached to the dialog as well.
    for (QMenu *m : {PriorityMenu, FreqMenu})
        for (QAction *a : m->actions())
            if (!a->isSeparator()) {
                a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
                addAction(a);
            }

    // buildLists fetches this layout again through layout() and casts it to QVBoxLayout, so its
    // type must not change alone.
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
}

// Fills the layout left by buildMenus: tab bar and filter on top, three tables of which one is
// shown at a time, the close button below.
void TSiteMapNewEditDBForm::buildLists()
{
    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    auto *top = new QHBoxLayout;
    TabControl1 = new EditorTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->addTab(QStringLiteral("Страницы сайта"));
    TabControl1->addTab(QStringLiteral("Внешние ссылки"));
    TabControl1->addTab(QStringLiteral("Изображения"));
    TabControl1->setExpanding(false);
    top->addWidget(TabControl1, 1);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The chosen index goes unchanged to ApplyFilter. The rows of equals signs count too, so
    // inserting, removing or moving an entry shifts the meaning of those after it.
    ComboBox1->addItems({QStringLiteral("Фильтровать список"), QStringLiteral("========"),
                         QStringLiteral("Скрыть НЕ битые ссылки"), QStringLiteral("Скрыть битые ссылки"),
                         QStringLiteral("========"), QStringLiteral("Показать НЕ битые ссылки"),
                         QStringLiteral("Показать битые ссылки"), QStringLiteral("========"),
                         QStringLiteral("Показать все ссылки")});
    top->addWidget(ComboBox1);
    layout->addLayout(top);
    // activated is emitted for the user's choice only, and also when the same entry is picked
    // again, which applies the filter anew.
    connect(ComboBox1, &QComboBox::activated, this, &TSiteMapNewEditDBForm::ComboBox1Change);

    const char *const names[3] = {"InsideList", "OutSideList", "ImagesList"};
    // Pointers to the member pointers, so that one loop can create the three views and still store
    // each in its own member.
    QTableView **views[3] = {&InsideList, &OutSideList, &ImagesList};
    for (int tab = 0; tab < 3; ++tab) {
        auto *view = new QTableView(this);
        *views[tab] = view;
        view->setObjectName(QLatin1String(names[tab]));
        // The model is set before the connection to selectionModel() further down, because
        // setModel gives the view a new selection model.
        view->setModel(&m_model->List(tab));
        view->setItemDelegate(new EditorRowDelegate(view));
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setShowGrid(false);
        view->setStyleSheet(QStringLiteral("QTableView::item { border-bottom: 1px solid palette(midlight); }"));
        view->verticalHeader()->hide();
        // Rows have a fixed height of 24 pixels. FindStringData divides by the same number to find
        // how many rows fit, so both must change together.
        view->verticalHeader()->setDefaultSectionSize(24);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->setWordWrap(false);
        QHeaderView *header = view->horizontalHeader();
        header->setFixedHeight(25);
        header->setSectionsMovable(true);
        header->setSectionsClickable(true);
        header->setHighlightSections(false);
        header->setStretchLastSection(false);
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        // Hidden columns are given their width too, so a column switched on from the menu appears
        // at a usable size. The outside links start without columns 1, 4, 5 and 6, the images
        // without 3, 4, 5 and 6.
        for (int c = 0; c < qx::kEditColumnCount; ++c) {
            view->setColumnWidth(c, c == qx::kEditColumnCount - 1 ? kLastWidths[tab] : kWidths[c]);
            view->setColumnHidden(c, !kVisible[tab][c]);
        }
        qx::KeepCaptionsInView(header, 0);
        connect(header, &QHeaderView::sectionClicked, this, &TSiteMapNewEditDBForm::headerClicked);
        // The menu lives on the stack, so the popup hook must not return before the user is done
        // with it.
        connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](const QPoint &p) {
            QMenu menu(this);
            FillColumnMenu(&menu);
            (void)m_hooks.popup(&menu, header->mapToGlobal(p));
        });
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // States and check marks are brought up to date before the row menu appears, as one of
        // them depends on the selection and the other on the focused row.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &p) {
            UpdateButtonState();
            PreparePopupMenu();
            (void)m_hooks.popup(PopupMenu1, view->viewport()->mapToGlobal(p));
        });
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &TSiteMapNewEditDBForm::UpdateButtonState);
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { URL1Click(1); });
        layout->addWidget(view, 1);
    }
    // Connected only now: adding the first tab already made it current, and at that time the three
    // views that setActiveTab uses did not exist. The missed signal is made up for by the call at
    // the end of this method.
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int tab) { setActiveTab(tab); });

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("&Закрыть"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    bottom->addWidget(Button1);
    layout->addLayout(bottom);
    setActiveTab(0);
}

// Any number other than 1 or 2 gives the pages list, including the -1 that a tab bar without a
// current tab reports.
QTableView *TSiteMapNewEditDBForm::List(int tab) const
{
    return tab == 1 ? OutSideList : tab == 2 ? ImagesList : InsideList;
}

QTableView *TSiteMapNewEditDBForm::GetActiveList() const { return List(TabControl1->currentIndex()); }

QString TSiteMapNewEditDBForm::GetActiveListDBName() const
{
    return QString::fromLatin1(qx::LinkDatabase::EditTableName(TabControl1->currentIndex()));
}

// Tells the model first and then shows the view the model reports as active, so the two cannot
// disagree about the tab. Calling it twice with the same tab does no harm, which LoadParams relies
// on.
void TSiteMapNewEditDBForm::setActiveTab(int tab)
{
    m_model->SetActiveTab(tab);
    for (int i = 0; i < 3; ++i)
        List(i)->setVisible(i == m_model->ActiveTab());
    UpdateButtonState();
    FitColumnsToRoom();
}

// Hands spare width to columns whose contents or caption are cut, in a fixed order of importance,
// and never narrows one. With a viewport of 800 and columns totalling 700 there are 100 pixels to
// give: a size column of 80 that needs 95 takes 15, and the next column can take up to 85.
void TSiteMapNewEditDBForm::FitColumnsToRoom()
{
    QTableView *view = GetActiveList();
    // A view that is not shown has no final viewport size yet, so the calculation would rest on a
    // wrong width.
    if (!view || !view->isVisible())
        return;
    QHeaderView *header = view->horizontalHeader();
    // Hidden sections count as zero in the header's length. The result is negative when the
    // columns are already wider than the view, and the loop then stops at once.
    int room = view->viewport()->width() - header->length();
    // Size, scan date, update date, "placed on", the link, then the rest.
    static const int kOrder[] = {3, 7, 4, 2, 0, 1, 5, 6, 8, 9};
    // The cast to QAbstractItemView is needed because QTableView redeclares sizeHintForColumn as
    // protected, while it is public in the base class.
    for (int c : kOrder) {
        if (room <= 0)
            break;
        if (c >= view->model()->columnCount() || view->isColumnHidden(c))
            continue;
        // The rows in sight and the caption: what a cut shows.
        const int wanted = std::max(static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(c), header->sectionSizeHint(c));
        const int width = view->columnWidth(c);
        if (wanted <= width)
            continue;
        // The last column served may get only part of what it needs, so that the total never
        // passes the viewport width and no scroll bar is caused by this.
        const int grow = std::min(wanted - width, room);
        view->setColumnWidth(c, width + grow);
        room -= grow;
    }
}

void TSiteMapNewEditDBForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FitColumnsToRoom();
}

QVector<int> TSiteMapNewEditDBForm::SelectedRows() const { return toVector(qx::SelectedRowsOf(GetActiveList())); }

// The focused row may differ from the selected ones, for example after a Ctrl+click removed it
// from the selection. Returns -1 when there is none.
int TSiteMapNewEditDBForm::FocusedRow() const
{
    const QModelIndex current = GetActiveList()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Replaces the current selection rather than adding to it, and passes on the row that is to get
// the focus. Callers give -1 when there is nothing to focus.
void TSiteMapNewEditDBForm::SelectRows(const QVector<int> &rows, int focus)
{
    qx::SelectRowsOf(GetActiveList(), rows, QItemSelectionModel::ClearAndSelect, focus);
}

// The one place that decides which commands are available, from the selection, the row count, the
// active tab and whether there is a site. Call it after anything that changes one of these.
// Handlers also rely on its result: URL1Click tests ModifyLinks for permission to go on.
void TSiteMapNewEditDBForm::UpdateButtonState()
{
    const qx::SiteMapDBEditList &list = m_model->Active();
    const QVector<int> rows = SelectedRows();
    const bool one = rows.size() == 1;
    const bool any = !rows.isEmpty();
    const bool hasRows = list.VisibleCount() > 0;
    const bool db = m_site != nullptr;
    // Set only for exactly one selected row, because copying and opening act on a single address.
    // The && tests below skip the fields when it is null.
    const TSiteMapDataBaseEditItem *item = one ? &list.Item(rows.first()) : nullptr;
    N12->setEnabled(any && db);
    AddFromFile->setEnabled(db);
    Copy0->setEnabled(item && !item->URL.isEmpty());
    Open2->setEnabled(item && !item->URL.isEmpty());
    Copy1->setEnabled(item && !item->TargetURL.isEmpty());
    Open3->setEnabled(item && !item->TargetURL.isEmpty());
    N23->setEnabled(any && db);
    N24->setEnabled(hasRows && db);
    FindItem->setEnabled(hasRows);
    FindNextItem->setEnabled(hasRows);
    // Disabled when every visible row is selected already, which includes the empty list, where
    // both numbers are 0.
    SelectAllItem->setEnabled(rows.size() != list.VisibleCount());
    InvertItem->setEnabled(hasRows);
    AddLinks->setEnabled(db);
    ModifyLinks->setEnabled(any && db);
    Properties->setEnabled(any && db);
    // Priority and change frequency exist for pages only, so on the other tabs the two submenus
    // and their separator vanish from the row menu.
    const bool pages = m_model->ActiveTab() == qx::kEditPagesTab;
    PriorityMenu->menuAction()->setVisible(pages);
    FreqMenu->menuAction()->setVisible(pages);
    PopupSeparator->setVisible(pages);
    PriorityMenu->setEnabled(pages && any && db);
    FreqMenu->setEnabled(pages && any && db);
    // The caption is derived from the stored base name each time, not from the present tab text,
    // so whatever Caption adds cannot pile up over repeated calls.
    if (m_captionsReady)
        for (int i = 0; i < 3; ++i)
            TabControl1->setTabText(i, m_model->List(i).Caption(m_baseNames[i]));
}

// Marks the entry equal to the focused row's value. A click toggles the entry's own check mark and
// no action group corrects the others, so the marks are computed afresh before each showing.
// Without a focused row nothing is marked.
void TSiteMapNewEditDBForm::PreparePopupMenu()
{
    const int focus = FocusedRow();
    const TSiteMapDataBaseEditItem *item = focus >= 0 ? &m_model->Active().Item(focus) : nullptr;
    for (QMenu *m : {PriorityMenu, FreqMenu})
        for (QAction *a : m->actions())
            if (!a->isSeparator())
                a->setChecked(item && a->statusTip() == (m == PriorityMenu ? item->Priority : item->ChangeFrequency));
}

// Fills the given menu for the active list, one entry per column and one to drop the sorting. It
// serves both the Edit submenu, which is kept and refilled, and the temporary menu of the header,
// hence the clear() first.
void TSiteMapNewEditDBForm::FillColumnMenu(QMenu *menu)
{
    menu->clear();
    QTableView *view = GetActiveList();
    QHeaderView *header = view->horizontalHeader();
    for (int c = 0; c < qx::kEditColumnCount; ++c) {
        QAction *a = menu->addAction(view->model()->headerData(c, Qt::Horizontal).toString());
        a->setCheckable(true);
        // The mark is set before toggled is connected, so filling the menu does not itself show or
        // hide columns.
        a->setChecked(!header->isSectionHidden(c));
        a->setStatusTip(view->objectName());
        // The handler captures this view and header, not the active list, so it keeps acting on
        // the list for which the menu was filled.
        connect(a, &QAction::toggled, this, [view, header, c](bool on) {
            header->setSectionHidden(c, !on);
            // The visible column placed last takes the rest of the width.
            int last = -1;
            // Runs over visual positions from the right and translates them to logical columns,
            // because the user can drag columns into another order. Stays at -1 if no column is
            // visible.
            for (int v = header->count() - 1; v >= 0 && last < 0; --v)
                if (!header->isSectionHidden(header->logicalIndex(v)))
                    last = header->logicalIndex(v);
            header->setStretchLastSection(false);
            if (last >= 0)
                view->resizeColumnToContents(last);
        });
    }
    menu->addSeparator();
    auto &list = m_model->Active();
    QAction *reset = menu->addAction(qx::str::sm_dbe_reset_sort);
    reset->setObjectName(QStringLiteral("ResetSort"));
    // A sort column below 0 means that the list is not sorted.
    reset->setEnabled(list.SortColumn() >= 0);
    // The list is captured by reference. It belongs to m_model, which lives as long as the editor.
    connect(reset, &QAction::triggered, this, [&list, header] {
        list.ResetSort();
        header->setSortIndicatorShown(false);
    });
}

// The list decides the new direction, and the header arrow is then set from Ascending(). Copying
// the result back this way keeps the arrow in step with the real order. The wait cursor covers the
// sort, which runs in this thread.
void TSiteMapNewEditDBForm::headerClicked(int column)
{
    qx::SiteMapDBEditList &list = m_model->Active();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list.SortByColumn(column);
    QApplication::restoreOverrideCursor();
    QHeaderView *header = GetActiveList()->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, list.Ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Filters the active tab's list only, then updates the commands, since the number of visible rows
// has probably changed.
void TSiteMapNewEditDBForm::ComboBox1Change(int index)
{
    m_model->Active().ApplyFilter(index);
    UpdateButtonState();
}

// Deletes the selected rows after a question. The test against TotalCount turns a selection of
// everything into N24Click, which asks its own question, so the user is asked once. Rows hidden by
// a filter count in the total: 5 selected of 5 visible but 8 in all still goes to DeleteSelected.
void TSiteMapNewEditDBForm::N23Click()
{
    const QVector<int> rows = SelectedRows();
    if (rows.isEmpty() || !m_site)
        return;
    if (rows.size() >= m_model->Active().TotalCount()) {
        N24Click();
        return;
    }
    if (!m_hooks.message(qx::SmFormat(qx::str::sm_dbe_delete_ask, {QString::number(rows.size())}), true))
        return;
    // Qt does not support exceptions leaving a slot, so a database error is caught here and shown
    // as a message.
    try {
        m_model->DeleteSelected(rows);
    } catch (const qx::SqliteError &e) {
        (void)m_hooks.message(e.Message(), false);
    }
    UpdateButtonState();
}

// The question states the total number of links, not the number the filter lets through. The same
// method serves the menu item and the case of a complete selection in N23Click.
void TSiteMapNewEditDBForm::N24Click()
{
    const int count = m_model->Active().TotalCount();
    if (!m_site || !m_hooks.message(qx::SmFormat(qx::str::sm_dbe_delete_ask, {QString::number(count)}), true))
        return;
    try {
        m_model->DeleteAll();
    } catch (const qx::SqliteError &e) {
        (void)m_hooks.message(e.Message(), false);
    }
    UpdateButtonState();
}

// Writes the entry's value to the selected pages. The tab is tested again because the entries'
// shortcuts are attached to the dialog and do not depend on the submenus being shown.
void TSiteMapNewEditDBForm::N50Click(QAction *item)
{
    if (!m_site || m_model->ActiveTab() != qx::kEditPagesTab)
        return;
    if (!m_model->SetPageValue(item->data().toInt(), item->statusTip(), SelectedRows()))
        (void)m_hooks.message(qx::str::sm_dbe_db_error, false);
    // The values changed inside the existing rows, so the visible cells are asked to repaint.
    GetActiveList()->viewport()->update();
    UpdateButtonState();
}

// The tag combines two choices: 0 copies and 2 opens the link itself, 1 copies and 3 opens the
// address it is placed on. Anything but exactly one selected row does nothing, as does an empty
// address.
void TSiteMapNewEditDBForm::CopyOrOpen(int tag)
{
    const QVector<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    const TSiteMapDataBaseEditItem &e = m_model->Active().Item(rows.first());
    const QString text = tag == 0 || tag == 2 ? e.URL : e.TargetURL;
    if (text.isEmpty())
        return;
    if (tag < 2)
        QApplication::clipboard()->setText(text);
    else
        m_hooks.openAddress(text);
}

void TSiteMapNewEditDBForm::SelectAllClick() { GetActiveList()->selectAll(); }

// Toggles one range that covers all visible rows and all columns, so whole rows flip together.
// With five rows of which 1 and 3 are selected, the result is 0, 2 and 4. An empty model has no
// last row to end the range, hence the early return.
void TSiteMapNewEditDBForm::InvertSelectionClick()
{
    QTableView *view = GetActiveList();
    QAbstractItemModel *model = view->model();
    if (model->rowCount() == 0)
        return;
    QItemSelection all(model->index(0, 0), model->index(model->rowCount() - 1, qx::kEditColumnCount - 1));
    view->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

// Runs a worker under a wait window. The factory gets the adapter, through which the worker
// reports progress, and returns a new worker that m_worker then owns. While it is set, showEvent
// starts no other load.
void TSiteMapNewEditDBForm::runWithWaitWindow(const std::function<TThreadObject *(TSiteMapWaitWindow *)> &make)
{
    TGraphWaitWindowCreateForm wait(this, this);
    WaitWindowAdapter adapter(&wait);
    m_worker.reset(make(&adapter));
    wait.SetWorker(m_worker.get());
    (void)m_hooks.execDialog(&wait);
    // The worker holds a pointer to the adapter on this stack frame, so it must be destroyed
    // before the method returns.
    m_worker.reset();
    UpdateButtonState();
}

// Reached from the timer. Fills the model through a loader worker and then widens columns, which
// is possible only now that there are contents to measure.
void TSiteMapNewEditDBForm::StartLoad()
{
    Timer1.stop();
    if (!m_site)
        return;
    runWithWaitWindow([this](TSiteMapWaitWindow *wait) { return new TSiteMapDBLoaderNew(wait, m_site, m_model.get()); });
    FitColumnsToRoom();
}

// Writes map files from the selected links. The parameters dialog has to be accepted and confirmed
// and name a target file, otherwise nothing is started.
void TSiteMapNewEditDBForm::N12Click()
{
    const QVector<int> rows = SelectedRows();
    if (rows.isEmpty() || !m_site)
        return;
    TSiteMapNewGenerateParamsForm dialog(QStringLiteral("ExportSiteMapFormatWND"), m_root, this,
                                         m_hooks.generationDialogHooks);
    dialog.Site = m_site;
    if (m_hooks.execDialog(&dialog) != QDialog::Accepted || !dialog.Confirmed() || dialog.TargetFile.isEmpty())
        return;
    const TSiteMapGenerateFileObj::DialogChoice choice = dialog.Choice();
    // The rows are taken as a list of items before the run begins, so the worker gets its data
    // from here and not from the table.
    const QVector<TSiteMapDataBaseEditItem> items = m_model->Active().Items(rows);
    runWithWaitWindow([&](TSiteMapWaitWindow *wait) {
        auto *run = new TSiteMapNewFileCreaterByDB(wait, items, m_site);
        // The general settings come first and the two paths after them, so the folder is empty and
        // the file is the chosen one whatever ApplySettings put there.
        m_site->Generator.ApplySettings(run, &choice);
        run->OutputFolder.clear();
        run->TargetFile = choice.TargetFile;
        return run;
    });
}

// Only remembers the file and opens the add dialog, where URL1Click loads it into the editor. The
// user can still change the lines before anything is added.
void TSiteMapNewEditDBForm::AddFromFileClick()
{
    const QString file = m_hooks.chooseFile(QString(), qx::str::text_files_filter.Text());
    if (file.isEmpty())
        return;
    m_addFile = file;
    URL1Click(0);
}

// Adds links (tag 0) or changes the selected ones (tag 1) with the same dialog. The selection is
// read before the dialog opens, so a change applies to the rows chosen at that time.
void TSiteMapNewEditDBForm::URL1Click(int tag)
{
    if (!m_site)
        return;
    QVector<int> rows = SelectedRows();
    if (tag == 1) {
        // Double click and the properties entry arrive here too, so the state is recomputed and
        // used as the test. Passing it means at least one row is selected, on which rows.first()
        // below depends.
        UpdateButtonState();
        if (!ModifyLinks->isEnabled()) {
            m_addFile.clear();
            return;
        }
    }
    const int tab = m_model->ActiveTab();
    TAddLinksToSiteMapNewDBForm dialog(m_site, tab, m_baseNames[tab], this, m_hooks.chooseFile);
    // Lets the dialog tell whether a line yields a link for the model, so unusable input can be
    // reported before OK closes it.
    dialog.SetLineTest([this](const QString &line) { return !m_model->LinkOfLine(line).isEmpty(); });
    if (tag == 0 && !m_addFile.isEmpty() && QFile::exists(m_addFile))
        dialog.LoadFromFile(m_addFile);
    const int focus = FocusedRow();
    if (tag == 1) {
        // When changing, the addresses themselves stay as they are, so the editor and its helpers
        // are disabled. A disabled editor also tells the OK handler to skip its test of the lines.
        dialog.Memo1->setEnabled(false);
        dialog.Label1->setEnabled(false);
        dialog.InfoLabel->setEnabled(false);
        dialog.LoadLabel->setEnabled(false);
        // One row supplies the starting values: the focused one, or the first selected if there is
        // no focus. On OK its values, as edited, go to all the selected rows.
        const TSiteMapDataBaseEditItem &t = m_model->Active().Item(focus >= 0 ? focus : rows.first());
        if (tab == qx::kEditPagesTab) {
            const QDate d = QDate::fromString(qx::GetWinFormatdate(t.LastModification), QStringLiteral("dd.MM.yyyy"));
            // An empty or unreadable date leaves the picker at today, the value from the dialog's
            // constructor.
            if (d.isValid())
                dialog.DateTimePicker1->setDate(d);
            dialog.CheckBox1->setChecked(!t.LastModification.isEmpty());
            dialog.ComboBox1->setCurrentIndex(GetIndexChangeFreq(t.ChangeFrequency));
            dialog.ComboBox2->setCurrentIndex(GetIndexPriority(t.Priority));
        }
        dialog.CheckBox2->setChecked(t.Broken == 1);
        dialog.Edit1->setText(t.ErrorText);
        // A notice in place of the addresses. It is not read back, because the branch for tag 1
        // does not ask for Lines().
        dialog.Memo1->setText(QStringLiteral("Selected links (%1)").arg(rows.size()));
        dialog.setWindowTitle(qx::SmFormat(qx::str::sm_dbe_modify_caption, {QString::number(rows.size())}));
    }
    // The check boxes above were set by code, which does not emit clicked, so the dependent fields
    // have to be updated by hand.
    dialog.UpdateButtonState();
    if (m_hooks.execDialog(&dialog) == QDialog::Accepted && dialog.Confirmed()) {
        if (tag == 0) {
            // The old selection is dropped first, so that after adding only the last new row is
            // selected and brought to the top of the view.
            GetActiveList()->clearSelection();
            int added = 0;
            QVector<int> newRows;
            if (!m_model->AddLines(dialog.Lines(), dialog.Params(), &added, &newRows)) {
                (void)m_hooks.message(qx::str::sm_dbe_db_error, false);
            } else {
                if (!newRows.isEmpty()) {
                    SelectRows({newRows.last()}, newRows.last());
                    GetActiveList()->scrollTo(GetActiveList()->model()->index(newRows.last(), 0),
                                              QAbstractItemView::PositionAtTop);
                }
                (void)m_hooks.message(qx::SmFormat(qx::str::sm_dbe_added, {QString::number(added)}), false);
            }
        } else {
            if (!m_model->ModifyRows(rows, dialog.Params()))
                (void)m_hooks.message(qx::str::sm_dbe_db_error, false);
            else
                m_hooks.beep();
        }
    }
    GetActiveList()->viewport()->update();
    UpdateButtonState();
    // Forgotten whatever the outcome, otherwise the next plain "add" would load the same file
    // again.
    m_addFile.clear();
}

// The find dialog is made on first use and kept until done(), so the text, place and direction
// survive between searches.
void TSiteMapNewEditDBForm::FindClick()
{
    if (!m_find) {
        m_find = new TSiteMapNewDBFindForm(this, m_settingsFile);
    }
    (void)m_hooks.execDialog(m_find);
}

// F3 repeats the last search, or opens the dialog if there is no text to look for yet.
void TSiteMapNewEditDBForm::FindInActiveList()
{
    if (m_find && !m_find->Edit1->text().isEmpty())
        FindStringData(false);
    else
        FindClick();
}

// Searches the active list with the find dialog's current settings, either for all matches or for
// the next one from the focused row. Returns at once if this editor has no find dialog of its own.
void TSiteMapNewEditDBForm::FindStringData(bool all)
{
    if (!m_find)
        return;
    const qx::EditFindParams p = m_find->Params();
    const int focus = FocusedRow();
    QTableView *view = GetActiveList();
    if (all) {
        const QVector<int> found = m_model->FindAll(p, focus);
        view->clearSelection();
        // The last match gets the focus, so a following search continues from there. With no match
        // the selection ends up empty.
        SelectRows(found, found.isEmpty() ? -1 : found.last());
        (void)m_hooks.message(found.isEmpty() ? QString(qx::str::sm_dbe_find_done)
                                              : qx::SmFormat(qx::str::sm_dbe_find_count, {QString::number(found.size())}),
                              false);
        return;
    }
    const int row = m_model->FindNext(p, focus);
    if (row < 0) {
        (void)m_hooks.message(qx::str::sm_dbe_find_done, false);
        return;
    }
    view->clearSelection();
    SelectRows({row}, row);
    // Scrolls so that the match stands about a third of the way down. A viewport of 480 pixels
    // holds 20 rows of 24, a third is 6, so row 50 is shown with row 44 on top. Near the start,
    // row 3 for example, the view begins at row 0.
    const int above = std::max(0, row - std::max(1, view->viewport()->height() / 24 / 3));
    view->scrollTo(view->model()->index(above, 0), QAbstractItemView::PositionAtTop);
}

// Starts the delayed load if the site has found links but the active list is still empty. The
// tests of the timer and the worker keep a repeated show event from starting a second load.
void TSiteMapNewEditDBForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_site && m_site->Stats.LinksFound.load() > 0 && m_model->Active().TotalCount() == 0 && !Timer1.isActive() &&
        !m_worker)
        Timer1.start();
}

// Closing, accepting and rejecting a visible dialog all end here, so this is where settings are
// saved. Deleting the find dialog makes its destructor write its own keys. It reads the ini file
// anew, so the values SaveParams has just written are kept.
void TSiteMapNewEditDBForm::done(int result)
{
    Timer1.stop();
    SaveParams();
    delete m_find;
    m_find = nullptr;
    QDialog::done(result);
}

// --- settings ----------------------------------------------------------------------------------------

void TSiteMapNewEditDBForm::LoadParams()
{
    // A stored tab number outside 0 to 2 is clamped, so an edited or damaged file cannot select a
    // missing tab.
    TMemIniFile ini(m_settingsFile);
    const int tab = std::clamp(ini.ReadInteger(kSection, QStringLiteral("ActiveList"), 0), 0, 2);
    TabControl1->setCurrentIndex(tab);
    // Called explicitly because the tab bar emits no signal when the stored tab is already the
    // current one.
    setActiveTab(tab);
    loadColumns();
    qx::LoadFormPositionAction(this, kSection, 0, &ini);
}

void TSiteMapNewEditDBForm::SaveParams()
{
    // A fresh read: the sitemap window and its dialogs keep sections of their own in the file.
    TMemIniFile ini(m_settingsFile);
    // UpdateFile then writes the file. A failure is only logged, because the window is closing and
    // the links themselves are not affected.
    ini.WriteInteger(kSection, QStringLiteral("ActiveList"), TabControl1->currentIndex());
    (void)qx::SaveFormPositionAction(this, kSection, &ini);
    QString error;
    if (!ini.UpdateFile(&error))
        qWarning("link-database editor settings not saved: %s", qPrintable(error));
    saveColumns();
}

// Restores order, width, visibility and sorting for each tab separately. A tab without a record,
// or one whose header state Qt rejects, keeps the defaults, and its stored sorting is ignored as
// well.
void TSiteMapNewEditDBForm::loadColumns()
{
    const qx::EditHeaderRecords records = qx::ReadEditColumnFile(m_columnFile);
    for (int tab = 0; tab < 3; ++tab) {
        const auto &r = records[size_t(tab)];
        if (!r)
            continue;
        QHeaderView *header = List(tab)->horizontalHeader();
        if (!header->restoreState(r->state))
            continue;
        if (r->sortColumn >= 0) {
            // Sets the stored direction outright, while headerClicked leaves the choice of
            // direction to SortByColumn.
            m_model->List(tab).Sort(r->sortColumn, r->ascending);
            header->setSortIndicatorShown(true);
            header->setSortIndicator(r->sortColumn, r->ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        } else {
            header->setSortIndicatorShown(false);
        }
    }
}

// Writes the three tabs as one set. The sort column is stored as the list reports it, so a
// negative number records "not sorted" and is read that way by loadColumns.
void TSiteMapNewEditDBForm::saveColumns()
{
    std::array<qx::EditHeaderRecord, 3> records;
    for (int tab = 0; tab < 3; ++tab) {
        const qx::SiteMapDBEditList &list = m_model->List(tab);
        records[size_t(tab)] = {List(tab)->horizontalHeader()->saveState(), list.SortColumn(), list.Ascending()};
    }
    if (!qx::WriteEditColumnFile(m_columnFile, records))
        qWarning("link-database editor columns not saved");
}

// --- the links dialog ----------------------------------------------------------------------------------

TAddLinksToSiteMapNewDBForm::TAddLinksToSiteMapNewDBForm(TSiteMapItemNew *site, int tab, const QString &tabName,
                                                         QWidget *parent,
                                                         std::function<QString(const QString &, const QString &)> chooseFile)
    : QDialog(parent), m_chooseFile(std::move(chooseFile))
{
    // The site may be null, as in the window catalog, and only supplies the host name for the
    // example. The tab decides which fields apply. Its name is put in after the language is
    // loaded, because loading would set the label back to its default text.
    setObjectName(QStringLiteral("TAddLinksToSiteMapNewDBForm"));
    setWindowTitle(QStringLiteral("Добавление ссылок"));
    if (!m_chooseFile)
        m_chooseFile = [this](const QString &title, const QString &filter) {
            return QFileDialog::getOpenFileName(this, title, QString(), filter);
        };
    auto *root = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Список страниц (по одному на строку)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    head->addWidget(Label1, 1);
    LoadLabel = new qx::ClickLabel(QStringLiteral("Загрузить из файла"), this);
    LoadLabel->setObjectName(QStringLiteral("LoadLabel"));
    LoadLabel->SetHoverColors(true);
    InfoLabel = new qx::ClickLabel(QStringLiteral("Информация о записи ссылок"), this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->SetHoverColors(true);
    head->addWidget(LoadLabel);
    head->addWidget(InfoLabel);
    root->addLayout(head);
    Memo1 = new QsciScintilla(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setUtf8(true);
    Memo1->setMarginWidth(1, 0);
    // New lines end in a single line feed, the character at which Lines() splits.
    Memo1->setEolMode(QsciScintilla::EolUnix);
    // The example lines are a placeholder over the empty editor, never text that OK would add.
    const QString host = site ? site->URL : QStringLiteral("example.com");
    m_example = QStringLiteral("http://%1/page.html").arg(host);
    Placeholder = new qx::EditorPlaceholder(
        Memo1, QStringLiteral("http://%1/\n").arg(host) + m_example + u'\n' + qx::str::sm_dbe_links_example);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    Memo1->setMinimumHeight(160);
    root->addWidget(Memo1, 1);

    auto *group = new QGroupBox(QStringLiteral("Параметры ссылок"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(group);
    auto *typeCaption = new QLabel(QStringLiteral("Тип:"), group);
    typeCaption->setObjectName(QStringLiteral("Label2"));
    TypeLabel = new QLabel(QStringLiteral("Внутренние ссылки"), group);
    TypeLabel->setObjectName(QStringLiteral("TypeLabel"));
    // The tab number is kept on the label itself, and UpdateButtonState reads it from there.
    TypeLabel->setProperty("Tag", tab);
    grid->addWidget(typeCaption, 0, 0);
    grid->addWidget(TypeLabel, 0, 1);
    DateLabel = new QLabel(QStringLiteral("Дата последнего обновления сайта"), group);
    DateLabel->setObjectName(QStringLiteral("DateLabel"));
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), group);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    CheckBox1 = new QCheckBox(QStringLiteral("Использовать дату обновления сайта"), group);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    grid->addWidget(DateLabel, 1, 0);
    grid->addWidget(DateTimePicker1, 1, 1);
    grid->addWidget(CheckBox1, 2, 1);
    FreqLabel = new QLabel(QStringLiteral("Частота обновления сайта"), group);
    FreqLabel->setObjectName(QStringLiteral("FreqLabel"));
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The position in this list is the frequency index used by Params() and by GetIndexChangeFreq
    // when a row is loaded. 0 means not used and the preset 3 is daily.
    ComboBox1->addItems({QStringLiteral("Не использовать частоту обновления сайта"), QStringLiteral("Постоянно"),
                         QStringLiteral("Каждый час"), QStringLiteral("Каждый день"), QStringLiteral("Каждую неделю"),
                         QStringLiteral("Каждый месяц"), QStringLiteral("Каждый год"), QStringLiteral("Никогда")});
    ComboBox1->setCurrentIndex(3);
    PriorityLabel = new QLabel(QStringLiteral("Приоритет"), group);
    PriorityLabel->setObjectName(QStringLiteral("PriorityLabel"));
    ComboBox2 = new QComboBox(group);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItem(QStringLiteral("Не использовать приоритет страниц"));
    // Position i holds priority i of GetPriorityByIndex and position 0 means none, so the index
    // can be handed on without conversion.
    for (int i = 1; i <= 10; ++i)
        ComboBox2->addItem(GetPriorityByIndex(i));
    ComboBox2->setCurrentIndex(5);
    grid->addWidget(FreqLabel, 3, 0);
    grid->addWidget(ComboBox1, 3, 1);
    grid->addWidget(PriorityLabel, 4, 0);
    grid->addWidget(ComboBox2, 4, 1);
    CheckBox2 = new QCheckBox(QStringLiteral("&Битая ссылка"), group);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    ErrorLabel = new QLabel(QStringLiteral("Текст ошибки"), group);
    ErrorLabel->setObjectName(QStringLiteral("ErrorLabel"));
    Edit1 = new QLineEdit(group);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(CheckBox2, 5, 1);
    grid->addWidget(ErrorLabel, 6, 0);
    grid->addWidget(Edit1, 6, 1);
    root->addWidget(group);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button2 = new QPushButton(QStringLiteral("&Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    buttons->addWidget(qx::DialogButtons(this, Button1, Button2));
    root->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // New links: a list with nothing the tab takes adds nothing, and the user hears why.
        if (Memo1->isEnabled() && m_lineTest && !qx::ConfirmListLines(this, Lines(), m_lineTest, m_example)) {
            Memo1->setFocus();
            return;
        }
        // Set on this path only, after the lines have passed, so it marks a real OK.
        m_tag = 1;
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // clicked reports the user's clicks but not setChecked, so code that sets these boxes has to
    // call UpdateButtonState itself.
    connect(CheckBox1, &QCheckBox::clicked, this, &TAddLinksToSiteMapNewDBForm::UpdateButtonState);
    connect(CheckBox2, &QCheckBox::clicked, this, &TAddLinksToSiteMapNewDBForm::UpdateButtonState);
    connect(LoadLabel, &qx::ClickLabel::clicked, this, &TAddLinksToSiteMapNewDBForm::LoadFromFileClick);
    connect(InfoLabel, &qx::ClickLabel::clicked, this, &TAddLinksToSiteMapNewDBForm::ShowInfoBalloon);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char *name, const QString &caption, const QKeySequence &key, auto &&handler) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QAction *undo = item("Undo1", QStringLiteral("&Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { Memo1->undo(); });
    QAction *redo = item("Redo1", QStringLiteral("&Повторить"), QKeySequence(Qt::SHIFT | Qt::Key_Z), [this] { Memo1->redo(); });
    PopupMenu1->addSeparator();
    QAction *copy = item("Copy1", QStringLiteral("&Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { Memo1->copy(); });
    QAction *cut = item("Cut1", QStringLiteral("&Вырезать"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { Memo1->cut(); });
    QAction *paste = item("Paste1", QStringLiteral("&Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V), [this] { Memo1->paste(); });
    QAction *del = item("Delete1", QStringLiteral("&Удалить"), QKeySequence(), [this] { Memo1->removeSelectedText(); });
    PopupMenu1->addSeparator();
    item("SelectAll1", QStringLiteral("&Выделить все"), QKeySequence(Qt::CTRL | Qt::Key_A), [this] { Memo1->selectAll(); });
    item("LoadFile1", QStringLiteral("&Загрузить из файла"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { LoadFromFileClick(); });
    // Captures the action pointers by value, since they are local to the constructor while the
    // handler runs later.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [=, this] {
        undo->setEnabled(Memo1->isUndoAvailable());
        redo->setEnabled(Memo1->isRedoAvailable());
        const bool selected = Memo1->hasSelectedText();
        copy->setEnabled(selected);
        cut->setEnabled(selected);
        del->setEnabled(selected);
        paste->setEnabled(!QApplication::clipboard()->text().isEmpty());
    });
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(Memo1->mapToGlobal(p)); });
    Balloon = new qx::BalloonHint(this);
    LoadFormLanguage(this);
    if (!tabName.isEmpty())
        TypeLabel->setText(tabName);
    qx::LoadFormPositionAction(this, QStringLiteral("AddModifyURLToSiteMapDBWND"), 0);
    UpdateButtonState();
}

TAddLinksToSiteMapNewDBForm::~TAddLinksToSiteMapNewDBForm() = default;

void TAddLinksToSiteMapNewDBForm::done(int result)
{
    (void)qx::SaveFormPositionAction(this, QStringLiteral("AddModifyURLToSiteMapDBWND"));
    QDialog::done(result);
}

// The states are computed again because the caller may have set fields or disabled the editor
// between construction and showing.
void TAddLinksToSiteMapNewDBForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    UpdateButtonState();
    if (Memo1->isEnabled())
        Memo1->setFocus();
}

// The date, frequency and priority fields are for pages only, and the date also needs its check
// box. The error text follows the broken-link box on any tab.
void TAddLinksToSiteMapNewDBForm::UpdateButtonState()
{
    const bool pages = TypeLabel->property("Tag").toInt() == qx::kEditPagesTab;
    DateLabel->setEnabled(pages && CheckBox1->isChecked());
    DateTimePicker1->setEnabled(pages && CheckBox1->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox1, FreqLabel, ComboBox1, PriorityLabel, ComboBox2})
        w->setEnabled(pages);
    ErrorLabel->setEnabled(CheckBox2->isChecked());
    Edit1->setEnabled(CheckBox2->isChecked());
}

// Reads the fields as they stand, disabled ones too. The flags useDate and broken go along with
// the date and the error text, so the receiver can tell whether these were meant.
qx::EditLinkParams TAddLinksToSiteMapNewDBForm::Params() const
{
    qx::EditLinkParams p;
    p.date = DateTimePicker1->date();
    p.useDate = CheckBox1->isChecked();
    p.freqIndex = ComboBox1->currentIndex();
    p.priorityIndex = ComboBox2->currentIndex();
    p.broken = CheckBox2->isChecked();
    p.errorText = Edit1->text();
    return p;
}

// Empty lines are kept: "a\nb\n" gives "a", "b" and an empty string, and an empty editor gives one
// empty line.
QStringList TAddLinksToSiteMapNewDBForm::Lines() const { return Memo1->text().split(QLatin1Char('\n')); }

// Replaces the editor's text with the file, read as UTF-8. A file that cannot be opened leaves the
// text as it was, without a message.
void TAddLinksToSiteMapNewDBForm::LoadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(f.readAll());
    // Lines() splits at the line feed alone, so without this each line of a Windows file would end
    // in a carriage return.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setText(text);
}

void TAddLinksToSiteMapNewDBForm::LoadFromFileClick()
{
    const QString file = m_chooseFile(qx::str::open_file_dialog_title.Text(), qx::str::text_files_filter.Text());
    if (!file.isEmpty())
        LoadFromFile(file);
}

void TAddLinksToSiteMapNewDBForm::ShowInfoBalloon()
{
    // Points the balloon at the editor's top edge, 10 pixels in from the right corner.
    const QPoint at = Memo1->mapToGlobal(QPoint(Memo1->width() - 10, 0));
    Balloon->ShowHint(qx::str::sm_dbe_balloon_title, qx::str::sm_dbe_balloon_text, at);
}

// --- the find dialog -----------------------------------------------------------------------------------

TSiteMapNewDBFindForm::TSiteMapNewDBFindForm(TSiteMapNewEditDBForm *editor, const QString &settingsFile)
    : QDialog(editor), m_editor(editor), m_settingsFile(settingsFile)
{
    // The editor must not be null, since the buttons and showEvent use it directly. Preset values
    // are put into the widgets first and then serve as defaults for the ini file.
    setObjectName(QStringLiteral("TSiteMapNewDBFindForm"));
    setWindowTitle(QStringLiteral("Поиск"));
    auto *root = new QVBoxLayout(this);
    auto *what = new QLabel(QStringLiteral("Что искать?"), this);
    what->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *where = new QLabel(QStringLiteral("Где искать?"), this);
    where->setObjectName(QStringLiteral("Label2"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Везде"), QStringLiteral("Ссылка"), QStringLiteral("Оригинальная ссылка"),
                         QStringLiteral("Расположена на"), QStringLiteral("Ошибка сканирования")});
    ComboBox1->setCurrentIndex(1);
    root->addWidget(what);
    root->addWidget(Edit1);
    root->addWidget(where);
    root->addWidget(ComboBox1);
    auto *row = new QHBoxLayout;
    auto *params = new QGroupBox(QStringLiteral("Параметры поиска"), this);
    params->setObjectName(QStringLiteral("GroupBox1"));
    auto *pl = new QVBoxLayout(params);
    CheckBox1 = new QCheckBox(QStringLiteral("&С учетом регистра"), params);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("&Строку целиком"), params);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    pl->addWidget(CheckBox1);
    pl->addWidget(CheckBox2);
    auto *direction = new QGroupBox(QStringLiteral("Направление"), this);
    direction->setObjectName(QStringLiteral("GroupBox2"));
    auto *dl = new QVBoxLayout(direction);
    RadioButton1 = new QRadioButton(QStringLiteral("От начала"), direction);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Вверх"), direction);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("Вниз"), direction);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    // The preset for a first run without stored settings. Params() likewise treats "down" as the
    // remaining case.
    RadioButton3->setChecked(true);
    dl->addWidget(RadioButton1);
    dl->addWidget(RadioButton2);
    dl->addWidget(RadioButton3);
    row->addWidget(params);
    row->addWidget(direction);
    root->addLayout(row);
    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    Button1 = button("Button1", QStringLiteral("&Найти"));
    Button1->setDefault(true);
    Button2 = button("Button2", QStringLiteral("&Найти далее >>"));
    Button3 = button("Button3", QStringLiteral("&Найти все"));
    Button4 = button("Button4", QStringLiteral("&Отмена"));
    root->addLayout(buttons);
    PauseTimer.setSingleShot(true);
    PauseTimer.setInterval(200);
    // The editor is the context object, so the connection ends with it. The timer belongs to this
    // dialog, so deleting the dialog cancels a pending search.
    connect(&PauseTimer, &QTimer::timeout, m_editor, [this] { m_editor->FindStringData(false); });
    connect(Button1, &QPushButton::clicked, this, &TSiteMapNewDBFindForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, [this] { m_editor->FindStringData(false); });
    connect(Button3, &QPushButton::clicked, this, [this] { m_editor->FindStringData(true); });
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit1, &QLineEdit::textChanged, this, &TSiteMapNewDBFindForm::UpdateButtonState);
    LoadFormLanguage(this);

    TMemIniFile ini(m_settingsFile);
    // A key missing from the file leaves the box as it is, because its present state is passed as
    // the default.
    const auto readBool = [&ini](const char *key, QAbstractButton *box) {
        box->setChecked(ini.ReadBool(kSection, QLatin1String(key), box->isChecked()));
    };
    readBool("Find_CaseUse", CheckBox1);
    readBool("Find_WholeWords", CheckBox2);
    // The three radio buttons exclude each other. Switching on the stored one turns off the
    // preset, and the exclusive group ignores an attempt to uncheck the button that is currently
    // on.
    readBool("Find_FromBegin", RadioButton1);
    readBool("Find_ToUp", RadioButton2);
    readBool("Find_ToDown", RadioButton3);
    ComboBox1->setCurrentIndex(
        std::clamp(ini.ReadInteger(kSection, QStringLiteral("Find_Where"), ComboBox1->currentIndex()), 0, 4));
    UpdateButtonState();
}

// Saves the settings when the dialog is deleted, not when it is hidden, so they reach the file
// once per editor session. The file is read afresh to keep the other keys as they are now. The
// search text is not stored.
TSiteMapNewDBFindForm::~TSiteMapNewDBFindForm()
{
    TMemIniFile ini(m_settingsFile);
    ini.WriteBool(kSection, QStringLiteral("Find_CaseUse"), CheckBox1->isChecked());
    ini.WriteBool(kSection, QStringLiteral("Find_WholeWords"), CheckBox2->isChecked());
    ini.WriteBool(kSection, QStringLiteral("Find_FromBegin"), RadioButton1->isChecked());
    ini.WriteBool(kSection, QStringLiteral("Find_ToUp"), RadioButton2->isChecked());
    ini.WriteBool(kSection, QStringLiteral("Find_ToDown"), RadioButton3->isChecked());
    ini.WriteInteger(kSection, QStringLiteral("Find_Where"), ComboBox1->currentIndex());
    QString error;
    if (!ini.UpdateFile(&error))
        qWarning("find settings not saved: %s", qPrintable(error));
}

qx::EditFindParams TSiteMapNewDBFindForm::Params() const
{
    qx::EditFindParams p;
    p.text = Edit1->text();
    p.where = ComboBox1->currentIndex();
    p.caseSensitive = CheckBox1->isChecked();
    p.wholeText = CheckBox2->isChecked();
    // 0 is from the beginning, 1 up and 2 down.
    p.direction = RadioButton1->isChecked() ? 0 : RadioButton2->isChecked() ? 1 : 2;
    return p;
}

void TSiteMapNewDBFindForm::UpdateButtonState()
{
    const bool text = !Edit1->text().isEmpty();
    Button1->setEnabled(text);
    Button2->setEnabled(text);
    Button3->setEnabled(text);
}

// Hides the dialog and searches 200 milliseconds later, so the result or message appears over the
// editor after the dialog has gone. The other two search buttons leave the dialog open and search
// at once.
void TSiteMapNewDBFindForm::Button1Click()
{
    accept();
    PauseTimer.start();
}

// The dialog is reused while the editor is open, so the title is made again on each showing to
// name the tab that is active now.
void TSiteMapNewDBFindForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const int tab = m_editor->Model().ActiveTab();
    setWindowTitle(qx::SmFormat(qx::str::sm_dbe_find_caption, {m_editor->BaseTabName(tab)}));
    Edit1->setFocus();
    UpdateButtonState();
}

// Registers factories that create the windows on their own, without a site. The editor then keeps
// its database commands disabled, and the links dialog uses its neutral example host.
void qx::RegisterSiteMapEditorWindows()
{
    RegisterCatalogWindow({QStringLiteral("TSiteMapNewEditDBForm"), [](QWidget *parent) -> QWidget * {
                               return new TSiteMapNewEditDBForm(nullptr, parent);
                           }, QString()});
    RegisterCatalogWindow({QStringLiteral("TAddLinksToSiteMapNewDBForm"), [](QWidget *parent) -> QWidget * {
                               return new TAddLinksToSiteMapNewDBForm(nullptr, 0, QString(), parent);
                           }, QStringLiteral("Button1")});
    RegisterCatalogWindow({QStringLiteral("TSiteMapNewDBFindForm"), [](QWidget *parent) -> QWidget * {
                               // The find dialog cannot exist without an editor, so one is created
                               // for it but not shown.
                               auto *editor = new TSiteMapNewEditDBForm(nullptr, parent);
                               auto *dialog = new TSiteMapNewDBFindForm(editor, qx::DataPath(QStringLiteral("projects/sitemap/pow.ini")));
                               // Moves the dialog out of the editor to the caller's parent. The
                               // window flags are passed again because setParent without them
                               // would turn the dialog into an embedded child widget.
                               dialog->setParent(parent, dialog->windowFlags());
                               // The helper editor goes when the dialog does. deleteLater puts
                               // this off until control is back in the event loop, after the
                               // dialog's destruction has finished.
                               QObject::connect(dialog, &QObject::destroyed, editor, &QObject::deleteLater);
                               return dialog;
                           }, QString()});
}
