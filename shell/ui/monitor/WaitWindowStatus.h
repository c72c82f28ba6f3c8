#pragma once
// The wait window as a report's status view: the report's text and percent on the window, and the
// worker it runs handed to the window (which stops it on Stop). `View` is the report's view interface,
// with Status, Prepared and Finished.
#include "shell/ui/GraphWaitWindowCreateForm.h"

#include <QString>

class TThreadObject;

namespace qx {

template <class View>
class WaitWindowStatus : public View {
public:
    explicit WaitWindowStatus(TGraphWaitWindowCreateForm *wait) : m_wait(wait) {}
    void Status(const QString &text, int percent) override
    {
        m_wait->SetStatusText(text);
        m_wait->SetPercent(percent);
    }
    void Prepared(TThreadObject *worker) override { m_wait->WorkerPrepared(worker); }
    void Finished(const QString &resultText) override { m_wait->WorkerFinished(resultText); }

private:
    TGraphWaitWindowCreateForm *m_wait;
};

} // namespace qx
