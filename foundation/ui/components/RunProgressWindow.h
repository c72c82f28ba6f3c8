#pragma once
// What the progress window of a long run (a site-monitor scan, a proxy check) does with a close and the
// quit keys while its run goes: the close button asks to stop the run, Ctrl+Q quits the program as its
// Exit command does (one question, the run stopped, what it did kept).
class QKeyEvent;
class QWidget;

namespace qx {

enum class RunKind;

// "A scan is running. Stop it?" over `window`; true when the user said yes.
bool AskStopRun(QWidget *window, RunKind kind);
// Ctrl+Q passed on to the program's quit (accepted, true); any other key false.
bool PassQuitKeys(QKeyEvent *event);

} // namespace qx
