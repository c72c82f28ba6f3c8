#pragma once
// What the position monitor window's files share: its settings, its questions and messages.
#include <QString>

class QWidget;

namespace qx::posmon {

// A check box of the settings store (`fallback` without a store).
bool Setting(const char *control, bool fallback);
// The settings combo box or edit `control` as a number (`fallback` without a store).
int Number(const char *control, int fallback);
// Asks with OK and Cancel through the window's asker; true on OK.
bool Confirm(QWidget *owner, const QString &text);
// Tells with OK through the window's asker.
void Tell(QWidget *owner, const QString &text);
// An error, through the error hook or a message box.
void ShowError(QWidget *owner, const QString &text);

} // namespace qx::posmon
