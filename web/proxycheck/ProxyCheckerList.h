#pragma once
// The proxy checker's list and the settings of its checks; the check of one proxy is qx::ProxyChecker's.
// The list's own checker serves a check of one proxy at a time (a quick check); a run makes its own.
#include "ProxyChecker.h"
#include "ProxyCheckerItem.h"
#include "foundation/core/ElementLists.h"
#include "web/proxy/ProxyWindowHooks.h"

#include <QImage>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class TValParameterClass;
class TProxySwitcherList;

namespace qx {
class KeepAnswering;
} // namespace qx
class TProxyCheckerList : public TElementsListx {
    QX_OBJECT(TProxyCheckerList, TElementsListx)
public:
    TProxyCheckerList();
    ~TProxyCheckerList() override;

    // None when the very same proxy (host, port, user, password and type, exact text) is listed.
    TProxyCheckerItem *AddServer(const QString &host, const QString &port, const QString &user,
                                 const QString &pass, uint8_t type);
    // Adds the proxies in order, each unless the very same one is listed or came before it in the batch;
    // the items added. One pass over the list, however many come; the windows answer between proxies
    // (through `answering` when the caller's work goes on with it).
    QVector<TProxyCheckerItem *> AddServers(const QVector<qx::ProxyCheckEntry> &proxies,
                                            qx::KeepAnswering *answering = nullptr);
    TProxyCheckerItem *Item(int32_t index) const { return static_cast<TProxyCheckerItem *>(GetItem(index)); }

    // Checks one proxy with the list's settings; blocks on the calling thread. True when the proxy works.
    bool CheckProxyServer(TProxyCheckerItem *item);
    // Cuts a running check of the list's own checker short (any thread): the item stays untested.
    void Abort();
    // Asked as each check starts, after it can be aborted: true ends the check at once (a run being stopped).
    void SetCancelled(std::function<bool()> cancelled) { m_checker->SetCancelled(std::move(cancelled)); }
    void SetfTimeOut(int32_t ms) { fTimeOut = ms; }
    int32_t TimeOut() const { return fTimeOut; }
    // The settings as a check takes them.
    qx::ProxyCheckOptions CheckOptions() const;

    bool CanDisplayPic(const QString &fileName) { return qx::CanDisplayPicture(fileName); }
    static bool LoadPictureFile(const QString &fileName, QImage &bitmap, int maxWidth);
    static void RescaleImage(const QImage &source, QImage &bitmap, int size);

    TValParameterClass *Parameter() const { return m_checker->Parameter(); }
    bool InCheck() const { return m_checker->InCheck(); }

    QString FFlagsFolder;
    bool FUseGeoLocation = true;
    bool FUseConnectTest = false;
    QString FConnectHost;
    QString FConnectPort = QStringLiteral("80");
    TProxySwitcherList *FGeoProxyList = nullptr;

    void SetCheckTarget(const qx::ProxyCheckTarget &target) { m_target = target; }
    const qx::ProxyCheckTarget &CheckTarget() const { return m_target; }

private:
    std::unique_ptr<qx::ProxyChecker> m_checker;
    int32_t fTimeOut = 15000;
    qx::ProxyCheckTarget m_target;
};

// The status code of an HTTP status line; 0 when it holds none.
int GetAnswerCode(const QString &line);
