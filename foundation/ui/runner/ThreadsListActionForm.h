#pragma once
// The runner's modal window: one row a worker, the traffic line and "&Прервать". It shows the runner
// (TThreadsListAction) and forwards the abort; it refuses to close until the run is over and then
// shows the run's messages and closes itself, both after the last worker's finishing step.
//
//   TThreadsListActionForm form(&queue, maxThreads, proxyList, extraList);   // throws on an empty queue
//   form.Runner().OnCreateThread = ...;
//   form.exec();
//
// A service with its own run (its own runner and row model) shows it in the same window:
//
//   TThreadsListActionForm form(&run.Runner(), rowModel, caption, placementSection);
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemModel;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeView;
class TObject;
class TObjList;
class TThreadsListAction;
class TThreadsListModel;

class TThreadsListActionForm : public QDialog {
    Q_OBJECT
public:
    TThreadsListActionForm(TObjList *queue, int maxThreads, TObject *proxyList, TObjList *extraList,
                           QWidget *parent = nullptr);
    // Shows a ready runner (not owned; it must outlive the window) through `rows` (a model of the
    // runner's rows, not owned), with its caption and placement section.
    TThreadsListActionForm(TThreadsListAction *runner, QAbstractItemModel *rows, const QString &caption,
                           const QString &placement, QWidget *parent = nullptr);
    ~TThreadsListActionForm() override;

    TThreadsListAction &Runner() { return *FRunner; }
    // How the run's messages are shown once the run is over (a service's own message box); the
    // program's message box over this window when empty. The runner's OnShowMessage belongs to this window.
    std::function<void(const QString &text)> ShowRunMessage;

    QGroupBox *GroupBox1;
    QTreeView *uList;
    QLabel *trafText;
    QPushButton *Button1;
    QTimer *Timer1;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Button1Click();
    void Timer1Timer();
    void RunFinished();
    void build(QAbstractItemModel *rows);
    void refreshRows();

    TThreadsListAction *FRunner;
    bool FOwnsRunner = true;
    TThreadsListModel *FModel = nullptr;
    QAbstractItemModel *FRows = nullptr;
    QString FPlacement = QStringLiteral("MultiThreadsProcessWND");
    bool FStarted = false;
    // The runner's messages, shown once the worker step that ended the run has returned.
    QStringList FMessages;
};
