/*
 * Scans the chosen sites one after another with a single ColumnMeasurer and saves a site that
 * gained a value before turning to the next. While it runs, the progress fields change through
 * small steps given to DoPost. m_traffic holds the bytes of finished requests and m_received those
 * of the one in progress; the traffic line shows their sum. After a scan that was not stopped, the
 * engine update dates are fetched if the settings ask for them.
 */
#include "FullParamsMonitorScaner.h"
#include "ScanStrings.h"

#include "foundation/helpers/TextFormats.h"
#include "foundation/locale/CommonStrings.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "web/http/HttpClass.h"
#include "web/params/ValParameterClass.h"
#include "web/updates/EngineUpdatesList.h"

#include <cmath>

namespace {

// Rounds to the nearest whole: 1 of 3 gives 33 and 2 of 3 gives 67. A total of 0 counts as 1, so
// an empty list does not divide by zero.
int Percent(int position, int total)
{
    return int(std::lround(double(position) * 100.0 / double(total > 0 ? total : 1)));
}

} // namespace

TFullParamsMonitorScaner::TFullParamsMonitorScaner(qx::ScanProgress *progress, std::vector<TURLListElement *> sites,
                                                   std::vector<TColumnListElement *> columns,
                                                   TEngineUpdatesList *updates, TProxySwitcherList *proxies,
                                                   QObject *ownerForm)
    : TThreadObject(ownerForm), m_progress(progress), m_sites(std::move(sites)), m_columns(std::move(columns)),
      m_updates(updates), m_proxies(proxies), m_settings(qx::ScanSettings::FromStore())
{
    SetRunKind(qx::RunKind::Scan);
}

TFullParamsMonitorScaner::~TFullParamsMonitorScaner() = default;

void TFullParamsMonitorScaner::Stop(bool normal)
{
    // Goes through the slot, which does nothing when no measurer is in it, so a stop before or
    // after the scan is harmless here.
    m_measurer.Stop();
    if (m_updates && m_settings.checkUpdates)
        m_updates->Stop();
    TThreadObject::Stop(normal);
}

void TFullParamsMonitorScaner::PrepereToAction()
{
    if (m_progress)
        m_progress->canClose = false;
}

void TFullParamsMonitorScaner::FinishedAction()
{
    // Drops the pointers only; the scanner does not delete the sites and columns.
    m_sites.clear();
    m_columns.clear();
    QStringList message{ResultText(), m_failures.Summary()};
    // An empty result or summary is taken out first, otherwise the join would leave blank lines
    // around the other one.
    message.removeAll(QString());
    qx::FinishProgress(m_progress, message.join(QStringLiteral("\n\n")));
}

void TFullParamsMonitorScaner::ShowURLStatus(int k, const QString &address)
{
    // The address and the counts are copied into the step, so it does not read the scanner's
    // members when it runs.
    if (m_progress)
        DoPost([p = m_progress, address, k, total = int(m_sites.size())] { qx::SetSiteLine(*p, address, k, total); });
}

void TFullParamsMonitorScaner::ShowValStatus(int j, const QString &title)
{
    const QString line = qx::str::fm_progress_value.Text().arg(title);
    // The position counts from 1 and is shown before the column is measured: the third of 8
    // columns gives 37.5, rounded to 38.
    const int percent = Percent(j, int(m_columns.size()));
    if (m_progress)
        DoPost([p = m_progress, line, percent] {
            p->line2 = line;
            p->percent2 = percent;
        });
}

void TFullParamsMonitorScaner::AddTraff(int64_t bytes)
{
    // A finished request's bytes are in the total now, not in the request in progress.
    m_received = 0;
    m_traffic.fetch_add(bytes);
    ShowTraffic();
}

void TFullParamsMonitorScaner::ShowTraffic()
{
    // With 5000 bytes finished and 1200 in progress the line shows 6200. Once that request is
    // added as 1200 and m_received is back at 0, it still shows 6200.
    const int64_t shown = m_traffic.load() + m_received.load();
    const QString line = qx::str::fm_progress_traffic_used.Text().arg(qx::BytesToText(shown < 0 ? 0 : shown));
    if (m_progress)
        DoPost([p = m_progress, line] { p->traffic = line; });
}

void TFullParamsMonitorScaner::DoActionDataList()
{
    qx::ColumnMeasurer measurer(m_settings, m_proxies, true);
    measurer.SetCaptchaOwner(this);
    measurer.onTraffic = [this](int64_t bytes) { AddTraff(bytes); };
    THttpClass *client = measurer.Fetcher().HttpData();
    client->OnBeginQuery = [this](THttpClass *, const QString &) { m_received = 0; };
    client->OnStatus = [this](THttpClass *, const QString &, int64_t received) {
        if (!Running())
            return;
        // Assigned, not added, because the value is taken as the request's running total.
        m_received = received;
        ShowTraffic();
    };
    measurer.onEvent = OnEvent;
    measurer.failures = &m_failures;
    // Declared after the measurer and so destroyed before it: the slot is emptied while the
    // measurer still exists, also when an exception leaves the method.
    const auto held = m_measurer.Hold(&measurer);
    // Catches a stop that came while the slot was still empty.
    if (!Running())
        measurer.Stop();
    // Fixed once for the run, so a scan that passes midnight files its values under the day it
    // began.
    const QString today = qx::DateToStr(qx::Today());
    // Adds nothing, but puts the traffic line on show before the first request.
    AddTraff(0);
    for (size_t k = 0; k < m_sites.size() && Running(); ++k) {
        TURLListElement *site = m_sites[k];
        ShowURLStatus(int(k + 1), site->URL());
        measurer.SetSite(site);
        // The site's values reach the disk in one write once its columns are measured (or the measuring
        // ended early): a crash loses the site being measured at most.
        bool stored = false;
        const auto save = [&] {
            QString error;
            // A site that gained no value is not written at all.
            if (stored && !site->SaveData(&error))
                throw std::runtime_error(error.toStdString());
        };
        try {
            for (size_t j = 0; j < m_columns.size() && Running(); ++j) {
                ShowValStatus(int(j + 1), m_columns[j]->Title());
                // Noted after each column, so when a later one throws, the values before it are
                // still saved.
                if (measurer.Measure(site, m_columns[j], today) == qx::ColumnMeasurer::Outcome::Stored)
                    stored = true;
            }
        } catch (...) {
            try {
                save();
            } catch (...) {
                // the measuring's own error is the one reported
            }
            throw;
        }
        save();
    }
    // A stopped run keeps its last progress lines instead of showing the done text, and skips the
    // update dates.
    if (!Running())
        return;
    const QString done = qx::str::fm_progress_done;
    ShowURLStatus(int(m_sites.size()), done);
    ShowValStatus(int(m_columns.size()), done);
    if (m_updates && m_settings.checkUpdates) {
        ShowURLStatus(int(m_sites.size()), qx::str::fm_progress_updates);
        (void)m_updates->GetDates();
        ShowURLStatus(int(m_sites.size()), done);
    }
}
