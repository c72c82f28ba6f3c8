#pragma once
// The one way the monitor windows ask and tell the user: a message box titled by its kind (CaptionOf) by default,
// replaced by tests. Answers are the message box's result codes (1 OK, 6 Yes, 7 No ...).
#include "foundation/ui/components/DefaultMessageBox.h"

#include <QString>
#include <functional>

class QWidget;

namespace qx {

using MonitorAsker = std::function<int(QWidget *owner, const QString &text, TDefaultMessageBox::TSound sound,
                                       TDefaultMessageBox::TButtonsM buttons)>;
// Replaces the asker; an empty function restores the message box.
void SetMonitorAsker(MonitorAsker asker);
// The kind of box a run's end message gets: what went wrong is an error; a stop by the user a notice.
TDefaultMessageBox::TSound RunEndSound(const QString &resultText);
int AskMonitor(QWidget *owner, const QString &text, TDefaultMessageBox::TSound sound = TDefaultMessageBox::mInformation,
               TDefaultMessageBox::TButtonsM buttons = TDefaultMessageBox::mOK);

} // namespace qx
