#pragma once
// The wait window: a small frameless modal window with a status line, a progress bar and "&Отмена",
// shown while a window's long job runs. The window hands its worker over (SetWorker); 700 ms after the
// wait window is shown it releases the worker. The worker's prepare step calls WorkerPrepared, its
// finish step WorkerFinished, after which (once the step has returned) the window shows the worker's
// message, lets itself close and closes. Until then neither the close command nor Alt+F4 nor Escape
// closes it. Without a worker it may be closed at once.
//
// A worker reports either through the controls from its GUI-thread steps, or from its own thread
// through SetPercent / SetStatusText plus StartCopyTimer: the 250 ms copy timer shows them.
#include "shell/services/WaitProgress.h"

#include <QDialog>
#include <QMetaObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TThreadObject;

class TGraphWaitWindowCreateForm : public QDialog {
    Q_OBJECT
public:
    // How WorkerFinished shows a worker's message (a message box unless replaced; an empty function
    // restores it), so that tests need not answer it.
    using Notice = std::function<void(QWidget *parent, const QString &text)>;
    static void SetNotice(Notice notice);

    // `centreOver` null: centred over `owner`.
    explicit TGraphWaitWindowCreateForm(QWidget *owner, QWidget *centreOver = nullptr);

    // The owner's worker (owned by the owner), released by the start timer.
    void SetWorker(TThreadObject *worker) { m_worker = worker; }
    void ComperePositionToForm(QWidget *window);

    // Any thread.
    void SetPercent(int32_t percent) { FProgress.SetPercent(percent); }
    void SetStatusText(const QString &text) { FProgress.SetStatusText(text); }
    QString StatusText() const { return FProgress.StatusText(); }
    // GUI thread: the worker's steps.
    void StartCopyTimer() { PocessTimer.start(); }
    void WorkerPrepared(TThreadObject *worker);
    void WorkerFinished(const QString &errorText);

    bool CanClose() const { return FCanClose; }
    void reject() override;

    QLabel *Label1 = nullptr;
    QProgressBar *pr1 = nullptr;
    QPushButton *Button1 = nullptr;
    QTimer Timer1;
    QTimer PocessTimer;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Timer1Timer();
    void PocessTimerTimer();

    qx::WaitProgress FProgress;
    bool FCanClose = false;
    TThreadObject *m_worker = nullptr;
    QMetaObject::Connection m_stopConnection;
};
