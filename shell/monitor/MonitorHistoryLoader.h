#pragma once
// The history run both monitors start from their windows: it loads or packs the history tables of a
// list of sites, one after the other, and saves each site afterwards (its rebuilt current and previous
// values). Progress goes into a ScanProgress: the site line and the step line. A monitor's loader says
// how its sites are read, packed, stopped and saved; the walk, the stop and the lines are here.
//
// A stop reaches the site being worked on (its table walk ends; a stopped pack leaves the table as it
// was) and ends the run without saving that site. The site list is forgotten when the run ends.
//
// The lines go to the window a few times a second (at most once per kLinesPace, the first and the
// last at once), however fast the sites and rows go by: the window shows them four times a second, and
// a hand-over per row would cost more than reading the row.
#include "foundation/threads/ThreadObject.h"
#include "shell/progress/ScanProgress.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace qx {

class MonitorHistoryLoader : public TThreadObject {
public:
    static constexpr std::chrono::milliseconds kLinesPace{250};

    ~MonitorHistoryLoader() override;

    // Also asks the site being worked on to stop its table walk.
    void Stop(bool normal) override;
    // Sites whose table was read or packed in this run.
    int TablesRead() const { return m_tablesRead.load(); }

protected:
    // load: true loads the history (sites already loaded are passed over), false packs it.
    MonitorHistoryLoader(ScanProgress *progress, bool load, QObject *ownerForm);

    bool Loading() const { return m_load; }
    // The step line: the load or the pack text at `percent` (the monitor's callbacks call it).
    void OnLoadHistory(int percent, bool loading);

    // What a monitor's site list does for the run; `i` counts from 0. Called in the worker's thread,
    // but StopSite, which comes from the GUI thread while site `i` is being worked on.
    virtual int SiteCount() const = 0;
    virtual QString SiteAddress(int i) const = 0;
    virtual bool SiteHistoryLoaded(int i) const = 0;
    virtual void LoadSiteHistory(int i) = 0;
    virtual void PackSiteHistory(int i) = 0;
    virtual void StopSite(int i) = 0;
    [[nodiscard]] virtual bool SaveSite(int i, QString *error) = 0;
    virtual void ForgetSites() = 0;
    // The site line after the last site; by default the site line with "Выполнено" for the address.
    virtual void ShowDone(ScanProgress &progress, int total) const;

    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    // The lines as the run has them (worker thread only), and when they last went to the window.
    struct Lines {
        enum Step { None, Loading, Packing };
        QString site;
        int sitePercent = 0;
        Step step = None;
        int stepPercent = 0;
    };
    // Hands the lines to the window when the last hand-over is kLinesPace ago (or none was made).
    void showLines();

    ScanProgress *m_progress;
    bool m_load;
    Lines m_lines;
    std::chrono::steady_clock::time_point m_shown{};
    bool m_anyShown = false;
    std::mutex m_currentLock;
    int m_current = -1;
    std::atomic<int> m_tablesRead{0};
};

// The run over a list of `Site`s that stop with StopLoadHistory() and save with SaveData(QString *);
// the monitor's loader says how one is named, loaded and packed.
template <class Site>
class SiteListHistoryLoader : public MonitorHistoryLoader {
protected:
    SiteListHistoryLoader(ScanProgress *progress, bool load, std::vector<Site *> sites, QObject *ownerForm)
        : MonitorHistoryLoader(progress, load, ownerForm), m_sites(std::move(sites))
    {
    }

    Site *SiteAt(int i) const { return m_sites[size_t(i)]; }
    int SiteCount() const override { return int(m_sites.size()); }
    void StopSite(int i) override { SiteAt(i)->StopLoadHistory(); }
    bool SaveSite(int i, QString *error) override { return SiteAt(i)->SaveData(error); }
    void ForgetSites() override { m_sites.clear(); }

private:
    std::vector<Site *> m_sites;
};

} // namespace qx
