#pragma once
// One proxy of the checker's list and the result of its last check.
#include "foundation/core/ElementLists.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

class TProxyCheckerList;

class TProxyCheckerItem : public TElementItemList {
    QX_OBJECT(TProxyCheckerItem, TElementItemList)
public:
    explicit TProxyCheckerItem(TProxyCheckerList *list);
    ~TProxyCheckerItem() override;

    // Checks this proxy with its list's check.
    bool CheckProxyServer();
    // Forgets the result of a finished check; an untested item is left alone.
    void RestoreChecking();
    // 0: the host becomes the found IPv4 address; 1: the host becomes the found host name. The result
    // is forgotten after a change.
    void ReplaceHostTo(int mode);
    // Clears every result field (the check's own reset, tested or not).
    void ClearResult();

    QString FHost;
    QString FPort;
    QString FUser;
    QString FPass;
    QString FErrorText;
    QString FLocalIP;
    QString FLocalPort;
    QString FGeoPlace;
    QString FIP;
    uint8_t FProxyType = 0;
    double FResponseTime = -1;
    std::unique_ptr<QImage> FFlagPicture;
    bool FWorks = false;
    QString FHostName;
    bool FTested = false;
};

namespace qx {

// True for a dotted IPv4 address.
bool IsIPv4Address(const QString &text);
// True for an IPv6 address.
bool IsIPv6Address(const QString &text);

} // namespace qx
