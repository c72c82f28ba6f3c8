#include "HttpClass.h"

#include "foundation/core/DataFolder.h"
#include "web/charset/EncodeClass.h"
#include "web/html/HtmlTagParser.h"
#include "HttpStrings.h"
#include "foundation/idn/DomainConverter.h"
#include "web/extract/LinkExtractor.h"
#include "web/links/LinkHelpers.h"
#include "foundation/formats/Md5.h"
#include "web/html/MetaTagReader.h"
#include "web/links/ParseUrl.h"
#include "web/proxy/ProxySwitcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <exception>

namespace {

const QString kIgnoredPrefixes = QStringLiteral("mailto:\r\nemailto:\r\njavascript:\r\nwmk:");

// Only the scheme and the host of a URL compare without regard to case.
QString normalisedForCompare(const QString &url)
{
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return url;
    qsizetype hostEnd = url.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(stop, schemeEnd + 3);
        if (at >= 0 && at < hostEnd)
            hostEnd = at;
    }
    return url.left(hostEnd).toLower() + url.mid(hostEnd);
}

} // namespace

const char *THttpClass::UserAgent()
{
    return "Mozilla/5.0 (compatible; MSIE 7.0; Windows NT 5.1; ru)";
}

THttpClass::THttpClass()
    : m_encoder(std::make_unique<TEncodeClass>()), m_tagParser(std::make_unique<THTMLTagParser>())
{
    LinkExtractor = new TLinkExtractor();
    HttpSend.OnStatus = [this](const QString &reason, const QString &value) { statusHook(reason, value); };
}

THttpClass::~THttpClass()
{
    Stop();
    delete LinkExtractor;
}

void THttpClass::Stop()
{
    // The query's thread reads IsProcessing after the transfer ends: clear it before aborting.
    IsProcessing = false;
    HttpSend.Abort();
    m_tagParser->Stop();
}

// ------------------------------------------------------------------------------------------ query

bool THttpClass::HttpQuery(const QString &url, const QString &method, bool toLower)
{
    Stop();
    IsProcessing = true;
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
        ok = request(url, method, 0);
        if (OnFinishQuery)
            OnFinishQuery(this, url, StatusText);
        if (ok && IsProcessing) {
            if (fGetTitle && !fNoDataText)
                Title = GetTitle();
            if (GetFavIcon && !fNoDataText)
                FavoritIconLink = GetFovoritIcon();
            if (toLower && !fNoDataText)
                Data = Data.toLower();
            Md5URL = MD5(url);
        }
    } catch (const std::exception &e) {
        Error = QStringLiteral("Error http query! - ") + QString::fromUtf8(e.what());
        ok = false;
    } catch (...) {
        Error = QStringLiteral("Error http query! - unknown error");
        ok = false;
    }
    IsProcessing = false;
    fStronglyUtf8 = false;
    m_contentToSend.clear();
    return ok;
}

bool THttpClass::request(const QString &url, const QString &method, int hops)
{
    Size = 0;
    Data.clear();
    QByteArray body;
    try {
        CurrentURL = DomainConverter().EncodeURL(url);
        const TUrlParts parts = ParseURL(CurrentURL);
        CurrentPath = parts.Path;
        CurrentQuery = parts.Query;
        CurrentHost = parts.Host;
        CurrentProtocol = parts.Protocol;

        HttpSend.Clear();
        HttpSend.RangeEnd = RangeEnd;
        if (!m_contentToSend.isEmpty()) {
            HttpSend.Document = m_contentToSend.toUtf8();
            if (method == QLatin1String("POST"))
                HttpSend.RequestMimeType = QStringLiteral("application/x-www-form-urlencoded");
        }
        HttpSend.UserAgent = QString::fromLatin1(UserAgent());
        const bool transferred = HttpSend.HTTPMethod(method, CurrentURL);
        if (!IsProcessing)
            return false; // stopped: nothing more is read
        if (HttpSend.Aborted()) {
            // Only the MIME filter aborts while the query is still running: dropped at its headers.
            Error = GetErrorCodeStr(17, HttpSend.MimeType);
            return false;
        }
        if (!transferred && HttpSend.ResultCode != 500) {
            // The answer began but did not arrive whole: never report a cut body as a page.
            Error = QStringLiteral("Error http query! - ") + HttpSend.TransferError;
            return false;
        }
        if (!transferred && (HttpSend.TlsFailure
                             || HttpSend.TransferError.startsWith(QLatin1String("The response is larger")))) {
            // An unverified peer is never talked to, and the user is told why.
            Error = QStringLiteral("Error http query! - ") + HttpSend.TransferError;
            return false;
        }
        Size = HttpSend.Document.size();
        if (!fNoDataText && Size > 0)
            body = HttpSend.Document;
    } catch (const std::exception &e) {
        Error = QStringLiteral("Error http query! - ") + QString::fromUtf8(e.what());
        return false;
    }

    QString target;
    if (CheckRedirect(target)) {
        target = GetCorrectURL(CurrentURL, target);
        if (!target.isEmpty() && normalisedForCompare(target) != normalisedForCompare(CurrentURL)) {
            // A chain that comes back to a URL it has visited, or that goes on for ever, fails.
            const QString key = normalisedForCompare(target);
            bool seen = normalisedForCompare(url) == key;
            for (const QString &r : RedirectedList)
                seen = seen || normalisedForCompare(r) == key;
            if (seen) {
                Error = QStringLiteral("Error http query! - redirect loop at ") + target;
                return false;
            }
            if (hops + 1 > kMaxRedirects) {
                Error = QStringLiteral("Error http query! - more than %1 redirects").arg(kMaxRedirects);
                return false;
            }
            RedirectedList.append(target);
            return request(target, method, hops + 1);
        }
    }

    Data = fStronglyUtf8 ? TEncodeClass::FromUtf8(body) : m_encoder->ConvertCharsetData(body);

    const int code = GetHttpCode();
    bool ok = code < 400 || code > 600;
    if (!ok && code >= 500 && code <= 599 && fAcceptServerErrorBody && Size > 50)
        ok = true;
    if (!ok) {
        Error = GetErrorCodeStr(code);
        return false;
    }
    if (!HttpSend.MimeType.isEmpty() && !MimeTypes.isEmpty() && !CheckForMimeType()) {
        Error = GetErrorCodeStr(17, HttpSend.MimeType);
        return false;
    }
    return true;
}

void THttpClass::statusHook(const QString &reason, const QString &value)
{
    if (!IsProcessing)
        return;
    if (HttpSend.HeadersLoaded.exchange(false)) {
        if (!CheckForMimeType()) {
            // Not a wanted document: drop the transfer before its body is read.
            HttpSend.Abort();
            return;
        }
    }
    Q_UNUSED(reason);
    if (OnStatus)
        OnStatus(this, value, HttpSend.Document.size());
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
    HttpSend.Proxy = type == ikSOCKS4Proxy   ? THttpTransfer::ProxyKind::Socks4
                     : type == ikSOCKS5Proxy ? THttpTransfer::ProxyKind::Socks5
                                             : THttpTransfer::ProxyKind::Http;
    HttpSend.ProxyHost = host;
    HttpSend.ProxyPort = port;
    HttpSend.ProxyUser = user;
    HttpSend.ProxyPass = password;
    ProxyType = type;
}

TProxySwitcherItem *THttpClass::SetProxyFromList(TObject *list)
{
    std::lock_guard<std::mutex> guard(m_proxyLock);
    auto *switcher = dynamic_cast<TProxySwitcherList *>(list);
    if (!switcher)
        return SetProxyFromList2(nullptr);
    return SetProxyFromList2(switcher->GetNextProxy());
}

TProxySwitcherItem *THttpClass::SetProxyFromList2(TObject *item)
{
    auto *proxy = dynamic_cast<TProxySwitcherItem *>(item);
    if (!proxy) {
        HttpSend.Proxy = THttpTransfer::ProxyKind::None;
        HttpSend.ProxyHost.clear();
        HttpSend.ProxyPort.clear();
        HttpSend.ProxyUser.clear();
        HttpSend.ProxyPass.clear();
        ProxyType = 0;
        return nullptr;
    }
    SetProxyData2(proxy->Host, proxy->Port, proxy->User, proxy->Pass, proxy->Type);
    return proxy;
}

// ------------------------------------------------------------------------------------------ settings

void THttpClass::SetTimeout(int milliseconds)
{
    HttpSend.Timeout = milliseconds;
}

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

void THttpClass::AddMimeTypes(const QStringList &types)
{
    MimeTypes = types;
}

bool THttpClass::DeleteMimeType(const QString &type)
{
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

bool THttpClass::CheckForMimeType()
{
    const QString m = HttpSend.MimeType.trimmed().toLower();
    if (m.isEmpty() || MimeTypes.isEmpty())
        return true;
    for (const QString &entry : MimeTypes) {
        if (!IsProcessing)
            return false;
        const QString e = entry.trimmed();
        if (!e.isEmpty() && m.contains(e))
            return true;
    }
    return false;
}

bool THttpClass::CheckRedirect(QString &target) const
{
    for (const QString &raw : HttpSend.Headers) {
        if (!IsProcessing)
            return false;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.left(8).toUpper() != QLatin1String("LOCATION"))
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        target = colon < 0 ? line : line.mid(colon + 1).trimmed();
        // The header came as Latin-1 bytes; a target sent in UTF-8 is decoded.
        const QByteArray bytes = target.toLatin1();
        if (TEncodeClass::IsUtf8(bytes, uint32_t(bytes.size()))) {
            const QString decoded = TEncodeClass::FromUtf8(bytes);
            if (!decoded.isEmpty())
                target = decoded;
        }
        return true;
    }
    return false;
}

QString THttpClass::GetCorrectURL(const QString &pageUrl, const QString &link) const
{
    const TUrlParts parts = ParseURL(pageUrl);
    return CorrectLinkToHostAndPort(parts.Host, parts.Protocol, pageUrl, link, false, true, kIgnoredPrefixes);
}

QString THttpClass::GetErrorCodeStr(int code, const QString &mimeType)
{
    using namespace qx::str;
    switch (code) {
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

QString THttpClass::ClearBreake(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

void THttpClass::DoLowerData(bool lowerTitle)
{
    Data = Data.toLower();
    if (lowerTitle)
        Title = Title.toLower();
}

QString THttpClass::GetTitle()
{
    if (!fGetTitle)
        return {};
    try {
        m_tagParser->SetData(Data, QStringLiteral("title"), int32_t(qMin<int64_t>(Size, Data.size())));
        if (m_tagParser->GetTag())
            return ClearBreake(m_tagParser->GetParamValue(QString())).trimmed();
    } catch (...) {
    }
    return {};
}

bool THttpClass::urlAnswers(const QString &url)
{
    // Through this client's proxy and time-out, http or https alike.
    THttpTransfer probe;
    probe.Proxy = HttpSend.Proxy;
    probe.ProxyHost = HttpSend.ProxyHost;
    probe.ProxyPort = HttpSend.ProxyPort;
    probe.ProxyUser = HttpSend.ProxyUser;
    probe.ProxyPass = HttpSend.ProxyPass;
    probe.Timeout = HttpSend.Timeout;
    probe.UserAgent = QString::fromLatin1(UserAgent());
    probe.MaxBodySize = 4 * 1024 * 1024;
    probe.HTTPMethod(QStringLiteral("GET"), url);
    return probe.ResultCode == 200 || probe.ResultCode == 302;
}

QString THttpClass::GetFovoritIcon()
{
    try {
        std::atomic<bool> running{true};
        QString value;
        QString link;
        if (GetMetaTagValue(Data, value, running, {QStringLiteral("REL")},
                            {QStringLiteral("ICON"), QStringLiteral("SHORTCUT ICON")}, {QStringLiteral("HREF")},
                            int32_t(qMin<int64_t>(Size, Data.size())), QStringLiteral("LINK"))
            && !value.isEmpty())
            link = GetCorrectURL(CurrentURL, value);
        else
            link = GetCorrectURL(CurrentProtocol + QStringLiteral("://") + CurrentHost
                                     + ParseURL(CurrentURL).NonDefaultPortSuffix() + QLatin1Char('/'),
                                 QStringLiteral("favicon.ico"));
        link = ClearBreake(link).trimmed();
        if (!link.isEmpty() && !urlAnswers(link))
            link.clear();
        return link;
    } catch (...) {
        return {};
    }
}

QByteArray THttpClass::GetFavoritIconData()
{
    QByteArray icon;
    if (GetFavIcon && !FavoritIconLink.isEmpty())
        LoadPictureFromURL(FavoritIconLink, icon);
    return icon;
}

QByteArray THttpClass::GetSimplyFavIcon(const QString &url)
{
    QByteArray icon;
    const QString link = GetCorrectURL(url, QStringLiteral("favicon.ico"));
    if (!link.isEmpty() && urlAnswers(link))
        LoadPictureFromURL(link, icon);
    return icon;
}

// -------------------------------------------------------------------------------- picture loaders

bool LoadPictureFromURL(const QString &url, QByteArray &icon)
{
    icon.clear();
    const QString u = url.trimmed();
    if (u.isEmpty() || !ParseURL(u).Path.toLower().endsWith(QLatin1String(".ico")))
        return false;
    THttpClass client;
    client.GetFavIcon = false;
    if (!client.HttpQuery(u, QStringLiteral("GET"), true))
        return false;
    icon = client.HttpSend.Document;
    return !icon.isEmpty();
}
