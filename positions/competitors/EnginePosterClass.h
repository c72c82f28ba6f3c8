#pragma once
// One competitor-search run on a thread of its own: for every checked engine of the tree, the query
// link filled in, the engine's result page fetched with its own client and the engine's script run over
// it; each site the script reports gets its icon, citation index and PageRank and becomes a result row.
//
// Engine scripts come from outside and run with the program's rights: before any request the run asks
// the window once about the checked engines whose script the user has not agreed to (Yes: trust and
// run them, No: skip them this run, Cancel: no run). The tree changes in the GUI thread only; result
// rows and status texts are posted there as values.
//
// The destructor stops the run and waits for its thread, serving its GUI-thread steps.
#include "foundation/threads/ReleasedThread.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>

class TProxySwitcherList;
class TValParameterClass;
class TEngineElementItem;

namespace qx {

class EngineTreeModel;
struct EngineResultValues;
class TScriptExecClass;

struct CompetitorRunInputs {
    QString site, query; // as the user typed them
    bool onlyPosition = false;
};

enum class TrustAnswer { Yes, No, Cancel };

// The window's half of a run, all in the GUI thread.
class EnginePosterView {
public:
    virtual ~EnginePosterView() = default;
    // Reads the site and query boxes and the only-position box, and locks the controls.
    virtual CompetitorRunInputs PrepereToPostEngines() = 0;
    // The engines named in `question` have scripts the user has not agreed to.
    virtual TrustAnswer AskTrust(const QString &question, const QStringList &engines) = 0;
    // An engine left out of this run because its script was not agreed to.
    virtual void SkippedEngine(const QString & /*name*/) {}
    virtual void DoShowStatus(const QString & /*text*/) {}
    // A result row was added under engine row `engineRow`.
    virtual void PDoOnGetURL(int /*engineRow*/, int /*resultRow*/) {}
    virtual void SetNewLink(int /*engineRow*/, const QString & /*link*/) {}
    // The run's end: `status` is its error or stop text, or "Анализ завершен..".
    virtual void FinishedPostEngines(const QString & /*status*/) {}
};

// The site address as the run sends it: lower-cased, then every byte below 33 or above 126 and each of
// "%<>[\]^_`{|}~ written as %XX.
QString EncodeSiteAddress(const QString &site);
// The query as the run sends it: UTF-8, every byte outside the unreserved set as %XX.
QString EncodeQueryText(const QString &query);
// A combo box's history, most recent first, at most 14 entries.
void PushComboHistory(QStringList &history, const QString &text);
// An engine's query link with its placeholders filled.
QString BuildQueryLink(const TEngineElementItem &engine, const QString &encodedQuery);

} // namespace qx

class TEnginePosterClass : public qx::ReleasedThread {
    Q_OBJECT
public:
    // `proxies` may be none (requests go direct). `folder`: the engines folder (projects/engines/ of
    // the data root when empty), whose fposindex.ini holds the engines' trust.
    TEnginePosterClass(qx::EngineTreeModel *model, TProxySwitcherList *proxies, qx::EnginePosterView *view,
                       const QString &folder = QString());
    ~TEnginePosterClass() override;

    void ProcessPost() { Release(); }
    void Stop();
    void ActionStop() { Stop(); }
    QString StatusText() const;

protected:
    void Job() override;

private:
    struct Shared;
    bool PrepereToPostEngines();
    bool ProcessActionPostEngine();
    void DoOnGetURL(int32_t position, const QString &url, const QString &title, bool getIcon, bool isMyItem);
    void DoOnNewStatus(const QString &text);
    void DoSetNewLink(const QString &link);
    void ShowStatus(const QString &text);
    void setStatus(const QString &text);
    void setStatusIfRunning(const QString &text);

    std::shared_ptr<Shared> m_shared; // what posted steps reach, alive as long as the poster
    TProxySwitcherList *m_proxies;
    QString m_folder;
    std::unique_ptr<qx::TScriptExecClass> m_script;
    std::unique_ptr<TValParameterClass> m_fetcher;
    std::stop_source m_stop;
    mutable std::mutex m_lock;
    QString m_status;
    // the run
    QString m_site, m_query;
    bool m_onlyPosition = false;
    std::set<const TEngineElementItem *> m_skipped;
    int m_currentRow = -1;
    TEngineElementItem *m_engine = nullptr;
    QString m_freeTemp;
};
