/*
 * Runs one HTTP query at a time on the transfer's Fetcher and turns the result into fields the
 * caller reads afterwards. HttpQuery starts a fresh run, request builds a FetchRequest from the
 * settings, fetches, copies the result out and picks the error text, and HttpQuery then publishes
 * title, favicon and MD5 if nothing stopped it. Settings must therefore be in place before
 * HttpQuery is called. IsProcessing and the stop source m_run are the state shared with other
 * threads, and the latter is touched under m_runLock. The favicon helpers and LoadPictureFromURL
 * reuse the same pieces for small side requests.
 */
#include "HttpClass.h"

#include "web/charset/EncodeClass.h"
#include "web/html/HtmlTagParser.h"
#include "HttpStrings.h"
#include "web/extract/LinkExtractor.h"
#include "foundation/formats/Md5.h"
#include "web/links/ParseUrl.h"
#include "web/proxy/ProxySwitcher.h"

#include "web/fetch/PageReading.h"

#include <exception>

const char *THttpClass::UserAgent()
{
    // baseRequest converts this with fromLatin1, so the text has to stay within Latin-1.
    return "Mozilla/5.0 (compatible; MSIE 7.0; Windows NT 5.1; ru)";
}

THttpClass::THttpClass()
    : m_encoder(std::make_unique<TEncodeClass>()), m_tagParser(std::make_unique<THTMLTagParser>())
{
    // The destructor deletes whatever pointer stands here at the end, so a replacement must come
    // from new.
    LinkExtractor = new TLinkExtractor();
    // Progress is passed on only while a query runs: the favicon probe uses the same Fetcher
    // outside a query, and IsProcessing keeps it from raising OnStatus then.
    HttpSend.Fetcher().setStatusHook([this](const QString &, qint64 value) {
        if (OnStatus && IsProcessing)
            OnStatus(this, QString::number(value), HttpSend.Fetcher().progress().bytes.load());
    });
}

THttpClass::~THttpClass()
{
    // Stop only asks for the end and does not wait, so no other thread may still be inside a query
    // when the client is destroyed.
    Stop();
    delete LinkExtractor;
}

void THttpClass::Stop()
{
    // The query's thread reads IsProcessing after the fetch ends: clear it before stopping the run.
    IsProcessing = false;
    {
        std::lock_guard<std::mutex> guard(m_runLock);
        m_run.request_stop();
    }
    m_tagParser->Stop();
}

// The token is read when HttpQuery or GetSimplyFavIcon starts; one set during a query takes effect
// with the next. m_owner has no lock, so set it from the client's own thread.
void THttpClass::SetStopToken(std::stop_token token)
{
    m_owner = std::move(token);
}

// A stop source that was stopped once stays stopped, so each run needs a new one. The returned
// copy shares its state with m_run: a Stop through m_run is seen by the tokens of the copy.
std::stop_source THttpClass::beginRun()
{
    std::lock_guard<std::mutex> guard(m_runLock);
    m_run = std::stop_source();
    return m_run;
}

// ------------------------------------------------------------------------------------------ query

bool THttpClass::HttpQuery(const QString &url, const QString &method, bool toLower)
{
    // Ends whatever run is still registered before its source is replaced; after beginRun nothing
    // could reach the old one through m_run.
    Stop();
    // From here on a Stop, from any thread or from the events, reaches this query.
    std::stop_source run = beginRun();
    // If the owner was stopped already, the callback runs right here, inside the constructor, so
    // the next lines see a stopped run. It is unregistered when the function returns, and the
    // owner's stop no longer touches this run.
    const std::stop_callback ownerStopped(m_owner, [run]() mutable { run.request_stop(); });
    const std::stop_token stop = run.get_token();
    // Taken from the token and not simply set to true, so that a Stop or an owner's stop that came
    // since beginRun is not overwritten.
    IsProcessing = !stop.stop_requested();
    FavoritIconLink.clear();
    Title.clear();
    Md5URL.clear();
    RedirectedList.clear();
    CurrentPath.clear();
    CurrentQuery.clear();
    CurrentHost.clear();
    CurrentProtocol.clear();

    bool ok = false;
    try {
        if (OnBeginQuery)
            OnBeginQuery(this, url);
        ok = request(url, method, stop);
        // Raised for failed and stopped queries too, but not when the request throws. IsProcessing
        // is still set here unless the query was stopped.
        if (OnFinishQuery)
            OnFinishQuery(this, url, StatusText);
        // A stop that arrives after a successful fetch leaves the return value true, but Title,
        // FavoritIconLink and Md5URL stay empty and Data keeps its letters.
        if (ok && IsProcessing && !stop.stop_requested()) {
            Title = m_title;
            FavoritIconLink = m_favicon;
            // Title was taken by the fetch before this, so it keeps the page's own letter case.
            if (toLower && !fNoDataText)
                Data = Data.toLower();
            Md5URL = MD5(url);
        }
    } catch (const std::exception &e) {
        Error = qx::str::http_query_failed.Text() + QString::fromUtf8(e.what());
        ok = false;
    } catch (...) {
        Error = qx::str::http_query_failed.Text() + qx::str::http_unknown_error.Text();
        ok = false;
    }
    // Reached after an exception as well. The UTF-8 flag and the request body serve one query and
    // must be set again for the next; the MIME filter, range, proxy and time-out stay.
    IsProcessing = false;
    fStronglyUtf8 = false;
    m_contentToSend.clear();
    return ok;
}

// The reverse of applyLease: packs the current proxy settings into a lease. Without a proxy the
// default lease is returned, with no identifier and nowhere to report.
qx::ProxyLease THttpClass::lease() const
{
    qx::ProxyLease lease;
    if (HttpSend.Proxy == THttpTransfer::ProxyKind::None)
        return lease;
    lease.type = HttpSend.Proxy == THttpTransfer::ProxyKind::Socks4   ? qx::ProxyLease::Socks4
                 : HttpSend.Proxy == THttpTransfer::ProxyKind::Socks5 ? qx::ProxyLease::Socks5
                                                                      : qx::ProxyLease::Http;
    lease.host = HttpSend.ProxyHost;
    lease.port = HttpSend.ProxyPort;
    lease.user = HttpSend.ProxyUser;
    lease.password = HttpSend.ProxyPass;
    lease.passwordProblem = HttpSend.ProxyPassProblem;
    lease.id = m_leaseId;
    lease.reports = m_leaseReports;
    return lease;
}

// What a query and the favicon probe have in common, so that both go through the same proxy,
// time-out and connect-to entries. The callers add the address and the rest.
qx::FetchRequest THttpClass::baseRequest() const
{
    qx::FetchRequest r;
    r.userAgent = QString::fromLatin1(UserAgent());
    r.proxy = lease();
    r.timeoutMs = HttpSend.Timeout;
    r.bodyLimit = HttpSend.MaxBodySize;
    r.caFile = HttpSend.CaFile;
    r.connectTo = HttpSend.ConnectTo;
    return r;
}

bool THttpClass::request(const QString &url, const QString &method, const std::stop_token &stop)
{
    Size = 0;
    Data.clear();
    m_title.clear();
    m_favicon.clear();

    qx::FetchRequest r = baseRequest();
    r.url = url;
    r.method = method;
    r.rangeEnd = RangeEnd;
    if (!m_contentToSend.isEmpty()) {
        r.body = m_contentToSend.toUtf8();
        // The comparison is case-sensitive: only "POST" gets the form content type, while a body
        // is attached whatever the method is.
        if (method == QLatin1String("POST"))
            r.contentType = QStringLiteral("application/x-www-form-urlencoded");
    }
    r.mimeTypes = MimeTypes;
    r.maxRedirects = kMaxRedirects;
    r.decodeText = !fNoDataText;
    r.stronglyUtf8 = fStronglyUtf8;
    r.acceptServerErrorBody = fAcceptServerErrorBody;
    // Title and favicon are looked for in decoded text, so fNoDataText switches both off.
    r.wantTitle = fGetTitle && !fNoDataText;
    r.wantFavicon = GetFavIcon && !fNoDataText;

    // The settings were copied into r above, so the request does not depend on what this clears;
    // RangeEnd is written after it for the same reason of order.
    HttpSend.Clear();
    HttpSend.RangeEnd = RangeEnd;
    const qx::FetchResult result = HttpSend.Fetcher().fetch(r, stop);

    // From here to Data the fields are filled before the error is looked at, so a failed query
    // also leaves its address, headers and code for the caller.
    CurrentURL = result.url;
    const TUrlParts parts = ParseURL(CurrentURL);
    CurrentPath = parts.Path;
    CurrentQuery = parts.Query;
    CurrentHost = parts.Host;
    CurrentProtocol = parts.Protocol;
    RedirectedList = result.redirects;
    HttpSend.Document = result.bytes;
    HttpSend.Headers = result.headers;
    HttpSend.MimeType = result.mimeType;
    // Status 0 means that no answer came and is shown as 500. GetHttpCode thus gives 500 both for
    // that and for a server's own 500; TransferError helps to tell them apart.
    HttpSend.ResultCode = result.status ? result.status : 500;
    HttpSend.TransferError = result.message;
    Size = result.bytes.size();
    Data = result.text;

    // The proxy hears whether it carried the request.
    const qx::ProxyLease &proxy = r.proxy;
    // Any status counts as carried: a 404 reports that the proxy worked. With status 0 only a
    // Proxy error reports failure, so a time-out of the site is not held against the proxy. The
    // lease is the copy in r, so the report goes to the proxy this request used.
    if (result.status != 0)
        proxy.reportWorked();
    else if (result.error == qx::FetchError::Proxy)
        proxy.reportFailed();

    using qx::FetchError;
    switch (result.error) {
    case FetchError::None:
        // Kept aside in members: HttpQuery publishes them only if the query was not stopped
        // meanwhile.
        m_title = result.title;
        m_favicon = result.favicon;
        return true;
    case FetchError::Aborted:
        return false; // stopped: the caller knows why
    case FetchError::HttpStatus:
        // A status without a text in GetErrorCodeStr, 418 for instance, leaves Error empty; the
        // number is still in HttpSend.ResultCode.
        Error = GetErrorCodeStr(result.status);
        return false;
    case FetchError::MimeRefused:
        // 17 is not an HTTP status but the key of the message about a refused document type.
        Error = GetErrorCodeStr(17, result.mimeType);
        return false;
    case FetchError::Proxy:
        // A tunnel the proxy refused reads like the proxy's own answer would; a proxy that could not be
        // reached or talked to says what happened, as any other failure (the code stays 500).
        Error = result.proxyStatus ? GetErrorCodeStr(result.proxyStatus) : QString();
        // Covers both a proxy that gave no status and one whose status has no text: 407 keeps its
        // own message, 418 falls through to here.
        if (Error.isEmpty())
            Error = qx::str::http_query_failed.Text() + result.message;
        return false;
    case FetchError::Network:
    case FetchError::Timeout:
        // Nothing arrived (the code is then 500, which callers test), or the answer did not arrive whole:
        // either way the text is libcurl's cause (refused, unknown host, timed out...).
    default:
        Error = qx::str::http_query_failed.Text() + result.message;
        return false;
    }
}

// ------------------------------------------------------------------------------------------ proxies

void THttpClass::SetProxyData(const QString &host, const QString &port, const QString &user,
                              const QString &password)
{
    SetProxyData2(host, port, user, password, ikHttpProxy);
}

void THttpClass::SetProxyData2(const QString &host, const QString &port, const QString &user,
                               const QString &password, int32_t type)
{
    // A lease made by hand has no identifier and no reports, so outcomes stop going to the list a
    // former proxy came from. Any type other than the two SOCKS constants is treated as HTTP.
    qx::ProxyLease lease;
    lease.type = uint8_t(type == ikSOCKS4Proxy ? qx::ProxyLease::Socks4
                         : type == ikSOCKS5Proxy ? qx::ProxyLease::Socks5
                                                 : qx::ProxyLease::Http);
    lease.host = host;
    lease.port = port;
    lease.user = user;
    lease.password = password;
    applyLease(lease);
    // Must follow applyLease, which writes the lease's type here; the caller's own number is the
    // one kept.
    ProxyType = type;
}

// Selects one of the three proxy kinds and never None; going back to a direct connection is done
// by SetProxyFromList2 with a null item.
void THttpClass::applyLease(const qx::ProxyLease &lease)
{
    HttpSend.Proxy = lease.type == qx::ProxyLease::Socks4   ? THttpTransfer::ProxyKind::Socks4
                     : lease.type == qx::ProxyLease::Socks5 ? THttpTransfer::ProxyKind::Socks5
                                                            : THttpTransfer::ProxyKind::Http;
    HttpSend.ProxyHost = lease.host;
    HttpSend.ProxyPort = lease.port;
    HttpSend.ProxyUser = lease.user;
    HttpSend.ProxyPass = lease.password;
    HttpSend.ProxyPassProblem = lease.passwordProblem;
    ProxyType = lease.type;
    m_leaseId = lease.id;
    m_leaseReports = lease.reports;
}

TProxySwitcherItem *THttpClass::SetProxyFromList(TObject *list)
{
    // Locks are taken in the order m_proxyLock, then the list's; keep that order in new code to
    // avoid a deadlock.
    std::lock_guard<std::mutex> guard(m_proxyLock);
    auto *switcher = dynamic_cast<TProxySwitcherList *>(list);
    if (!switcher)
        return SetProxyFromList2(nullptr);
    // The item's values are copied while the list is locked: the proxy window may change it any time.
    std::lock_guard<std::recursive_mutex> listGuard(switcher->Lock());
    return SetProxyFromList2(switcher->GetNextProxy());
}

// A null item, or an object of another class, makes the cast give null and turns the proxy off.
// The lease's identifier and reports go too, so later direct queries report to no list. It takes
// no lock itself; SetProxyFromList holds the list's lock around the call.
TProxySwitcherItem *THttpClass::SetProxyFromList2(TObject *item)
{
    auto *proxy = dynamic_cast<TProxySwitcherItem *>(item);
    if (!proxy) {
        HttpSend.Proxy = THttpTransfer::ProxyKind::None;
        HttpSend.ProxyHost.clear();
        HttpSend.ProxyPort.clear();
        HttpSend.ProxyUser.clear();
        HttpSend.ProxyPass.clear();
        HttpSend.ProxyPassProblem.clear();
        ProxyType = 0;
        m_leaseId.clear();
        m_leaseReports.reset();
        return nullptr;
    }
    applyLease(proxy->Lease());
    return proxy;
}

// ------------------------------------------------------------------------------------------ settings

void THttpClass::SetTimeout(int milliseconds)
{
    HttpSend.Timeout = milliseconds;
}

// The text goes out as UTF-8 with the next query only, which clears it at its end.
void THttpClass::SetContendSend(const QString &text)
{
    m_contentToSend = text;
}

THttpClass *THttpClass::SetfGetFavIcon(bool value)
{
    GetFavIcon = value;
    return this;
}

THttpClass *THttpClass::SetFlagStronglyUtf8(bool value)
{
    fStronglyUtf8 = value;
    return this;
}

// Stores the type trimmed and in lower case and refuses empties and duplicates: " Text/HTML " is
// kept as "text/html", and adding "TEXT/html" after it returns false.
bool THttpClass::AddMimeType(const QString &type)
{
    const QString t = type.trimmed();
    if (t.isEmpty())
        return false;
    for (const QString &m : MimeTypes)
        if (m.compare(t, Qt::CaseInsensitive) == 0)
            return false;
    MimeTypes.append(t.toLower());
    return true;
}

// Replaces the whole filter, despite the name, and takes the entries as they are, without the
// trimming and duplicate check of AddMimeType.
void THttpClass::AddMimeTypes(const QStringList &types)
{
    MimeTypes = types;
}

bool THttpClass::DeleteMimeType(const QString &type)
{
    // Removes the first match and returns at once, so the shifted indexes are not walked further.
    // The argument is not trimmed here.
    for (int i = 0; i < MimeTypes.size(); ++i)
        if (MimeTypes[i].compare(type, Qt::CaseInsensitive) == 0) {
            MimeTypes.removeAt(i);
            return true;
        }
    return false;
}

bool THttpClass::DeleteMimeType(int index)
{
    if (index < 0 || index >= MimeTypes.size())
        return false;
    MimeTypes.removeAt(index);
    return true;
}

// With a filter set and a known type, the answer is false once the query is over; with an empty
// filter or no type, MimeAccepted decides even then.
bool THttpClass::CheckForMimeType()
{
    // A stopped query accepts nothing.
    if (!IsProcessing && !MimeTypes.isEmpty() && !HttpSend.MimeType.trimmed().isEmpty())
        return false;
    return qx::MimeAccepted(HttpSend.MimeType, MimeTypes);
}

// False outside a running query, with `target` left alone. The headers are stored while the query
// still runs, so OnFinishQuery is a moment when both conditions can hold.
bool THttpClass::CheckRedirect(QString &target) const
{
    return IsProcessing && qx::LocationOf(HttpSend.Headers, target);
}

QString THttpClass::GetCorrectURL(const QString &pageUrl, const QString &link) const
{
    return qx::AbsoluteLink(pageUrl, link);
}

QString THttpClass::GetErrorCodeStr(int code, const QString &mimeType)
{
    using namespace qx::str;
    switch (code) {
    // The type replaces "%s" in the text: "text/css" ends up between the square brackets.
    case 17: return http_error_17.Text().replace(QLatin1String("%s"), mimeType);
    case 400: return http_error_400;
    case 401: return http_error_401;
    case 402: return http_error_402;
    case 403: return http_error_403;
    case 404: return http_error_404;
    case 405: return http_error_405;
    case 406: return http_error_406;
    case 407: return http_error_407;
    case 408: return http_error_408;
    case 409: return http_error_409;
    case 410: return http_error_410;
    case 411: return http_error_411;
    case 412: return http_error_412;
    case 413: return http_error_413;
    case 414: return http_error_414;
    case 415: return http_error_415;
    case 500: return http_error_500;
    case 501: return http_error_501;
    case 502: return http_error_502;
    case 503: return http_error_503;
    case 504: return http_error_504;
    case 505: return http_error_505;
    default: return {};
    }
}

// Breaks are dropped and not replaced by a space: "a\r\nb" becomes "ab".
QString THttpClass::ClearBreake(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

void THttpClass::DoLowerData(bool lowerTitle)
{
    // Size is not touched: it counts the bytes received, not the characters of Data.
    Data = Data.toLower();
    if (lowerTitle)
        Title = Title.toLower();
}

// Reads the title from Data as it stands now, so a change to Data shows here, unlike in the Title
// field that the fetch filled.
QString THttpClass::GetTitle()
{
    if (!fGetTitle)
        return {};
    return qx::PageTitle(*m_tagParser, Data, Size);
}

// Starts no run of its own but joins the latest one, so a caller outside a query has to call
// beginRun first; after a stopped run the token is already stopped. It writes none of the client's
// result fields.
bool THttpClass::urlAnswers(const QString &url)
{
    // Through this client's proxy and time-out, http or https alike; a Stop of the client ends it.
    qx::FetchRequest probe = baseRequest();
    probe.url = url;
    // The first answer decides, which is why an unfollowed 302 is accepted below.
    probe.followRedirects = false;
    probe.decodeText = false;
    probe.bodyLimit = 4 * 1024 * 1024;
    std::stop_source run;
    {
        std::lock_guard<std::mutex> guard(m_runLock);
        // The copy shares the stop state, so the lock need not be held during the fetch, where it
        // would block Stop.
        run = m_run;
    }
    const qx::FetchResult answer = HttpSend.Fetcher().fetch(probe, run.get_token());
    return answer.ok() && (answer.status == 200 || answer.status == 302);
}

// Works on Data and CurrentURL of the last query and probes the candidate over the network.
// FavoritIconLink is not changed.
QString THttpClass::GetFovoritIcon()
{
    QString link = qx::FaviconCandidate(Data, Size, CurrentURL);
    if (!link.isEmpty() && !urlAnswers(link))
        link.clear();
    return link;
}

QByteArray THttpClass::GetFavoritIconData()
{
    QByteArray icon;
    // The new run is held by m_run, so Stop can end the download although the returned source is a
    // temporary. The bytes are fetched by a client of their own, and this one's Data and headers
    // survive.
    if (GetFavIcon && !FavoritIconLink.isEmpty())
        LoadPictureFromURL(FavoritIconLink, icon, beginRun().get_token(), HttpSend.ConnectTo);
    return icon;
}

QByteArray THttpClass::GetSimplyFavIcon(const QString &url)
{
    QByteArray icon;
    // Has to come before urlAnswers, which takes its token from m_run; probe and download then
    // share one run.
    const std::stop_source run = beginRun();
    const std::stop_callback ownerStopped(m_owner, [run]() mutable { run.request_stop(); });
    const QString link = GetCorrectURL(url, QStringLiteral("favicon.ico"));
    if (!link.isEmpty() && urlAnswers(link))
        LoadPictureFromURL(link, icon, run.get_token(), HttpSend.ConnectTo);
    return icon;
}

// -------------------------------------------------------------------------------- picture loaders

bool LoadPictureFromURL(const QString &url, QByteArray &icon)
{
    // A default token can never be stopped, so this form ends only with the transfer itself.
    return LoadPictureFromURL(url, icon, std::stop_token());
}

bool LoadPictureFromURL(const QString &url, QByteArray &icon, std::stop_token stop, const QStringList &connectTo)
{
    icon.clear();
    const QString u = url.trimmed();
    // Only the path is tested, in any letter case: "/ICON.ICO" passes, "/icon.png" is refused
    // without a request.
    if (u.isEmpty() || !ParseURL(u).Path.toLower().endsWith(QLatin1String(".ico")))
        return false;
    THttpClass client;
    // The nested client must not search the icon's answer for a favicon in turn.
    client.GetFavIcon = false;
    client.SetMaxBodySize(qx::kPictureAnswerLimit);
    client.HttpSend.ConnectTo = connectTo;
    client.SetStopToken(std::move(stop));
    if (!client.HttpQuery(u, QStringLiteral("GET"), true))
        return false;
    // Document holds the raw bytes, so the lower-casing asked for above, which changes only Data,
    // cannot damage the picture.
    icon = client.HttpSend.Document;
    return !icon.isEmpty();
}
