/*
 * Owns the checker's proxies and turns the list's settings into options for one check at a time.
 * New proxies pass a duplicate test against a set of keys before they become items, and each check
 * takes a new copy of the settings, so a changed setting counts from the next check on. The
 * picture helpers load an image and shrink it.
 */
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

int GetAnswerCode(const QString &line)
{
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    // "HTTP/1.1 200 OK" leaves "200 OK" and then 200; a line without a space, or with a second
    // word that is not a number, gives 0.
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

// The default address must be one that FromUrl accepts, because its result is dereferenced at
// once.
TProxyCheckerList::TProxyCheckerList()
    : FFlagsFolder(qx::DataPath(QStringLiteral("projects/images/flags/"))),
      m_checker(std::make_unique<qx::ProxyChecker>()),
      m_target(*qx::ProxyCheckTarget::FromUrl(QLatin1String(qx::kProxyCheckTargetDefault)))
{
    m_target.marker = QLatin1String(qx::kProxyCheckTargetDefaultMarker);
}

TProxyCheckerList::~TProxyCheckerList()
{
    // A running check is told to stop before the items it may be working on are cleared.
    Abort();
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
        // Narrowed before the comparison, so that the key matches what FProxyType will hold: 257
        // would count as 1.
        const auto type = uint8_t(p.type);
        if (listed.contains({&p.host, &p.port, &p.user, &p.password, type}))
            continue;
        auto *item = new TProxyCheckerItem(this);
        item->FHost = p.host;
        item->FPort = p.port;
        item->FUser = p.user;
        item->FPass = p.password;
        item->FProxyType = type;
        // Read before AddItem, so the first item of an empty list gets 0. The model's RemoveRows
        // passes this number on to DeleteItems.
        item->Index = GetCount();
        AddItem(item);
        added.append(item);
        listed.insert(keyOf(*item));
    }
    return added;
}

void TProxyCheckerList::Abort()
{
    m_checker->Abort();
}

qx::ProxyCheckOptions TProxyCheckerList::CheckOptions() const
{
    qx::ProxyCheckOptions o;
    o.timeoutMs = fTimeOut;
    o.useGeoLocation = FUseGeoLocation;
    o.useConnectTest = FUseConnectTest;
    o.connectHost = FConnectHost;
    o.connectPort = FConnectPort;
    o.geoProxies = FGeoProxyList;
    o.target = m_target;
    o.flagsFolder = FFlagsFolder;
    return o;
}

bool TProxyCheckerList::CheckProxyServer(TProxyCheckerItem *item)
{
    // The checker is shared by successive calls, so an earlier check is told to stop before its
    // options are replaced.
    m_checker->Abort();
    m_checker->SetOptions(CheckOptions());
    return m_checker->Check(item);
}

bool TProxyCheckerList::LoadPictureFile(const QString &fileName, QImage &bitmap, int maxWidth)
{
    QImage picture;
    // On failure the caller's bitmap keeps its old content.
    if (!picture.load(fileName) || picture.isNull())
        return false;
    // A maxWidth of 0 or less means no limit.
    if (maxWidth > 0 && maxWidth < picture.width())
        RescaleImage(picture, bitmap, maxWidth);
    else
        bitmap = picture;
    return true;
}

void TProxyCheckerList::RescaleImage(const QImage &source, QImage &bitmap, int size)
{
    const int w = source.width(), h = source.height();
    // Pictures are only ever shrunk; one that fits on both sides is passed on as it is.
    if (size >= w && size >= h) {
        bitmap = source;
        return;
    }
    int nw, nh;
    // The longer side becomes size and the other follows in proportion: 100 by 50 at size 20 gives
    // 20 by 10, and 50 by 100 gives 10 by 20.
    if (w > h) {
        nw = size;
        nh = int(std::lround(double(size) * h / w));
    } else {
        nh = size;
        nw = int(std::lround(double(size) * w / h));
    }
    // A very flat picture could round to 0, which would give an empty image: 300 by 1 at size 16
    // becomes 16 by 1.
    bitmap = source.scaled(qMax(nw, 1), qMax(nh, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
