#pragma once
// The check history of one position monitor site: a row per engine column, under it its queries, under
// each query its checks (date, position, page, region, found count). The opener hands over the history
// creator (SetWorker), which this window starts 300 ms after it shows and which fills Model() in the GUI
// thread; until it has finished the window cannot close. The user filters by column or query (a tree in
// the drop-down `ff`), sorts by a header click, folds and unfolds the rows and deletes wrong checks from
// the site's history table (RecordsDeleted tells the opener to reload the history).
#include "positions/history/PositionHistory.h"
#include "shell/progress/ScanProgress.h"

#include <QComboBox>
#include <QDialog>
#include <QPersistentModelIndex>
#include <QTimer>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class TPositionColumnListElements;
class TPositionQueryElement;
class TPositionURLListElement;
class TThreadObject;

namespace qx {

// A drop-down whose list is a tree: any node can be chosen, not only the top-level ones.
class TreeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TreeComboBox(QWidget *parent = nullptr);
    void SetTreeModel(QStandardItemModel *model);
    QModelIndex Chosen() const { return m_chosen; }
    void Choose(const QModelIndex &index);
    void showPopup() override;
    void hidePopup() override;

signals:
    // The drop-down closed (ffCloseUp); `changed` when another node was chosen.
    void ClosedUp(bool changed);

private:
    QPersistentModelIndex m_chosen;
    QPersistentModelIndex m_pressed;
};

} // namespace qx

class TPositionHistoryForm : public QDialog {
    Q_OBJECT
public:
    // `query`: the query the window opens filtered to, or null. `graphWindow`: the graph window that
    // asked, or null. `folder`: where "hl_p_col*.bin" is kept; empty: projects/engines of the data root.
    TPositionHistoryForm(QWidget *parent, TPositionColumnListElements *columns, TPositionURLListElement *site,
                         TPositionQueryElement *query = nullptr, QWidget *graphWindow = nullptr,
                         const QString &folder = QString());
    ~TPositionHistoryForm() override;

    // The history creator to start (owned by the opener), filling Model() and writing Progress().
    void SetWorker(TThreadObject *worker) { m_worker = worker; }
    qx::PositionHistoryModel *Model() { return &m_model; }
    qx::PositionHistoryProxy *Proxy() { return m_proxy; }
    qx::ScanProgress *Progress() { return &m_progress; }

    bool RecordsDeleted() const { return FChanged; }
    bool CanClose() const { return FCanClose; }
    QWidget *GraphWindow() const { return m_graphWindow; }
    QString HeaderFile() const { return FHeaderFile; }
    QStandardItemModel *FilterTree() const { return m_filterTree; }

    void CreatePhilterList();
    // The filter node of `columnId`, made (captioned `name`) when missing.
    QStandardItem *GetHostNode_2(const QString &columnId, const QString &name);
    void DoFilter();
    void ffCloseUp(bool changed);
    void uListHeaderClick(int column);
    void PopupMenu1Popup();
    void N1Click();
    void N2Click();
    // Asks, then deletes the selected check rows from the history table.
    void N4Click();
    void UpdateTargetItems();
    void SelectAllItems(bool checksOnly);
    // The source rows of the selection, in the order the tree shows them.
    std::vector<qx::PositionHistoryRow *> SelectedChecks() const;

    QTreeView *uList = nullptr;
    qx::TreeComboBox *ff = nullptr;
    QPushButton *Button1 = nullptr; // "&Закрыть"
    QWidget *Panel2 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Button2 = nullptr; // "&Прервать"
    QProgressBar *pr1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    QAction *N4 = nullptr;
    QTimer Timer1;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Timer1Timer();
    void followWorker();
    void prepared();
    void finished(const QString &resultText);
    void LoadColumns();
    void SaveColumns();
    void SetNodeState(QStandardItem *node, bool column);

    TPositionColumnListElements *m_columns;
    TPositionURLListElement *m_site;
    TPositionQueryElement *m_query;
    QWidget *m_graphWindow;
    qx::PositionHistoryModel m_model;
    qx::PositionHistoryProxy *m_proxy = nullptr;
    QStandardItemModel *m_filterTree = nullptr;
    qx::ScanProgress m_progress;
    TThreadObject *m_worker = nullptr;
    QTimer m_follow;
    QMetaObject::Connection m_stop;
    QString FHeaderFile;
    bool FChanged = false;
    bool FCanClose = false;
    bool m_prepared = false;
    bool m_finished = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

namespace qx {
// Registers the history window as the position monitor's history hook, and in the window catalogue.
void RegisterPositionHistoryWindow();
} // namespace qx
