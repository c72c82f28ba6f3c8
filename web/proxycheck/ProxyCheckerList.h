#pragma once
// The proxy checker's list and the check of one proxy: connect (through the SOCKS handshake for SOCKS
// proxies), optionally ask an HTTP proxy for a CONNECT tunnel and test its answer code, then find the
// server's address, name, location and flag. One socket, fetcher and stopwatch serve every check.
#include "ProxyCheckerItem.h"
#include "foundation/core/ElementLists.h"
#include "foundation/core/TimeGetClass.h"
#include "web/proxy/ProxyWindowHooks.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>

class TValParameterClass;
class TProxySwitcherList;

namespace qx {
class ProxyCheckSocket;
}

class TProxyCheckerList : public TElementsListx {
    QX_OBJECT(TProxyCheckerList, TElementsListx)
public:
    TProxyCheckerList();
    ~TProxyCheckerList() override;

    // None when the very same proxy (host, port, user, password and type, exact text) is listed.
    TProxyCheckerItem *AddServer(const QString &host, const QString &port, const QString &user,
                                 const QString &pass, uint8_t type);
    // Adds the proxies in order, each unless the very same one is listed or came before it in the batch;
    // the items added. One pass over the list, however many come.
    QVector<TProxyCheckerItem *> AddServers(const QVector<qx::ProxyCheckEntry> &proxies);
    TProxyCheckerItem *Item(int32_t index) const { return static_cast<TProxyCheckerItem *>(GetItem(index)); }

    // Checks one proxy; blocks on the calling thread. True when the proxy works.
    bool CheckProxyServer(TProxyCheckerItem *item);
    // Cuts a running check short (any thread): the item stays untested.
    void Abort();
    // Asked as each check starts, after it can be aborted: true ends the check at once (a run being stopped).
    void SetCancelled(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    void SetfTimeOut(int32_t ms);
    int32_t TimeOut() const { return fTimeOut; }

    bool CanDisplayPic(const QString &fileName);
    bool LoadPictureFile(const QString &fileName, QImage &bitmap, int maxWidth);
    static void RescaleImage(const QImage &source, QImage &bitmap, int size);

    TValParameterClass *Parameter() const { return FParameter.get(); }
    bool InCheck() const { return FInCheck.load(); }

    QString FFlagsFolder;
    bool FUseGeoLocation = true;
    bool FUseConnectTest = false;
    QString FConnectHost;
    QString FConnectPort = QStringLiteral("80");
    TProxySwitcherList *FGeoProxyList = nullptr;

private:
    bool check(TProxyCheckerItem *item);
    void locate(TProxyCheckerItem *item);

    std::unique_ptr<qx::ProxyCheckSocket> FSocket;
    std::unique_ptr<TValParameterClass> FParameter;
    int32_t fTimeOut = 0;
    std::atomic<bool> FInCheck{false};
    TTimeGetClass FStopwatch;
    bool FExtensionsReady = false;
    QStringList FExtensions;
    std::function<bool()> m_cancelled;
};

// The status code of an HTTP status line; 0 when it holds none.
int GetAnswerCode(const QString &line);
