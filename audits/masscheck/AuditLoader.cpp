/*
 * Carries a loader's progress, update brackets and end result from the worker to the window's
 * view. Status lines are posted without waiting, while the begin and end of the updates are
 * synchronized with the job between them.
 */
#include "AuditLoader.h"

TAuditLoader::TAuditLoader(qx::AuditLoaderView *view) : TThreadObject(nullptr), m_auditView(view) {}

void TAuditLoader::status(const QString &text, int percent)
{
    FProgress.store(percent);
    DoPost([this, text, percent] {
        if (m_auditView)
            m_auditView->LoadStatus(text, percent);
    });
}

void TAuditLoader::RunSuspended(const std::function<void()> &job)
{
    DoSynchronize([this] {
        if (m_auditView)
            m_auditView->TreeUpdateBegin();
    });
    // Its destructor also runs when job() throws; an exception leaving it during that unwinding
    // would end the program.
    struct Resume {
        TAuditLoader *self;
        ~Resume()
        {
            try {
                self->DoSynchronize([s = self] {
                    if (s->m_auditView)
                        s->m_auditView->TreeUpdateEnd();
                });
            } catch (...) {
                // the job's own failure is the one reported
            }
        }
    } resume{this};
    job();
}

void TAuditLoader::FinishedAction()
{
    if (m_auditView)
        m_auditView->FinishedLoad(ResultText());
}
