/*
 * Holds what is known of one proxy: it hands the check to the owning list, wipes the result
 * fields, and swaps the host for an address or name that a check found. A swap also forgets the
 * result, since that belonged to the old host.
 */
#include "ProxyCheckerItem.h"

#include "ProxyCheckerList.h"

#include <QHostAddress>

TProxyCheckerItem::TProxyCheckerItem(TProxyCheckerList *list) : TElementItemList(list) {}

TProxyCheckerItem::~TProxyCheckerItem() = default;

bool TProxyCheckerItem::CheckProxyServer()
{
    auto *list = static_cast<TProxyCheckerList *>(GetOwner());
    return list && list->CheckProxyServer(this);
}

void TProxyCheckerItem::ClearResult()
{
    FTested = false;
    FWorks = false;
    FErrorText.clear();
    FLocalIP.clear();
    FLocalPort.clear();
    FGeoPlace.clear();
    FIP.clear();
    FHostName.clear();
    FResponseTime = -1;
    FFlagPicture.reset();
}

void TProxyCheckerItem::RestoreChecking()
{
    if (FTested)
        ClearResult();
}

void TProxyCheckerItem::ReplaceHostTo(int mode)
{
    QString replacement;
    // An FIP that is not a dotted IPv4 address, or equals the host already, changes nothing and
    // the result stays.
    if (mode == 0 && qx::IsIPv4Address(FIP) && FIP != FHost)
        replacement = FIP;
    else if (mode == 1 && !FHostName.isEmpty() && FHostName != FHost)
        replacement = FHostName;
    if (replacement.isEmpty())
        return;
    FHost = replacement;
    RestoreChecking();
}

bool qx::IsIPv4Address(const QString &text)
{
    QHostAddress a;
    // The dot count turns down shortened forms such as 10.1 before the parser sees them.
    return !text.isEmpty() && !text.contains(QLatin1Char(':')) && text.count(QLatin1Char('.')) == 3
           && a.setAddress(text) && a.protocol() == QAbstractSocket::IPv4Protocol;
}

bool qx::IsIPv6Address(const QString &text)
{
    QHostAddress a;
    return text.contains(QLatin1Char(':')) && a.setAddress(text) && a.protocol() == QAbstractSocket::IPv6Protocol;
}
