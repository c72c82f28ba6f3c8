/*
 * Runs one proxy check on the calling thread and writes the outcome into the item as it goes.
 * Check prepares the flag and the socket, then the private check connects, makes the proxy prove
 * that it passes traffic on, and looks up its address, name and location. m_inCheck is the state
 * shared with other threads: Abort clears it, and the steps read it again after blocking calls so
 * that an aborted check stops without recording a failure. SetOptions has to come before Check,
 * because target, timeouts and location settings are read from m_options during the run.
 */
#include "ProxyChecker.h"

#include "ProxyCheckSocket.h"
#include "ProxyCheckStrings.h"
#include "ProxyCheckerItem.h"
#include "ProxyCheckerList.h"
#include "foundation/core/DataFolder.h"
#include "web/params/ParamsWhois.h"
#include "web/params/ValParameterClass.h"
#include "web/http/HttpClass.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/whois/NameLookup.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QUrl>
#include <openssl/evp.h>

namespace {

// EVP_EncodeBlock writes four characters for every started group of three bytes, then a
// terminating zero. For the five bytes of "ab:cd" the buffer is 4 * ((5 + 2) / 3) + 1 = 9 bytes,
// of which 8 are text.
QByteArray base64(const QByteArray &in)
{
    QByteArray out(4 * ((in.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(in.constData()), int(in.size()));
    // The returned length leaves out the terminating zero, which would otherwise end up inside the
    // request header.
    out.resize(n);
    return out;
}

// The colons of an IPv6 address would run into the one before the port: "::1" with port 80 has to
// be written "[::1]:80".
QString bracketedHost(const QString &host)
{
    return qx::IsIPv6Address(host) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

// The page is looked for in its first bytes only: a proxy that sends without end does not hold a check.
constexpr qsizetype kMaxPage = 512 * 1024;

} // namespace

namespace qx {

QString ProxyCheckTarget::HostPort() const
{
    return bracketedHost(host) + QLatin1Char(':') + port;
}

QString ProxyCheckTarget::Url() const
{
    const QString authority = port == QLatin1String("80") ? bracketedHost(host) : HostPort();
    return QStringLiteral("http://") + authority + path;
}

// Only host, port, path and query are taken over; a fragment or a login in the address is dropped.
// The marker stays empty, so a caller that wants the page's content tested has to set it
// afterwards.
std::optional<ProxyCheckTarget> ProxyCheckTarget::FromUrl(const QString &url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    if (!u.isValid() || u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 || u.host().isEmpty())
        return std::nullopt;
    ProxyCheckTarget t;
    t.host = u.host();
    t.port = QString::number(u.port(80));
    // The encoded form is kept because the path goes into the request line as it is, where a
    // decoded blank would split it.
    t.path = u.path(QUrl::FullyEncoded);
    if (t.path.isEmpty())
        t.path = QStringLiteral("/");
    if (u.hasQuery())
        t.path += QLatin1Char('?') + u.query(QUrl::FullyEncoded);
    return t;
}

// Judges by existence and suffix alone and does not open the picture, so a damaged file still
// passes; loading it can fail later.
bool CanDisplayPicture(const QString &fileName)
{
    const QString name = fileName.trimmed();
    if (name.isEmpty() || !QFileInfo::exists(name))
        return false;
    // Built once, on the first call, since the formats are asked from Qt's image plugins. Suffixes
    // are kept in lower case to match the lowered suffix of the file.
    static const QSet<QString> suffixes = [] {
        QSet<QString> s;
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            s.insert(QString::fromLatin1(format).toLower());
        s.insert(QStringLiteral("gif"));
        return s;
    }();
    const QString suffix = QFileInfo(name).suffix().toLower();
    return !suffix.isEmpty() && suffixes.contains(suffix);
}

ProxyChecker::ProxyChecker(bool withLocation) : m_socket(std::make_unique<ProxyCheckSocket>())
{
    // Without this object m_parameter stays null, and that null is what switches the location
    // look-up off in SetOptions, Abort and check.
    if (withLocation)
        m_parameter = std::make_unique<TValParameterClass>();
    // The socket keeps a timeout of its own, so it gets the default of 15000 ms here in case a
    // check starts before SetOptions.
    m_socket->SetTimeout(m_options.timeoutMs);
}

ProxyChecker::~ProxyChecker()
{
    Abort();
    m_socket->Close();
}

// The options are copied, but geoProxies is a bare pointer inside them: the list it names has to
// outlive the checks that use it.
void ProxyChecker::SetOptions(const ProxyCheckOptions &options)
{
    m_options = options;
    m_socket->SetTimeout(options.timeoutMs);
    if (m_parameter)
        m_parameter->HttpData()->SetTimeout(options.timeoutMs);
}

void ProxyChecker::Abort()
{
    // The flag first: the check woken by the socket's abort must find itself aborted.
    m_inCheck.store(false);
    m_socket->Abort();
    // The location look-up goes through m_parameter and not through m_socket, so it has to be
    // stopped separately.
    if (m_parameter)
        m_parameter->StopAction();
}

// The return value is the verdict, while FTested says whether the check ran to its end. They can
// differ: a check aborted during the name or location look-up returns true but leaves the item
// unmarked.
bool ProxyChecker::Check(TProxyCheckerItem *item)
{
    Abort();
    if (!item)
        return false;
    // Has to follow the Abort above, which left the socket in its aborted state.
    m_socket->ResetAbort();
    m_inCheck.store(true);
    // Asked after the flag is raised, so a stop cannot slip between the two: one made earlier is
    // reported by m_cancelled, and an Abort made later clears the flag.
    if (m_cancelled && m_cancelled())
        m_inCheck.store(false);
    // Done even for a check that was just cancelled, so the item does not keep an old result next
    // to an unfinished check.
    item->ClearResult();
    bool works = false;
    if (m_inCheck.load()) {
        try {
            works = check(item);
        } catch (...) {
            // FWorks is set before the name and location look-ups, so an exception from one of
            // those still leaves the proxy counted as working.
            works = item->FWorks;
        }
    }
    // Reached with the flag down after an abort; the item then stays open for a later run.
    if (m_inCheck.load())
        item->FTested = true;
    m_socket->Close();
    m_inCheck.store(false);
    return works;
}

bool ProxyChecker::check(TProxyCheckerItem *item)
{
    using Via = ProxyCheckSocket::Via;
    using Step = ProxyCheckSocket::Step;
    const ProxyCheckTarget &target = m_options.target;
    // Type 1 is SOCKS4 and type 2 is SOCKS5; every other value is treated as an HTTP proxy, to
    // which the socket connects directly.
    const Via via = item->FProxyType == 1 ? Via::Socks4 : item->FProxyType == 2 ? Via::Socks5 : Via::Direct;
    m_stopwatch.StartTime();
    // For an HTTP proxy the proxy itself is the endpoint, so it takes the target's place and the
    // server arguments stay empty. For SOCKS the proxy comes first and the target last, so this
    // one call covers the connection, the handshake and the proxy's own connection to the target.
    const bool connected = via == Via::Direct
                               ? m_socket->Connect(via, {}, {}, {}, {}, item->FHost, item->FPort)
                               : m_socket->Connect(via, item->FHost, item->FPort, item->FUser, item->FPass,
                                                   target.host, target.port);
    // Tested before the failure below: an abort also breaks the connection, and that must not be
    // written down as the proxy's error.
    if (!m_inCheck.load())
        return false;
    if (!connected) {
        const QString cause = m_socket->ErrorText();
        switch (m_socket->FailedStep()) {
        case Step::Server: item->FErrorText = ProgramText(str::chproxy_fail_server, {cause}); break;
        case Step::Handshake: item->FErrorText = ProgramText(str::chproxy_fail_handshake, {cause}); break;
        case Step::Target:
            item->FErrorText = ProgramText(str::chproxy_fail_target, {target.HostPort(), cause});
            break;
        case Step::None: item->FErrorText = cause; break;
        }
        item->FResponseTime = m_stopwatch.GetTime();
        return false;
    }
    // A first value, the time to connect. askHttpProxy and askPage overwrite it once the proxy has
    // answered.
    item->FResponseTime = m_stopwatch.GetTime();
    item->FLocalIP = m_socket->LocalIP();
    if (!item->FLocalIP.isEmpty())
        item->FLocalPort = QString::number(m_socket->LocalPort());
    // Without a local address and a non-zero port the proxy counts as failed, before any page is
    // asked for.
    if (item->FLocalIP.isEmpty() || item->FLocalPort.isEmpty() || item->FLocalPort == QLatin1String("0"))
        return false;
    // An open connection to an HTTP proxy shows only that something listens there; the request and
    // its answer decide.
    if (via == Via::Direct) {
        if (!askHttpProxy(item))
            return false;
    } else {
        // A SOCKS server that says it connected proves it by handing on the target's answer.
        if (!askPage(item, pageRequest(target, true), target, true))
            return false;
    }

    // Set before the look-ups that follow, because a missing name or location does not change the
    // verdict.
    item->FWorks = true;

    // The entry may hold an address or a name; the half that was given is copied and the other
    // half is looked up.
    if (IsIPv4Address(item->FHost)) {
        item->FIP = item->FHost;
        item->FHostName = Names().NameOf(item->FHost);
    } else {
        item->FIP = Names().IPv4Of(item->FHost);
        item->FHostName = item->FHost;
    }
    if (!m_inCheck.load())
        return true;
    // A name that gave no IPv4 address leaves nothing to locate, so the look-up is skipped and the
    // proxy still works.
    if (m_options.useGeoLocation && m_parameter && IsIPv4Address(item->FIP))
        locate(item);
    return true;
}

bool ProxyChecker::askHttpProxy(TProxyCheckerItem *item)
{
    // With the CONNECT test the proxy is asked for a tunnel and has to grant it (code 200), then the
    // target's page is asked for through it; otherwise the proxy is asked for the target's page.
    const ProxyCheckTarget &target = m_options.target;
    // The CONNECT test without a host has nothing to ask a tunnel for, so the ordinary page
    // request is used.
    const bool tunnel = m_options.useConnectTest && !m_options.connectHost.isEmpty();
    QByteArray login;
    if (!item->FUser.isEmpty())
        login = "Proxy-Authorization: Basic " + base64((item->FUser + QLatin1Char(':') + item->FPass).toUtf8()) + "\r\n";
    if (!tunnel) {
        QByteArray request = pageRequest(target, false);
        // The request ends in "\r\n\r\n"; two bytes before its end lies just ahead of the closing
        // blank line, so the login becomes the last header. Without a user nothing is inserted.
        request.insert(request.size() - 2, login);
        return askPage(item, request, target, false);
    }
    const QString asked = bracketedHost(m_options.connectHost) + QLatin1Char(':') + m_options.connectPort;
    const QByteArray request = "CONNECT " + asked.toUtf8() + " HTTP/1.0\r\n" + login + "\r\n";
    bool ok = m_socket->Send(request);
    QByteArray line;
    // A proxy answers with its status line at once; a few lines before it are tolerated, no more.
    constexpr int kMaxHeaderLines = 64;
    int lines = 0;
    QString tooMany;
    while (ok) {
        if (!m_inCheck.load())
            return false;
        ok = m_socket->RecvString(line);
        // "HTTP/1.0 200" has 12 characters, so more than 11 means the line has room for a
        // three-digit code. A blank line also ends the search and then yields no code.
        if (!ok || (line.startsWith("HTTP/") && line.size() > 11) || line.isEmpty() || line == "\r")
            break;
        // 63 stray lines pass and the 64th gives up. The reason is kept in tooMany because the
        // socket itself met no error.
        if (++lines >= kMaxHeaderLines) {
            ok = false;
            tooMany = str::chproxy_sock_header_lines;
        }
    }
    if (!m_inCheck.load())
        return false;
    item->FResponseTime = m_stopwatch.GetTime();
    if (!ok) {
        item->FErrorText =
            ProgramText(str::chproxy_fail_answer, {asked, tooMany.isEmpty() ? m_socket->ErrorText() : tooMany});
        return false;
    }
    const int code = GetAnswerCode(QString::fromLatin1(line));
    if (code != 200) {
        // The tunnel refused (a 403, a 407 that wants a login), or an answer that is no HTTP status line.
        item->FErrorText = code > 0 ? ProgramText(str::chproxy_fail_code, {asked, QString::number(code)})
                                    : ProgramText(str::chproxy_fail_answer, {asked, str::chproxy_sock_not_http.Text()});
        return false;
    }
    // The rest of the proxy's answer, then the page through the tunnel.
    for (int n = 0; ok && !line.isEmpty(); ++n) {
        // Reads the proxy's remaining headers up to the blank line. Left unread, they would be
        // taken by askPage for the start of the page's answer.
        ok = m_socket->RecvString(line);
        if (ok && n >= kMaxHeaderLines) {
            ok = false;
            tooMany = str::chproxy_sock_header_lines;
        }
    }
    if (!m_inCheck.load())
        return false;
    if (!ok) {
        item->FErrorText =
            ProgramText(str::chproxy_fail_answer, {asked, tooMany.isEmpty() ? m_socket->ErrorText() : tooMany});
        return false;
    }
    // The tunnel leads to the CONNECT host: its page is the target's when the target is that host.
    const ProxyCheckTarget page = target.host == m_options.connectHost && target.port == m_options.connectPort.trimmed()
                                      ? target
                                      : ProxyCheckTarget{m_options.connectHost, m_options.connectPort.trimmed()};
    // When the CONNECT host is not the target, the page built above has path "/" and no marker, so
    // any HTTP status line through the tunnel is enough. Otherwise the target's marker still has
    // to be found.
    return askPage(item, pageRequest(page, true), page, true);
}

QByteArray ProxyChecker::pageRequest(const ProxyCheckTarget &page, bool originForm)
{
    const QString host = page.port == QLatin1String("80") ? bracketedHost(page.host) : page.HostPort();
    return "GET " + (originForm ? page.path : page.Url()).toUtf8() + " HTTP/1.0\r\nHost: " + host.toUtf8()
           + "\r\nConnection: close\r\n\r\n";
}

bool ProxyChecker::askPage(TProxyCheckerItem *item, const QByteArray &request, const ProxyCheckTarget &target,
                           bool anyCode)
{
    const QString asked = target.Url();
    bool ok = m_socket->Send(request);
    QByteArray line;
    constexpr int kMaxHeaderLines = 64;
    int lines = 0;
    QString tooMany;
    // The status line, a few stray lines before it tolerated.
    while (ok) {
        if (!m_inCheck.load())
            return false;
        ok = m_socket->RecvString(line);
        if (!ok || (line.startsWith("HTTP/") && line.size() > 11) || line.isEmpty())
            break;
        if (++lines >= kMaxHeaderLines) {
            ok = false;
            tooMany = str::chproxy_sock_header_lines;
        }
    }
    // Shared ending for an answer that broke off. It prefers the line-limit reason to the socket's
    // own, and returns false so that callers can return its result directly.
    const auto noAnswer = [&] {
        item->FErrorText =
            ProgramText(str::chproxy_fail_answer, {asked, tooMany.isEmpty() ? m_socket->ErrorText() : tooMany});
        item->FResponseTime = m_stopwatch.GetTime();
        return false;
    };
    if (!m_inCheck.load())
        return false;
    if (!ok)
        return noAnswer();
    item->FResponseTime = m_stopwatch.GetTime();
    // Gets here when a blank line came before any status line: something answered, but not in
    // HTTP.
    if (!line.startsWith("HTTP/")) {
        item->FErrorText = ProgramText(str::chproxy_fail_answer, {asked, str::chproxy_sock_not_http});
        return false;
    }
    const int code = GetAnswerCode(QString::fromLatin1(line));
    // From an HTTP proxy a code may be the proxy's own, so only 200 to 399 count, redirects
    // included; a 407 fails. Through a tunnel or SOCKS even a 404 shows that the host was reached.
    if (!anyCode && (code < 200 || code > 399)) {
        item->FErrorText = ProgramText(str::chproxy_fail_code, {asked, QString::number(code)});
        return false;
    }
    // With no marker the status line settles it and the body is not read.
    if (target.marker.isEmpty())
        return true;
    // The headers, then as much of the page as it takes to find the marker.
    qsizetype length = -1;
    // The headers get their own allowance of lines, apart from the stray lines counted above.
    lines = 0;
    for (;;) {
        if (!m_inCheck.load())
            return false;
        if (!m_socket->RecvString(line))
            return noAnswer();
        if (line.isEmpty())
            break;
        if (++lines >= kMaxHeaderLines) {
            tooMany = str::chproxy_sock_header_lines;
            return noAnswer();
        }
        const qsizetype colon = line.indexOf(':');
        // "content-length: 1256" sets length to 1256. A value that is negative or not a number is
        // ignored, which leaves -1, no known length, unless an earlier header gave one.
        if (colon > 0 && line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool number = false;
            const qsizetype n = line.mid(colon + 1).trimmed().toLongLong(&number);
            if (number && n >= 0)
                length = n;
        }
    }
    QByteArray page;
    // An aborted read also comes back false; the flag tells the two apart, so an abort leaves no
    // error text.
    if (!m_socket->RecvBody(page, length, kMaxPage))
        return m_inCheck.load() ? noAnswer() : false;
    if (!m_inCheck.load())
        return false;
    item->FResponseTime = m_stopwatch.GetTime();
    // Compared byte by byte as UTF-8, with case: a marker outside ASCII is not found in a page
    // sent in another encoding.
    if (page.contains(target.marker.toUtf8()))
        return true;
    item->FErrorText = ProgramText(str::chproxy_fail_page, {asked, target.marker});
    return false;
}

// Needs m_parameter and an IPv4 address in FIP; check tests both before calling.
void ProxyChecker::locate(TProxyCheckerItem *item)
{
    THttpClass *http = m_parameter->HttpData();
    // The look-up takes its proxies from the geoProxies list, not from the proxy under check.
    http->SetProxyFromList(m_options.geoProxies);
    http->SetTimeout(m_options.timeoutMs);
    TGeoLocaleData geo;
    GetGeoLocaleIP2(*m_parameter, item->FIP, geo);
    if (!m_inCheck.load())
        return;
    // One filled field is enough to show a place; with all four empty the item gets the failure
    // text and the proxy still counts as working.
    if (geo.Country.isEmpty() && geo.CountryCode.isEmpty() && geo.Region.isEmpty() && geo.Sity.isEmpty()) {
        item->FGeoPlace = str::chproxy_geo_failed;
        return;
    }
    item->FGeoPlace = geo.Country + QStringLiteral(" (") + geo.CountryCode + QStringLiteral("), ") + geo.Region
                      + QStringLiteral(", ") + geo.Sity;
    // The country name comes from outside: only a plain name may become a file name.
    if (geo.Country.isEmpty() || !IsPlainFileName(geo.Country))
        return;
    // The folder is joined without a separator, so flagsFolder has to end in one: "flags/" and
    // "France" give "flags/France.gif".
    const QString file = m_options.flagsFolder + geo.Country + QStringLiteral(".gif");
    if (!CanDisplayPicture(file))
        return;
    auto picture = std::make_unique<QImage>();
    // The item receives the picture only after it has loaded, so a failed load leaves no empty
    // picture behind.
    if (TProxyCheckerList::LoadPictureFile(file, *picture, 35))
        item->FFlagPicture = std::move(picture);
}

} // namespace qx
