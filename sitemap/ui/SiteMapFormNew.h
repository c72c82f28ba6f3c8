#pragma once
// "Управление SiteMap": the sitemap service window (type 11). The user's site projects as a list
// filtered by section tabs, a control panel with the scan settings of the focused site (changed in
// place for every selected site through quick menus), and the commands that group, delete and re-icon
// sites. A start-up loader fills it; until it has finished every command stays disabled.
#include "sitemap/lib/SiteMapLoaderNew.h"
#include "sitemap/lib/SiteMapWindowModel.h"
#include "sitemap/ui/AddSiteMapURLNewForm.h"
#include "sitemap/ui/SiteMapNewEditDBForm.h"
#include "sitemap/ui/SiteMapNewGenerateParamsForm.h"

#include "shell/ui/SectionHost.h"
#include "shell/ui/ServiceWindow.h"

#include <QHash>
#include <QPixmap>
#include <QTabBar>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;
class QDialog;
class QGridLayout;
class QLabel;
class QListView;
class QMenu;
class TSiteMapDesktopServices;
class QSplitter;
class QTreeView;
class TSiteMapQueueModel;
class TWaitForStopedForm;
class QToolBar;
class QToolButton;
class TChangeIconURLForm;
class TProxySwitcherList;
class TSiteMapItemsNew;
class TSiteMapListDelegate;
class TSiteMapNewSections;
class TSiteMapRowModel;

namespace qx {
class ClickLabel;
}

// The section tabs: owner-drawn with the sections' fonts and count texts; "no tab selected" is a state
// of its own (a loaded negative ActiveSection).
class TSiteMapTabSet : public QTabBar {
    Q_OBJECT
public:
    explicit TSiteMapTabSet(QWidget *parent = nullptr);
    // The selected tab, -1 when none.
    int Selected() const { return m_none ? -1 : currentIndex(); }
    void Select(int index);
    // The text the tab shows (the section's name with or without its count).
    QString ShownText(int index) const;
    // Repaints the tabs, first measuring them anew when a tab's text (its count) has changed since they
    // were measured: a tab keeps the width it was measured with, and "[20000]" lost its end in the width
    // of "[0]".
    void Refresh();
    static constexpr int kTabHeight = 22;

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize tabSizeHint(int index) const override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_none = false;
    mutable QStringList m_measured; // each tab's text when it was last measured
};

class TSiteMapFormNew : public TServiceWindow, public TSectionHost, public TSiteMapLoaderHost {
    Q_OBJECT
public:
    // What the window asks of the user and the desktop; tests and the driver replace them.
    struct THooks {
        // A message (OK) or a question (OK / Cancel); true for OK.
        std::function<bool(const QString &text, bool question)> message;
        // Runs a modal dialog; its result code.
        std::function<int(QDialog *dialog)> execDialog;
        // Pops a menu up at a point and runs the item chosen (as QMenu::exec does); that item or null.
        std::function<QAction *(QMenu *menu, const QPoint &at)> popup;
        std::function<void(const QString &path)> openFolder;
        std::function<void(const QString &address)> openAddress;
        std::function<void()> showOptions;
        std::function<void(TProxySwitcherList *list)> showProxies;
        // Called on the icon dialog before it runs (tests point its file choice at a file).
        std::function<void(TChangeIconURLForm *dialog)> prepareIconDialog;
        // The files of an upload of chosen files (title, filter); empty: cancelled.
        std::function<QStringList(const QString &title, const QString &filter)> chooseFiles;
        // The generation dialog's save dialog and question.
        TSiteMapNewGenerateParamsForm::THooks generationDialogHooks;
        // The generation into a file: fills the choice for the site; false: cancelled (by default the
        // generation dialog through execDialog).
        std::function<bool(TSiteMapItemNew *site, TSiteMapGenerateFileObj::DialogChoice &choice)> generationDialog;
        // The site dialog's own hooks, and a call before it runs.
        TAddSiteMapURLNewForm::THooks siteDialog;
        std::function<void(TAddSiteMapURLNewForm *dialog)> prepareSiteDialog;
        // The link-database editor's own hooks.
        TSiteMapNewEditDBForm::THooks editorHooks;
        // Called with the wait window of the closing before it runs (tests watch it).
        std::function<void(TWaitForStopedForm *form)> waitShown;
    };

    // `dataRoot` (with its trailing '/') empty: the program's data root.
    explicit TSiteMapFormNew(QWidget *parent = nullptr, THooks hooks = {}, const QString &dataRoot = QString());
    ~TSiteMapFormNew() override;

    THooks &Hooks() { return m_hooks; }
    // The completion action of the runs: codes 1, 2, 3 and 9 first ask for their settings (cancel
    // leaves everything as it was).
    void SetCompleteOperation(int code);
    // The desktop services of the completion actions (sounds, opening, power countdown).
    TSiteMapDesktopServices *DesktopServices() const { return m_desktop; }

    // The site dialog for a new site (null) or the focused idle one.
    void AddModifyURL(TSiteMapItemNew *site);
    void AddBClick();
    void modyfyurlExecute();
    // Runs: Tags 0 crawl, 1 restart the crawl, 2 generate, 3 generate into a file (one site).
    void Action_start_scanExecute(int tag);
    void Action_run_createSM_fileExecute() { Action_start_scanExecute(3); }
    // Tags 0 the generated files, 1 files the user picks.
    void Action_upload_filesExecute(int tag);
    void Action_stop_all_action_sel_urlsExecute();
    void Action_get_robotsfileExecute();
    void N14Click();
    void Action_wait_list_panelExecute();
    // The control panel's start and stop of the one selected site.
    void SpeedButton1Click();
    void SpeedButton2Click();
    void LogScanerListenerTimer();
    void UpdateListURLTimerTimer();
    void BeginAction();
    void EndAction();
    int GetCountOfWorckURL() const;
    // Stops every job and waits for them (the wait window after 2.5 s); saves the window's settings.
    // Closing and destruction both end here; it runs once.
    void CloseDown();
    void WaitForAllCanceled();

    // The scan queue.
    QTreeView *wList = nullptr;
    TSiteMapQueueModel *Queue() const { return m_queue; }
    bool QueueShown() const { return m_waitVisible; }
    // Sites rows (the selected ones) dropped on the queue before `before` (-1: the end).
    void DropSitesOnQueue(int before);
    // The selected queue entries dropped inside the queue / on the site list.
    void MoveQueueEntries(int before);
    void RemoveSelectedQueueEntries();
    QMenu *QueueMenu() const { return m_queueMenu; }
    QTimer UpdateListURLTimer;
    QTimer LogScanerListener;

    // TServiceWindow
    int ServiceType() const override;
    void RefreshCommandStates(const QString &step) override;
    bool RunCommand(const QString &method, int tag) override;
    void BuildSubMenu(const QString &builder, int mode, QMenu *menu) override;
    TProxySwitcherList *ServiceProxyList() override;

    // TSectionHost
    QWidget *SectionHostWindow() override { return this; }
    QTabBar *TabSet1() override { return m_tabs; }
    TSiteSectionElements *SectionsList() override;
    void RenameSection(const QString &oldName, const QString &newName) override;
    void ClearCurrentSectionName() override { FSectionFilter.clear(); m_filterSet = false; }
    void TabSet1Click() override;
    void UpdateSectionsListItems() override;
    int SelectedSitesCount() override;
    void SetNewSectionList(const QStringList &sections) override;
    QStringList FocusedItemSections() override;
    bool CheckForSection(const QString &section) override;

    // The window's commands.
    void UpdateButtonState();
    void UpdateControlPanel();
    void N1Click();
    void N6Click();
    void CreateSectionsMenuList(QMenu *menu, bool deleteMode, const std::function<void(int tab)> &handler);
    void DoModifySection(int tab);
    void DoDeleteSection(int tab);
    void ShowUsedWindowAsSection(int tab, bool moveMode);
    void DoPhilterList();
    void deleteurlExecute();
    void MoveSitesExecute();
    void CopyURLExecute();
    void OpenURLExecute();
    void SelectAllExecute();
    void iconurlchangeExecute();
    void proxylistcontrolExecute();
    void ServiceOptionsExecute();
    void OpenGeneratedFolderExecute();
    void LookGeneratedFilesExecute();
    // The link-database editor of the focused idle site, modal.
    void EditDatabaseExecute();
    void AssignServiceParams();
    void CreateQuickMenuPanel(qx::ClickLabel *label);
    void DoExcecuteQuickMenuItem(int tag, int item);
    // A press on a row: the collapse button toggles the site's Collapsed flag.
    bool ToggleCollapse(const QPoint &viewportPos);

    // State for the tests and the driver.
    const QString &SectionFilter() const { return FSectionFilter; }
    TSiteMapItemsNew *Projects() const { return m_projects.get(); }
    TSiteMapRowModel *Rows() const { return m_rows; }
    QListView *uList = nullptr;
    TSiteMapTabSet *TabSetWidget() const { return m_tabs; }
    QAction *Action(const QString &name) const;
    QList<TSiteMapItemNew *> SelectedSites() const;
    // The control panel's value labels by tag (quick menus) and all rows (caption, value).
    qx::ClickLabel *ValueLabel(int tag) const;
    QList<QPair<QString, QString>> PanelTexts() const;
    bool LoaderRunning() const;
    QWidget *ControlPanel() const { return m_panel; }
    QWidget *WaitListPanel() const { return m_waitPanel; }

    // TSiteMapLoaderHost
    void LoaderPrepare() override;
    void LoaderBeginUpdate() override;
    void CreateSectionsList() override;
    void AddSiteRows(const QList<TRow> &rows) override;
    void TreeUpdateEnd(bool running) override;
    void LoaderFinished(const QString &error, const QList<TSiteMapItemsNew::TSkippedProject> &skipped) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildImages();
    void buildActions();
    void buildLayout();
    void buildControlPanel();
    QAction *addAction(const char *name, const QString &caption, const QKeySequence &key,
                       void (TSiteMapFormNew::*handler)(), const QString &hint = QString());
    void LoadParams();
    void SaveParams();
    bool allowed(QAction *action);
    void message(const QString &text) { (void)m_hooks.message(text, false); }
    qx::TSiteMapStateInput stateInput() const;
    TSiteMapItemNew *focusedSite() const;
    void applyFilter(bool force);
    void saveSections();
    void saveChangedSites();
    int addImage(const QPixmap &pixmap);
    void laterCommand() { UpdateButtonState(); }

    void buildQueue();
    void updateQueueMenu();
    bool queueDrop(QObject *target, QEvent *event);
    QList<int> selectedQueueRows() const;
    void startJobs(const QList<TSiteMapItemNew *> &sites, int tag, const TSiteMapGenerateFileObj::DialogChoice *choice);

    THooks m_hooks;
    bool m_closedDown = false;
    TSiteMapQueueModel *m_queue = nullptr;
    QMenu *m_queueMenu = nullptr;
    QString m_root;
    QString FSettingsFile;
    int FActiveSection = -1;
    QString FSectionFilter;
    bool m_filterSet = false;
    bool FClosing = false;
    int m_panelWidth = 380; // the designed width
    int m_waitWidth = 137;
    bool m_waitVisible = false;
    bool m_sized = false;

    std::unique_ptr<TSiteMapNewSections> m_sections;
    std::unique_ptr<TSiteMapItemsNew> m_projects;
    TSiteMapDesktopServices *m_desktop = nullptr;
    std::unique_ptr<TProxySwitcherList> m_proxies;
    qx::WorkerPtr<TSiteMapLoaderNew> m_loader;

    QList<QPixmap> m_images;
    TSiteMapRowModel *m_rows = nullptr;
    TSiteMapListDelegate *m_delegate = nullptr;
    TSiteMapTabSet *m_tabs = nullptr;
    QSplitter *m_splitter = nullptr;
    QToolBar *m_toolBar = nullptr;
    QWidget *m_panel = nullptr;
    QWidget *m_waitPanel = nullptr;
    QGridLayout *m_panelGrid = nullptr;
    QList<QLabel *> m_panelCaptions;
    QList<qx::ClickLabel *> m_panelValues;
    QToolButton *m_startButton = nullptr;
    QToolButton *m_stopButton = nullptr;
    QMenu *m_tabMenu = nullptr;
    QMenu *m_listMenu = nullptr;
    qx::TSiteMapCommandStates m_states;
};

namespace qx {
// Registers the sitemap window as the maker of service type 11.
void RegisterSiteMapWindow();
} // namespace qx
