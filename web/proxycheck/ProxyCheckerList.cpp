#include "ProxyCheckerList.h"

#include "ProxyCheckSocket.h"
#include "ProxyCheckStrings.h"
#include "foundation/core/DataFolder.h"
#include "foundation/threads/KeepAnswering.h"
#include "web/http/HttpClass.h"
#include "web/params/ParamsWhois.h"
#include "web/params/ValParameterClass.h"
#include "web/proxy/ProxyKey.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/whois/NameLookup.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QUrl>
#include <openssl/evp.h>

namespace {

QByteArray base64(const QByteArray &in)
{
    QByteArray out(4 * ((in.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(in.constData()), int(in.size()));
    out.resize(n);
    return out;
}

QString bracketedHost(const QString &host)
{
    return qx::IsIPv6Address(host) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

} // namespace

QString qx::ProxyCheckTarget::HostPort() const
{
    return bracketedHost(host) + QLatin1Char(':') + port;
}

QString qx::ProxyCheckTarget::Url() const
{
    const QString authority = port == QLatin1String("80") ? bracketedHost(host) : HostPort();
    return QStringLiteral("http://") + authority + path;
}

std::optional<qx::ProxyCheckTarget> qx::ProxyCheckTarget::FromUrl(const QString &url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    if (!u.isValid() || u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 || u.host().isEmpty())
        return std::nullopt;
    ProxyCheckTarget t;
    t.host = u.host();
    t.port = QString::number(u.port(80));
    t.path = u.path(QUrl::FullyEncoded);
    if (t.path.isEmpty())
        t.path = QStringLiteral("/");
    if (u.hasQuery())
        t.path += QLatin1Char('?') + u.query(QUrl::FullyEncoded);
    return t;
}

int GetAnswerCode(const QString &line)
{
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    if (space < 0)
        return 0;
    QString rest = line.mid(space + 1).trimmed();
    const qsizetype next = rest.indexOf(QLatin1Char(' '));
    if (next >= 0)
        rest = rest.left(next).trimmed();
    bool ok = false;
    const int code = rest.toInt(&ok);
    return ok ? code : 0;
}

TProxyCheckerList::TProxyCheckerList()
    : FFlagsFolder(qx::DataPath(QStringLiteral("projects/images/flags/"))),
      FSocket(std::make_unique<qx::ProxyCheckSocket>()), FParameter(std::make_unique<TValParameterClass>()),
      m_target(*qx::ProxyCheckTarget::FromUrl(QLatin1String(qx::kProxyCheckTargetDefault)))
{
    SetfTimeOut(15000);
}

TProxyCheckerList::~TProxyCheckerList()
{
    Abort();
    FSocket->Close();
    Clear();
}

namespace {

qx::ProxyKey keyOf(const TProxyCheckerItem &item)
{
    return {&item.FHost, &item.FPort, &item.FUser, &item.FPass, item.FProxyType};
}

} // namespace

TProxyCheckerItem *TProxyCheckerList::AddServer(const QString &host, const QString &port, const QString &user,
                                                const QString &pass, uint8_t type)
{
    const QVector<TProxyCheckerItem *> added = AddServers({{host, port, type, user, pass, QString()}});
    return added.isEmpty() ? nullptr : added.first();
}

QVector<TProxyCheckerItem *> TProxyCheckerList::AddServers(const QVector<qx::ProxyCheckEntry> &proxies,
                                                          qx::KeepAnswering *answering)
{
    QSet<qx::ProxyKey> listed;
    listed.reserve(GetCount() + int(proxies.size()));
    for (int32_t i = 0; i < GetCount(); ++i)
        listed.insert(keyOf(*Item(i)));
    QVector<TProxyCheckerItem *> added;
    // Tens of thousands: the windows answer between servers (the model takes them all after).
    qx::KeepAnswering own;
    qx::KeepAnswering &turns = answering ? *answering : own;
    for (const qx::ProxyCheckEntry &p : proxies) {
        turns.Step();
        const auto type = uint8_t(p.type);
        if (listed.contains({&p.host, &p.port, &p.user, &p.password, type}))
            continue;
        auto *item = new TProxyCheckerItem(this);
        item->FHost = p.host;
        item->FPort = p.port;
        item->FUser = p.user;
        item->FPass = p.password;
        item->FProxyType = type;
        item->Index = GetCount();
        AddItem(item);
        added.append(item);
        listed.insert(keyOf(*item));
    }
    return added;
}

void TProxyCheckerList::Abort()
{
    // The flag first: the check woken by the socket's abort must find itself aborted.
    FInCheck.store(false);
    FSocket->Abort();
    FParameter->StopAction();
}

void TProxyCheckerList::SetfTimeOut(int32_t ms)
{
    if (ms == fTimeOut)
        return;
    fTimeOut = ms;
    FSocket->SetTimeout(ms);
    FParameter->HttpData()->SetTimeout(ms);
}

bool TProxyCheckerList::CheckProxyServer(TProxyCheckerItem *item)
{
    Abort();
    if (!item)
        return false;
    FSocket->ResetAbort();
    FInCheck.store(true);
    if (m_cancelled && m_cancelled())
        FInCheck.store(false);
    item->ClearResult();
    bool works = false;
    if (FInCheck.load()) {
        try {
            works = check(item);
        } catch (...) {
            works = item->FWorks;
        }
    }
    if (FInCheck.load())
        item->FTested = true;
    FSocket->Close();
    FInCheck.store(false);
    return works;
}

bool TProxyCheckerList::check(TProxyCheckerItem *item)
{
    using Via = qx::ProxyCheckSocket::Via;
    using Step = qx::ProxyCheckSocket::Step;
    const Via via = item->FProxyType == 1 ? Via::Socks4 : item->FProxyType == 2 ? Via::Socks5 : Via::Direct;
    FStopwatch.StartTime();
    // A SOCKS proxy proves itself by connecting to the target; an HTTP proxy by its answer below.
    const bool connected = via == Via::Direct
                               ? FSocket->Connect(via, {}, {}, {}, {}, item->FHost, item->FPort)
                               : FSocket->Connect(via, item->FHost, item->FPort, item->FUser, item->FPass,
                                                  m_target.host, m_target.port);
    if (!FInCheck.load())
        return false;
    if (!connected) {
        const QString cause = FSocket->ErrorText();
        switch (FSocket->FailedStep()) {
        case Step::Server: item->FErrorText = qx::ProgramText(qx::str::chproxy_fail_server, {cause}); break;
        case Step::Handshake: item->FErrorText = qx::ProgramText(qx::str::chproxy_fail_handshake, {cause}); break;
        case Step::Target:
            item->FErrorText = qx::ProgramText(qx::str::chproxy_fail_target, {m_target.HostPort(), cause});
            break;
        case Step::None: item->FErrorText = cause; break;
        }
        item->FResponseTime = FStopwatch.GetTime();
        return false;
    }
    item->FResponseTime = FStopwatch.GetTime();
    item->FLocalIP = FSocket->LocalIP();
    if (!item->FLocalIP.isEmpty())
        item->FLocalPort = QString::number(FSocket->LocalPort());
    if (item->FLocalIP.isEmpty() || item->FLocalPort.isEmpty() || item->FLocalPort == QLatin1String("0"))
        return false;
    if (via == Via::Direct && !askHttpProxy(item))
        return false;

    item->FWorks = true;

    if (qx::IsIPv4Address(item->FHost)) {
        item->FIP = item->FHost;
        item->FHostName = qx::Names().NameOf(item->FHost);
    } else {
        item->FIP = qx::Names().IPv4Of(item->FHost);
        item->FHostName = item->FHost;
    }
    if (!FInCheck.load())
        return true;
    if (FUseGeoLocation && qx::IsIPv4Address(item->FIP))
        locate(item);
    return true;
}

bool TProxyCheckerList::askHttpProxy(TProxyCheckerItem *item)
{
    // With the CONNECT test the proxy is asked for a tunnel and has to grant it (code 200); otherwise
    // it is asked for the target's page, and only a page or a redirect shows it took the request on.
    const bool tunnel = FUseConnectTest && !FConnectHost.isEmpty();
    QString asked;
    QByteArray request;
    if (tunnel) {
        asked = bracketedHost(FConnectHost) + QLatin1Char(':') + FConnectPort;
        request = "CONNECT " + asked.toUtf8() + " HTTP/1.0\r\n";
    } else {
        asked = m_target.Url();
        const QString host = m_target.port == QLatin1String("80") ? bracketedHost(m_target.host) : m_target.HostPort();
        request = "GET " + asked.toUtf8() + " HTTP/1.0\r\nHost: " + host.toUtf8() + "\r\nConnection: close\r\n";
    }
    if (!item->FUser.isEmpty())
        request += "Proxy-Authorization: Basic " + base64((item->FUser + QLatin1Char(':') + item->FPass).toUtf8())
                   + "\r\n";
    request += "\r\n";
    bool ok = FSocket->Send(request);
    QByteArray line;
    // A proxy answers with its status line at once; a few lines before it are tolerated, no more.
    constexpr int kMaxHeaderLines = 64;
    int lines = 0;
    QString tooMany;
    while (ok) {
        if (!FInCheck.load())
            return false;
        ok = FSocket->RecvString(line);
        if (!ok || (line.startsWith("HTTP/") && line.size() > 11) || line.isEmpty() || line == "\r")
            break;
        if (++lines >= kMaxHeaderLines) {
            ok = false;
            tooMany = qx::str::chproxy_sock_header_lines;
        }
    }
    if (!FInCheck.load())
        return false;
    if (!ok) {
        item->FErrorText =
            qx::ProgramText(qx::str::chproxy_fail_answer, {asked, tooMany.isEmpty() ? FSocket->ErrorText() : tooMany});
        item->FResponseTime = FStopwatch.GetTime();
        return false;
    }
    const int code = GetAnswerCode(QString::fromLatin1(line));
    item->FResponseTime = FStopwatch.GetTime();
    if (tunnel) {
        if (code == 200)
            return true;
        item->FErrorText =
            QStringLiteral("Http header code proxy connection to host is not a 200 (http code: %1)").arg(code);
        return false;
    }
    if (!line.startsWith("HTTP/")) {
        item->FErrorText = qx::ProgramText(qx::str::chproxy_fail_answer, {asked, qx::str::chproxy_sock_not_http});
        return false;
    }
    if (code < 200 || code > 399) {
        item->FErrorText = qx::ProgramText(qx::str::chproxy_fail_code, {asked, QString::number(code)});
        return false;
    }
    return true;
}

void TProxyCheckerList::locate(TProxyCheckerItem *item)
{
    THttpClass *http = FParameter->HttpData();
    http->SetProxyFromList(FGeoProxyList);
    http->SetTimeout(fTimeOut);
    TGeoLocaleData geo;
    GetGeoLocaleIP2(*FParameter, item->FIP, geo);
    if (!FInCheck.load())
        return;
    if (geo.Country.isEmpty() && geo.CountryCode.isEmpty() && geo.Region.isEmpty() && geo.Sity.isEmpty()) {
        item->FGeoPlace = qx::str::chproxy_geo_failed;
        return;
    }
    item->FGeoPlace = geo.Country + QStringLiteral(" (") + geo.CountryCode + QStringLiteral("), ") + geo.Region
                      + QStringLiteral(", ") + geo.Sity;
    // The country name comes from outside: only a plain name may become a file name.
    if (geo.Country.isEmpty() || !qx::IsPlainFileName(geo.Country))
        return;
    const QString file = FFlagsFolder + geo.Country + QStringLiteral(".gif");
    if (!CanDisplayPic(file))
        return;
    auto picture = std::make_unique<QImage>();
    if (LoadPictureFile(file, *picture, 35))
        item->FFlagPicture = std::move(picture);
}

bool TProxyCheckerList::CanDisplayPic(const QString &fileName)
{
    const QString name = fileName.trimmed();
    if (name.isEmpty() || !QFileInfo::exists(name))
        return false;
    if (!FExtensionsReady) {
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            FExtensions << QLatin1Char('.') + QString::fromLatin1(format).toLower();
        if (!FExtensions.contains(QStringLiteral(".gif")))
            FExtensions << QStringLiteral(".gif");
        FExtensions.sort();
        FExtensionsReady = true;
    }
    const QString suffix = QFileInfo(name).suffix().toLower();
    return !suffix.isEmpty() && FExtensions.contains(QLatin1Char('.') + suffix);
}

bool TProxyCheckerList::LoadPictureFile(const QString &fileName, QImage &bitmap, int maxWidth)
{
    QImage picture;
    if (!picture.load(fileName) || picture.isNull())
        return false;
    if (maxWidth > 0 && maxWidth < picture.width())
        RescaleImage(picture, bitmap, maxWidth);
    else
        bitmap = picture;
    return true;
}

void TProxyCheckerList::RescaleImage(const QImage &source, QImage &bitmap, int size)
{
    const int w = source.width(), h = source.height();
    if (size >= w && size >= h) {
        bitmap = source;
        return;
    }
    int nw, nh;
    if (w > h) {
        nw = size;
        nh = int(std::lround(double(size) * h / w));
    } else {
        nh = size;
        nw = int(std::lround(double(size) * w / h));
    }
    bitmap = source.scaled(qMax(nw, 1), qMax(nh, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
