#include "MonitorHistoryLoader.h"

#include <stdexcept>

qx::MonitorHistoryLoader::MonitorHistoryLoader(ScanProgress *progress, bool load, QObject *ownerForm)
    : TThreadObject(ownerForm), m_progress(progress), m_load(load)
{
}

qx::MonitorHistoryLoader::~MonitorHistoryLoader() = default;

void qx::MonitorHistoryLoader::Stop(bool normal)
{
    // The run's flag first: a site that ends its pass at once on its own stop must find the run stopped,
    // or the loader would save that site and go on to the next.
    TThreadObject::Stop(normal);
    std::lock_guard guard(m_currentLock);
    if (m_current >= 0)
        StopSite(m_current);
}

void qx::MonitorHistoryLoader::PrepereToAction()
{
    if (m_progress)
        m_progress->canClose = false;
}

void qx::MonitorHistoryLoader::FinishedAction()
{
    {
        std::lock_guard guard(m_currentLock);
        ForgetSites();
    }
    FinishProgress(m_progress, ResultText());
}

void qx::MonitorHistoryLoader::OnLoadHistory(int percent, bool loading)
{
    const QString line = loading ? str::fm_progress_history_load.Text() : str::fm_progress_history_pack.Text();
    if (m_progress)
        DoPost([p = m_progress, line, percent] {
            p->line2 = line;
            p->percent2 = percent;
        });
}

void qx::MonitorHistoryLoader::ShowDone(ScanProgress &progress, int total) const
{
    SetSiteLine(progress, str::fm_progress_done, total, total);
}

void qx::MonitorHistoryLoader::DoActionDataList()
{
    struct Forget {
        MonitorHistoryLoader *self;
        ~Forget()
        {
            std::lock_guard guard(self->m_currentLock);
            self->m_current = -1;
            self->ForgetSites();
        }
    } forget{this};
    const int total = SiteCount();
    for (int i = 0; i < total; ++i) {
        if (!Running())
            return;
        {
            std::lock_guard guard(m_currentLock);
            m_current = i;
        }
        if (m_progress)
            DoPost([p = m_progress, address = SiteAddress(i), i, total] { SetSiteLine(*p, address, i + 1, total); });
        if (!m_load) {
            PackSiteHistory(i);
            ++m_tablesRead;
        } else if (!SiteHistoryLoaded(i)) {
            LoadSiteHistory(i);
            ++m_tablesRead;
        }
        if (!Running())
            return;
        QString error;
        if (!SaveSite(i, &error))
            throw std::runtime_error(error.toStdString());
    }
    if (m_progress)
        DoPost([this, p = m_progress, total] {
            ShowDone(*p, total);
            p->line2 = str::fm_progress_done;
            p->percent2 = 100;
        });
}
