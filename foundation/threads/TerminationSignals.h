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

} // namespace qx
