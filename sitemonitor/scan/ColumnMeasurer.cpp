/*
 * Measures one column of one site at a time and puts the value into the site object; saving it to
 * disk is left to the caller. Measure applies the skip rules, picks a proxy, waits out the pause
 * and then asks either the built-in fetcher or the script host. SetSite has to come before it,
 * because the fetcher gets its address there. One stop source serves the fetcher, the pause and
 * Measure, and it is never reset, so a stopped measurer stays stopped.
 */
#include "ColumnMeasurer.h"

#include "sitemonitor/model/ColumnListElements.h"
#include "shell/progress/ProgressStrings.h"
#include "shell/progress/ScanFailures.h"
#include "sitemonitor/model/URLListElements.h"
#include "web/cache/CashClass.h"
#include "web/cache/GlobalErrorsLogList.h"
#include "web/captcha/EngineCaptchaWaiter.h"
#include "web/http/HttpClass.h"
#include "web/params/ValParameterClass.h"
#include "web/proxy/ProxySwitcher.h"

#include <chrono>

namespace qx {

const char *const kNonNumericScriptText =
    "Скрипт должен передать числовые данные согласно типу, указанному в параметрах значения.. В данный "
    "момент скрипт передает не числовые данные..";

ColumnMeasurer::ColumnMeasurer(const ScanSettings &settings, TProxySwitcherList *proxies, bool favicons)
    : m_settings(settings), m_proxies(proxies), m_fetcher(std::make_unique<TValParameterClass>())
{
    m_fetcher->SetxmlApiYandex(settings.xmlApi);
    m_fetcher->SetStopToken(m_stop.get_token());
    m_fetcher->HttpData()->SetfGetFavIcon(favicons);
}

ColumnMeasurer::~ColumnMeasurer() = default;

void ColumnMeasurer::SetCaptchaOwner(TThreadObject *owner)
{
    if (TEngineCaptchaWaiter *waiter = m_fetcher->CaptchaWaiter()) {
        // Without an owner thread there is nobody to put the question to the user, so interactive
        // asking is switched off as well.
        waiter->Interactive = owner != nullptr;
        waiter->OwnerThread = owner;
    }
}

void ColumnMeasurer::SetSite(TURLListElement *site)
{
    m_fetcher->SetfUrl(site->URL());
}

void ColumnMeasurer::Stop()
{
    // The stop is recorded before anything is interrupted, so a step that returns early because of
    // the calls below already finds it set.
    m_stop.request_stop();
    m_fetcher->StopAction();
    {
        std::lock_guard guard(m_scriptLock);
        if (m_script)
            m_script->Stop();
    }
    // Taking the lock keeps the notification from falling between the stop check in pause and the
    // start of its wait, where it would be lost.
    std::lock_guard guard(m_waitLock);
    m_wake.notify_all();
}

void ColumnMeasurer::chooseProxy()
{
    m_proxy = ProxyLease();
    if (m_settings.useProxies && m_proxies)
        m_proxy = m_proxies->LeaseNextProxy();
    THttpClass *http = m_fetcher->HttpData();
    if (m_proxy.isDirect()) {
        m_proxy = ProxyLease();
        // The same client serves one measurement after another, so going direct means clearing the
        // proxy data that an earlier one may have set.
        http->SetProxyData2(QString(), QString(), QString(), QString(), 0);
    } else {
        http->SetProxyLease(m_proxy);
    }
}

bool ColumnMeasurer::pause()
{
    if (m_settings.pauseMs > 0) {
        std::unique_lock lock(m_waitLock);
        // The predicate is tested before sleeping, so a stop that came earlier costs no wait. With
        // a pause of 3000 ms and a stop after 200 ms, the wait ends at about 200 ms and the answer
        // is false.
        m_wake.wait_for(lock, std::chrono::milliseconds(m_settings.pauseMs),
                        [this] { return m_stop.stop_requested(); });
    }
    return !m_stop.stop_requested();
}

QString ColumnMeasurer::runScript(const QString &script)
{
    {
        // The lock covers the creation of the host only, not the script run below. Held during the
        // run, it would make Stop wait for the script it is meant to interrupt. The host is kept
        // for later scripts.
        std::lock_guard guard(m_scriptLock);
        if (!m_script)
            m_script = CreateMonitorScriptHost(m_settings.usesPaths);
        if (!m_script)
            throw std::runtime_error("Script runs are not available: no script host is registered.");
    }
    MonitorScriptRun run;
    // The script works with the measurer's own fetcher and current proxy lease, so the site from
    // SetSite and the proxy chosen for this measurement apply to it too.
    run.fetcher = m_fetcher.get();
    run.useProxies = m_settings.useProxies;
    run.proxy = &m_proxy;
    run.addTraffic = onTraffic;
    return m_script->ExcecScriptForParamsMonitor(run, script);
}

void ColumnMeasurer::failed(TURLListElement *site, TColumnListElement *column, const QString &why)
{
    // Observers tell a failure from a stored value by a non-empty error, so an empty cause gets a
    // standard text before it is passed on.
    const QString cause = why.isEmpty() ? qx::str::scan_failed_no_cause.Text() : why;
    const QString text = QStringLiteral("Мониторинг параметров: [%1] [%2] %3").arg(site->URL(), column->Title(), cause);
    if (TCashClass *cache = TCashClass::Instance())
        cache->Errors().Add(text);
    if (failures)
        failures->Add(site->URL(), column->Title(), cause);
    if (onEvent)
        onEvent({site->URL(), column->Title(), QString(), QString(), cause});
}

ColumnMeasurer::Outcome ColumnMeasurer::Measure(TURLListElement *site, TColumnListElement *column,
                                                const QString &today)
{
    // Skipping is decided before the proxy and the pause, so a skipped column costs neither a
    // lease nor waiting time.
    if ((m_settings.skipHidden && !column->FVisible) ||
        (column->FDateDoubleIgnore && site->CheckForDoubleDateAnaliz(column->ColumnID(), today, column->FType)))
        return Outcome::Skipped;
    chooseProxy();
    if (m_stop.stop_requested() || !pause())
        return Outcome::Stopped;

    // Settles a built-in fetch. Its size is counted before success is checked, because a failed
    // fetch has used traffic too; scripts report theirs through the run's addTraffic.
    auto builtInDone = [&]() -> bool {
        if (countResponseSizes && onTraffic)
            onTraffic(m_fetcher->HttpData()->Size);
        if (m_fetcher->LastActionOk())
            return true;
        failed(site, column, m_fetcher->LastFailure());
        return false;
    };
    auto stored = [&](const QString &value) {
        if (onEvent)
            onEvent({site->URL(), column->Title(), value, today, QString()});
        return Outcome::Stored;
    };

    if (column->FType == 0) {
        int64_t value = 0;
        if (column->FAction == 0)
            return Outcome::Nothing;
        if (column->FAction == 1) {
            const QString text = runScript(column->FScript);
            // Checked before the text is parsed: a script cut short could leave text that is no
            // number, and a plain stop would then end as a script error.
            if (m_stop.stop_requested())
                return Outcome::Stopped;
            bool ok = false;
            // Only a whole number is accepted: "125" is stored as 125, while "12.5" or an empty
            // text throws and ends the run.
            value = text.toLongLong(&ok);
            if (!ok)
                throw std::runtime_error(kNonNumericScriptText);
        } else {
            value = m_fetcher->GetDataByAction(TColumnDataAction(column->FAction));
            if (m_stop.stop_requested())
                return Outcome::Stopped;
            // The returned number means nothing unless the fetch succeeded; without this check a
            // failure would enter the history as a measured value.
            if (!builtInDone())
                return Outcome::Failed;
        }
        site->AddNewParamValue(column->ColumnID(), today, value);
        return stored(QString::number(value));
    }
    if (column->FType == 1) {
        QString text;
        if (column->FStringAction == 0)
            return Outcome::Nothing;
        if (column->FStringAction == 1) {
            text = runScript(column->FScript);
            if (m_stop.stop_requested())
                return Outcome::Stopped;
        } else {
            text = m_fetcher->GetDataByAction_2(TColumnDataStringAction(column->FStringAction));
            if (m_stop.stop_requested())
                return Outcome::Stopped;
            if (!builtInDone())
                return Outcome::Failed;
        }
        // Text from a script is stored as it is, with no check like that for numbers.
        site->AddNewStringParamValue(column->ColumnID(), today, text);
        return stored(text);
    }
    return Outcome::Nothing;
}

} // namespace qx
