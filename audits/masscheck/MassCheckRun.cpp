/*
 * Turns the caller's rows and columns into a runner that is ready but not started. Prepare copies
 * the pointers into two lists held by the run, settles the worker count and the proxy list, then
 * hangs the callbacks on the runner. The runner holds the addresses of those lists, so the run has
 * to stay alive as long as the runner works.
 */
#include "MassCheckRun.h"

#include "MassCheckColumns.h"
#include "MassCheckRows.h"
#include "MassCheckStrings.h"
#include "foundation/threads/ThreadsListAction.h"

namespace qx {

// Defined here because the header only forward-declares TThreadsListAction, and the unique_ptr
// needs the whole type to delete it.
MassCheckRun::~MassCheckRun() = default;

std::unique_ptr<MassCheckRun> MassCheckRun::Prepare(const QList<TMassCheckParamsRow *> &rows,
                                                    const QList<TMassCheckParamsColumn *> &columns,
                                                    const MassCheckSettings &settings, TObject *proxyList,
                                                    const MassCheckRunHooks &hooks)
{
    if (rows.isEmpty() || columns.isEmpty()) {
        if (hooks.message)
            hooks.message(str::mc_empty_run);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<MassCheckRun> run(new MassCheckRun);
    for (TMassCheckParamsRow *row : rows)
        run->m_queue.Add(static_cast<TObject *>(row));
    for (TMassCheckParamsColumn *column : columns)
        run->m_columns.Add(column);
    run->m_threads = MassCheckThreadsCount(settings.threadsCount);
    run->m_proxies = settings.useProxyList ? proxyList : nullptr;
    // m_runner is the class's last member and so is destroyed first, before the lists it points
    // to.
    run->m_runner = std::make_unique<TThreadsListAction>(&run->m_queue, run->m_threads, run->m_proxies,
                                                         &run->m_columns);
    TThreadsListAction &r = *run->m_runner;
    // The callbacks capture copies of the hooks, because `hooks` is a reference that may be gone
    // once Prepare has returned.
    r.OnInvalidateList = [invalidate = hooks.invalidate](QObject *) {
        if (invalidate)
            invalidate();
    };
    // The item arrives as void* and is read back as TObject*, which is why the rows are cast to
    // TObject* when queued.
    r.OnCheckValidData = [](void *item) {
        return item && static_cast<TObject *>(item)->InheritsFrom(TMassCheckParamsRow::StaticClass());
    };
    r.OnCreateThread = [settings, created = hooks.workerCreated](TMultiThreadObject *&worker, TMultiThreadItem *row) {
        auto *w = new TMassCheckParamsScaner(row, settings);
        if (created)
            created(w);
        worker = w;
    };
    r.OnGetIcon = [addIcon = hooks.addIcon](const QVariant &icon, int &index) {
        index = addIcon ? addIcon(icon) : -1;
    };
    if (hooks.message)
        r.OnShowMessage = hooks.message;
    return run;
}

} // namespace qx
