#pragma once
// What the audit windows' loader jobs share: status lines posted to the window as the job goes, and
// the window's grid or tree updates suspended around the job (resumed also after a stop or a failure).
#include "foundation/threads/ThreadObject.h"

#include <QString>
#include <functional>

class TAuditLoader : public TThreadObject {
    Q_OBJECT
public:
    using TThreadObject::TThreadObject;

protected:
    // The window's status step, in the GUI thread.
    virtual void ShowStatus(const QString &text, int percent) = 0;
    // Keeps the progress and posts the status step.
    void status(const QString &text, int percent);
    // Runs `job` in the worker between `begin` and `end`, both run in the GUI thread; `end` runs also
    // when the job returns early or throws.
    void RunSuspended(const std::function<void()> &begin, const std::function<void()> &end,
                      const std::function<void()> &job);
};
