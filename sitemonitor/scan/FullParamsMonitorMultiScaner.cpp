/*
 * Measures every column of one site for a row of the multi-thread scan. DoProcess builds a new
 * ColumnMeasurer on its stack, publishes it in m_measurer so that Stop can reach it from another
 * thread, works through the columns and saves the site. m_measurerLock guards that pointer, which
 * is cleared before the measurer is destroyed.
 */
#include "FullParamsMonitorMultiScaner.h"
#include "ScanStrings.h"

#include "foundation/core/ObjList.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/ThreadsListAction.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "web/http/HttpClass.h"
#include "web/params/ValParameterClass.h"
#include "web/proxy/ProxySwitcher.h"

TFullParamsMonitorMultiScaner::TFullParamsMonitorMultiScaner(TMultiThreadItem *row, const qx::ScanSettings &settings)
    : TMultiThreadObject(row), m_settings(settings)
{
    SetRunKind(qx::RunKind::Scan);
}

TFullParamsMonitorMultiScaner::~TFullParamsMonitorMultiScaner() = default;

void TFullParamsMonitorMultiScaner::Stop(bool normal)
{
    {
        std::lock_guard guard(m_measurerLock);
        if (m_measurer)
            m_measurer->Stop();
    }
    TMultiThreadObject::Stop(normal);
}

void TFullParamsMonitorMultiScaner::DoProcess()
{
    auto *site = static_cast<TURLListElement *>(FRow->CurrentItem.load());
    if (!site)
        return;
    qx::ColumnMeasurer measurer(m_settings, dynamic_cast<TProxySwitcherList *>(FRow->ProxyList), false);
    // Built-in fetches already report their bytes through OnStatus while loading, so adding the
    // response size would count them twice. That leaves onTraffic to the scripts.
    measurer.countResponseSizes = false;
    measurer.onEvent = OnEvent;
    measurer.failures = Failures;
    measurer.SetCaptchaOwner(this);
    measurer.Fetcher().HttpData()->OnBeginQuery = [this](THttpClass *, const QString &) { OnBeginQuery(); };
    measurer.Fetcher().HttpData()->OnStatus = [this](THttpClass *, const QString &, int64_t loaded) {
        OnAddTrafic(loaded);
    };
    measurer.onTraffic = [this](int64_t bytes) { Row()->Form->AddTraffic(bytes); };
    {
        std::lock_guard guard(m_measurerLock);
        m_measurer = &measurer;
    }
    // A stop that came before the measurer was published found a null pointer, so it is passed on
    // here.
    if (!Running())
        measurer.Stop();
    FPageText = site->URL();
    OnStatusPage(site->URL());
    measurer.SetSite(site);
    // Taken anew for each site, so a site begun after midnight gets the new day.
    const QString today = qx::DateToStr(qx::Today());
    TObjList *columns = FRow->ExtraList;
    const int count = columns ? int(columns->Count()) : 0;
    // The measurer is withdrawn before saving, so a stop during the write no longer touches it. A
    // failed save throws, which makes it the site's error.
    auto finish = [&] {
        {
            std::lock_guard guard(m_measurerLock);
            m_measurer = nullptr;
        }
        QString error;
        if (!site->SaveData(&error))
            throw std::runtime_error(error.toStdString());
    };
    try {
        for (int j = 0; j < count && Running(); ++j) {
            auto *column = static_cast<TColumnListElement *>(columns->GetItem(uint32_t(j)));
            DoPersent(j + 1, count);
            OnStatusPage(qx::str::fm_progress_analysis.Text().arg(column->Title()));
            (void)measurer.Measure(site, column, today);
        }
    } catch (...) {
        // Values measured before the error are still saved. A second error from saving is
        // swallowed, so the bare throw below passes on the first.
        try {
            finish();
        } catch (...) {
            // the measuring's own error is the one reported
        }
        throw;
    }
    DoPersent(100, 100);
    OnStatusPage(qx::str::fm_progress_done);
    // Also reached when a stop ended the loop, so the values measured until then are kept.
    finish();
}
