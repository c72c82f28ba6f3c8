/*
 * Scans one site: checks that it answers, adds its node to the result and log trees, then walks
 * the ticked items of the parameter tree and adds a value for each. Network and script work runs
 * in the worker, while the window's trees and the walk's position are handled through
 * DoSynchronize in the GUI thread. An item's value comes from the cache or from a fetch, the
 * latter after a proxy change and a pause. The steps test stopped() after their blocking calls, so
 * that nothing half-fetched is shown. The status text is shared by both threads and guarded by
 * m_statusLock.
 */
#include "ComplexCheckScaner.h"

#include "ComplexCheckItems.h"
#include "ComplexStrings.h"
#include "audits/masscheck/AuditFiles.h"
#include "audits/masscheck/MassCheckParamsScaner.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/formats/Md5.h"
#include "foundation/threads/ThreadsStrings.h"
#include "script/host/ScriptExecClass.h"
#include "web/cache/CashClass.h"
#include "web/cache/VariableListClass.h"
#include "web/captcha/PictureDownLoader.h"
#include "web/http/HttpClass.h"
#include "web/params/ValParameterClass.h"
#include "web/proxy/ProxyLease.h"
#include "web/proxy/ProxySwitcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace qx {

namespace {
const QString kSection = QStringLiteral("FullSeoAnalizSiteComplex");

// A pattern that does not fit its arguments is shown unformatted, so a faulty message text does
// not end the scan with an exception.
QString fmt(const QString &pattern, std::initializer_list<FormatArg> args)
{
    try {
        return Format(pattern, std::vector<FormatArg>(args));
    } catch (const FormatError &) {
        return pattern;
    }
}
FormatArg s(const QString &text) { return FormatArg::fromStr(text); }
FormatArg n(int64_t v) { return FormatArg::fromInt(v); }
} // namespace

// Fills in the values that the snapshot has. The paths, the MIME types and the XML API data keep
// their defaults until FromStore adds them.
ComplexScanSettings ComplexScanSettings::FromSnapshot(const TSettingsSnapshot &snap)
{
    ComplexScanSettings out;
    out.useProxy = snap.Bool(kSection, QStringLiteral("useproxy"));
    out.abortOnError = snap.Bool(kSection, QStringLiteral("AbortOnError"));
    // The key is spelled this way in the stored settings; another spelling here would no longer
    // find the value.
    out.clearOnNextCheck = snap.Bool(kSection, QStringLiteral("ClearOnNextCeck"));
    out.rememberCheckSite = snap.Bool(kSection, QStringLiteral("RememberCheckSite"));
    out.autoHideParams = snap.Bool(kSection, QStringLiteral("AutoHideParams"));
    out.sleepConnect = snap.Value(kSection, QStringLiteral("SleepConnect"));
    out.timeOut = snap.Value(QStringLiteral("ConnectData"), QStringLiteral("TimeOut"));
    return out;
}

ComplexScanSettings ComplexScanSettings::FromStore()
{
    TSettingsStore *store = TSettingsStore::Instance();
    if (!store)
        return {};
    ComplexScanSettings out = FromSnapshot(store->Snapshot());
    out.usesPaths = store->GetUsesPaths(DataRoot());
    out.mimeTypes = store->GetMimeTypesList();
    store->GetYandexApiKeyInfo(out.xmlApi);
    return out;
}

QString ComplexSiteName(const QString &url)
{
    QString text = url.trimmed().toLower();
    // Without a scheme QUrl would take the host for a path, or for a scheme when a port follows
    // it.
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("http://"));
    const QUrl u(text);
    const QString scheme = u.scheme().isEmpty() ? QStringLiteral("http") : u.scheme();
    QString name = scheme + QStringLiteral("://") + u.host();
    const int port = u.port();
    // A port is dropped only when it is the scheme's own: http with 443 keeps ":443". QUrl gives
    // -1 when the address names no port.
    const int standard = scheme == QLatin1String("https") ? 443 : 80;
    if (port > 0 && port != standard)
        name += QLatin1Char(':') + QString::number(port);
    return name;
}

QString ComplexFaviconFile(const QString &siteName)
{
    // The site name contains ':' and '/', which do not suit a file name, so its hash is used. The
    // http and https forms of a host get separate icons.
    return DataPath(QStringLiteral("projects/icons/")) + MD5(siteName).toUpper() + QStringLiteral(".ico");
}

} // namespace qx

TComplexCheckScaner::TComplexCheckScaner(const QString &siteUrl, int64_t total, TProxySwitcherList *proxies,
                                         qx::ComplexScanWindow *window, const qx::ComplexScanSettings &settings)
    : TThreadObject(nullptr), m_window(window), m_settings(settings),
      m_fetcher(std::make_unique<TValParameterClass>()), m_http(std::make_unique<THttpClass>()), m_total(total)
{
    SetRunKind(qx::RunKind::Scan);
    // With proxies switched off the pointer is null, and SetProxy then takes its direct branch
    // each time.
    m_proxies = settings.useProxy ? proxies : nullptr;
    m_http->SetMaxBodySize(qx::kPageAnswerLimit); // the site's pages and robots.txt
    // The fetcher, the script and the HTTP client share one stop token, so a single request in
    // Stop reaches all three.
    m_fetcher->SetStopToken(m_stop.get_token());
    (void)m_fetcher->SetxmlApiYandex(settings.xmlApi);
    m_script = std::make_unique<qx::TScriptExecClass>(nullptr, settings.usesPaths, qx::DataRoot());
    m_script->SetStopToken(m_stop.get_token());
    // Has to come before the m_set fields are filled below, since they are copied from what the
    // fetcher derives from this address.
    m_fetcher->SetfUrl(siteUrl);
    m_http->SetStopToken(m_stop.get_token());
    m_http->AddMimeTypes(settings.mimeTypes);
    m_pause = qx::MassCheckPause(settings.sleepConnect);
    // A result of 0 leaves the clients' own timeouts in place.
    if (const int timeOut = qx::TimeOutMs(settings.timeOut)) {
        m_http->SetTimeout(timeOut);
        m_fetcher->HttpData()->SetTimeout(timeOut);
    }
    m_set.Url = m_fetcher->URLLink;
    m_set.HostUrl = m_fetcher->HostLink;
    m_set.HostNoWWW = m_fetcher->HostNoWWW;
    m_set.HostWithWWW = m_fetcher->HostWithWWW;
    m_set.HostWithHttp = m_fetcher->HostWithHttp;
    m_set.URLMd5 = m_fetcher->URLMd5;
    m_set.HostMd5 = m_fetcher->HostMd5;
    m_set.UseProxy = settings.useProxy;
    m_siteName = qx::ComplexSiteName(siteUrl);
    // Picks the first ticked item before the job starts, which also sets the position for the
    // first percentage.
    GetNexNodeDataAnaliz();
    FStatusText = qx::str::fc_scan_done;
    SetResultText(qx::str::fc_scan_done);
    m_abortOnError = settings.abortOnError;
    // Remembered now, so that FinishedAction brings the parameter tree back only if it was visible
    // before the scan hid it.
    m_treeWasVisible = m_window && m_window->view && m_window->view->ParamsVisible();
    SetFreeOnTerminate(true);
}

TComplexCheckScaner::~TComplexCheckScaner() = default;

// The token is set first, so that stopped() is already true when an interrupted fetch, script or
// pause returns to the worker. The calls after it break off whichever of them is under way.
void TComplexCheckScaner::Stop(bool normal)
{
    m_stop.request_stop();
    m_fetcher->StopAction();
    m_script->Stop();
    m_http->Stop();
    m_sleep.Stop();
    TThreadObject::Stop(normal);
}

bool TComplexCheckScaner::stopped() const
{
    return !Running() || m_stop.stop_requested();
}

QString TComplexCheckScaner::StatusText() const
{
    std::lock_guard guard(m_statusLock);
    return FStatusText;
}

// The lock is released before the GUI step, because ShowStatusData takes the same mutex through
// StatusText(). Holding it while waiting for the GUI thread would block both threads.
void TComplexCheckScaner::setStatus(const QString &text)
{
    {
        std::lock_guard guard(m_statusLock);
        FStatusText = text;
    }
    DoSynchronize([this] { ShowStatusData(); });
}

// A negative state changes the text alone. Before AddHostNode has made the site's node there is
// nothing to update and the call does nothing.
void TComplexCheckScaner::siteStatus(const QString &text, int state)
{
    DoSynchronize([&] {
        if (!m_siteNode)
            return;
        m_siteNode->status = text;
        if (state >= 0)
            m_siteNode->state = uint8_t(state);
        if (m_window->view)
            m_window->view->ResultChanged(m_siteNode);
    });
}

void TComplexCheckScaner::ShowStatusData()
{
    if (!m_window || !m_window->view)
        return;
    // A total of 0 is raised to 1 to avoid dividing by zero. Position 3 of 8 is 37.5 and is shown
    // as 38 %.
    const int64_t total = m_total > 0 ? m_total : 1;
    const int64_t percent = std::llround(double(m_position) * 100.0 / double(total));
    m_window->view->SetStatusLabel(StatusText() + QStringLiteral(" [") + QString::number(percent) + QStringLiteral("%]"));
}

// Moves m_current to the next ticked node and counts m_position for the nodes it passes as well.
// With four nodes of which indexes 1 and 3 are ticked, the calls give index 1 at position 2, index
// 3 at position 4, then -1 with the position held at 4.
void TComplexCheckScaner::GetNexNodeDataAnaliz()
{
    // The constructor calls this before the thread runs, when stopped() is already true;
    // JobStarted() keeps that first call from ending the walk.
    if (!m_window || (stopped() && JobStarted())) {
        m_current = -1;
        return;
    }
    const QList<qx::ComplexTreeNode> &tree = m_window->params;
    qsizetype at;
    if (m_first) {
        m_first = false;
        m_position = 1;
        at = 0;
    } else {
        // A finished walk stays finished, however often it is called again.
        if (m_current < 0) {
            m_current = -1;
            return;
        }
        m_position += 1;
        at = m_current + 1;
    }
    for (; at < tree.size(); ++at) {
        // Nodes without an item are passed over like unticked ones, though they count for the
        // percentage.
        if (tree[at].item && tree[at].item->FChecked) {
            m_current = at;
            return;
        }
        m_position += 1;
    }
    // The walk went past the last node: the position stays on that node, so the end reads 100 %.
    m_position = std::max<int64_t>(1, int64_t(tree.size()));
    m_current = -1;
}

void TComplexCheckScaner::PrepereToAction()
{
    if (!m_window)
        return;
    {
        std::lock_guard guard(m_statusLock);
        FStatusText = qx::str::fc_scan_start;
    }
    qx::ComplexScanView *view = m_window->view;
    if (view) {
        view->SetRunning(true, this);
        if (m_treeWasVisible && m_settings.autoHideParams)
            view->SetParamsVisible(false);
        view->SetStatusLabel(qx::str::fc_scan_start.Text() + QStringLiteral(" [1%]"));
    }
    // Taken before Clear(), after which the list is empty and would no longer tell whether the
    // view has something to redraw.
    const bool cleared = m_settings.clearOnNextCheck && !m_window->results.sites.empty();
    if (m_settings.clearOnNextCheck)
        m_window->results.Clear();
    if (m_settings.rememberCheckSite) {
        m_window->history.Remember(m_siteName);
        if (view)
            view->ShowUrl(m_siteName);
    }
    m_abortOnError = m_settings.abortOnError;
    if (view && cleared)
        view->TreesChanged();
}

void TComplexCheckScaner::FinishedAction()
{
    qx::ComplexScanView *view = m_window ? m_window->view : nullptr;
    if (!view)
        return;
    // The null pointer takes the scanner away from the view before the end message is shown.
    view->SetRunning(false, nullptr);
    view->SetStatusLabel(StatusText());
    if (m_treeWasVisible && m_settings.autoHideParams)
        view->SetParamsVisible(true);
    const QString result = ResultText();
    if (!result.isEmpty())
        view->ShowEndMessage(result);
    // Puts the percentage back into the label, which was set without it above.
    ShowStatusData();
    if (m_siteNode)
        view->ResultChanged(m_siteNode);
    view->ScanFinished();
}

// Returns false when the scan has been stopped, and the callers then give up. A pause below 5 is
// not worth a status change and is skipped.
bool TComplexCheckScaner::SetSleep()
{
    if (m_pause < 5)
        return Running() && !stopped();
    const QString before = StatusText();
    setStatus(m_set.HostWithHttp + QStringLiteral("[ ") + qx::str::fc_scan_waiting.Text() + QStringLiteral(" ]"));
    const bool ranOut = m_sleep.Wait(m_pause);
    // After a stop the waiting text stays, and that is the text the caller writes to the log.
    if (ranOut && !stopped())
        setStatus(before);
    return !stopped();
}

// Takes the next proxy and gives the same one to the fetcher, the HTTP client and m_set, from
// which the script gets it. A password problem is only noted here; scanItems acts on it before
// running a script.
void TComplexCheckScaner::SetProxy()
{
    qx::ProxyLease lease;
    if (m_proxies)
        lease = m_proxies->LeaseNextProxy();
    if (m_proxies && !lease.isDirect()) {
        m_fetcher->HttpData()->SetProxyLease(lease);
        m_http->SetProxyLease(lease);
        m_proxyPassProblem = lease.passwordProblem;
        m_set.ProxyHost = lease.host;
        m_set.ProxyPort = lease.port;
        m_set.ProxyUser = lease.user;
        m_set.ProxyPass = lease.password;
        m_set.ProxyType = lease.type;
    } else {
        // The direct case clears every proxy field, so that nothing of the previous proxy is left
        // for the next fetch or script.
        m_fetcher->HttpData()->SetProxyData2({}, {}, {}, {}, 0);
        m_http->SetProxyData2({}, {}, {}, {}, 0);
        m_set.ProxyHost.clear();
        m_set.ProxyPort.clear();
        m_set.ProxyUser.clear();
        m_set.ProxyPass.clear();
        m_set.ProxyType = 0;
        m_proxyPassProblem.clear();
    }
}

// Has to be called in the GUI thread. If the log has no node for the site, the entry is dropped,
// which is what happens on a first scan that is stopped before AddHostNode.
void TComplexCheckScaner::addLog(int image, const QString &text)
{
    qx::ComplexLogNode *site = m_window->log.FindSite(m_siteName);
    if (!site)
        return;
    qx::ComplexLogNode entry;
    entry.image = image;
    entry.entry = 1;
    entry.text = QTime::currentTime().toString(QStringLiteral("H:mm:ss")) + QStringLiteral(": ") + text;
    qx::ComplexScanView *view = m_window->view;
    // The view is told the parent and the row before the entry goes in and is told again
    // afterwards. The size before the push is the new entry's row.
    if (view)
        view->LogAdding(m_window->log.SiteRow(m_siteName), qsizetype(site->entries.size()));
    site->entries.push_back(entry);
    if (view)
        view->LogAdded();
}

// Returns false when the results already hold this site: the old node is focused, the message is
// set and the scan ends there. Otherwise it makes the nodes that siteStatus, addLog and
// AddToHistory rely on.
bool TComplexCheckScaner::AddHostNode()
{
    {
        std::lock_guard guard(m_statusLock);
        FStatusText = qx::str::fc_scan_start;
    }
    ShowStatusData();
    if (qx::ComplexResultNode *old = m_window->results.FindSite(m_siteName)) {
        SetResultText(qx::fmt(qx::str::fc_scan_duplicate, {qx::s(m_siteName)}));
        {
            std::lock_guard guard(m_statusLock);
            FStatusText = qx::str::fc_scan_stopped;
        }
        if (m_window->view)
            m_window->view->FocusNode(old);
        return false;
    }
    qx::ComplexScanView *view = m_window->view;
    // The results no longer have the site, so a log left from an earlier scan would mix with the
    // new one.
    if (m_window->log.SiteRow(m_siteName) >= 0) {
        m_window->log.DeleteSite(m_siteName);
        if (view)
            view->TreesChanged();
    }
    // Image 8 stands in when there is no icon or the view does not accept it.
    int image = 8;
    if (!m_favicon.isEmpty() && m_window->view) {
        const int index = m_window->view->AddIcon(m_favicon);
        if (index >= 0)
            image = index;
    }
    auto node = std::make_unique<qx::ComplexResultNode>();
    node->name = m_siteName;
    node->state = qx::ComplexResultNode::Running;
    node->status = qx::str::fc_scan_start;
    node->image = image;
    node->level = 0;
    if (view)
        view->ResultAdding(nullptr, qsizetype(m_window->results.sites.size()));
    // The results take over the node; m_siteNode is a plain pointer to it, valid as long as the
    // site stays in the tree.
    m_siteNode = m_window->results.AddSite(std::move(node));
    if (view)
        view->ResultAdded();
    qx::ComplexLogNode log;
    log.image = image;
    log.text = m_siteName;
    if (view)
        view->LogAdding(-1, qsizetype(m_window->log.sites.size()));
    m_window->log.sites.push_back(log);
    if (view)
        view->LogAdded();
    return true;
}

void TComplexCheckScaner::AddToHistory(const TComplexCheckItem *item, const qx::TGetSeoScanItem &value, bool text,
                                       const QString &link, const QString &failure)
{
    if (stopped() || !m_siteNode)
        return;
    qx::ComplexResultNode *section = qx::ComplexResults::FindSection(m_siteNode, item->FSection);
    // A section node is made when its first value arrives, so the sections follow the order of the
    // scan and those without values do not appear.
    if (!section) {
        auto node = std::make_unique<qx::ComplexResultNode>();
        node->name = item->FSection.trimmed();
        node->image = 11;
        node->level = 1;
        if (m_window->view)
            m_window->view->ResultAdding(m_siteNode, qsizetype(m_siteNode->children.size()));
        section = m_siteNode->Add(std::move(node));
        m_siteNode->expanded = true;
        if (m_window->view)
            m_window->view->ResultAdded();
    }
    auto node = std::make_unique<qx::ComplexResultNode>();
    node->name = item->Name();
    node->value = text ? value.Value : format_numberQ(QLatin1Char(','), 3, value.IntValue);
    node->failure = failure;
    node->link = link;
    node->level = 3;
    node->text = text;
    // Trimmed before the search, so that a line break at the end does not make a one-line value
    // such as "Title\r\n" count as several lines.
    node->multiLine = node->value.trimmed().contains(QLatin1Char('\r')) || node->value.trimmed().contains(QLatin1Char('\n'));
    if (!value.SecondPicFile.isEmpty() && m_fetcher->PictureLoader() &&
        m_fetcher->PictureLoader()->CanDisplayPic(value.SecondPicFile)) {
        QFile f(value.SecondPicFile);
        // The picture's bytes are copied into the node, which then no longer depends on the file.
        if (f.open(QIODevice::ReadOnly))
            node->picture = f.readAll();
    }
    if (m_window->view)
        m_window->view->ResultAdding(section, qsizetype(section->children.size()));
    qx::ComplexResultNode *added = section->Add(std::move(node));
    section->expanded = true;
    if (m_window->view) {
        m_window->view->ResultAdded();
        m_window->view->FocusNode(added);
    }
}

void TComplexCheckScaner::DoActionDataList()
{
    if (!m_window) {
        SetResultText(qx::str::fc_scan_no_inputs);
        return;
    }
    m_set.IP = m_fetcher->UrlIP();
    setStatus(qx::fmt(qx::str::fc_scan_availability, {qx::s(m_siteName)}));
    bool reached = false;
    try {
        SetProxy();
        // The pause counts before the first request too. A stop here leaves without a site node.
        if (!SetSleep()) {
            DoSynchronize([this] { addLog(10, StatusText()); });
            return;
        }
        reached = m_http->SetfGetFavIcon(true)->HttpQuery(m_siteName, QStringLiteral("GET"), true);
        if (!reached) {
            // A query that failed because of the stop is not reported as an error of the site.
            if (stopped()) {
                DoSynchronize([this] { addLog(10, StatusText()); });
                return;
            }
            SetResultText(qx::fmt(qx::str::fc_scan_site_error, {qx::s(m_siteName), qx::s(m_http->Error)}));
            setStatus(qx::fmt(qx::str::fc_scan_no_answer, {qx::s(m_set.HostUrl), qx::n(m_http->GetHttpCode())}));
            return;
        }
    } catch (const std::exception &e) {
        // An exception has no HTTP code, so -1 is shown in its place. As with a plain failure, the
        // scan ends before anything is added to the results.
        SetResultText(qx::fmt(qx::str::fc_scan_site_error, {qx::s(m_siteName), qx::s(QString::fromUtf8(e.what()))}));
        setStatus(qx::fmt(qx::str::fc_scan_no_answer, {qx::s(m_set.HostUrl), qx::n(-1)}));
        return;
    }

    // The favicon: the stored file of the site, else the client's, stored for next time.
    try {
        const QString file = qx::ComplexFaviconFile(m_siteName);
        QByteArray icon;
        // A stored file is used without asking the site again. If it cannot be read the icon stays
        // empty for this scan.
        if (QFileInfo::exists(file)) {
            if (!qx::ReadWholeFile(file, icon))
                icon.clear();
        } else {
            icon = m_http->GetFavoritIconData();
            if (!icon.isEmpty()) {
                QDir().mkpath(QFileInfo(file).path());
                if (!qx::SaveFileAtomic(file, icon))
                    qWarning("favicon %s not saved", qPrintable(file));
            }
        }
        m_favicon = icon;
    } catch (...) {
        // An icon problem costs only the icon; the scan goes on with the default image.
        m_favicon.clear();
    }

    bool added = false;
    // The node has to exist before the first log entry and before scanItems, and a duplicate site
    // ends the job here.
    DoSynchronize([&] { added = AddHostNode(); });
    if (!added)
        return;
    DoSynchronize([this] { addLog(6, qx::str::fc_scan_start); });

    scanItems();
    if (stopped())
        DoSynchronize([this] { addLog(10, StatusText()); });
}

void TComplexCheckScaner::scanItems()
{
    try {
        while (!stopped()) {
            const TComplexCheckItem *item = nullptr;
            DoSynchronize([&] {
                // Read in the GUI thread, where the walk also sets m_current. The bounds test
                // covers a parameter list that has become shorter since, and a null item ends the
                // loop as a finished scan.
                if (m_current >= 0 && m_current < m_window->params.size())
                    item = m_window->params[m_current].item;
            });
            if (!item)
                break;
            try {
                const bool text = !item->FNumeric;
                QString link;
                siteStatus(item->Name().isEmpty() ? qx::fmt(qx::str::fc_scan_running_item, {qx::s(item->Name())})
                                                  : item->Name());
                setStatus(item->Name());
                if (stopped())
                    return;
                qx::TGetSeoScanItem value;
                bool fromCache = false;
                bool fetchedOk = true;
                QString failure;
                TCashClass *cache = TCashClass::Instance();
                if (!item->FCash.isEmpty() && cache) {
                    QString cached;
                    // The entry is found by the host's hash, the item's cache id and the value's
                    // kind. A hit needs no proxy and no pause.
                    if (cache->GetFromCash(m_set.HostMd5, item->FCash, cached, text)) {
                        if (stopped())
                            return;
                        fromCache = true;
                        if (text) {
                            value.Value = cached;
                        } else {
                            bool ok = false;
                            // Cached numbers are stored as text; one that does not parse counts as
                            // 0.
                            value.IntValue = cached.trimmed().toLongLong(&ok);
                            if (!ok)
                                value.IntValue = 0;
                        }
                    }
                }
                if (!fromCache) {
                    SetProxy();
                    if (!SetSleep())
                        return;
                    if (item->IsScript()) {
                        // The script is handed the proxy: never one without its password.
                        if (!m_set.ProxyHost.trimmed().isEmpty() && !m_proxyPassProblem.isEmpty())
                            throw std::runtime_error(qx::ProxyLease::UnreadablePasswordText(
                                                         m_set.ProxyHost, m_set.ProxyPort, m_proxyPassProblem)
                                                         .toStdString());
                        qx::TFullCheckParamItem run{item->Name(), item->FScript};
                        std::unique_ptr<qx::TGetSeoScanItem> got = m_script->ExcecScriptForFullCheckParams(&run, &m_set);
                        // A script without a result leaves the empty value, and the row is still
                        // added.
                        if (got)
                            value = *got;
                    } else if (!text) {
                        value.IntValue = m_fetcher->GetDataByAction(TColumnDataAction(item->FAction));
                        link = m_fetcher->GetLinkDataByAction(TColumnDataAction(item->FAction));
                    } else {
                        value.Value = m_fetcher->GetDataByAction_2(TColumnDataStringAction(item->FStringAction));
                        link = m_fetcher->GetLinkDataByAction_2(TColumnDataStringAction(item->FStringAction));
                    }
                    if (!item->IsScript())
                        value.SecondPicFile.clear();
                    // Tested before the result is judged, so that a fetch cut short by the stop
                    // gives no row and no cache entry.
                    if (stopped())
                        return;
                    // A failed fetch gives 0 or "n\\a", which is no measurement: the row says so.
                    fetchedOk = item->IsScript() || m_fetcher->LastActionOk();
                    if (!fetchedOk) {
                        failure = m_fetcher->LastFailure();
                        if (failure.isEmpty())
                            failure = qx::str::fc_value_not_received;
                    }
                }
                DoSynchronize([&] { AddToHistory(item, value, text, link, failure); });
                // Only a real fetched value goes to the cache: a failed catalogue fetch is no value.
                if (!item->FCash.isEmpty() && !fromCache && cache && fetchedOk)
                    cache->WriteToCash(m_set.HostMd5, item->FCash, text ? value.Value : QString::number(value.IntValue),
                                       text);
            } catch (const std::exception &e) {
                if (stopped())
                    return; // the stop ended the fetch or the script: no error of the item
                // Rethrown to the outer handler, which writes the message to the log and marks the
                // site as stopped. Without this setting the error is logged, the item gets no row
                // and the walk goes on.
                if (m_abortOnError) {
                    siteStatus(qx::str::fc_scan_stopped, qx::ComplexResultNode::Stopped);
                    throw;
                }
                const QString message = qx::fmt(qx::str::fc_scan_item_error, {qx::s(QString::fromUtf8(e.what()))});
                DoSynchronize([&] { addLog(9, message); });
            }
            DoSynchronize([this] { GetNexNodeDataAnaliz(); });
        }
        // A stopped scan must not be reported as finished; DoActionDataList writes the closing log
        // entry for it.
        if (stopped())
            return;
        DoSynchronize([this] { addLog(6, qx::str::fc_scan_finished); });
        SetResultText(qx::str::fc_scan_finished);
        setStatus(qx::str::fc_scan_finished);
        siteStatus(qx::str::fc_scan_finished, qx::ComplexResultNode::Finished);
    } catch (const std::exception &e) {
        // Reached when an item's error ends the scan or when something outside the item's own
        // handler throws. The message goes to the result text, the log and the status line alike.
        const QString message = qx::fmt(qx::str::fc_scan_item_error, {qx::s(QString::fromUtf8(e.what()))});
        SetResultText(message);
        DoSynchronize([&] { addLog(10, message); });
        setStatus(message);
        siteStatus(qx::str::fc_scan_forced, qx::ComplexResultNode::Stopped);
    }
}
