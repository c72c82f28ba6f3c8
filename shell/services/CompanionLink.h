#pragma once
// The link to the companion monitor program: it listens under "TQuorvexMonitorListener_Hwnd", this
// program under "TQuorvexAppForm_Hwnd" (foundation/ipc). Every send finds the listener again and is
// bounded in time, so a mute or vanished companion never stalls the program.
#include <QString>

namespace qx {

struct TCompanionTimings {
    int sendMs = 2000;    // longest wait for the companion to take one word
    int goneMs = 5000;    // DoCloseMonitor: longest wait for its listener to go
    int pollMs = 100;     // how often DoCloseMonitor looks
};

// Whether the companion's listener is there.
bool GetMonitorApp();
// Sends one word to the companion; false when it is not there or did not take it in time.
bool SendToMonitor(const QString &word, const TCompanionTimings &timings = TCompanionTimings());
// Asks a running companion to exit ("app:doexit") and waits a bounded time for its listener to go.
void DoCloseMonitor(const TCompanionTimings &timings = TCompanionTimings());

// The words the companion sends this program.
// ShowMainWindow comes from a second start of the program on the same data folder.
enum class CompanionWord { Other, ShowWaitWindow, AbortOperations, ShowMainWindow };
CompanionWord ParseCompanionWord(const QString &text);

} // namespace qx
