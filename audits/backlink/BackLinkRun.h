#pragma once
// A back-link check run: the pages at status 0 of a list, checked by up to N workers of the thread
// runner, each with its own page scanner. The run starts with one worker and grows by one each time a
// worker that has checked a page takes another, up to the maximum. An abort stops every worker; a page
// interrupted in its check reads not checked again.
#include "BackLinkScaner.h"
#include "foundation/core/ObjList.h"
#include "foundation/threads/MultiThreadObject.h"
#include "settings/SettingsStore.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TThreadsListAction;
class TProxySwitcherList;

namespace qx {

// What every worker of a run gets: the check link text, the checker's four options, the settings'
// accepted MIME types (empty: every type) and connection time-out text ([ConnectData] TimeOut, in
// milliseconds; used when it is a whole number), the XML search API account, captcha handling and the
// checker's proxy list (shared, not owned).
struct BackLinkRunParams {
    QString linkText;
    bool ignoreBreaks = false;
    bool sendAsUtf8 = false;
    bool doEncoded = false;
    bool useProxy = false;
    QStringList mimeTypes;
    QString timeOut;
    TxmlApiPackeg xmlApi;
    bool interactiveCaptcha = true;
    TProxySwitcherList *proxyList = nullptr;

    // The settings' part (MIME types, time-out, XML account) from the settings store.
    static BackLinkRunParams FromStore(const TSettingsStore &store);
};

} // namespace qx

class TBackLinkCheckThreadObject : public TMultiThreadObject {
    Q_OBJECT
public:
    TBackLinkCheckThreadObject(TMultiThreadItem *row, const qx::BackLinkRunParams &params);
    ~TBackLinkCheckThreadObject() override;

    // The scanner stops its request at once, then the worker stops.
    void Stop(bool normal) override;
    TBackLinkCheckScaner &Scanner() const { return *m_scanner; }

protected:
    void DoProcess() override;

private:
    std::unique_ptr<TBackLinkCheckScaner> m_scanner;
};

class TCheckLinkSetOnUrlAction : public QObject {
    Q_OBJECT
public:
    using WorkerFactory = std::function<TMultiThreadObject *(TMultiThreadItem *row, const qx::BackLinkRunParams &)>;

    // Throws std::runtime_error "No pages for scaning.." when no page is at status 0. The pages stay
    // the caller's and must outlive the run.
    TCheckLinkSetOnUrlAction(const std::vector<TBackLinkCheckListItem *> &pages, int maxThreads,
                             const qx::BackLinkRunParams &params, QObject *parent = nullptr);
    ~TCheckLinkSetOnUrlAction() override;

    // Makes the workers (a worker that cannot be made is skipped); by default TBackLinkCheckThreadObject.
    void SetWorkerFactory(WorkerFactory factory) { m_factory = std::move(factory); }

    void Start();
    // The user's abort ("Остановка.." in every row, the abort message once at the end).
    void Abort();

    TThreadsListAction &Runner() const { return *m_runner; }
    bool Finished() const;

signals:
    void RunFinished();
    void RowsChanged();

private:
    TObjList m_queue;
    qx::BackLinkRunParams m_params;
    WorkerFactory m_factory;
    std::unique_ptr<TThreadsListAction> m_runner;
};
