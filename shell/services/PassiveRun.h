#pragma once
// The passive run's side of the shell. The site-parameter monitor registers its passive run here;
// the shell creates it at start-up, forwards the companion's words to it, and ends the program when
// the run reports its end (TShellServices::PassiveRunFinished). With none registered, a passive start
// ends through the exit timer at once, so no hidden process stays behind.
#include <QString>
#include <QStringList>
#include <functional>

namespace qx {

struct TPassiveRunHook {
    std::function<void()> createAndShow;      // progress window and services made, run started, shown
    std::function<void()> doShowForm;         // "app:showwaitwindow"
    std::function<void()> stop;               // "app:abortoperations"
    std::function<bool()> autoExitOnContinue; // the run's option (false when not given)
    std::function<void()> destroy;            // shutdown: stop and free the services
};

void RegisterPassiveRun(TPassiveRunHook hook);
// The registered hook; null when none.
const TPassiveRunHook *PassiveRun();

// What the end of a passive run needs from the program.
struct TPassiveEndActions {
    std::function<bool()> listenerExists;
    std::function<void(const QString &word)> send;
    std::function<void(const QString &text)> showMessage; // a plain message box
    std::function<void()> closeMainWindow;
};

// The exit timer's work: "app:finalmonitor"; the error text as "mess:" + text to a listener, or in a
// message box without one; without an error and with AutoExitOnContinue, "app:doexit"; then the main
// window closes.
void RunPassiveEnd(const QString &errorText, bool autoExitOnContinue, const TPassiveEndActions &actions);

} // namespace qx
