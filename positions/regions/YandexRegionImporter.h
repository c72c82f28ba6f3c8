#pragma once
// Reads the regions (name and code) a search engine offers for narrowing its results, from one page or
// data file of that engine, and hands each region to the owner's callback in document order. Every
// import runs on the caller's thread; Stop may come from any thread and ends the fetch under way.
//
// Failures stay silent: a failed fetch or a page without the expected element gives no callback.
// Only the Yandex import obeys a false answer of the callback; the others go through their list.
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>

namespace qx {
class TSettingsStore;
// The endpoints of the region sources, registered with the store so that they can be pointed elsewhere.
void RegisterRegionEndpoints(TSettingsStore &store);
} // namespace qx

class TYandexRegionImporter {
public:
    // name, code; false: stop (the Yandex import only).
    using TGetRegion = std::function<bool(const QString &name, const QString &code)>;

    TYandexRegionImporter();
    ~TYandexRegionImporter();
    TYandexRegionImporter(const TYandexRegionImporter &) = delete;
    TYandexRegionImporter &operator=(const TYandexRegionImporter &) = delete;

    static TYandexRegionImporter *Create() { return new TYandexRegionImporter(); }

    void Stop();
    bool Running() const { return m_running.load(); }

    void ActionGetRegions();
    void GetGoogleRegions();
    void GetGoogleRegionsEn();
    void GetMSNRegions();
    void GetYahooRegions();
    void GetYahooRegionsEn();
    void GetAportRegions();

    TGetRegion OnGetRegion;

    // Sets the running flag for a parse of a page fetched elsewhere, as an import does before its fetch;
    // false without a callback.
    bool BeginParse() { return begin(); }
    // The parsing halves, on a page already fetched (callback and running flag as for an import).
    void ParseYandex(const QString &body);
    void ParseGoogle(const QString &body);
    void ParseSelect(const QString &body, const QStringList &names, const QStringList &values);
    void ParseAport(const QString &body);

private:
    // The page at the endpoint `endpoint` + `path`, or empty when the fetch failed or was stopped.
    bool fetch(const char *endpoint, const char *path, QString &body);
    bool begin();
    void optionsOf(const QString &text);

    std::atomic<bool> m_running{false};
    std::mutex m_stopLock;
    std::stop_source m_stop;
};
