#pragma once
// The site-parameter monitor's service window: the sites as rows of one grid, the parameter columns as
// its columns, the site sections as tabs under it and the engines' update dates above it. A loader
// fills it at creation; its column layout (positions, widths, visibility) is written to the column
// index at every change, and the selected tab to pow.ini when it closes.
//
// The window holds the monitor folder's lock while it lives; a second window (or a console driver)
// on the same folder is refused.
#include "shell/services/ServiceTypes.h"
#include "shell/ui/monitor/MonitorWindowBase.h"
#include "sitemonitor/loader/FullParamsMonitorLoader.h"

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QVector>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class TColumnListElement;
class TColumnListElements;
class TEngineUpdatesList;
class TSubColumnTreeView;
class TURLListElement;
class TURLListElements;

namespace qx {
class BalloonHint;
class FilterBox;
class MonitorFolderLock;
class MonitorSiteSections;
class MonitorSitesModel;
class MonitorSitesProxy;
class SectionTabBar;
struct CellOptions;
} // namespace qx

class TMonitorFullAnalizURLForm : public qx::MonitorWindowBase, public qx::MonitorLoaderView {
    Q_OBJECT
public:
    explicit TMonitorFullAnalizURLForm(QWidget *parent = nullptr);
    ~TMonitorFullAnalizURLForm() override;

    int ServiceType() const override { return qx::kServiceParamsMonitor; }
    TProxySwitcherList *ServiceProxyList() override { return FProxyList.get(); }
    void BuildSubMenu(const QString &builder, int mode, QMenu *menu) override;
    void RefreshCommandStates(const QString &step) override;
    bool RunCommand(const QString &method, int tag) override;

    // Commands. Each recomputes the enabled states first and acts only when its item is enabled.
    void UpdateButtonState() override;
    void PopupMenu2Popup();
    // The window's own menu command of that name (N8, N34 ...); null when there is none.
    QAction *Item(const QString &name) const;
    void UpdateURLList(int tag);
    // The runner's check of a queued item: a site of the monitor.
    static bool CheckValidURLData(void *item);
    void AddBClick() { AddNewURL(); }
    // The site dialog; a site it creates gets its grid row (with its icon) in the filtered list.
    void AddNewURL();
    void N14Click();
    void URL1Click();
    // Sections: the tab bar's menu, a new section, moving sections, changing and deleting one.
    void PopupMenu1Popup();
    void N1Click();
    // mode 0: sections to change, 1: sections to delete (read-only ones disabled).
    void CreateSectionsMenuList(QMenu *menu, int mode);
    // Moves the selected sites between sections.
    void N7Click() { MoveURLs(); }
    void MoveURLs();
    // The proxy queue window of the monitor's proxy list.
    void N15Click();
    void ToolButton5Click() { N15Click(); }
    // The settings window at the monitor's page.
    void N25Click();
    // The workbook of the selected sites: N34 opens the submenu (the Excel check once per popup),
    // Excelxls1 asks the report options and writes the workbook behind the wait window.
    void N34Click();
    void Excelxls1Click();
    // A new icon for the selected site, from an icon file.
    void ChangeIconURL();
    // Notes of the selected sites: tag 0 sets them through the note editor, 1 deletes them.
    void N31Click(int tag);
    // Columns: `column` is a grid column (-1 for a new column).
    void AddModifyColumnData(int column);
    void DoAddModifyColumnData(TColumnListElement *element);
    void DeleteColumnData(int column);
    // mode 0: items that change a column, 1: items that delete one.
    void CreateDeleteModifyColumnMenu(QMenu *menu, int mode);
    void LoadPackURLHistory(int tag);
    void DoLoadHistoryURL(int tag) { LoadPackURLHistory(tag); }
    void DoPackHistoryURL(int tag);
    // Loads the site's history when it is not loaded yet (behind the history progress window).
    void CheckForLoadHistory(TURLListElement *site);
    void graphBClick();
    void HistoryBClick() { ShowHistoryForm(nullptr); }
    // `graphWindow`: the graph window whose history link asked (redrawn after deletions), or null.
    void ShowHistoryForm(QWidget *graphWindow);

    // The loader's steps (GUI thread); none does anything once the window is being torn down.
    void PrepereToLoad() override;
    void CreateSectionsList() override;
    void CreateHeaderWorkSpace() override;
    void CreateURLList() override;
    void TreeUpdateBegin() override;
    void TreeUpdateEnd() override;
    void DoStastus(const QString &text, int percent) override;
    void FinishedLoad(const QString &resultText) override;

    // TSectionHost
    TSiteSectionElements *SectionsList() override { return FSections.get(); }
    void RenameSection(const QString &oldName, const QString &newName) override;
    int SelectedSitesCount() override { return GetSelectedCount(true); }
    void SetNewSectionList(const QStringList &sections) override;
    QStringList FocusedItemSections() override;
    bool CheckForSection(const QString &section) override;

    void DoPhilterList() override;
    void DoShowInfoAboutHiddenColumns();
    int GetSelectedCount(bool selectedOnly) const;
    TURLListElement *GetSelectedNode() const;
    void GetURLs(bool visibleOnly, bool selectedOnly, QList<TURLListElement *> &list) const;
    // The box that narrows the grid as the user types.
    qx::FilterBox *FilterBoxOf() const { return m_filterBox; }

    // Column layout.
    void uListChangeColumnWidth(int column, int width) override;
    void uListHeaderClick(int column);
    // The note balloon.
    void uListMouseMove(const QPoint &pos);
    // The note balloon goes (the mouse left its cell or the list).
    void hideNote();
    TURLListElement *FindHotItemData(const QPoint &pos);
    void Timer1Timer();

    TURLListElements *Sites() const { return FSites.get(); }
    TColumnListElements *Columns() const { return FColumns.get(); }
    qx::MonitorSitesModel *SitesModel() const { return m_model; }
    qx::MonitorSitesProxy *SitesProxy() const { return m_proxy; }
    TFullParamsMonitorLoader *Loader() const { return FLoader.get(); }
    // The last failure to write the column layout (empty when the last write worked).
    const QString &LastLayoutError() const { return m_layoutError; }

    // The window's worker of a modal operation, or null (the progress windows start it).
    QObject *FWorker = nullptr;

protected:
    void stopWork() override;
    void saveOnClose() override;
    void freeLists() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    qx::MonitorGridColumns &gridColumns() override;
    void columnLayoutChanged(bool saved) override;
    TSiteSectionElements *sections() override { return FSections.get(); }
    bool confirm(const QString &text) override;
    void showError(const QString &text) override;
    QString deleteSectionQuestion(const QString &name) const override;
    void deleteSectionFromSites(const QString &name) override;

private:
    void buildControls();
    void buildMenus();
    bool itemEnabled(const QString &name);
    // Runs the history loader or packer over `sites` behind its modal progress window.
    void runHistoryLoader(std::vector<TURLListElement *> sites, bool loadOnly);
    // The rows of `gone` leave the grid.
    void removeSiteRows(const QSet<TURLListElement *> &gone);
    // The grid's columns again from FColumns (their header set-up and layout), nothing saved.
    void applyColumns();
    void setUpHeaderColumn(int index);
    void saveColumnLayout();
    bool stepsAllowed() const;
    qx::CellOptions cellOptions() const;
    TURLListElement *siteAt(const QModelIndex &proxyIndex) const;

    QPoint FHintMousePos{-1, -1};
    QPoint FHintAnchor{-1, -1};
    QPoint FHintShownPos{-1, -1};
    QRect FHotCellRect{QPoint(-1, -1), QSize(0, 0)};
    TURLListElement *FHotSite = nullptr;
    TURLListElement *FHintShownSite = nullptr;
    std::unique_ptr<qx::MonitorFolderLock> m_folderLock;
    std::unique_ptr<TProxySwitcherList> FProxyList;
    std::unique_ptr<TSiteSectionElements> FSections;
    std::unique_ptr<qx::MonitorSiteSections> m_sectionsAdapter;
    std::unique_ptr<TURLListElements> FSites;
    std::unique_ptr<TColumnListElements> FColumns;
    std::unique_ptr<TFullParamsMonitorLoader> FLoader;

    qx::MonitorSitesModel *m_model = nullptr;
    qx::MonitorSitesProxy *m_proxy = nullptr;
    qx::FilterBox *m_filterBox = nullptr;
    QMenu *m_popup1 = nullptr;
    QMenu *m_popup2 = nullptr;
    QMenu *m_updateMenu = nullptr;
    QTimer *m_timer1 = nullptr;
    QTimer *m_widthSave = nullptr;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::unique_ptr<qx::MonitorGridColumns> m_gridColumns;
    QString m_layoutError;
};
