#include "ProxyCheckerThread.h"

#include "ProxyCheckerList.h"

#include <QDir>
#include <condition_variable>
#include <mutex>

TProxyCheckerThread::TProxyCheckerThread(QObject *form, QVector<TProxyCheckerItem *> items,
                                         TProxyCheckerList *checkerList, const qx::ProxyCheckRunOptions &options)
    : TThreadObject(form), FItems(std::move(items)), FCheckerList(checkerList), m_options(options)
{
    SetRunKind(qx::RunKind::ProxyCheck);
}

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
    if (m_onPrepare)
        m_onPrepare();
}

void TProxyCheckerThread::show()
{
    const Status copy = m_status;
    if (m_onStatus)
        DoSynchronize([this, copy] { m_onStatus(copy); });
}

void TProxyCheckerThread::DoActionDataList()
{
    if (!Running())
        return;
    FCheckerList->SetCancelled([this] { return !Running(); });
    struct Detach {
        TProxyCheckerList *list;
        ~Detach() { list->SetCancelled({}); }
    } detach{FCheckerList};
    m_status = Status();
    show();
    // The pause between checks ends at once when the run is stopped.
    std::mutex lock;
    std::condition_variable wake;
    for (int i = 0; i < FItems.size() && Running(); ++i) {
        TProxyCheckerItem *item = FItems[i];
        m_status.text = item->FHost;
        m_status.percent = int(GetPosX(i + 1, FItems.size()));
        show();
        if (i > 0 && FDelay > 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(FDelay);
            while (Running() && std::chrono::steady_clock::now() < until) {
                std::unique_lock<std::mutex> guard(lock);
                wake.wait_until(guard, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
            }
        }
        if (!Running())
            break;
        if (item->FTested)
            continue;
        FCheckerList->CheckProxyServer(item);
        if (!item->FTested)
            continue;
        const int type = item->FProxyType < 3 ? item->FProxyType : 0;
        ++(item->FWorks ? m_status.good : m_status.bad)[size_t(type)];
        show();
        if (!WriteToFile(item))
            break;
    }
}

void TProxyCheckerThread::FinishedAction()
{
    if (m_onFinished)
        m_onFinished();
}

void TProxyCheckerThread::Stop(bool normal)
{
    // The run flag first: a check starting after the abort sees it and ends at once.
    TThreadObject::Stop(normal);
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
