#pragma once
// The list of the sitemap's site projects: owns them, their list file mUlList.ini, the service options
// (SM1-SM10 of the settings), the running-job count with its two events, the completion-action code and
// the session log of crawl errors (session_log.log).
#include "SiteMapItemNew.h"
#include "SiteMapNewCompleteAction.h"

#include "foundation/core/ElementLists.h"
#include "shell/sections/SiteSections.h"
#include "foundation/ini/IniFile.h"

#include <QFile>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace qx {
class TSettingsSnapshot;
}
class TSiteMapScanerItem;
class TThreadObject;

struct TSiteMapServiceOptions {
    int MaxScanThreads = 5;
    bool KeepStartPagesPriority = true;
    bool WwwSameHost = true;
    bool HostLinksWithoutProtocol = true;
    bool OutsideHeadersOnly = true;
    bool SlashDirsSame = false;
    bool UseProxyList = false;
    bool DeleteFilesWithSite = true;
    bool DropJobOnCriticalError = false;
    bool KeepSessionLog = true;
    int TimeoutMs = 15000; // ConnectData/TimeOut: the crawl's HTTP time-out
};

class TSiteMapItemsNew : public TElementsListx {
    QX_OBJECT(TSiteMapItemsNew, TElementsListx)
public:
    // `dataRoot` holds projects/ (with a trailing '/'); empty: the program's data root. The window
    // hands in its sections; without them the list keeps its own, loaded from mr_sectlist.bin.
    explicit TSiteMapItemsNew(const QString &dataRoot = QString(), TSiteMapNewSections *sections = nullptr);
    ~TSiteMapItemsNew() override;

    const QString &Folder() const { return m_folder; }
    const QString &TempFolder() const { return m_tempFolder; }
    TSiteMapNewSections *Sections() const { return m_sections; }

    // The list file; every access holds the ini lock (projects save from crawl threads).
    std::unique_lock<std::mutex> LockIni() { return std::unique_lock<std::mutex>(m_iniLock); }
    TMemIniFile &ListFile() { return m_ini; }
    // Writes the list file now. False when it could not be written.
    [[nodiscard]] bool FlushIni(QString *error = nullptr);

    // Reads every project of the list file (all but "DEFOPTLIST") and counts each into the all-sites
    // section. A project whose binary file is damaged keeps what could be read; one whose file cannot
    // be read at all, or whose entry has no address, is left out (its files and entry untouched) and
    // listed in the answer. `step` hears the
    // number (from 1) of each list-file section before it is read and the section count; false from
    // it ends the loading there. It may run in a loader thread: a project left out goes in the GUI
    // thread, after the steps that thread queued before it.
    // A project listed whose binary file is missing or empty is loaded with its defaults and named too,
    // with `Shown` set and a whole sentence in `Error`.
    struct TSkippedProject {
        QString Id;
        QString Error;
        bool Shown = false;
    };
    using LoadStep = std::function<bool(int number, int count)>;
    QList<TSkippedProject> LoadAll(const LoadStep &step = {});

    // True when `url` is a host with an optional ":port" (what a project's URL may be).
    static bool IsProjectHost(const QString &url);
    // A new project for a host[:port] (lower-cased); nullptr when the text is no such host.
    TSiteMapItemNew *AddURL(const QString &url, const QString &id = QString(), bool renumber = true);
    void DeleteURL(int index);
    TSiteMapItemNew *GetURL(int index) const;
    // The first project of that host (letter case ignored) other than `exceptIndex` (< 0: none).
    TSiteMapItemNew *GetURL(const QString &url, int exceptIndex) const;
    void DeleteSection(const QString &name);
    void RenameSection(const QString &oldName, const QString &newName);
    void AbortAll();
    void UpdateRuningCount();

    // Service options -------------------------------------------------------------------------------
    TSiteMapServiceOptions Options;
    void AssignServiceParams(const qx::TSettingsSnapshot &settings);

    std::atomic<int> RunningCount{0};
    std::atomic<int> CompliteAction{0};
    std::function<void()> OnBeginAction;
    std::function<void()> OnEndAction;

    // Completion actions -----------------------------------------------------------------------------
    TSiteMapNewCompleteAction &CompleteAction() { return *m_completeAction; }
    void SetFCompliteAction(int code) { CompliteAction = code; }
    void RestoreCompliteAvtion() { CompliteAction = 0; }
    // Hears every job of a site start (in its first GUI-thread step) and end (before the dispatch), with
    // the job's error text at its end.
    std::function<void(qx::TSiteMapJobKind kind, TSiteMapItemNew *site, bool started, const QString &error)> OnJobEvent;
    void JobEvent(qx::TSiteMapJobKind kind, TSiteMapItemNew *site, bool started, const QString &error = QString())
    {
        if (OnJobEvent)
            OnJobEvent(kind, site, started, error);
    }
    // Hears the dispatch not going on after a failed or stopped site run, with the run's reason (the
    // site's status line says it too).
    std::function<void(TSiteMapItemNew *site, const QString &why)> OnChainHalted;
    // The window's scan queue (none: no queue step).
    TSiteMapScanQueue *Window = nullptr;
    // The desktop services of the actions (none: sounds, opening and power actions do nothing).
    void SetDesktop(TSiteMapDesktop *desktop) { m_desktop = desktop; }
    TSiteMapDesktop *Desktop() const { return m_desktop; }
    // Called in the GUI thread by every job's finish step (a crawl, a site run, an upload) with itself.
    void DoRunCompliteAction(TThreadObject *ended);
    // Starts the crawl of the first checked idle site after `site` in the scan queue; false when none.
    bool RunNextItem(TSiteMapItemNew *site);
    // The power step: the next queued site, or else the power action of the code.
    void windows_action(int code, TSiteMapItemNew *site);

    // Session log ------------------------------------------------------------------------------------
    QStringList PreviousSessionLog;
    void InitLogs();
    void AddStringToLog(const QString &text);
    void DeleteLogs();
    QString SessionLogFile() const { return m_folder + QStringLiteral("session_log.log"); }

private:
    QString m_folder, m_tempFolder;
    std::unique_ptr<TSiteMapNewSections> m_ownSections;
    TSiteMapNewSections *m_sections;
    std::mutex m_iniLock;
    TMemIniFile m_ini;
    std::mutex m_logLock;
    std::unique_ptr<QFile> m_log;
    bool m_logTried = false;
    std::unique_ptr<TSiteMapNewCompleteAction> m_completeAction;
    TSiteMapDesktop *m_desktop = nullptr;
};
