#pragma once
// The history list of one site: a group per number column, under it every measurement with its date and
// value. The opener hands over the history creator (SetWorker), which this window starts 300 ms after it
// shows and which fills Model() in the GUI thread; until it has finished the window cannot close. The
// user filters by column, sorts by a header click, folds and unfolds the groups and deletes a wrong
// measurement from the site's history table (RecordsDeleted tells the opener to reload the history).
#include "shell/ui/HistoryListWindow.h"
#include "sitemonitor/history/HistoryTreeModel.h"
#include "sitemonitor/scan/ScanProgress.h"

class QComboBox;
class TColumnListElements;
class TURLListElement;

class TMonitorURLHistoryForm : public qx::HistoryListWindow {
    Q_OBJECT
public:
    // `graphWindow`: the graph window that asked for the list, or null. `folder`: where "hl_col*.bin" is
    // kept (the monitor folder); empty: the monitor folder of the data root.
    TMonitorURLHistoryForm(QWidget *parent, TColumnListElements *columns, TURLListElement *site,
                           QWidget *graphWindow = nullptr, const QString &folder = QString());
    ~TMonitorURLHistoryForm() override;

    qx::HistoryTreeModel *Model() { return &m_model; }
    bool RecordsDeleted() const { return FRecordsDeleted; }
    QWidget *GraphWindow() const { return m_graphWindow; }

    void DoFilter();
    void PopupMenu1Popup() override;
    // Asks, then deletes the first selected visible measurement.
    void N4Click() override;
    void UpdateTargetItems();

    QComboBox *ComboBox1 = nullptr;

protected:
    void FillStarted() override;
    void FillFinished() override;
    void ShowResultText(const QString &text) override;
    void SortBy(int column, Qt::SortOrder order) override;

private:
    TColumnListElements *m_columns;
    TURLListElement *m_site;
    QWidget *m_graphWindow;
    qx::HistoryTreeModel m_model;
    bool FRecordsDeleted = false;
};
