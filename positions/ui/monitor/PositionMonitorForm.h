#pragma once
// The position monitor's service window: the sites as top-level rows of a tree with their queries
// under them, one column per model column, the site sections as tabs under the tree and the engines'
// update line above it. A loader fills it at creation; the column layout (positions, widths,
// visibility) is written to the column list at every change, the selected tab and the engine-cell
// alignment to pow.ini when it closes.
#include "foundation/ui/components/DefaultMessageBox.h"
#include "positions/commands/PositionCommandState.h"
#include "positions/loader/PositionMonitorLoader.h"
#include "shell/ui/SectionHost.h"
#include "shell/ui/ServiceWindow.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class TEngineUpdatesList;
class TPositionColumnListElement;
class TPositionColumnListElements;
class TPositionMonitorSections;
class TPositionURLListElement;
class TPositionURLListElements;
class TSubColumnTreeView;

namespace qx {
struct PositionRow;
class BalloonHint;
class SectionTabBar;
class PositionTreeModel;
struct PositionCellOptions;
} // namespace qx

class TPositionMonitorForm : public TServiceWindow, public qx::PositionLoaderView, public TSectionHost {
    Q_OBJECT
public:
    explicit TPositionMonitorForm(QWidget *parent = nullptr);
    ~TPositionMonitorForm() override;

    int ServiceType() const override;
    TProxySwitcherList *ServiceProxyList() override { return FProxyList.get(); }
    void BuildSubMenu(const QString &builder, int mode, QMenu *menu) override;
    bool RunCommand(const QString &method, int tag) override;

    // The loader's steps (GUI thread); none does anything once the window is being torn down.
    void PrepereToAction() override;
    void CreateSectionsList() override;
    void CreateHeaderWorkSpace() override;
    void CreateURLsList() override;
    void TreeUpdateBegin() override;
    void TreeUpdateEnd(bool running) override;
    void DoURLStatus(const QString &text, int percent) override;
    void FinishedAction(const QString &error) override;

    // TSectionHost
    QWidget *SectionHostWindow() override { return this; }
    QTabBar *TabSet1() override;
    TSiteSectionElements *SectionsList() override;
    void RenameSection(const QString &oldName, const QString &newName) override;
    void ClearCurrentSectionName() override { m_filterStale = true; }
    void TabSet1Click() override;
    void UpdateSectionsListItems() override;
    int SelectedSitesCount() override;
    void SetNewSectionList(const QStringList &sections) override;
    QStringList FocusedItemSections() override;
    bool CheckForSection(const QString &section) override;

    void DoPhilterList();
    // Enables the commands for the tree's focused, selected and visible rows.
    void UpdateButtonState();
    qx::PositionCommandInput CommandInput() const;
    int GetSelectedCount(bool sites) const;
    int GetCountInSection(bool sites) const;
    // Sites and queries.
    void N14Click();
    void N9Click();
    void URL1Click();
    void N12Click();
    // Re-arms the tree popup: states, and the manual-view sub-menus from each engine column's last
    // result-page address of the focused query.
    void PopupMenu2Popup();
    void DoCopyOpenLink(QAction *item);
    void SetAutoIndexColumn();
    void DoShowInfoAboutHiddenColumns();
    void UpdateGeneralUpdatesStatus();
    void CreateHeaderMenu(QMenu *menu);
    void DoShowHideColumn(QAction *item);
    void uListHeaderDragged();
    void uListChangeColumnWidth(int column, int width);

    TSubColumnTreeView *uList() const { return m_list; }
    qx::PositionTreeModel *TreeModel() const { return m_model; }
    qx::BalloonHint *AHint() const { return m_hint; }
    TPositionColumnListElements *Columns() const { return FColumns.get(); }
    TPositionURLListElements *Sites() const { return FSites.get(); }
    TPositionMonitorLoader *Loader() const { return FLoader.get(); }
    int AutoIndexColumn() const { return m_autoIndex; }
    QLabel *UpdatesStatua() const { return m_status; }
    const QString &SectionFilter() const { return FSectionFilter; }

    // The window's worker of a modal operation, or null.
    QObject *FWorker = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void LoadParams();
    void SaveParams();
    void TearDown();
    void applyColumnLayout();
    bool stepsAllowed() const;
    void buildMenus();
    QAction *menuItem(QMenu *menu, const char *name, const char16_t *caption, const QString &shortcut,
                      void (TPositionMonitorForm::*handler)());
    std::vector<const qx::PositionRow *> selectedRows(int level) const;
    QString filterOfTab(int index) const;
    qx::PositionCellOptions cellOptions() const;
    TPositionURLListElement *siteAt(const QModelIndex &index) const;

    std::unique_ptr<TEngineUpdatesList> FUpdatesList;
    QString FSectionFilter;
    QString FParamsFile;
    int FActiveSection = -1;
    qx::WorkerPtr<TPositionMonitorLoader> FLoader;
    std::unique_ptr<TPositionMonitorSections> FSections;
    std::unique_ptr<TPositionColumnListElements> FColumns;
    std::unique_ptr<TPositionURLListElements> FSites;
    std::unique_ptr<TProxySwitcherList> FProxyList;

    QToolBar *m_toolBar = nullptr;
    QLabel *m_status = nullptr;
    TSubColumnTreeView *m_list = nullptr;
    qx::PositionTreeModel *m_model = nullptr;
    qx::SectionTabBar *m_tabs = nullptr;
    qx::BalloonHint *m_hint = nullptr;
    QMenu *m_columnMenu = nullptr;
    int m_autoIndex = -1;
    bool m_applyingLayout = false;
    bool m_tearingDown = false;
    bool m_statusBegun = false;
    bool m_filterStale = false;
};

namespace qx {
// Registers the window as the maker of the position monitor service.
void RegisterPositionMonitorWindow();
// Sets the tree column `index` of `list` up from the model column: its sub-column header (general style
// from font 0, sub-texts with their fonts, the separator for engine columns, the border line).
void SetUpPositionHeaderColumn(TSubColumnTreeView *list, int index, TPositionColumnListElement *element);
// Replaces the message box that tells a load's error (tests); an empty function restores it.
void SetPositionMonitorErrorHook(std::function<void(QWidget *, const QString &)> hook);
// Replaces the message box that asks the window's questions (tests); it answers with the box's result
// code (1 OK, 2 Cancel). An empty function restores the box.
void SetPositionMonitorAsker(std::function<int(QWidget *, const QString &, TDefaultMessageBox::TButtonsM)> asker);
} // namespace qx
