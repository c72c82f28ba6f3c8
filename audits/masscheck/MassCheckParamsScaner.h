#pragma once
// The worker of one runner row of a mass check: for each row the runner hands it, optionally tests that
// the URL answers (taking the site's favicon), then fetches every column of the run through its own
// parameter fetcher and stores the values in the row. A catalogue fetch that failed stores nothing and
// leaves its column's name and cause in the row's error text; the other columns go on.
//
// The runner's queue holds TMassCheckParamsRow pointers, its extra list the TMassCheckParamsColumn
// pointers and its proxy object the run's TProxySwitcherList (or none).
#include "StopPause.h"
#include "foundation/threads/MultiThreadObject.h"
#include "settings/SettingsStore.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <stop_token>

class TValParameterClass;

namespace qx {

// The settings a mass-check run reads when it starts.
struct MassCheckSettings {
    QString sleep = QStringLiteral("1500");
    bool noCheckHidden = true;
    bool checkExists = true;
    QString timeOut = QStringLiteral("15000");
    QString threadsCount = QStringLiteral("5");
    bool useProxyList = false;
    TxmlApiPackeg xmlApi;

    static MassCheckSettings FromSnapshot(const TSettingsSnapshot &snapshot);
    // From the program's store (the defaults without one).
    static MassCheckSettings FromStore();
};

// The pause text: a whole number, else 1000; a negative pause is 0.
int64_t MassCheckPause(const QString &text);
// The worker count text: a whole number above 0, else 5.
int MassCheckThreadsCount(const QString &text);

} // namespace qx

class TMassCheckParamsScaner : public TMultiThreadObject {
    Q_OBJECT
public:
    TMassCheckParamsScaner(TMultiThreadItem *row, const qx::MassCheckSettings &settings);
    ~TMassCheckParamsScaner() override;

    // Stops the fetcher first, then the pause and the worker.
    void Stop(bool normal) override;

    TValParameterClass &Fetcher() { return *m_fetcher; }
    int64_t PauseMs() const { return m_pause; }
    bool SkipHidden() const { return m_skipHidden; }
    bool TestUrlFirst() const { return m_testUrl; }

protected:
    void PrepereToAction() override;
    void DoProcess() override;
    // HTTP progress of the fetcher's client: the body received so far.
    void OnStat(int64_t loaded);

private:
    [[nodiscard]] bool stopped() const;

    std::unique_ptr<TValParameterClass> m_fetcher;
    int64_t m_pause = 1000;
    bool m_skipHidden = true;
    bool m_testUrl = true;
    qx::MassCheckSettings m_settings;
    std::stop_source m_stop;
    qx::StopPause m_sleep;
};
