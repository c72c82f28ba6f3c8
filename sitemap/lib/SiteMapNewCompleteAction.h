#pragma once
// What happens when a sitemap job ends: the completion action code of the project list (0 nothing, 1
// sound, 2 open a file, 3 open a folder, 4 generate, 5-8 power actions, 9 the chain crawl - generate -
// upload - next queued site - sound - power-off), its settings in the [DEFOPTLIST] section of the list
// file, the decision of the dispatch (a pure function, tested as a table) and the desktop services it
// uses, behind an interface the window, the console driver and the tests each implement.
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>

class TSiteMapItemsNew;

// The desktop services of the completion actions.
class TSiteMapDesktop {
public:
    virtual ~TSiteMapDesktop() = default;
    // A message beep of a kind (0, 16, 32, 48, 64).
    virtual void Beep(int32_t kind) = 0;
    // Plays a .wav file without blocking; `finished` runs in the GUI thread when it has played (also
    // when it could not be played).
    virtual void PlaySoundFile(const QString &file, std::function<void()> finished) = 0;
    // Opens a file or folder with the desktop's program, with a Windows show mode.
    virtual void OpenPath(const QString &path, int32_t showMode) = 0;
    // A power action (5 or 9 power off, 6 reboot, 7 hibernate, 8 suspend): the user may still cancel
    // it; `cancelled` runs when they do.
    virtual void Power(int32_t code, std::function<void()> cancelled) = 0;
};

// The window's scan queue, as the dispatch sees it.
class TSiteMapScanQueue {
public:
    virtual ~TSiteMapScanQueue() = default;
    struct Entry {
        QString SiteId;
        bool Checked = false;
    };
    virtual bool QueueShown() const = 0;
    virtual QVector<Entry> QueueEntries() const = 0;
};

class TSiteMapNewCompleteAction {
public:
    explicit TSiteMapNewCompleteAction(TSiteMapItemsNew *list);

    QString SectionName = QStringLiteral("DEFOPTLIST");
    TSiteMapItemsNew *const List;
    int32_t BeepKind = 48;              // MassageBeepIdent; below 0: the sound file instead
    QString MediaFileWav;               // code 1's sound file
    QString FileName;                   // code 2
    int32_t OpenFileType = 10;          // show mode
    QString DirName;                    // code 3
    int32_t OpenDirType = 10;
    bool CreateSiteMapFiles = true;     // chain: generate after crawl
    bool UploadFilesToServer = true;    // chain: upload after generation
    bool PlaySound = false;             // chain: sound at the end
    bool PowerOffSystem = false;        // chain: power off at the end
    QString SoundFile;                  // chain's sound

    void LoadParams();
    [[nodiscard]] bool SaveParams(QString *error = nullptr);

    // Code 1's sound: the beep of its kind, or its sound file for a kind below 0. `finished` runs when
    // it has played.
    void DoPlaySound(std::function<void()> finished = {});
    // A sound file, when it exists; `finished` runs when it has played (or at once without a file).
    void DoPlaySound(const QString &file, std::function<void()> finished);
    // Opens the path when it exists as a file or a folder.
    void DoOpenFileDirectory(const QString &path, int32_t showMode);
};

namespace qx {

enum class TSiteMapJobKind { Crawl, SiteRun, Upload, Other };

// What the dispatch knows when a job ends.
struct TCompletionFacts {
    int Code = 0;
    TSiteMapJobKind Kind = TSiteMapJobKind::Other;
    bool AllIdle = false;
    bool Manual = false;      // a site run or upload not started by the chain
    bool FtpInUse = false;    // the job site's FTP account is in use
    bool QueueShown = false;  // the window's scan queue is shown
    bool Failed = false;      // a site run that failed or was stopped, a crawl whose start page did not
                              // load: nothing follows it
    bool GenerateAfterCrawl = true, UploadAfterGeneration = true, PlaySoundAtEnd = false, PowerOffAtEnd = false;
};

// What it does, in this order.
struct TCompletionPlan {
    enum Start { None, Generate, Upload };
    enum Finish { Nothing, Sound, OpenFile, OpenFolder, ChainEnd };
    bool EndSessionFirst = false; // end the session before anything else
    Start StartJob = None;        // a job of the same site; nothing further then
    bool QueueNext = false;       // start the next queued site
    // Only when the queue step started nothing (or there was none):
    Finish Then = Nothing;
    int PowerCode = 0;            // a power action (after the chain's sound)
    bool EndSessionAfter = false; // end the session when no power action is due
    // Checked after the queue step: end the session when all sites are idle by then.
    bool EndSessionIfIdle = false;
    // After a failed job: something was to follow it (a job, the queue, a sound, a file, a power
    // action) and does not; the user is told why.
    bool Halted = false;

    bool operator==(const TCompletionPlan &) const = default;
};

TCompletionPlan DecideCompletion(const TCompletionFacts &facts);

// The completion dialog's list histories (projects/list/, newest first, at most 12 entries).
inline constexpr int kCompletionHistoryMax = 12;
// The history file of a code's page in `listFolder` (with a closing '/'); empty for codes without one.
QString CompletionHistoryFile(const QString &listFolder, int code);
// Puts `text` at the top of `items` (moving it up when present) and keeps at most `max` entries.
void PushCompletionHistory(QStringList &items, const QString &text, int max = kCompletionHistoryMax);

} // namespace qx
