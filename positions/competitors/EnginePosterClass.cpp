/*
 * Walks the checked engine rows on a worker thread, one engine per step: the query link is built,
 * the page fetched, and the page handed to the engine's script, whose callbacks become result rows
 * and status texts. Job drives this: a preparation step in the GUI thread, then one call per
 * engine until the list ends, a stop arrives or an exception ends the run. The worker reaches the
 * tree and the window through Shared, either by InGuiThread, whose results it uses right after the
 * call, or by posted closures that first check that the poster still exists. m_running and
 * m_status change under m_lock, which keeps a stop text from being overwritten.
 */
#include "EnginePosterClass.h"

#include "CompetitorStrings.h"
#include "EngineElement.h"
#include "EngineFiles.h"
#include "EngineTreeModel.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/errlog/AppGlobalExceptionLog.h"
#include "foundation/formats/Md5.h"
#include "foundation/idn/UrlParts.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/ini/IniFile.h"
#include "foundation/threads/MainThreadQueue.h"
#include "positions/check/EngineLinks.h"
#include "script/host/HostStrings.h"
#include "script/host/ScriptExecClass.h"
#include "settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/cache/GlobalErrorsLogList.h"
#include "web/http/HttpClass.h"
#include "web/params/ValParameterClass.h"
#include "web/proxy/ProxySwitcher.h"

#include <QFileInfo>
#include <QUrl>

namespace qx {

// Lower-casing comes before escaping, so the hex digits stay upper case: "A_b c" becomes
// "a%5Fb%20c". The percent sign is itself escaped, so text that already holds "%20" comes out with
// "%2520".
QString EncodeSiteAddress(const QString &site)
{
    static const QByteArray kEscaped = "\"%<>[\\]^_`{|}~";
    QString out;
    for (const char c : site.toLower().toUtf8()) {
        // Without the cast, bytes above 127 would be negative where char is signed and would not
        // print as two hex digits.
        const auto b = uint8_t(c);
        if (b <= 32 || b >= 127 || kEscaped.contains(c))
            out += QStringLiteral("%%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QLatin1Char(c);
    }
    return out;
}

// Separators and brackets are encoded too: "a&b [c]" gives "a%26b%20%5Bc%5D", so the query can
// neither split the link's parameters nor form one of BuildQueryLink's placeholders.
QString EncodeQueryText(const QString &query)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(query));
}

void PushComboHistory(QStringList &history, const QString &text)
{
    // The match is exact, case included; a known text moves to the front and the list keeps its
    // length.
    const int at = history.indexOf(text);
    if (at >= 0) {
        history.move(at, 0);
        return;
    }
    // The oldest entry goes before the new one comes in, so 14 entries become 13 and then 14
    // again. Only one is dropped per call: a longer list handed in keeps its length.
    if (history.size() > 13)
        history.removeLast();
    history.prepend(text);
}

QString BuildQueryLink(const TEngineElementItem &engine, const QString &encodedQuery)
{
    // An engine may name its host by its endpoint ("{endpoint:google.search}/search?..."), as the
    // starter engines do: the endpoints table decides where the request goes.
    QString link = ExpandEndpoints(engine.fSourceData.fQueryLink);
    // Placeholders match in any letter case. Endpoints were expanded before this point, so the
    // query text is not searched for endpoint names.
    link.replace(QStringLiteral("[query_text]"), encodedQuery, Qt::CaseInsensitive);
    // Without a selected region the placeholder is replaced by nothing, not left in the link.
    link.replace(QStringLiteral("[region]"), engine.fSelectedRegion ? engine.fSelectedRegion->fValue : QString(),
                 Qt::CaseInsensitive);
    link.replace(QStringLiteral("[max_results_get]"), QString::number(engine.fLimitLookSites), Qt::CaseInsensitive);
    return link;
}

} // namespace qx

// What the GUI-thread steps posted by the worker reach: they may run after the poster is gone.
struct TEnginePosterClass::Shared {
    // Neither pointer is owned, and both may be null, so each step tests the one it uses.
    qx::EngineTreeModel *model = nullptr;
    qx::EnginePosterView *view = nullptr;
    bool alive = true; // GUI thread only
};

TEnginePosterClass::TEnginePosterClass(qx::EngineTreeModel *model, TProxySwitcherList *proxies,
                                       qx::EnginePosterView *view, const QString &folder)
    : m_shared(std::make_shared<Shared>()), m_proxies(proxies),
      m_folder(folder.isEmpty() ? qx::EnginesFolder() : folder),
      m_fetcher(std::make_unique<TValParameterClass>()), m_freeTemp(qx::TempFolder())
{
    // File names are appended to the folder directly, so the slash has to be there.
    if (!m_folder.endsWith(u'/'))
        m_folder += u'/';
    m_shared->model = model;
    m_shared->view = view;
    QStringList units;
    if (auto *store = qx::TSettingsStore::Instance())
        units = store->GetUsesPaths(qx::DataRoot());
    m_script = std::make_unique<qx::TScriptExecClass>(nullptr, units, qx::DataRoot());
    // The script host and the fetcher share one stop token, as does each engine's HTTP client
    // later, so a single request in Stop reaches them all.
    m_script->SetStopToken(m_stop.get_token());
    m_fetcher->SetStopToken(m_stop.get_token());
    // Comes last because Job, on the new thread, uses the script host, the fetcher and the shared
    // state set up above.
    StartThread();
}

TEnginePosterClass::~TEnginePosterClass()
{
    Stop();
    // Closures still queued hold Shared themselves, so the flag outlives the poster; once it is
    // cleared they return without touching the model or the window.
    AwaitThread([this] { m_shared->alive = false; });
}

// Ends the run from outside. The stop source is not renewed afterwards, so a stopped poster cannot
// serve another run.
void TEnginePosterClass::Stop()
{
    {
        // The flag and the stop text change together: a run that ends at this moment either sees the
        // stop text or ended before the stop.
        std::lock_guard guard(m_lock);
        // Only the call that turns the flag off writes the text; a stop after the run has ended
        // leaves its final status alone.
        if (m_running.exchange(false))
            m_status = qx::str::fc_run_stopped;
    }
    // The flag is already off when the request, the script and the fetcher are interrupted. The
    // worker can therefore tell an HTTP failure caused by the stop from a real one and does not
    // report it as the engine's error.
    m_stop.request_stop();
    if (m_script)
        m_script->Stop();
    if (m_fetcher)
        m_fetcher->StopAction();
    ShutDown();
}

QString TEnginePosterClass::StatusText() const
{
    std::lock_guard guard(m_lock);
    return m_status;
}

void TEnginePosterClass::setStatus(const QString &text)
{
    std::lock_guard guard(m_lock);
    m_status = text;
}

// Tests the flag under the lock that Stop holds while changing it, so an error raised by the
// interruption cannot replace the stop text.
void TEnginePosterClass::setStatusIfRunning(const QString &text)
{
    std::lock_guard guard(m_lock);
    if (m_running.load())
        m_status = text;
}

// Sends a passing text to the window only; m_status, which StatusText returns, holds the outcome
// and is not touched.
void TEnginePosterClass::ShowStatus(const QString &text)
{
    TMainThreadQueue::Instance().Post([shared = m_shared, text] {
        if (shared->alive && shared->view)
            shared->view->DoShowStatus(text);
    });
}

// Exceptions are the way an engine's failure ends the whole run: nothing inside the loop catches
// them, so the engines after the failing one are not asked.
void TEnginePosterClass::Job()
{
    try {
        if (PrepereToPostEngines()) {
            InGuiThread([shared = m_shared] {
                if (shared->model)
                    shared->model->ClearResults();
            });
            // Each call handles one engine; false means that the list is used up or the run was
            // stopped.
            while (ProcessActionPostEngine()) {
            }
            // An empty status stands for a full pass and is replaced by the done text below; after
            // a stop the call changes nothing.
            setStatusIfRunning(QString());
        }
    } catch (const qx::ScriptHostError &e) {
        setStatusIfRunning(e.text()); // a stopped run keeps its stop text
    } catch (...) {
        setStatusIfRunning(qx::CurrentExceptionText());
    }
    QString status;
    {
        // Clearing the flag and copying the status form one step under the lock, so a Stop
        // arriving later finds no run and cannot make the reported text differ from the stored
        // one.
        std::lock_guard guard(m_lock);
        m_running.store(false);
        status = m_status;
    }
    if (status.isEmpty())
        status = qx::str::fc_run_done;
    EndJob([shared = m_shared, status] {
        if (shared->view)
            shared->view->FinishedPostEngines(status);
    });
}

// GUI thread: the run's inputs and the question about unreviewed scripts. False: no run.
bool TEnginePosterClass::PrepereToPostEngines()
{
    bool go = true;
    InGuiThread([this, &go] {
        qx::EngineTreeModel *model = m_shared->model;
        qx::EnginePosterView *view = m_shared->view;
        // A stop may have come before the GUI thread got to this step; then the window is not
        // asked for anything.
        if (!m_running.load() || !model || !view) {
            go = false;
            return;
        }
        const qx::CompetitorRunInputs in = view->PrepereToPostEngines();
        m_site = qx::EncodeSiteAddress(in.site);
        m_query = qx::EncodeQueryText(in.query);
        m_onlyPosition = in.onlyPosition;
        view->DoShowStatus(qx::str::fc_run_prepare);
        TMemIniFile index(m_folder + QStringLiteral("fposindex.ini"));
        std::vector<TEngineElementItem *> unreviewed;
        QStringList names;
        // Starting from -1 makes the search begin at row 0; -1 coming back ends it.
        for (int row = model->NextCheckedEngine(-1); row >= 0; row = model->NextCheckedEngine(row)) {
            TEngineElementItem *e = model->Engine(row);
            // The agreement is looked up by name and script text together.
            if (!qx::EngineTrusted(index, e->fName, e->fSourceData.fScript)) {
                unreviewed.push_back(e);
                names << e->fName;
            }
        }
        if (unreviewed.empty())
            return;
        // The first few by name: the question is read on one screen however many engines were imported.
        constexpr qsizetype kNamedEngines = 20;
        const QString question = qx::Format(qx::str::fc_untrusted_question,
                                            {qx::FormatArg::fromStr(qx::NameSome(names, kNamedEngines, QStringLiteral(", ")))});
        switch (view->AskTrust(question, names)) {
        case qx::TrustAnswer::Yes: {
            // ProcessActionPostEngine reads the agreement back from the file before running each
            // script, so these entries have to be written out before the first engine starts; a
            // failed write throws.
            for (TEngineElementItem *e : unreviewed)
                qx::SetEngineTrusted(index, e->fName, e->fSourceData.fScript);
            QString error;
            if (!index.UpdateFile(&error))
                throw std::runtime_error(error.toStdString());
            break;
        }
        case qx::TrustAnswer::No:
            // A refusal lives only in m_skipped and is not written to the index, so a later run
            // asks about the same engine again.
            for (TEngineElementItem *e : unreviewed) {
                m_skipped.insert(e);
                view->SkippedEngine(e->fName);
            }
            break;
        case qx::TrustAnswer::Cancel:
            // Cancel leaves m_running on, so the text is set directly; Job then finds it as the
            // run's status.
            setStatus(qx::str::fc_run_stopped);
            go = false;
            break;
        }
    });
    // The question can stay open for long, so a stop given meanwhile is checked for once more.
    return go && m_running.load();
}

// Handles the next engine after m_currentRow. Returns true to go on, false at the end of the list
// or after a stop, and throws when the engine fails.
bool TEnginePosterClass::ProcessActionPostEngine()
{
    if (!m_running.load())
        return false;
    int row = -1;
    TEngineElementItem *engine = nullptr;
    InGuiThread([this, &row, &engine] {
        qx::EngineTreeModel *model = m_shared->model;
        if (!model)
            return;
        // The tree is asked anew for each engine, so a box changed below the current row still
        // counts. With rows 0, 2 and 5 checked and 2 refused, the step after row 0 takes row 5.
        row = model->NextCheckedEngine(m_currentRow);
        while (row >= 0 && m_skipped.count(model->Engine(row)))
            row = model->NextCheckedEngine(row);
        engine = row >= 0 ? model->Engine(row) : nullptr;
    });
    m_currentRow = row;
    // The script's callbacks find their engine through this member; it becomes null when no engine
    // is left.
    m_engine = engine;
    if (!engine)
        return false;
    TEngineSourceData &source = engine->fSourceData;
    engine->fCurrentQueryLink = qx::BuildQueryLink(*engine, m_query);
    const QString status = source.fStatus.trimmed().isEmpty()
                               ? qx::Format(qx::str::script_engine_status, {qx::FormatArg::fromStr(engine->fName)})
                               : source.fStatus;
    ShowStatus(status);
    // The run ends naming the engine and the cause; the error list keeps it with the site.
    auto fail = [&](const QString &cause) {
        // Always throws, so the code after a call to it runs only when there was no failure. The
        // error list gets the bare cause and the site decoded back to readable form, while the
        // thrown text carries the engine's name in brackets.
        const QString why = QStringLiteral("[") + engine->fName + QStringLiteral("] ") + cause;
        if (TCashClass *cache = TCashClass::Instance())
            cache->Errors().Add(qx::Format(qx::str::fc_engine_failed,
                                           {qx::FormatArg::fromStr(QUrl::fromPercentEncoding(m_site.toUtf8())),
                                            qx::FormatArg::fromStr(engine->fName), qx::FormatArg::fromStr(cause)}));
        throw std::runtime_error(qx::Format(qx::str::fc_run_error, {qx::FormatArg::fromStr(why)}).toStdString());
    };
    // Its proxy never goes without its password: neither the page nor the script's own requests.
    if (const QString problem = source.ProxyPasswordProblem(); !problem.isEmpty()) {
        const TEngineProxy proxy = source.Proxy();
        fail(qx::Format(qx::str::fc_proxy_pass_unreadable,
                        {qx::FormatArg::fromStr(proxy.Host.trimmed() + u':' + proxy.Port.trimmed()),
                         qx::FormatArg::fromStr(problem)}));
    }
    THttpClass *http = source.Http();
    http->SetStopToken(m_stop.get_token());
    if (!http->HttpQuery(engine->fCurrentQueryLink, QStringLiteral("GET"), true)) {
        // A stop also makes the request fail; that ends the run quietly instead of blaming the
        // engine.
        if (!m_running.load())
            return false;
        fail(http->Error);
    }
    if (!m_running.load())
        return false;
    // Recorded only once the page has arrived, so a failed request leaves the engine's earlier
    // values in place.
    engine->fPostedURL = m_site;
    engine->fPostedQuery = m_query;
    engine->fOnlyPositionCheck = m_onlyPosition;

    qx::TFindConcurentsRequest r;
    r.EngineName = engine->fName;
    r.EngineScript = source.fScript;
    r.EngineStatus = source.fStatus;
    {
        // The agreement as it stands now: a script changed since it was given runs no more.
        TMemIniFile index(m_folder + QStringLiteral("fposindex.ini"));
        r.EngineTrusted = !m_skipped.count(engine) && qx::EngineTrusted(index, engine->fName, source.fScript);
    }
    r.EngineContentData = http->Data;
    r.EngineQueryLink = engine->fCurrentQueryLink;
    r.PostedURL = engine->fPostedURL;
    r.PostedQuery = engine->fPostedQuery;
    r.OnlyPositionCheck = engine->fOnlyPositionCheck;
    r.UseOnlyHosts = engine->fUseOnlyHosts;
    r.CountOfReturnConcurents = engine->fCountOfReturnConcurents;
    r.GetConcurentsFrom = engine->fGetConcurentsFrom;
    r.LimitLookResults = engine->fLimitLookSites;
    r.UseProxy = source.fUseProxy;
    r.TimeOut = source.fTimeOut;
    r.Query = source.fQuery;
    // Taken from the client as it stands after the page request, not from the engine's settings.
    r.ProxyHost = http->HttpSend.ProxyHost;
    r.ProxyPort = http->HttpSend.ProxyPort;
    r.ProxyUser = http->HttpSend.ProxyUser;
    r.ProxyPass = http->HttpSend.ProxyPass;
    r.ProxyType = http->ProxyType;
    m_script->ExcecScriptForFindConcurents(
        &r,
        [this](int32_t position, const QString &url, const QString &title, bool getIcon, bool mine) {
            DoOnGetURL(position, url, title, getIcon, mine);
        },
        [this](const QString &text) { DoOnNewStatus(text); }, [this](const QString &link) { DoSetNewLink(link); });
    return m_running.load();
}

// Called by the script for each item it reports, on the worker thread. An item without an address
// is a message: it skips all lookups and goes straight to the tree with its title.
void TEnginePosterClass::DoOnGetURL(int32_t position, const QString &rawUrl, const QString &rawTitle, bool getIcon,
                                    bool isMyItem)
{
    if (!m_engine || !m_running.load())
        return;
    qx::EngineResultValues v;
    v.Position = position;
    v.Title = rawTitle.trimmed();
    v.URL = rawUrl.trimmed().toLower();
    v.IsMyItem = isMyItem;
    if (!v.URL.isEmpty()) {
        if (v.URL.startsWith(QStringLiteral("//")))
            v.URL.remove(0, 2);
        const qx::idn::UrlParts parts = qx::idn::ParseUrl(v.URL);
        if (!v.URL.startsWith(parts.protocol + QStringLiteral("://")))
            v.URL = parts.protocol + QStringLiteral("://") + v.URL;
        // The host keeps its port: the icon and the values are those of the site the script named.
        const QString host = parts.hasPort ? parts.host + u':' + parts.port : parts.host;
        const QString site = parts.protocol + QStringLiteral("://") + host;
        ShowStatus(qx::Format(qx::str::fc_url_status, {qx::FormatArg::fromStr(site + QStringLiteral("..."))}));
        THttpClass *http = m_engine->fSourceData.Http();
        if (getIcon) {
            const QString cached = m_freeTemp + MD5(QStringLiteral("http://") + host + QStringLiteral("_testedfree")).toUpper() +
                                   QStringLiteral(".ico");
            QByteArray bytes;
            // An existing file settles the matter: if it is too large or does not decode, the row
            // has no icon and nothing is fetched. The size is checked before the file is read into
            // memory.
            if (QFileInfo(cached).isFile()) {
                if (QFileInfo(cached).size() <= qx::kMaxIconBytes && qx::ReadWholeFile(cached, bytes))
                    v.Icon = qx::DecodeIcon(bytes);
            } else {
                bytes = http->GetSimplyFavIcon(site);
                v.Icon = qx::DecodeIcon(bytes);
                // Only bytes that decode are stored; a failed save is ignored, as the icon is
                // already in hand.
                if (!v.Icon.isNull())
                    (void)qx::SaveFileAtomic(cached, bytes);
            }
        }
        // After a stop the two lookups are left out, but the row is still posted with what is
        // known.
        if (m_running.load()) {
            m_engine->fSourceData.fUseProxy = m_proxies != nullptr;
            m_fetcher->HttpData()->SetProxyFromList(m_proxies);
            http->SetProxyFromList(m_proxies);
            m_fetcher->SetfUrl(v.URL);
            ShowStatus(qx::Format(qx::str::fc_url_status, {qx::FormatArg::fromStr(QStringLiteral("(ТиЦ) http://") + host + QStringLiteral("..."))}));
            const int64_t cy = m_fetcher->GetDataByAction(TColumnDataAction(2));
            // A failed lookup is shown as 0, the same as a site whose value is 0.
            v.CY = m_fetcher->LastActionOk() ? int32_t(cy) : 0;
            ShowStatus(qx::Format(qx::str::fc_url_status, {qx::FormatArg::fromStr(QStringLiteral("(PR) http://") + host + QStringLiteral("..."))}));
            const int64_t pr = m_fetcher->GetDataByAction(TColumnDataAction(8));
            v.PR = m_fetcher->LastActionOk() ? int32_t(pr) : 0;
        }
    }
    // The pointer serves only as a key: by the time the closure runs the row may have moved or
    // gone, so its number is looked up then, and a missing engine drops the result.
    const TEngineElementItem *engine = m_engine;
    TMainThreadQueue::Instance().Post([shared = m_shared, engine, v] {
        if (!shared->alive || !shared->model)
            return;
        const int row = shared->model->RowOfEngine(engine);
        if (row < 0)
            return;
        shared->model->AddResult(row, v);
        // AddResult appends, so the new row is the last one.
        if (shared->view)
            shared->view->PDoOnGetURL(row, shared->model->ResultCount(row) - 1);
    });
}

void TEnginePosterClass::DoOnNewStatus(const QString &text)
{
    // Blank texts are dropped so that a script cannot wipe the status shown.
    if (!text.trimmed().isEmpty())
        ShowStatus(text);
}

void TEnginePosterClass::DoSetNewLink(const QString &link)
{
    TEngineElementItem *engine = m_engine;
    if (!engine)
        return;
    TMainThreadQueue::Instance().Post([shared = m_shared, engine, link] {
        if (!shared->alive || !shared->model)
            return;
        const int row = shared->model->RowOfEngine(engine);
        if (row < 0)
            return;
        // The engine is written to only after the tree has been found to still hold it.
        engine->fCurrentQueryLink = link;
        if (shared->view)
            shared->view->SetNewLink(row, link);
    });
}
