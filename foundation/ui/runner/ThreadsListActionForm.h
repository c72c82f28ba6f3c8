#pragma once
// The runner's modal window: one row a worker, the traffic line and "&Прервать". It shows the runner
// (TThreadsListAction) and forwards the abort; it refuses to close until the run is over and then
// closes itself.
//
//   TThreadsListActionForm form(&queue, maxThreads, proxyList, extraList);   // throws on an empty queue
//   form.Runner().OnCreateThread = ...;
//   form.exec();
#include <QDialog>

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
    ~TThreadsListActionForm() override;

    TThreadsListAction &Runner() { return *FRunner; }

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

    TThreadsListAction *FRunner;
    TThreadsListModel *FModel;
    bool FStarted = false;
};
