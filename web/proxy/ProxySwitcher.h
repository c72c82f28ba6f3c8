#pragma once
// A rotating list of proxy servers kept in an ini file. HTTP clients take the next active proxy before
// a request, so that successive requests go out through different proxies and every active proxy is used
// once per cycle. A list is shared by all worker threads of its service: one mutex guards every pick and
// every change.
//
// Workers never read an item outside the list's lock: they lease the next proxy as a value
// (LeaseNextProxy) and report back through the lease whether it carried the request; a proxy that keeps
// failing is passed over while another active proxy still works.
//
// File: [GeneralSectionInfo] GetType = rotation mode; one section per proxy, named by its identifier,
// with Host, Port, User, Pass (protected), Active, Type.
#include "foundation/core/ElementLists.h"
#include "ProxyLease.h"
#include "ProxyWindowHooks.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <mutex>

class TMemIniFile;
class TProxySwitcherList;

class TProxySwitcherItem : public TElementItemList {
    QX_OBJECT(TProxySwitcherItem, TElementItemList)
public:
    // An empty identifier makes a new one.
    TProxySwitcherItem(TProxySwitcherList *owner, const QString &id = QString());

    void LoadData();
    // 0 Host, 1 Port, 2 User, 3 Pass; each setter writes through to the file when the value changes.
    // A password is stored protected (qx::SecretBox); one that cannot be protected changes nothing
    // (neither the item nor its file: the stored password stays) and gives false with the cause.
    bool SetString(int index, const QString &value, QString *why = nullptr);
    void SetBool(int index, bool value);
    void SetFType(uint8_t type);
    void Delete();
    // The item's values, copied under its list's lock.
    qx::ProxyLease Lease() const;
    // Why the stored password did not open (Pass is then empty), until a new one is set.
    const QString &PasswordProblem() const { return m_passProblem; }

    QString Host;
    QString Port;
    QString User;
    QString Pass;
    bool Active = false;
    uint8_t Type = 0; // 0 HTTP, 1 SOCKS4, 2 SOCKS5

private:
    friend class TProxySwitcherList;
    TProxySwitcherList *list() const;
    // Takes a password whose protected text is `sealed`, writing it through.
    void takePassword(const QString &plain, const QString &sealed);
    // Why the stored password did not open (Pass is then empty) until a new one is set; leases carry it.
    QString m_passProblem;
};

class TProxySwitcherList : public TElementsListx {
    QX_OBJECT(TProxySwitcherList, TElementsListx)
public:
    // Answers whether to go on; gets the caller's value and a percentage 0..100.
    using ProgressFn = std::function<bool(void *value, int percent)>;

    // An empty file name means the default list projects/freeTemp/pxListTemp.ini.
    explicit TProxySwitcherList(const QString &fileName = QString(), bool load = false);
    ~TProxySwitcherList() override;

    void LoadProxyList(const ProgressFn &progress = nullptr, void *value = nullptr);
    void Stop() { m_loading = false; }
    // The next proxy by the rotation mode. The item may be edited or deleted by the proxy window at any
    // time: read it only while holding Lock(), or use LeaseNextProxy.
    TProxySwitcherItem *GetNextProxy();
    // The next proxy as a value copied under the lock; a direct lease when the list gives none.
    qx::ProxyLease LeaseNextProxy();
    // Outcomes the leases reported, by item identifier.
    const std::shared_ptr<qx::ProxyReports> &Reports() const { return m_reports; }
    // None when the same proxy (host, port, user, password and type, exact) is already listed (`why`
    // stays empty), or when its password cannot be protected (`why` gets the cause; nothing is added).
    TProxySwitcherItem *AddNewProxy(const QString &host, const QString &port, uint8_t type, const QString &user,
                                    const QString &password, bool active, QString *why = nullptr);
    // Many proxies at once, in one pass: each unless the very same proxy is listed or came before it in
    // the batch; one whose password cannot be protected is left out (`refused` counts them, `why` gets
    // the first cause). The items added, in order. The file is written once.
    QVector<TProxySwitcherItem *> AddNewProxies(const QVector<qx::ProxyCheckEntry> &proxies, bool active,
                                                int *refused = nullptr, QString *why = nullptr);
    void DeleteProxy(int32_t index);
    // The proxies at these indexes (any order), in one pass; the file is written once.
    void DeleteProxies(const QList<int32_t> &indexes);
    // While a batch lives, changes to the list and its items stay in memory; the file is written once,
    // when the last batch ends (a change to thousands of proxies writes it once, not once a proxy).
    class Batch {
    public:
        explicit Batch(TProxySwitcherList &list);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        TProxySwitcherList &m_list;
    };
    void SetfGetType(uint8_t mode);
    // Opens the proxy list window for this list (through the hook of ProxyWindowHooks.h).
    void ShowControllerWindow();
    uint8_t GetType() const { return m_mode; }

    bool CheckForTempList(const TProxySwitcherItem *item) const;
    bool AddInTempList(TProxySwitcherItem *item);
    void DeleteFromTempData(const TProxySwitcherItem *item);
    void RestoryDobleIgnoreList();

    TProxySwitcherItem *Proxy(int32_t index) const { return static_cast<TProxySwitcherItem *>(GetItem(index)); }
    // Whether a request could go through the list: some proxy server of it is ticked (active).
    bool HasActiveProxy() const;
    TProxySwitcherItem *Current() const { return m_current; }
    const QString &FileName() const { return m_fileName; }
    bool Loaded() const { return m_loaded; }
    void SetUse(bool use) { m_use = use; }
    bool Use() const { return m_use; }
    std::recursive_mutex &Lock() const { return m_lock; }

    static QString DefaultFileName();

private:
    friend class TProxySwitcherItem;
    void writeValue(const QString &section, const QString &key, const QString &value);
    void writeValues(const QString &section, const QList<std::pair<QString, QString>> &values);
    QString readValue(const QString &section, const QString &key, const QString &def) const;
    void eraseSection(const QString &section);
    // `answering`: the end of a batch over tens of thousands of proxies in the GUI thread, whose
    // windows go on answering while the file is written.
    void saveFile(bool answering = false);
    // A new identifier, unique in the file and in the list (`taken`, when given, holds the identifiers
    // of the list); `when`, when given, is the time stamp it is made from.
    QString newIdentifier(const QSet<QString> *taken = nullptr, const QString &when = QString()) const;
    static QString timeStamp();
    using Filter = std::function<bool(const TProxySwitcherItem *)>;
    TProxySwitcherItem *pickWalk(bool forward, const Filter &usable);
    TProxySwitcherItem *pickRandom(const Filter &usable);
    bool hasActive(const Filter &usable = nullptr) const;
    TProxySwitcherItem *nextLocked();

    std::unique_ptr<TMemIniFile> m_ini;
    QString m_fileName;
    QSet<QString> m_used; // identifiers handed out in this cycle
    int m_batches = 0;
    bool m_unsaved = false;
    QStringList m_erased; // sections erased while a batch lives
    std::atomic<bool> m_loading{false};
    uint8_t m_mode = 0;
    TProxySwitcherItem *m_current = nullptr;
    std::atomic<bool> m_use{true};
    bool m_loaded = false;
    mutable std::recursive_mutex m_lock;
    std::shared_ptr<qx::ProxyReports> m_reports = std::make_shared<qx::ProxyReports>();
};
