#pragma once
// The monitors' modal progress windows: a scan (TFullMonitorScanerForm) and a history load or pack
// (TLoadHistoryURLAndPackDbForm). The owner hands the worker over (SetWorker) and a reader of the run's
// progress; 700 ms after the window is shown it releases the worker (without one, the window may
// close at once). Every 250 ms the window copies the progress into its lines and bars. When the run
// lets it close, the window shows the run's message through the asker, closes, and calls the owner's
// after-step. Until then neither Alt+F4 nor Escape closes it; its close button asks to stop the run (as
// Abort does), and Ctrl+Q quits the program as its Exit command does.
#include "shell/progress/ScanProgress.h"

#include <QDialog>
#include <QMetaObject>
#include <QTimer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TThreadObject;

class TMonitorProgressForm : public QDialog {
    Q_OBJECT
public:
    using Reader = std::function<qx::ScanProgress()>;

    // The worker (owned by the owner) released by Timer1.
    void SetWorker(TThreadObject *worker) { m_worker = worker; }
    // Runs once the window closed after its run (the owner's after-step).
    void SetAfterStep(std::function<void()> step) { m_afterStep = std::move(step); }

    bool CanClose() const { return m_canClose; }
    void reject() override;

    QLabel *HTMLabel1 = nullptr;
    QLabel *HTMLabel2 = nullptr;
    QProgressBar *pr1 = nullptr;
    QProgressBar *pr2 = nullptr;
    QPushButton *Button1 = nullptr;
    QTimer Timer1;
    QTimer Timer2;

protected:
    TMonitorProgressForm(QWidget *owner, Reader reader, const QString &name, const QString &caption);
    // The lines below the bars (the scan's traffic line); called by subclasses before the language.
    void finishControls(QWidget *extra);
    // Copies the subclass's own lines.
    virtual void copyExtra(const qx::ScanProgress &) {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Timer1Timer();
    void Timer2Timer();
    void arm();
    void finish(const QString &resultText);

    Reader m_reader;
    TThreadObject *m_worker = nullptr;
    std::function<void()> m_afterStep;
    QMetaObject::Connection m_stop;
    bool m_canClose = false;
    bool m_started = false;
    bool m_released = false;
    bool m_armed = false;
    bool m_finished = false;
    class QVBoxLayout *m_group = nullptr;
};

class TFullMonitorScanerForm : public TMonitorProgressForm {
    Q_OBJECT
public:
    TFullMonitorScanerForm(QWidget *owner, Reader reader);
    QLabel *HTMLabel3 = nullptr;

protected:
    void copyExtra(const qx::ScanProgress &progress) override;
};

class TLoadHistoryURLAndPackDbForm : public TMonitorProgressForm {
    Q_OBJECT
public:
    // load false: packing, with its own caption.
    TLoadHistoryURLAndPackDbForm(QWidget *owner, Reader reader, bool load);
};
