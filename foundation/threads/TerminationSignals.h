#pragma once
// SIGTERM and SIGHUP (a logout, a shutdown, `kill`) handed to the event loop: the handler only writes a
// byte to a pipe, and the event loop runs `onSignal` once a signal came (again for a later one). The
// program ends on them as on its Exit command (QuitOnTerminationSignals); a console driver stops its run
// as the user's stop does, keeping what it did.
#include <functional>

class QObject;

namespace qx {

// Installs the handlers and `onSignal` (the first call only; later calls do nothing). `parent` owns the
// pipe's notifier. With `interrupt`, SIGINT (Ctrl+C in a console) too.
void OnTerminationSignals(QObject *parent, std::function<void()> onSignal, bool interrupt = false);
// The program's quit without the question (qx::RequestQuit(false)), or the event loop's end when no
// main window takes it.
void QuitOnTerminationSignals(QObject *parent);

// A console driver's run: while one lives, SIGTERM, SIGHUP and SIGINT call `stop` (the run's own stop,
// which keeps what it did, and the driver ends as after a stop); outside a run they end the program at
// once, as their default does. Needs the QCoreApplication.
class RunStopOnSignals {
public:
    explicit RunStopOnSignals(std::function<void()> stop);
    ~RunStopOnSignals();
    RunStopOnSignals(const RunStopOnSignals &) = delete;
    RunStopOnSignals &operator=(const RunStopOnSignals &) = delete;
};

} // namespace qx
