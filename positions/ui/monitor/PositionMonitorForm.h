#pragma once
// The position monitor's service window: the sites as top-level rows of a tree with their queries
// under them, one column per model column, the site sections as tabs under the tree and the engines'
// update line above it. A loader fills it at creation; the column layout (positions, widths,
// visibility) is written to the column list at every change, the selected tab and the engine-cell
// alignment to pow.ini when it closes.
#include "foundation/ui/components/DefaultMessageBox.h"
#include "positions/commands/PositionCommandState.h"
#include "positions/loader/PositionMonitorLoader.h"
#include "shell/services/ServiceTypes.h"
#include "shell/ui/monitor/MonitorWindowBase.h"

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QToolBar;
class TEngineUpdatesList;
class TPositionColumnListElement;
class TPositionColumnListElements;
class TPositionMonitorSections;
class TPositionQueryElement;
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

class TPositionMonitorForm : public qx::MonitorWindowBase, public qx::PositionLoaderView {
    Q_OBJECT
public:
    explicit TPositionMonitorForm(QWidget *parent = nullptr);
    ~TPositionMonitorForm() override;

    int ServiceType() const override { return qx::kServicePositionMonitor; }
    TProxySwitcherList *ServiceProxyList() override { return FProxyList.get(); }
    void BuildSubMenu(const QString &builder, int mode, QMenu *menu) override;
    bool RunCommand(const QString &method, int tag) override;
    void RefreshCommandStates(const QString &step) override;
    // The window's items and buttons, and "SelectedSites"/"SitesInSection" (the hidden pack items of the
    // main menu: selected fully visible site rows, fully visible site rows).
    TCommandState CommandState(const QString &source) const override;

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
    TSiteSectionElements *SectionsList() override;
    void RenameSection(const QString &oldName, const QString &newName) override;
    int SelectedSitesCount() override;
    void SetNewSectionList(const QStringList &sections) override;
    QStringList FocusedItemSections() override;
    bool CheckForSection(const QString &section) override;

    void DoPhilterList() override;
    // Enables the commands for the tree's focused, selected and visible rows.
    void UpdateButtonState() override;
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
    void AddBClick();
    void AddNewURL();
    void N8Click();
    void N11Click();
    void N13Click();
    void N7Click();
    void N25Click();
    void ChangeIconURL();
    // The workbook of the selected rows' sites through the report options dialog.
    void MicrosoftExcelxls1Click();

    // Updates: tag -1 the fully visible rows, -2 the selected fully visible rows, -3 every row, -4 the
    // update options dialog's columns and rows.
    void UpdateSelClick(int tag);
    void UpdateQueryList(int tag);
    // Rows in tree order (`visibleOnly`: fully visible, `selectedOnly`: selected): a query row gives its
    // query, a site row every query of its site (its own query rows are passed over then).
    std::vector<TPositionQueryElement *> GetQueryList(bool visibleOnly, bool selectedOnly) const;
    // The site rows in tree order with the same two filters.
    std::vector<TPositionURLListElement *> GetURLs(bool visibleOnly, bool selectedOnly) const;

    // History: tags -1..-3 load, -4..-6 pack (the fully visible, selected, all site rows).
    void CheckForLoadHistory(TPositionURLListElement *site);
    void HistoryBClick();
    void HistoryBQClick();
    // True when the history window deleted checks.
    bool ShowHistoryForm(TPositionURLListElement *site, QWidget *graphWindow, bool perQuery);
    void GraphURLClick();
    void DoPackHistoryURL(int tag);
    void DoLoadHistoryURL(int tag);
    void LoadPackURLHistory(int tag);

    // Sections.
    void PopupMenu1Popup();
    void CreateSectionsMenuList(QMenu *menu, bool disableReadOnly, const std::function<void(int tab)> &handler);
    void N1Click();

    // Columns: mode 0 modifies, 1 deletes; tags are column indexes (-1 a new column).
    void CreateDeleteModifyColumnMenu(QMenu *menu, int mode);
    void ModifyColumnData(int tag);
    void DeleteColumnData(int tag);
    void DoShowInfoAboutHiddenColumns();
    void uListChangeColumnWidth(int column, int width) override;

    qx::PositionTreeModel *TreeModel() const { return m_model; }
    TPositionColumnListElements *Columns() const { return FColumns.get(); }
    TPositionURLListElements *Sites() const { return FSites.get(); }
    TPositionMonitorLoader *Loader() const { return FLoader.get(); }

    // The window's worker of a modal operation, or null.
    QObject *FWorker = nullptr;

protected:
    void stopWork() override;
    void saveOnClose() override;
    void freeLists() override;
    qx::MonitorGridColumns &gridColumns() override;
    void columnLayoutChanged(bool saved) override;
    TSiteSectionElements *sections() override { return SectionsList(); }
    bool confirm(const QString &text) override;
    void showError(const QString &text) override;
    QString deleteSectionQuestion(const QString &name) const override;
    void deleteSectionFromSites(const QString &name) override;
    int activeTabAfterLoad(int count) const override;
    int runDialog(QDialog *dialog) override { return execDialog(dialog); }
    void readParams(const TMemIniFile &ini) override;
    void writeParams(TMemIniFile &ini) override;

private:
    void buildControls();
    bool stepsAllowed() const;
    void buildMenus();
    bool itemEnabled(const QString &name);
    void fillHeader();
    void fillTree();
    // Uniform row heights while every row is drawn alike (no checked values yet, site and query rows of
    // one height): the tree then measures one row, not tens of thousands, to place, scroll and select.
    void updateRowHeights();
    // The height of a row as the delegate sizes it over the shown columns.
    int rowHeight(const QModelIndex &row) const;
    bool m_rowHeightsQueued = false;
    void runHistoryLoader(std::vector<TPositionURLListElement *> sites, bool load);
    int execDialog(QDialog *dialog);
    void tell(const QString &text);
    QAction *menuItem(QMenu *menu, const char *name, const char16_t *caption, const QString &shortcut,
                      void (TPositionMonitorForm::*handler)());
    std::vector<const qx::PositionRow *> selectedRows(int level) const;
    qx::PositionCellOptions cellOptions() const;
    TPositionURLListElement *siteAt(const QModelIndex &index) const;

    QMenu *m_popup1 = nullptr;     // the section tabs' menu
    QMenu *m_popup2 = nullptr;     // the grid's menu
    QMenu *m_updateMenu = nullptr; // the update drop-down
    qx::WorkerPtr<TPositionMonitorLoader> FLoader;
    std::unique_ptr<TPositionMonitorSections> FSections;
    std::unique_ptr<TPositionColumnListElements> FColumns;
    std::unique_ptr<TPositionURLListElements> FSites;
    std::unique_ptr<TProxySwitcherList> FProxyList;

    qx::PositionTreeModel *m_model = nullptr;
    std::unique_ptr<qx::MonitorGridColumns> m_gridColumns;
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
// Replaces how the window runs its modal dialogs (tests drive them); an empty function restores exec().
void SetPositionMonitorDialogRunner(std::function<int(QDialog *)> runner);
// Asks through the window's asker (the box's result code: 1 OK, 2 Cancel, 6 Yes, 7 No); the dialogs the
// window opens ask and tell the same way, so tests answer them too.
int AskPositionMonitor(QWidget *owner, const QString &text, TDefaultMessageBox::TButtonsM buttons);
// The same with the box's kind given (a failure told with mError is titled as an error).
int AskPositionMonitor(QWidget *owner, const QString &text, TDefaultMessageBox::TButtonsM buttons,
                       TDefaultMessageBox::TSound sound);
// Runs a modal dialog through the window's dialog runner.
int RunPositionMonitorDialog(QDialog *dialog);
} // namespace qx
