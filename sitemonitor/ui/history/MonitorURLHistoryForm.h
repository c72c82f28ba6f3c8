#pragma once
// The history list of one site: a group per number column, under it every measurement with its date and
// value. The opener hands over the history creator (SetWorker), which this window starts 300 ms after it
// shows and which fills Model() in the GUI thread; until it has finished the window cannot close. The
// user filters by column, sorts by a header click, folds and unfolds the groups and deletes a wrong
// measurement from the site's history table (RecordsDeleted tells the opener to reload the history).
#include "sitemonitor/history/HistoryTreeModel.h"
#include "sitemonitor/scan/ScanProgress.h"

#include <QDialog>
#include <QTimer>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeView;
class TColumnListElements;
class TThreadObject;
class TURLListElement;

class TMonitorURLHistoryForm : public QDialog {
    Q_OBJECT
public:
    // `graphWindow`: the graph window that asked for the list, or null. `folder`: where "hl_col*.bin" is
    // kept (the monitor folder); empty: the monitor folder of the data root.
    TMonitorURLHistoryForm(QWidget *parent, TColumnListElements *columns, TURLListElement *site,
                           QWidget *graphWindow = nullptr, const QString &folder = QString());
    ~TMonitorURLHistoryForm() override;

    // The history creator to start (owned by the opener), filling Model() and writing Progress().
    void SetWorker(TThreadObject *worker) { m_worker = worker; }
    qx::HistoryTreeModel *Model() { return &m_model; }
    qx::ScanProgress *Progress() { return &m_progress; }

    bool RecordsDeleted() const { return FRecordsDeleted; }
    bool CanClose() const { return FCanClose; }
    QWidget *GraphWindow() const { return m_graphWindow; }
    QString HeaderFile() const { return FHeaderFile; }

    void DoFilter();
    void uListHeaderClick(int column);
    void PopupMenu1Popup();
    void N1Click();
    void N2Click();
    // Asks, then deletes the first selected visible measurement.
    void N4Click();
    void UpdateTargetItems();

    QTreeView *uList = nullptr;
    QComboBox *ComboBox1 = nullptr;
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

    TColumnListElements *m_columns;
    TURLListElement *m_site;
    QWidget *m_graphWindow;
    qx::HistoryTreeModel m_model;
    qx::ScanProgress m_progress;
    TThreadObject *m_worker = nullptr;
    QTimer m_follow;
    QMetaObject::Connection m_stop;
    QString FHeaderFile;
    bool FRecordsDeleted = false;
    bool FCanClose = false;
    bool m_prepared = false;
    bool m_finished = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
