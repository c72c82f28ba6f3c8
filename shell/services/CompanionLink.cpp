/*
 * Finds the companion's listener by its window title, sends it words, and turns received words
 * into enum values. Nothing about the listener is remembered between calls.
 */
#include "CompanionLink.h"
#include "DataFolderClaim.h"

#include "foundation/ipc/MessagesResiver.h"
#include "foundation/locale/FixedWords.h"

#include <QElapsedTimer>
#include <QThread>

namespace qx {

namespace {
QString monitorTitle() { return QString::fromLatin1(words::kMonitorWindowTitle); }
} // namespace

bool GetMonitorApp() { return ipc::FindReceiver(monitorTitle()); }

bool SendToMonitor(const QString &word, const TCompanionTimings &timings)
{
    return SendMessageToApp(monitorTitle(), word, timings.sendMs);
}

void DoCloseMonitor(const TCompanionTimings &timings)
{
    if (!GetMonitorApp())
        return;
    SendToMonitor(QString::fromLatin1(words::kAppDoExit), timings);
    // The clock starts after the send, so goneMs does not include the time spent sending. The wait
    // runs even when the send failed, as its result is not used.
    QElapsedTimer clock;
    clock.start();
    while (GetMonitorApp() && clock.elapsed() < timings.goneMs)
        QThread::msleep(uint32_t(timings.pollMs));
}

CompanionWord ParseCompanionWord(const QString &text)
{
    if (text == QLatin1String(words::kAppShowWaitWindow))
        return CompanionWord::ShowWaitWindow;
    if (text == QLatin1String(words::kAppAbortOperations))
        return CompanionWord::AbortOperations;
    if (text == QLatin1String(kAppShowMainWindow))
        return CompanionWord::ShowMainWindow;
    return CompanionWord::Other;
}

} // namespace qx
