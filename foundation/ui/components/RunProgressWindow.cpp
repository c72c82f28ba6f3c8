/*
 * Asks whether to stop a run, and turns Ctrl+Q into a quit request.
 */
#include "RunProgressWindow.h"

#include "DefaultMessageBox.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/threads/ThreadsStrings.h"

#include <QKeyEvent>

bool qx::AskStopRun(QWidget *window, RunKind kind)
{
    TDefaultMessageBox box(window);
    box.SetText(threads::StopRunQuestion(kind));
    box.setbutton(TDefaultMessageBox::mYesNo);
    box.setsound(TDefaultMessageBox::mQuestion);
    return box.Execute() == TDefaultMessageBox::mrYes;
}

bool qx::PassQuitKeys(QKeyEvent *event)
{
    // The match is exact, so Ctrl+Shift+Q is left to the caller.
    if (event->keyCombination() != QKeyCombination(Qt::ControlModifier, Qt::Key_Q))
        return false;
    event->accept();
    (void)RequestQuit(true);
    // True means the key was handled, whatever RequestQuit answered.
    return true;
}
