/*
 * Routes each message, question and save dialog through one shared set of replaceable callbacks.
 * Each function looks at its own callback first and opens the real dialog only when that callback
 * is empty, so a replacement for one leaves the others as they are. The callbacks are process-wide
 * state, and a change holds for later calls from every window.
 */
#include "BaseListHooks.h"

#include "foundation/ui/components/DefaultMessageBox.h"

#include <QApplication>
#include <QFileDialog>

namespace qx {

BaseListHooks &DefaultBaseListHooks()
{
    static BaseListHooks hooks;
    return hooks;
}

void BaseListMessage(QWidget *parent, const QString &text)
{
    if (const auto &hook = DefaultBaseListHooks().message)
        return hook(parent, text);
    qx::ShowMessageBox(parent, text);
}

// The second button is preset, and every outcome but mrOk counts as a refusal.
bool BaseListConfirm(QWidget *parent, const QString &text)
{
    if (const auto &hook = DefaultBaseListHooks().confirm)
        return hook(parent, text);
    TDefaultMessageBox box(parent);
    box.SetText(text);
    box.setsound(TDefaultMessageBox::mQuestion);
    box.setbutton(TDefaultMessageBox::mOKCancel);
    box.setdefbut(TDefaultMessageBox::mSecond);
    return box.Execute() == TDefaultMessageBox::mrOk;
}

bool BaseListQuestion(QWidget *parent, const QString &text)
{
    if (const auto &hook = DefaultBaseListHooks().question)
        return hook(parent, text);
    return qx::ShowMessageBox(parent, text, TDefaultMessageBox::mInformation, TDefaultMessageBox::mYesNo) == TDefaultMessageBox::mrYes;
}

int BaseListChoice(QWidget *parent, const QString &text)
{
    if (const auto &hook = DefaultBaseListHooks().choice)
        return hook(parent, text);
    return qx::ShowMessageBox(parent, text, TDefaultMessageBox::mQuestion, TDefaultMessageBox::mYesNoCancel);
}

// An empty result means the user cancelled. Callers must check for an existing file themselves, as
// the dialog does not.
QString BaseListSaveFileName(QWidget *parent, const QString &title, const QString &filter)
{
    if (const auto &hook = DefaultBaseListHooks().saveFileName)
        return hook(parent, title, filter);
    // The overwrite question is the window's own.
    return QFileDialog::getSaveFileName(parent, title, QString(), filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

} // namespace qx
