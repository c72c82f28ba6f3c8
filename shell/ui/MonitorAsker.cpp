/*
 * Routes a question or notice either to a replacement function, if one is set, or to a message box
 * built for that single call. The replacement is shared by the whole process and returns the
 * answer in place of the box.
 */
#include "MonitorAsker.h"

#include "foundation/locale/CommonStrings.h"

namespace qx {

namespace {

MonitorAsker &asker()
{
    static MonitorAsker current;
    return current;
}

} // namespace

void SetMonitorAsker(MonitorAsker replacement)
{
    asker() = std::move(replacement);
}

TDefaultMessageBox::TSound RunEndSound(const QString &resultText)
{
    // The whole text must equal the stop message; any other wording counts as an error.
    return resultText == str::excecstopedbyuseract.Text() ? TDefaultMessageBox::mInformation : TDefaultMessageBox::mError;
}

int AskMonitor(QWidget *owner, const QString &text, TDefaultMessageBox::TSound sound, TDefaultMessageBox::TButtonsM buttons)
{
    if (asker())
        return asker()(owner, text, sound, buttons);
    TDefaultMessageBox mess1(owner);
    mess1.setObjectName(QStringLiteral("mess1"));
    mess1.SetCaption(TDefaultMessageBox::CaptionOf(sound));
    mess1.SetText(text);
    mess1.setsound(sound);
    mess1.setbutton(buttons);
    return mess1.Execute();
}

} // namespace qx
