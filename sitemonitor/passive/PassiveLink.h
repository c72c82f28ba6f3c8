#pragma once
// What a passive run tells the world: the companion program's words and, at its end, the main window's
// exit timer. The program's link (ProgramPassiveLink) sends through qx::SendToMonitor with a short
// time-out and hands the end to TShellServices::PassiveRunFinished; tests record both.
#include "shell/services/CompanionLink.h"

#include <QString>
#include <functional>

namespace qx {

class PassiveLink {
public:
    virtual ~PassiveLink() = default;
    // One word to the companion program; nothing happens when it is not there.
    virtual void Send(const QString &word) = 0;
    // The run is over: keep its result text and start the exit timer.
    virtual void RunFinished(const QString &resultText) = 0;
};

class ProgramPassiveLink : public PassiveLink {
public:
    explicit ProgramPassiveLink(const TCompanionTimings &timings = TCompanionTimings()) : m_timings(timings) {}
    void Send(const QString &word) override;
    void RunFinished(const QString &resultText) override;

private:
    TCompanionTimings m_timings;
};

// The progress window as the run sees it; every call comes in the GUI thread.
class PassiveView {
public:
    virtual ~PassiveView() = default;
    virtual void ShowProgress1(const QString & /*text*/, int /*percent*/) {}
    virtual void ShowProgress2(const QString & /*text*/, int /*percent*/) {}
    // The cancel control bound to `stop` and enabled; an empty function unbinds and disables it.
    virtual void BindCancel(std::function<void()> /*stop*/) {}
    // Whether the window is showing, and closing it (the run goes on).
    virtual bool Shown() const { return false; }
    virtual void CloseForm() {}
};

} // namespace qx
