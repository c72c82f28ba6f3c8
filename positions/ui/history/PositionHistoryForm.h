#pragma once
// The check history of one position monitor site: a row per engine column, under it its queries, under
// each query its checks (date, position, page, region, found count). The opener hands over the history
// creator (SetWorker), which this window starts 300 ms after it shows and which fills Model() in the GUI
// thread; until it has finished the window cannot close. The user filters by column or query (a tree in
// the drop-down `ff`), sorts by a header click, folds and unfolds the rows and deletes wrong checks from
// the site's history table (RecordsDeleted tells the opener to reload the history). The worker, the
// progress panel, sorting and closing are the shared history list window's.
#include "positions/history/PositionHistory.h"
#include "shell/ui/HistoryListWindow.h"

#include <QComboBox>
#include <QPersistentModelIndex>
#include <vector>

class QStandardItem;
class QStandardItemModel;
class TPositionColumnListElements;
class TPositionQueryElement;
class TPositionURLListElement;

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

class TPositionHistoryForm : public qx::HistoryListWindow {
    Q_OBJECT
public:
    // `query`: the query the window opens filtered to, or null. `graphWindow`: the graph window that
    // asked, or null. `folder`: where "hl_p_col*.bin" is kept; empty: projects/engines of the data root.
    TPositionHistoryForm(QWidget *parent, TPositionColumnListElements *columns, TPositionURLListElement *site,
                         TPositionQueryElement *query = nullptr, QWidget *graphWindow = nullptr,
                         const QString &folder = QString());
    ~TPositionHistoryForm() override;

    qx::PositionHistoryModel *Model() { return &m_model; }
    qx::PositionHistoryProxy *Proxy() { return m_proxy; }
    bool RecordsDeleted() const { return FChanged; }
    QWidget *GraphWindow() const { return m_graphWindow; }
    QStandardItemModel *FilterTree() const { return m_filterTree; }

    void CreatePhilterList();
    // The filter node of `columnId`, made (captioned `name`) when missing.
    QStandardItem *GetHostNode_2(const QString &columnId, const QString &name);
    void DoFilter();
    void ffCloseUp(bool changed);
    void PopupMenu1Popup() override;
    // Asks, then deletes the selected check rows from the history table.
    void N4Click() override;
    void UpdateTargetItems();
    void SelectAllItems(bool checksOnly);
    // The source rows of the selected check rows, in the order the tree shows them.
    std::vector<qx::PositionHistoryRow *> SelectedChecks() const;

    qx::TreeComboBox *ff = nullptr;

protected:
    void FillStarted() override;
    void FillFinished() override;
    void ShowResultText(const QString &text) override;
    void SortBy(int column, Qt::SortOrder order) override;

private:
    void SetNodeState(QStandardItem *node, bool column);

    TPositionColumnListElements *m_columns;
    TPositionURLListElement *m_site;
    TPositionQueryElement *m_query;
    QWidget *m_graphWindow;
    qx::PositionHistoryModel m_model;
    qx::PositionHistoryProxy *m_proxy = nullptr;
    QStandardItemModel *m_filterTree = nullptr;
    bool FChanged = false;
};

namespace qx {
// Registers the history window as the position monitor's history hook, and in the window catalogue.
void RegisterPositionHistoryWindow();
} // namespace qx
