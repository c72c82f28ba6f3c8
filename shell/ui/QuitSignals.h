#pragma once
// SIGTERM and SIGHUP (a logout, a shutdown, `kill`) end the program as its Exit command does, without the
// question: the runs stop, what they did is saved, then the program exits. The signal handler only writes
// a byte to a pipe; the event loop reads it and asks for the quit (qx::RequestQuit), or quits the event
// loop when no main window takes it. A second signal while the quit goes on changes nothing.
class QObject;

namespace qx {

// Installs the handlers (once; later calls do nothing). `parent` owns the pipe's notifier.
void QuitOnTerminationSignals(QObject *parent);

} // namespace qx
