#pragma once
// The main window's update and About commands: "&Проверить обновления" (N13), "&О программе" (N9), the
// background check when the window first shows (setting AutoUpdateCheck, not in a passive run, online),
// its notice timer (Timer1) and the stop of the check when the window closes.
#include "shell/updates/AutoCheckUpdater.h"
#include "shell/updates/UpdateInstaller.h"

#include <QObject>
#include <functional>

class QTimer;
class QWidget;
class TQuorvexAppForm;

class TUpdateCommands : public QObject {
    Q_OBJECT
public:
    struct THooks {
        std::function<bool()> online;                          // CheckInternetConnection
        std::function<qx::TUpdateConfig()> config;             // TUpdateConfig::Current
        std::function<int(const QString &date, const QString &description)> showNotice; // the notice's Tag
        std::function<void()> openUpdates;                     // the update window, modal
        std::function<void()> openAbout;                       // the About box, modal
    };
    explicit TUpdateCommands(TQuorvexAppForm *mainWindow);
    ~TUpdateCommands() override;

    THooks &Hooks() { return m_hooks; }

    void FormShow();
    void FormCloseQuery();
    void Timer1Timer();
    void N13Click();
    void N9Click();

    QTimer *Timer1;
    QString FUpdateDate;
    QString FUpdateDescription;
    TAutoCheckUpdater *AutoChecker() const { return m_auto.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TQuorvexAppForm *m_main;
    THooks m_hooks;
    qx::WorkerPtr<TAutoCheckUpdater> m_auto;
    bool m_shown = false;
};

namespace qx {
// Binds N13 and N9 of `mainWindow`, its start-up check and its close step.
TUpdateCommands *RegisterUpdateCommands(TQuorvexAppForm *mainWindow);
// What the start found of an update placement the updater left cut short and finished before anything
// else (RecoverInterruptedUpdate): a message box says whether it was completed or undone, or why
// neither worked. Nothing for UpdateRecovery::Nothing.
void TellInterruptedUpdate(QWidget *parent, UpdateRecovery recovered, const QStringList &log);
}
