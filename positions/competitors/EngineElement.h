#pragma once
// One competitor-search engine: its regions, its request side (query link, script, method, time-out and
// the proxy of its own HTTP client) and the competitor-view settings, with the engine record it is stored
// as in a section file (the section's name is the engine's name).
#include "foundation/core/TObject.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class THttpClass;
class TStreamEx;

class TRegionEngineItem : public TObject {
    QX_OBJECT(TRegionEngineItem, TObject)
public:
    QString FText;  // the region's name as the user sees it
    QString fValue; // what goes into the query link for "[region]"
    void SetFText(const QString &v) { FText = v; }
    void SetfValue(const QString &v) { fValue = v; }
};

// Owns its regions.
class TRegionEngineList : public TObject {
    QX_OBJECT(TRegionEngineList, TObject)
public:
    TRegionEngineList() = default;
    ~TRegionEngineList() override { Clear(); }
    TRegionEngineList(const TRegionEngineList &) = delete;
    TRegionEngineList &operator=(const TRegionEngineList &) = delete;
    // Takes the item; a null item is ignored.
    void Add(TRegionEngineItem *item);
    void Clear();
    void Cleanup() { Clear(); }
    int GetCount() const { return int(m_items.size()); }
    TRegionEngineItem *GetItem(int index) const;

private:
    std::vector<TRegionEngineItem *> m_items;
};

// The proxy an engine's record stores.
struct TEngineProxy {
    QString Host, Port, User, Pass;
};

class TEngineSourceData : public TObject {
    QX_OBJECT(TEngineSourceData, TObject)
public:
    TEngineSourceData();
    ~TEngineSourceData() override;
    TEngineSourceData(const TEngineSourceData &) = delete;
    TEngineSourceData &operator=(const TEngineSourceData &) = delete;

    // The engine's own HTTP client (favicon look-up off), made at the first call with the stored proxy:
    // a list of thousands of engines holds no connection handles for the few a run queries. From then
    // on its proxy host, port, user and password fields are the engine's proxy.
    THttpClass *Http();
    bool HasHttp() const;
    // The engine's proxy: the client's fields once it exists, else the record's.
    TEngineProxy Proxy() const;
    void SetProxy(const TEngineProxy &proxy);

    QString fScript;
    QString fQueryLink; // "[query_text]", "[region]", "[max_results_get]"
    QString fStatus;    // empty: "обработка поисковика: %s"
    QString fQuery = QStringLiteral("GET");
    int32_t fTimeOut = 5000;
    bool fUseProxy = false;

    void SetfScript(const QString &v) { fScript = v; }
    void SetfQueryLink(const QString &v) { fQueryLink = v; }
    void SetfStatus(const QString &v) { fStatus = v; }
    void SetfQuery(const QString &v) { fQuery = v; }
    void SetfTimeOut(int32_t v) { fTimeOut = v; }
    void SetfUseProxy(bool v) { fUseProxy = v; }

    // The proxy password as stored in the record: protected by qx::SecretBox. A stored value that
    // cannot be opened (another user's key, an older file's platform-protected bytes) reads as an empty
    // password and is written back as it was, unless the password was changed meanwhile. A plain
    // password of an older file reads as it stands and is protected when written again.
    void SetStoredProxyPass(const QString &stored);
    // A password that has to be protected anew and cannot be (the key of stored secrets cannot be read
    // or made) gives "" with `ok` false and the cause in `why`: the record must not be stored then.
    QString StoredProxyPass(bool *ok = nullptr, QString *why = nullptr) const;
    // Why the stored proxy password could not be read back, while the engine names a proxy and no new
    // password was given; empty otherwise. A search run ends at such an engine with it.
    QString ProxyPasswordProblem() const;

private:
    mutable std::mutex m_httpLock; // the client's making; the proxy until then
    std::unique_ptr<THttpClass> m_http;
    TEngineProxy m_proxy; // until the client is made
    QString m_storedPass; // as read from the record
    QString m_readPass;   // the password it gave
    bool m_keepStored = false; // a stored value that could not be opened
    QString m_passProblem;     // why it could not be opened
};

class TEngineElementItem : public TObject {
    QX_OBJECT(TEngineElementItem, TObject)
public:
    TEngineElementItem();
    ~TEngineElementItem() override;
    TEngineElementItem(const TEngineElementItem &) = delete;
    TEngineElementItem &operator=(const TEngineElementItem &) = delete;

    QString fName;
    QString fHost; // without scheme; names the icon file
    TRegionEngineList fRegions;
    TEngineSourceData fSourceData;
    TRegionEngineItem *fSelectedRegion = nullptr; // one of fRegions, or none
    int32_t fLimitLookSites = 20;
    int32_t fCountOfReturnConcurents = 10;
    uint8_t fGetConcurentsFrom = 1; // 0 the first, 1 before the site's position, 2 after it
    bool fUseOnlyHosts = false;
    QString fFileName; // projects/engines/fposengines.bin
    // The current run (not stored).
    QString fCurrentQueryLink;
    QString fPostedURL;
    QString fPostedQuery;
    bool fOnlyPositionCheck = false;

    void SetfLimitLookSites(int32_t v) { fLimitLookSites = v; }
    void SetfCountOfReturnConcurents(int32_t v) { fCountOfReturnConcurents = v; }
    void SetfGetConcurentsFrom(uint8_t v) { fGetConcurentsFrom = v; }
    void SetfUseOnlyHosts(bool v) { fUseOnlyHosts = v; }

    // The engine record at the stream's position. `forExport` writes the proxy password empty. False
    // (the cause, naming the proxy, in `error`) when the proxy password cannot be protected: the record
    // then lacks it and must not be stored.
    bool WriteDataToStream(TStreamEx &stream, bool forExport = false, QString *error = nullptr) const;
    // Stores the engine as section fName of `fileName` (fFileName when empty). A blank name writes
    // nothing and succeeds. False with the reason in `error` when the file cannot be opened or saved.
    [[nodiscard]] bool SaveEngine(const QString &fileName = QString(), QString *error = nullptr) const;
    // Erases section fName of fFileName and its section of fposindex.ini beside it (order, check and
    // trust); the icon stays. False with the reason when a file cannot be written.
    [[nodiscard]] bool DeleteEngine(QString *error = nullptr) const;

    // The engine of a record read from the stream's position, named `sectionName`, or none when the
    // record is not valid (a failed marker, a region without a name, a record cut short).
    static std::unique_ptr<TEngineElementItem> CreateNewEngineMashine(const QString &sectionName, TStreamEx &stream);
};
