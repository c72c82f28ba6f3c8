/*
 * Walks a list of sites, loading or packing each history and saving the site, while a stop from
 * another thread can reach the site in hand. Both threads share m_current, the index of that site
 * or -1, under m_currentLock; m_lines and the pace fields are used by the worker alone. A save
 * that fails ends the whole run with an exception.
 */
#include "MonitorHistoryLoader.h"

#include "foundation/threads/UnsharedCopy.h"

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
    // Holding the lock through StopSite keeps ForgetSites, called under the same lock, from
    // emptying the list in between.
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
    m_lines.step = loading ? Lines::Loading : Lines::Packing;
    m_lines.stepPercent = percent;
    showLines();
}

void qx::MonitorHistoryLoader::showLines()
{
    if (!m_progress)
        return;
    const auto now = std::chrono::steady_clock::now();
    // Lines that come 100 ms after the last hand-over are not posted, but m_lines keeps them for
    // the next one.
    if (m_anyShown && now - m_shown < kLinesPace)
        return;
    m_anyShown = true;
    m_shown = now;
    // Captures values instead of reading m_lines later, because the worker goes on changing it.
    DoPost([p = m_progress, site = UnsharedCopy(m_lines.site), sitePercent = m_lines.sitePercent, step = m_lines.step,
            stepPercent = m_lines.stepPercent] {
        p->line1 = site;
        p->percent1 = sitePercent;
        if (step != Lines::None) {
            p->line2 = step == Lines::Loading ? str::fm_progress_history_load.Text() : str::fm_progress_history_pack.Text();
            p->percent2 = stepPercent;
        }
    });
}

void qx::MonitorHistoryLoader::ShowDone(ScanProgress &progress, int total) const
{
    SetSiteLine(progress, str::fm_progress_done, total, total);
}

void qx::MonitorHistoryLoader::DoActionDataList()
{
    // Its destructor runs on each way out, exceptions included, and resets the index together with
    // the list, so Stop cannot ask for a forgotten site.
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
        if (m_progress) {
            ScanProgress line;
            SetSiteLine(line, SiteAddress(i), i + 1, total);
            m_lines.site = line.line1;
            m_lines.sitePercent = line.percent1;
            showLines();
        }
        // A site already loaded skips the read and the count but is still saved below.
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
    // Posted past the pace check, which could hold the final lines back. ShowDone is virtual, so
    // the loader must still exist when this runs.
    if (m_progress)
        DoPost([this, p = m_progress, total] {
            ShowDone(*p, total);
            p->line2 = str::fm_progress_done;
            p->percent2 = 100;
        });
}
