#pragma once
// Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) written into the exception log with the
// stack where they struck, then the signal's default action (the process ends as it would have).
// The handler uses only async-signal-safe calls: it takes no lock and allocates nothing.
#include <QString>

namespace qx {

void InstallFatalSignalHandlers(const QString &logFile);
// The next SIGABRT was already recorded (an exception that reached std::terminate).
void MarkFatalRecorded();

} // namespace qx
