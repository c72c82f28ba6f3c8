#include "PositionMonitorHLoader.h"

#include "positions/model/PositionSites.h"
#include "sitemonitor/scan/ScanStrings.h"

#include <stdexcept>

TPositionMonitorHLoader::TPositionMonitorHLoader(qx::ScanProgress *progress, bool load,
                                                 std::vector<TPositionURLListElement *> sites, QObject *ownerForm)
    : TThreadObject(ownerForm), m_progress(progress), m_load(load), m_sites(std::move(sites))
{
}

TPositionMonitorHLoader::~TPositionMonitorHLoader() = default;

void TPositionMonitorHLoader::Stop(bool normal)
{
    {
        std::lock_guard guard(m_currentLock);
        if (m_current)
            m_current->StopLoadHistory();
    }
    TThreadObject::Stop(normal);
}

void TPositionMonitorHLoader::PrepereToAction()
{
    if (m_progress)
        m_progress->canClose = false;
}

void TPositionMonitorHLoader::FinishedAction()
{
    m_sites.clear();
    qx::FinishProgress(m_progress, ResultText());
}

void TPositionMonitorHLoader::OnLoadHistory(int percent, bool loading)
{
    const QString line = loading ? qx::str::fm_progress_history_load.Text() : qx::str::fm_progress_history_pack.Text();
    if (m_progress)
        DoPost([p = m_progress, line, percent] {
            p->line2 = line;
            p->percent2 = percent;
        });
}

void TPositionMonitorHLoader::DoActionDataList()
{
    struct Forget {
        TPositionMonitorHLoader *self;
        ~Forget()
        {
            std::lock_guard guard(self->m_currentLock);
            self->m_current = nullptr;
            self->m_sites.clear();
        }
    } forget{this};
    const int total = int(m_sites.size());
    auto siteLine = [&](int i, const QString &host) {
        if (m_progress)
            DoPost([p = m_progress, host, i, total] { qx::SetSiteLine(*p, host, i, total); });
    };
    for (int i = 1; i <= total; ++i) {
        if (!Running())
            return;
        TPositionURLListElement *site = m_sites[size_t(i - 1)];
        {
            std::lock_guard guard(m_currentLock);
            m_current = site;
        }
        siteLine(i, site->Text);
        const auto progress = [this](QObject *, int percent, TPositionURLListHistoryElement *check) {
            OnLoadHistory(percent, check != nullptr || m_load);
        };
        if (!m_load) {
            site->PackHistory(progress, this);
            ++m_tablesRead;
        } else if (!site->HistoryLoaded) {
            site->LoadHistory(progress, this);
            ++m_tablesRead;
        }
        if (!Running())
            return;
        QString error;
        if (!site->SaveData(&error))
            throw std::runtime_error(error.toStdString());
    }
    const QString done = qx::str::fm_progress_done;
    if (m_progress)
        DoPost([p = m_progress, done, total] {
            p->line1 = done;
            p->percent1 = 100;
            p->line2 = done;
            p->percent2 = 100;
        });
}
