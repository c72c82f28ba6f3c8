#include "FullParamsMonitorHLoader.h"
#include "sitemonitor/scan/ScanStrings.h"

#include "sitemonitor/model/URLListElements.h"

#include <cmath>

TFullParamsMonitorHLoader::TFullParamsMonitorHLoader(qx::ScanProgress *progress, std::vector<TURLListElement *> sites,
                                                     bool load, QObject *ownerForm)
    : TThreadObject(ownerForm), m_progress(progress), m_sites(std::move(sites)), m_load(load)
{
}

TFullParamsMonitorHLoader::~TFullParamsMonitorHLoader() = default;

void TFullParamsMonitorHLoader::Stop(bool normal)
{
    {
        std::lock_guard guard(m_currentLock);
        if (m_current)
            m_current->StopLoadHistory();
    }
    TThreadObject::Stop(normal);
}

void TFullParamsMonitorHLoader::PrepereToAction()
{
    if (m_progress)
        m_progress->canClose = false;
}

void TFullParamsMonitorHLoader::FinishedAction()
{
    m_sites.clear();
    qx::FinishProgress(m_progress, ResultText());
}

void TFullParamsMonitorHLoader::OnLoadHistory(int percent, bool loading)
{
    const QString line = loading ? qx::str::fm_progress_history_load.Text()
                                 : qx::str::fm_progress_history_pack.Text();
    if (m_progress)
        DoPost([p = m_progress, line, percent] {
            p->line2 = line;
            p->percent2 = percent;
        });
}

void TFullParamsMonitorHLoader::DoActionDataList()
{
    struct Forget {
        TFullParamsMonitorHLoader *self;
        ~Forget()
        {
            std::lock_guard guard(self->m_currentLock);
            self->m_current = nullptr;
        }
    } forget{this};
    const int total = int(m_sites.size());
    auto siteLine = [&](int i, const QString &address) {
        if (m_progress)
            DoPost([p = m_progress, address, i, total] { qx::SetSiteLine(*p, address, i, total); });
    };
    for (int i = 1; i <= total; ++i) {
        if (!Running())
            return;
        TURLListElement *site = m_sites[size_t(i - 1)];
        {
            std::lock_guard guard(m_currentLock);
            m_current = site;
        }
        siteLine(i, site->URL());
        if (!m_load) {
            site->PackHistory([this](int percent, TURLListHistoryElement *) { OnLoadHistory(percent, false); });
            ++m_tablesRead;
        } else if (!site->HistoryLoaded()) {
            site->LoadHistory([this](int percent, TURLListHistoryElement *) { OnLoadHistory(percent, true); });
            ++m_tablesRead;
        }
        if (!Running())
            return;
        QString error;
        if (!site->SaveData(&error))
            throw std::runtime_error(error.toStdString());
    }
    const QString done = qx::str::fm_progress_done;
    siteLine(total, done);
    if (m_progress)
        DoPost([p = m_progress, done] {
            p->line2 = done;
            p->percent2 = 100;
        });
}
