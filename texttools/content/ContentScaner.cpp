/*
 * Runs one page analysis as a worker: it downloads the page, analyses it, looks up the IP and
 * passes the results to a view. PrepereToAction fetches the URL from the view, DoActionDataList
 * does the long work, and FinishedAction reports how the run ended. Between the long steps the
 * worker tests running() and leaves quietly after a stop. View updates made during the work go
 * through DoPost or DoSynchronize rather than straight from the worker.
 */
#include "ContentScaner.h"

#include "ContentAnalizClass.h"
#include "ContentStrings.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/core/TimeGetClass.h"
#include "foundation/locale/CommonStrings.h"
#include "settings/SettingsStore.h"
#include "web/http/HttpClass.h"
#include "web/links/ParseUrl.h"
#include "web/params/ParamsWhois.h"
#include "web/params/ValParameterClass.h"

#include <QVariant>

namespace qx {

// Without a store the defaults stay. A timeout that is not a number, not above 0 or too large for
// an int also keeps the default of 15000 ms.
ContentScanSettings ContentScanSettings::FromStore()
{
    ContentScanSettings out;
    TSettingsStore *store = TSettingsStore::Instance();
    if (!store)
        return out;
    bool ok = false;
    const qlonglong timeOut = store->Value(QStringLiteral("ConnectData"), QStringLiteral("TimeOut")).trimmed().toLongLong(&ok);
    if (ok && timeOut > 0 && timeOut <= INT32_MAX)
        out.timeOutMs = int(timeOut);
    const QString method = store->Value(QStringLiteral("ConnectData"), QStringLiteral("Method")).trimmed();
    if (!method.isEmpty())
        out.method = method.toUpper();
    out.mimeTypes = store->GetMimeTypesList();
    return out;
}

QString ContentUrlHost(const QString &url)
{
    const QString text = url.trimmed().toLower();
    if (text.isEmpty())
        return {};
    const TUrlParts parts = ParseURL(text);
    // The splitter reads a missing host as "localhost": tell a URL without one by its text.
    QString rest = text;
    const qsizetype scheme = rest.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        rest = rest.mid(scheme + 3);
    if (rest.isEmpty() || rest.startsWith(u'/') || rest.startsWith(u'?') || rest.startsWith(u':'))
        return {};
    return parts.Host;
}

bool ContentUrlUsable(const QString &url)
{
    const QString host = ContentUrlHost(url);
    return !host.isEmpty() && host != QLatin1String("localhost");
}

} // namespace qx

// Both network objects get a token of the same stop source, so a single request_stop reaches the
// page download and the IP lookup.
TContentScaner::TContentScaner(qx::ContentScanView *view, const qx::ContentScanSettings &settings)
    : TThreadObject(nullptr), m_view(view), m_settings(settings),
      m_analyser(std::make_unique<TContentAnalizClass>()), m_http(std::make_unique<THttpClass>()),
      m_fetcher(std::make_unique<TValParameterClass>())
{
    m_http->SetfGetFavIcon(false);
    m_http->SetMaxBodySize(qx::kPageAnswerLimit); // the page analysed
    m_http->AddMimeTypes(settings.mimeTypes);
    m_http->SetTimeout(settings.timeOutMs);
    m_http->SetStopToken(m_stop.get_token());
    if (settings.timeOutMs > 0)
        m_fetcher->HttpData()->SetTimeout(settings.timeOutMs);
    m_fetcher->SetStopToken(m_stop.get_token());
    // The callback captures this, which holds because m_http is owned by this object and does not
    // outlive it.
    m_http->OnStatus = [this](THttpClass *, const QString &, int64_t loaded) { onBytes(loaded); };
}

// Defined here because the unique_ptr members need the complete types, which the header only
// declares.
TContentScaner::~TContentScaner() = default;

// The lock is needed because PrepereToAction writes the string while other threads may read it.
QString TContentScaner::URL() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_url;
}

bool TContentScaner::running() const
{
    return Running() && !Terminated();
}

// The base and the token are signalled first, so an exception from one of the calls below cannot
// undo the stop or leave this method.
void TContentScaner::Stop(bool normal)
{
    TThreadObject::Stop(normal);
    m_stop.request_stop();
    try {
        m_http->Stop();
        m_fetcher->StopAction();
        m_analyser->Stop();
    } catch (...) {
    }
}

void TContentScaner::ActionStop(QObject *sender)
{
    if (sender)
        sender->setProperty("enabled", QVariant(false));
    // Set before Stop, so that FinishedAction finds it however soon the worker ends.
    m_forced = true;
    Stop(true);
}

// The text is captured by value because the lambda runs later, when the caller's string may be
// gone.
void TContentScaner::status(const QString &text, int position)
{
    DoPost([this, text, position] {
        if (Running() && !text.isEmpty())
            m_view->SetStatus(text, position, 3);
    });
}

void TContentScaner::onBytes(int64_t loaded)
{
    if (!running()) {
        m_http->Stop();
        return;
    }
    // One status line waits in the queue at a time; the next one reads the bytes then.
    if (m_statusPending.exchange(true))
        return;
    DoPost([this, loaded] {
        // Cleared before the Running test, so that an early return does not block later status
        // lines. The line shows the byte count of the call that queued it; calls made while it
        // waits are dropped.
        m_statusPending = false;
        if (!Running())
            return;
        const QString text = qx::ContentFormat(qx::str::ca_query, {qx::FormatArg::fromStr(URL())}) + QStringLiteral("  - [") +
                             qx::BytesToText(loaded) + QStringLiteral("]");
        m_view->SetStatus(text, 2, 3);
    });
}

void TContentScaner::PrepereToAction()
{
    // The view is called without the lock: m_lock is not recursive, so a view that asked for URL()
    // inside this call would block.
    const QString url = m_view->StartBeginMake(this);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_url = url;
    }
    m_view->HideResults();
    m_view->SetStatus(qx::str::ca_prepare, 1, 3);
}

void TContentScaner::DoActionDataList()
{
    const QString url = URL().toLower();
    if (!qx::ContentUrlUsable(url))
        return;
    status(qx::ContentFormat(qx::str::ca_query, {qx::FormatArg::fromStr(url)}), 2);
    TTimeGetClass watch;
    watch.StartTime();
    if (!m_http->HttpQuery(url, m_settings.method, true)) {
        // A stop also makes the query fail, so the error text is set only while the run is still
        // wanted.
        if (running())
            SetResultText(
                qx::ContentFormat(qx::str::ca_queryerror, {qx::FormatArg::fromStr(url), qx::FormatArg::fromStr(m_http->Error)}));
        return;
    }
    if (!running())
        return;
    m_loadTime = watch.GetTime();
    status(qx::ContentFormat(qx::str::ca_analyse, {qx::FormatArg::fromStr(url)}), 2);
    m_analyser->SetData(m_http->Data);
    const bool analysed = m_analyser->ProcessAnaliz();
    // Total time covers download and analysis; the IP lookup comes later and is not included.
    m_totalTime = watch.GetTime();
    // Tested before the result, because a stopped analysis still returns true with half-filled
    // lists.
    if (!running())
        return;
    if (!analysed) {
        SetResultText(qx::str::ca_analyseerror);
        return;
    }
    m_fetcher->SetfUrl(url);
    const QString ip = GetIpdata(*m_fetcher);
    if (!running())
        return;
    const qx::ContentResults results =
        qx::CreateTreeStructure(*m_analyser, url, m_http->Size, ip, m_loadTime, m_totalTime);
    // The results are captured by reference, so this call must wait for the lambda; a queued post
    // could run after they are gone.
    DoSynchronize([this, &results] {
        if (!Running())
            return;
        m_view->ShowResults(results);
        m_view->SetStatus(qx::str::ca_done, 3, 3);
    });
}

void TContentScaner::FinishedAction()
{
    // The user's stop takes precedence over an error text. With neither, the results stay visible
    // and the view gets an empty string.
    QString error = m_forced ? qx::str::ca_stopped.Text() : ResultText();
    if (!error.isEmpty())
        m_view->HideResults();
    m_view->HideStatusBar(error);
}
