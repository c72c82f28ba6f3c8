#pragma once
// "Массовая проверка показателей": the mass-check service window (type 9). One grid: a row per URL, a
// column per column definition; the definitions load on a worker when the window opens. The user adds,
// saves and deletes URLs, defines, edits, hides, moves and deletes columns, sorts by any column, copies
// values and manual-look links, and runs all, the selected or chosen parameters on the thread runner.
//
// The window's destructor (the shutdown deletes windows unasked) writes ut_dt.ini, stops the engine
// dates and the loader, and waits for the loader (serving its GUI-thread steps) before the column list
// goes.
#include "audits/masscheck/MassCheckParamsLoader.h"
#include "foundation/threads/ThreadObject.h"
#include "shell/ui/ServiceWindow.h"

#include <QList>
#include <functional>
#include <memory>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QToolBar;
class QTreeView;
class TEngineUpdatesList;
class TMassCheckParamsColumn;
class TMassCheckParamsColumns;
class TMassCheckParamsRow;
class TProxySwitcherList;

namespace qx {
class BalloonHint;
class MassCheckGridModel;
} // namespace qx

class TMassCheckParamsForm : public TServiceWindow, public qx::MassCheckLoaderView {
    Q_OBJECT
public:
    // What the window asks of the user and the desktop; tests and the test driver replace them.
    struct THooks {
        // A message; `question`: OK and Cancel, answers true for OK.
        std::function<bool(const QString &text, bool question)> message;
        std::function<QString()> openFile;                      // "Открыть файл"
        std::function<QString(const QString &suggested)> saveFile; // "Сохранить как"
        // Runs a modal dialog of the window (the column and URL dialogs, the parameter choice); its
        // result code. Default: exec().
        std::function<int(QDialog *dialog)> dialog;
        std::function<bool(const QString &address)> openAddress; // GoToWebPage
    };
    static THooks &Hooks();

    // ut_dt.ini in the mass-check folder, section "G".
    static constexpr const char *kWindowSection = "G";

    // `folder` with its trailing '/' (projects/moreut/masspcheck/ of the data folder when empty).
    // Throws "No created path service" when it cannot be made.
    explicit TMassCheckParamsForm(QWidget *parent = nullptr, const QString &folder = QString());
    ~TMassCheckParamsForm() override;

    int ServiceType() const override;
    void RefreshCommandStates(const QString &step) override;
    bool RunCommand(const QString &method, int tag) override;
    void BuildSubMenu(const QString &builder, int mode, QMenu *menu) override;
    TProxySwitcherList *ServiceProxyList() override;

    // MassCheckLoaderView (GUI thread); none does anything once the window is being torn down.
    void PrepereToLoad(TMassCheckParamsLoader *loader) override;
    void LoadStatus(const QString &text, int percent) override;
    void TreeUpdateBegin() override;
    void CreateHeaderWorkSpace() override;
    void TreeUpdateEnd() override;
    void FinishedLoad(const QString &resultText) override;

    // The commands.
    void URL4Click(int tag);  // add URLs (1: from a file first)
    void URL6Click();         // save the selected URLs
    void URL3Click();         // delete the selected URLs
    void URL9Click();         // clear the list
    void URL7Click(int tag);  // run: 0 all, 1 selected, 2 chosen parameters
    void URL1Click();         // copy the URL
    void URL2Click();         // open the URL
    void N3Click();           // select all
    void N4Click();           // invert the selection
    void N6Click();           // reset the check status of the selected rows
    void N7Click();           // the proxy list
    void AddModifyColumnData(int tag); // -1: a new column; else the grid column to edit
    void DeleteColumnData(int tag);
    void DoUpdateAutoIndexColumn();
    void UpdateButtonState();
    // Adds the lines' URLs (the URL list dialog's result); the number added.
    int AddUrls(const QStringList &lines);

    // Menus: the header's column list with "Сбросить сортировку"; the column list for edit (0) or
    // delete (1); the value and manual-look sub-menus of the focused row.
    void CreateHeaderMenu(QMenu *menu);
    void CreateDeleteModifyColumnMenu(QMenu *menu, int mode);
    void FillCopyValueMenu(QMenu *menu);
    void FillManualLookMenu(QMenu *menu, bool open);

    // The header: a left click sorts, a column shown or hidden, moved or resized is stored at once.
    void uListHeaderClick(int column);
    void ResetSort();
    void SetColumnVisible(int column, bool visible);
    void SetAutoIndexColumn();
    void DoShowInfoAboutHiddenColumns();
    void UpdateGeneralUpdatesStatus();

    // After the column dialog: a new column's grid column, or the edited one's refresh.
    void ColumnAdded(TMassCheckParamsColumn *column);
    void ColumnChanged(int gridColumn);
    // Drops a column's values from every row.
    void ClearColumnValues(const QString &columnId);

    bool ask(const QString &text);
    void ShowMessage(const QString &text);
    int RunDialog(QDialog &dialog);

    TMassCheckParamsColumns *Columns() const { return m_columns.get(); }
    qx::MassCheckGridModel *Model() const { return m_model; }
    QTreeView *uList = nullptr;
    QWidget *m_headerViewport = nullptr; // uList's header viewport, filtered for the header menu
    QToolBar *ToolBar1 = nullptr;
    QLabel *UpdatesStatua = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *HeaderMenu = nullptr;
    qx::BalloonHint *AHint() const { return m_hint; }
    int AutoIndexColumn() const { return m_autoIndex; }
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }
    const QString &Folder() const { return m_folder; }
    QList<int> SelectedRows() const;
    TMassCheckParamsRow *FocusedRow() const;
    bool IsClosing() const { return m_closing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildWidgets();
    void buildActions();
    void setUpGridColumn(int index, bool isNew);
    void applyColumnLayout();
    void storePositions();
    void readWindowFile();
    void writeWindowFile();
    void fitAutoColumn();
    // One item per column that `itemOf` gives a command for (none: no item), in the copy menus' order.
    void fillColumnMenu(QMenu *menu, const std::function<std::function<void()>(TMassCheckParamsColumn *)> &itemOf);
    void runColumns(const QList<TMassCheckParamsRow *> &rows, const QList<TMassCheckParamsColumn *> &columns);
    QAction *action(const char *name) const;

    QString m_folder;
    std::unique_ptr<TProxySwitcherList> m_proxies;
    std::unique_ptr<TMassCheckParamsColumns> m_columns;
    std::unique_ptr<TEngineUpdatesList> m_updates;
    qx::WorkerPtr<TMassCheckParamsLoader> m_loader;
    qx::MassCheckGridModel *m_model = nullptr;
    qx::BalloonHint *m_hint = nullptr;
    int m_autoIndex = -1;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_applyingLayout = false;
    bool m_loading = false;
    bool m_closing = false;
    bool m_running = false;
};

namespace qx {
// Makes TMassCheckParamsForm the window of the mass check; the program calls it once at start.
void RegisterMassCheckWindow();
} // namespace qx
