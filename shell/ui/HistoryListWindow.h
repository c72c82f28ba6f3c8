#pragma once
// What both monitors' history list windows share: a tree (uList) over the window's model, a progress
// panel while the history creator fills it, the tip, a filter control and "&Закрыть" below, and the
// menu "&Свернуть всё", "&Развернуть всё", a delete item (N4). The opener hands over the creator
// (SetWorker), which the window starts 300 ms after it shows (Timer1); until it has finished the window
// cannot close (the frame's close button is off). A header click sorts by that column, the same column
// again turns the direction. The header layout is kept in a file of the window's own and the placement
// under its name, both written on close.
#include "shell/progress/ScanProgress.h"

#include <QDialog>
#include <QTimer>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeView;
class TThreadObject;

namespace qx {

class HistoryListWindow : public QDialog {
    Q_OBJECT
public:
    // `placement`: the name the window's place is kept under.
    HistoryListWindow(QWidget *parent, const QString &placement);
    ~HistoryListWindow() override;

    // The history creator to start (owned by the opener), writing Progress().
    void SetWorker(TThreadObject *worker) { m_worker = worker; }
    ScanProgress *Progress() { return &m_progress; }
    bool CanClose() const { return FCanClose; }
    QString HeaderFile() const { return FHeaderFile; }

    void uListHeaderClick(int column);
    void N1Click();
    void N2Click();
    // Keeps the header layout (and the placement) for the next window; false with the cause when the
    // layout could not be written (the one kept before stays).
    [[nodiscard]] bool SaveColumns(QString *error = nullptr);

    QTreeView *uList = nullptr;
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
    // Puts `filter` beside the "Фильтр показа" label below the tree.
    void SetFilterControl(QWidget *filter);
    // Reads the header layout from `file` (one it cannot read, or one of another column count, leaves
    // the default layout) and the placement.
    void LoadColumns(const QString &file);

    // The window's parts of the worker's run: it started (the filter goes off), it ended (the filter
    // comes back and applies), and how its message is said.
    virtual void FillStarted() = 0;
    virtual void FillFinished() = 0;
    virtual void ShowResultText(const QString &text) = 0;
    // Sorts the model by `column` in `order`.
    virtual void SortBy(int column, Qt::SortOrder order) = 0;
    virtual void PopupMenu1Popup() = 0;
    virtual void N4Click() = 0;

    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Timer1Timer();
    void followWorker();
    void prepared();
    void finished(const QString &resultText);

    QString m_placement;
    QHBoxLayout *m_bottom = nullptr;
    ScanProgress m_progress;
    TThreadObject *m_worker = nullptr;
    QTimer m_follow;
    QMetaObject::Connection m_stop;
    QString FHeaderFile;
    bool FCanClose = false;
    bool m_prepared = false;
    bool m_finished = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace qx
