#pragma once
// The measuring of one column of one site, shared by the single- and multi-thread scans: the skip
// rules, the proxy choice, the pause (a wait that a stop ends), the fetch or script, and the value
// stored in the site. A fetch that failed is no measurement: nothing is stored, the error list gets an
// entry naming site, column and cause, the run's failures count it, and the scan goes on.
//
// Lives in the worker's thread; Stop may come from any thread.
#include "MonitorScriptHost.h"
#include "ScanSettings.h"
#include "web/proxy/ProxyLease.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

class TColumnListElement;
class TURLListElement;
class TValParameterClass;
class TProxySwitcherList;
class TThreadObject;

namespace qx {

class ScanFailures;

// One stored value or failure, for the run's observer (worker thread).
struct ScanEvent {
    QString host;
    QString title;
    QString value; // the stored value as text (empty for a failure)
    QString date;
    QString error; // empty for a stored value
};

class ColumnMeasurer {
public:
    enum class Outcome { Skipped, Nothing, Stored, Failed, Stopped };

    ColumnMeasurer(const ScanSettings &settings, TProxySwitcherList *proxies, bool favicons);
    ~ColumnMeasurer();

    TValParameterClass &Fetcher() { return *m_fetcher; }
    // Engine captchas met by the fetcher are asked of the user through `owner`'s synchronisation.
    void SetCaptchaOwner(TThreadObject *owner);
    const ProxyLease &CurrentProxy() const { return m_proxy; }
    void SetSite(TURLListElement *site);
    // Throws the non-numeric text or the script host's message: they end the run.
    Outcome Measure(TURLListElement *site, TColumnListElement *column, const QString &today);
    void Stop();
    bool Stopped() const { return m_stop.stop_requested(); }

    std::function<void(int64_t bytes)> onTraffic; // bytes of a finished built-in fetch or a script
    std::function<void(const ScanEvent &)> onEvent;
    bool countResponseSizes = true;
    ScanFailures *failures = nullptr; // the run's, for its summary; none: not counted

private:
    void chooseProxy();
    [[nodiscard]] bool pause();
    QString runScript(const QString &script);
    void failed(TURLListElement *site, TColumnListElement *column, const QString &why);

    ScanSettings m_settings;
    TProxySwitcherList *m_proxies;
    std::unique_ptr<TValParameterClass> m_fetcher;
    std::unique_ptr<MonitorScriptHost> m_script;
    std::mutex m_scriptLock;
    ProxyLease m_proxy;
    std::stop_source m_stop;
    std::mutex m_waitLock;
    std::condition_variable m_wake;
};

// Where a worker keeps the measurer of its run, so that its Stop (from another thread) reaches it.
class MeasurerSlot {
public:
    class Held {
    public:
        explicit Held(MeasurerSlot &slot) : m_slot(slot) {}
        ~Held() { m_slot.set(nullptr); }
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;

    private:
        MeasurerSlot &m_slot;
    };
    // Puts `measurer` into the slot until the answer ends.
    [[nodiscard]] std::unique_ptr<Held> Hold(ColumnMeasurer *measurer)
    {
        set(measurer);
        return std::make_unique<Held>(*this);
    }
    // Stops the measurer in the slot, when there is one.
    void Stop()
    {
        std::lock_guard guard(m_lock);
        if (m_measurer)
            m_measurer->Stop();
    }

private:
    void set(ColumnMeasurer *measurer)
    {
        std::lock_guard guard(m_lock);
        m_measurer = measurer;
    }
    std::mutex m_lock;
    ColumnMeasurer *m_measurer = nullptr;
};

extern const char *const kNonNumericScriptText;

} // namespace qx
