#pragma once
// The program's start and end. The entry (app/main.cpp) makes the QApplication, registers what the
// shell does not link (service windows, module objects, the passive run, the worker drain) and calls
// RunQuorvex, which runs the start-up steps in order, the message loop, and the end.
class QApplication;

namespace qx {

// Returns the process's exit code: 1 when the start failed (the fatal text was shown), else the loop's.
int RunQuorvex(QApplication &app);

} // namespace qx
