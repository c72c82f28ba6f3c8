#pragma once
// The position scans: every query x column unit of a work list through one TPositionActionPoster.
// TPositionMonitorScaner runs the whole list in one worker thread; TPositionMonitorMultiScaner is a
// thread-runner worker that checks one query (all columns) per item, so several queries run at once.
// A unit that fails (an engine that does not answer, a value not obtained, a script's error) records
// nothing: the error list gets an entry naming the site, the query, the column and the cause, the run's
// failures count it for the summary at the run's end, and the scan goes on. A site that cannot be
// saved ends the run (the single-thread scan) or fails its query (the runner's failure list).
#include "PositionActionPoster.h"

#include "foundation/threads/MultiThreadObject.h"
#include "foundation/threads/ThreadObject.h"
#include "shell/progress/ScanFailures.h"
#include "shell/progress/ScanProgress.h"

#include <QStringList>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

class TEngineUpdatesList;
class TProxySwitcherList;

namespace qx {

// The settings a scan reads when its worker is created (store: TSettingsStore::Instance(), may be none).
struct PositionScanSettings {
    bool changePerQuery = true;
    bool changePerColumn = true;
    bool changePerPage = false;
    bool useWww = true;
    int32_t pause = 800;
    bool useProxyList = false;
    bool skipHidden = false;
    TxmlApiPackeg xml;
    QStringList usesPaths;
    static PositionScanSettings FromStore();
    void ApplyTo(TPositionActionPoster &poster, TProxySwitcherList *proxies) const;
};

// A finished unit, as the drivers print it (worker thread).
using PositionUnitDone = std::function<void(TPositionQueryElement *query, TPositionColumnListElement *column)>;

} // namespace qx

class TPositionMonitorScaner : public TThreadObject {
    Q_OBJECT
public:
    struct Status {
        QString queryLine, valueLine, trafficLine;
        int queryPos = 0, queryCount = 0, valuePos = 0, valueCount = 0;
    };

    TPositionMonitorScaner(TProxySwitcherList *proxies, TEngineUpdatesList *updates,
                           std::vector<TPositionColumnListElement *> columns,
                           std::vector<TPositionQueryElement *> queries, QObject *progressWindow = nullptr);
    ~TPositionMonitorScaner() override;

    void Stop(bool normal) override;
    TPositionActionPoster &Checker() { return *m_checker; }
    Status CurrentStatus() const;
    // The progress window's lines: filled from the status at the end of the run, with the run's
    // message and the window allowed to close (GUI thread).
    void SetProgress(qx::ScanProgress *progress) { m_progress = progress; }
    int64_t Traffic() const { return m_shownTraffic.load(); }
    // What the run could not check; its summary follows the run's message at the end.
    const qx::ScanFailures &Failures() const { return m_failures; }

    qx::PositionUnitDone OnUnitDone;

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    void setStatus(const std::function<void(Status &)> &change);
    void onDownLoad(int64_t received);
    void addTraff(int64_t bytes);
    void setNewPageNumber(int page);

    std::atomic<int64_t> m_shownTraffic{0};
    std::atomic<int64_t> m_finishedTraffic{0};
    std::vector<TPositionQueryElement *> m_queries;
    std::vector<TPositionColumnListElement *> m_columns;
    std::unique_ptr<TPositionActionPoster> m_checker;
    bool m_skipHidden = false;
    TEngineUpdatesList *m_updates;
    QString m_columnName;
    int m_columnNumber = 0;
    mutable std::mutex m_statusLock;
    Status m_status;
    qx::ScanProgress *m_progress = nullptr;
    qx::ScanFailures m_failures;
};

namespace qx {
// The progress window's lines and bars from a scan's status (lines not yet set keep theirs).
void PositionScanProgress(const TPositionMonitorScaner::Status &status, ScanProgress &progress);
} // namespace qx

class TPositionMonitorMultiScaner : public TMultiThreadObject {
    Q_OBJECT
public:
    explicit TPositionMonitorMultiScaner(TMultiThreadItem *row);
    ~TPositionMonitorMultiScaner() override;
    void Stop(bool normal) override;
    TPositionActionPoster &Checker() { return *m_checker; }

    qx::PositionUnitDone OnUnitDone;
    // The run's failures, shared by its workers; none: failed units are only logged.
    qx::ScanFailures *Failures = nullptr;

protected:
    void DoProcess() override;

private:
    std::unique_ptr<TPositionActionPoster> m_checker;
    bool m_skipHidden = false;
    QString m_columnName;
    int m_columnNumber = 0;
};
