#pragma once
// What the audit windows' loader jobs share: status lines posted to the window as the job goes, the
// window's grid or tree updates suspended around the job (resumed also after a stop or a failure), and
// the end step with the job's result.
#include "foundation/threads/ThreadObject.h"

#include <QString>
#include <functional>

namespace qx {

// The window's half of every audit loader, all in the GUI thread.
class AuditLoaderView {
public:
    virtual ~AuditLoaderView() = default;
    virtual void LoadStatus(const QString & /*text*/, int /*percent*/) {}
    virtual void TreeUpdateBegin() {}
    virtual void TreeUpdateEnd() {}
    // resultText empty: loaded; else the error or the stop message.
    virtual void FinishedLoad(const QString & /*resultText*/) {}
};

} // namespace qx

class TAuditLoader : public TThreadObject {
    Q_OBJECT
public:
    // `view` may be null (nothing is shown); it must outlive the worker.
    explicit TAuditLoader(qx::AuditLoaderView *view);

protected:
    // Keeps the progress and posts the view's status step.
    void status(const QString &text, int percent);
    // Runs `job` in the worker with the view's updates suspended.
    void RunSuspended(const std::function<void()> &job);
    void FinishedAction() override;

private:
    qx::AuditLoaderView *m_auditView;
};
