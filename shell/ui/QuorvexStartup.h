#pragma once
// The program's start and end. The entry (app/main.cpp) makes the QApplication, registers what the
// shell does not link (service windows, module objects, the passive run, the worker drain) and calls
// RunQuorvex, which runs the start-up steps in order, the message loop, and the end.
class QApplication;
class QWidget;

namespace qx {

// Returns the process's exit code: 1 when the start failed (the fatal text was shown), else the loop's.
int RunQuorvex(QApplication &app);

// What the session could not save on its way out (window places and states, settings written as the
// windows closed: qx::NoteFailedSave), each file with the system's cause, in one box titled as an error
// in the program's language; nothing when every save went through. The notes are taken: said once.
void TellFailedSaves(QWidget *parent);

} // namespace qx
