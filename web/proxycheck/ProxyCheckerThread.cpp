#include "ProxyCheckerThread.h"

#include "ProxyChecker.h"
#include "ProxyCheckerList.h"

#include <QDir>
#include <algorithm>
#include <sys/resource.h>
#include <thread>

TProxyCheckerThread::TProxyCheckerThread(QObject *form, QVector<TProxyCheckerItem *> items,
                                         TProxyCheckerList *checkerList, const qx::ProxyCheckRunOptions &options)
    : TThreadObject(form), FItems(std::move(items)), FCheckerList(checkerList), m_options(options)
{
}

TProxyCheckerThread::~TProxyCheckerThread() = default;

namespace {

// Each thread holds a few descriptors (its connection, libcurl's handles, its wake-up pipe): the run asks
// for the open-file limit it needs (up to the hard limit) and takes no more threads than that leaves room
// for, with the rest of the program's files beside them.
int threadsTheSystemAllows()
{
    constexpr rlim_t kPerThread = 8, kReserve = 256;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 500;
    const rlim_t wanted = kReserve + 500 * kPerThread;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY)
        return 500;
    return limit.rlim_cur > kReserve + kPerThread ? int(std::min<rlim_t>(500, (limit.rlim_cur - kReserve) / kPerThread)) : 1;
}

} // namespace

void TProxyCheckerThread::PrepereToAction()
{
    FOutputFolder.clear();
    // A folder that is not there yet is made with the result folders in it; one that cannot be made ends
    // the run at its first result, with the file and the cause (never a run that writes nothing unsaid).
    if (m_options.writeFiles && !m_options.folder.isEmpty()) {
        FOutputFolder = m_options.folder;
        if (!FOutputFolder.endsWith(QLatin1Char('/')))
            FOutputFolder += QLatin1Char('/');
    }
    FLineTemplate = m_options.lineTemplate;
    FRemoveEmptySeparators = m_options.removeEmptySeparators;
    FDelay = m_options.delayMs;
    FThreads = m_options.threads;
    if (m_onPrepare)
        m_onPrepare();
}

void TProxyCheckerThread::show()
{
    Status copy;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        copy = m_status;
    }
    if (m_onStatus)
        DoSynchronize([this, copy] { m_onStatus(copy); });
}

void TProxyCheckerThread::DoActionDataList()
{
    if (!Running())
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_status = Status();
        m_next = 0;
        m_taken = 0;
        m_failed = false;
    }
    show();
    int untested = 0;
    for (const TProxyCheckerItem *item : FItems)
        untested += item->FTested ? 0 : 1;
    const int threads = qBound(1, qMin(qMin(FThreads, untested), threadsTheSystemAllows()), 500);
    const qx::ProxyCheckOptions options = FCheckerList->CheckOptions();
    {
        // Made here, so that a stop from now on aborts them; a stop before this ends nothing under way.
        std::lock_guard<std::mutex> guard(m_lock);
        m_checkers.clear();
        for (int i = 0; i < threads && untested > 0; ++i) {
            m_checkers.push_back(std::make_unique<qx::ProxyChecker>(options.useGeoLocation));
            m_checkers.back()->SetOptions(options);
            m_checkers.back()->SetCancelled([this] { return !Running(); });
        }
        m_working = int(m_checkers.size());
    }
    std::vector<std::thread> pool;
    pool.reserve(m_checkers.size());
    for (auto &checker : m_checkers)
        pool.emplace_back([this, c = checker.get()] { checkLoop(*c); });
    // The owner hears of the run a few times a second, not once a proxy.
    for (;;) {
        bool done = false;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            done = m_wake.wait_for(guard, std::chrono::milliseconds(100), [this] { return m_working == 0; });
        }
        show();
        if (done)
            break;
    }
    for (std::thread &t : pool)
        t.join();
    std::lock_guard<std::mutex> guard(m_lock);
    m_checkers.clear();
}

void TProxyCheckerThread::checkLoop(qx::ProxyChecker &checker)
{
    bool first = true;
    for (;;) {
        if (!Running())
            break;
        const int i = m_next.fetch_add(1);
        if (i >= FItems.size())
            break;
        TProxyCheckerItem *item = FItems[i];
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_failed)
                break;
            m_taken = qMax(m_taken, i + 1);
            m_status.text = item->FHost;
            m_status.percent = int(GetPosX(m_taken, FItems.size()));
        }
        if (item->FTested)
            continue;
        if (!first && !pause())
            break;
        first = false;
        checker.Check(item);
        if (!item->FTested)
            continue;
        const int type = item->FProxyType < 3 ? item->FProxyType : 0;
        std::lock_guard<std::mutex> guard(m_lock);
        ++(item->FWorks ? m_status.good : m_status.bad)[size_t(type)];
        if (!m_failed && !WriteToFile(item)) {
            m_failed = true; // the other threads take no more, and end their pauses
            m_wake.notify_all();
        }
        if (m_failed)
            break;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    --m_working;
    m_wake.notify_all();
}

bool TProxyCheckerThread::pause()
{
    if (FDelay <= 0)
        return Running();
    std::unique_lock<std::mutex> guard(m_lock);
    m_wake.wait_for(guard, std::chrono::milliseconds(FDelay), [this] { return !Running() || m_failed; });
    return Running() && !m_failed;
}

void TProxyCheckerThread::FinishedAction()
{
    if (m_onFinished)
        m_onFinished();
}

void TProxyCheckerThread::Stop(bool normal)
{
    // The run flag first: a check starting after the aborts sees it and ends at once.
    TThreadObject::Stop(normal);
    try {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto &checker : m_checkers)
            checker->Abort();
        m_wake.notify_all();
    } catch (...) {
    }
    try {
        FCheckerList->Abort();
    } catch (...) {
    }
}

bool TProxyCheckerThread::WriteToFile(TProxyCheckerItem *item)
{
    if (!Running() || FOutputFolder.isEmpty() || !item || !item->FTested)
        return true;
    QString error;
    if (qx::AppendProxyResult(*item, FOutputFolder, FLineTemplate, FRemoveEmptySeparators, &error))
        return true;
    SetResultText(error);
    return false;
}
