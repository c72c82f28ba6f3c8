#include "AuditLoader.h"

void TAuditLoader::status(const QString &text, int percent)
{
    FProgress.store(percent);
    DoPost([this, text, percent] { ShowStatus(text, percent); });
}

void TAuditLoader::RunSuspended(const std::function<void()> &begin, const std::function<void()> &end,
                                const std::function<void()> &job)
{
    DoSynchronize(begin);
    struct Resume {
        TAuditLoader *self;
        const std::function<void()> &end;
        ~Resume()
        {
            try {
                self->DoSynchronize(end);
            } catch (...) {
                // the job's own failure is the one reported
            }
        }
    } resume{this, end};
    job();
}
