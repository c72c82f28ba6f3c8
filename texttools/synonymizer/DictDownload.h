#pragma once
// The dictionary and base download that comes before the synonymizer: the checker lists the
// morphology dictionaries and synonym bases the language lacks, asks the user, shows the download
// window and lets the download worker fetch the files one after another. When the system has the open
// dictionaries the required files can be built from (OpenDicts.h), the question offers that build
// first: it needs no internet.
//
// Nothing arrives unchecked: a run first takes "/quorvex/update/dicts/index.ini" and its Ed25519
// signature from the update server and verifies them under the program's update key; a file counts
// only with HTTP 200, the size and SHA-256 the signed index names and its own format (automaton
// headers, value-list texts, a synonym base that SQLite reads). The body is written to a temporary
// file beside its destination and renamed into place, replacing only a file that fails the checks.
// The morphology dictionaries of a run go in place together (qx::FileSetPlacement, the set of
// qx::MorphologySetName), before the first synonym base: when one of them fails, none is placed.
//
// Threads: the checker and the window live on the GUI thread; the worker alone fetches. The fields of
// a file item that the window reads while the worker runs are atomics or guarded by the item's lock.
#include "OpenDicts.h"

#include "foundation/threads/ThreadObject.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

class TMemIniFile;
class TValList;
class TFileToLoaderDictsDWChecker;

namespace qx {
class Fetcher;
class FileSetPlacement;
}

// One file to download.
class TFileToLoaderDicts {
public:
    QString FileName;    // on the server and on disk
    QString Folder;      // destination folder, with a trailing '/'
    QString BaseUrl;     // the server path the file name is appended to (after the server's address)
    QString Description; // shown in the window
    QString Title;       // a synonym base's title in the base list
    int64_t ExpectedSize = 0;
    bool Required = false;
    bool Base = false; // a synonym base (else a morphology dictionary)

    std::atomic<int64_t> Received{0};
    std::atomic<bool> Selected{false};
    std::atomic<bool> Loading{false};
    std::atomic<bool> Done{false};
    std::atomic<int> BuildPercent{-1}; // while the file is built on this machine (OpenDicts.h)

    QString Error() const;
    void SetError(const QString &text);

    // Runs once the file is in place (synonym bases: the base-list entry).
    std::function<void(const TFileToLoaderDicts &file)> AfterDownload;

private:
    mutable std::mutex m_lock;
    QString m_error;
};

namespace qx::dicts {

// Server paths the file names are appended to.
inline constexpr char kIndexPath[] = "/quorvex/update/dicts/index.ini";
inline constexpr char kMorphyPath[] = "/quorvex/update/dicts/morphy/";
inline constexpr char kSynonimsPath[] = "/quorvex/update/dicts/synonims/";

// The status text of a file (error, "Загрузка 45.20%", "Сборка 45%", "Загрузка завершена!" or empty).
QString GetProgressString(const TFileToLoaderDicts &file);

// Places a checked file: `temp` (beside `target`, same file system) must pass the full format check of
// `fileName`; a valid target with the same SHA-256 stays, anything else there is replaced in one rename
// (the file flushed to the disk first).
// The error text, empty on success; `temp` is gone either way.
QString PlaceFile(const QString &temp, const QString &target, const QString &fileName, const QString &sha);

// Whether the file at `path` (named `fileName` on the server) has its own format. The cheap check
// reads automaton headers, the value-list texts, morph_data's size, a base's SQLite header and its
// table wlist; the full one also runs SQLite's quick_check over a base.
bool CheckFileFormat(const QString &path, const QString &fileName, bool full);

// A file's entry in the signed index: its size (more than 0) and SHA-256 (64 lower-case hex digits, as
// read in any case). False when the index names no usable entry for the file.
bool ReadIndexEntry(const TMemIniFile &index, const QString &fileName, int64_t &size, QString &sha256);

// How the missing files are to come: the user's answer to the first question.
enum class DictSource { None, Download, Build };

// The user's side: the question before a download and the download window (modal; returns its
// success flag). Tests and the console driver replace them.
struct DictDownloadHooks {
    // The question when only the download can bring the files: true to download.
    std::function<bool(const QString &text)> ask;
    // The question when the system's dictionaries can build them too (used instead of `ask` when set).
    std::function<DictSource(const QString &text)> choose;
    std::function<bool(TFileToLoaderDictsDWChecker &checker)> window;
    // Where the system's dictionaries of a language are; empty: opendicts::DefaultSources.
    std::function<opendicts::Sources(int language)> sources;
};
DictDownloadHooks &DefaultDictDownloadHooks();

} // namespace qx::dicts

class TFileToLoaderDictsDownLoader;

class TFileToLoaderDictsDWChecker {
public:
    // `language` 0 Russian, 1 English; -1: the localization object's. `root` empty: the data root.
    explicit TFileToLoaderDictsDWChecker(int language = -1, const QString &root = QString());
    ~TFileToLoaderDictsDWChecker();

    bool ChekForStartSynonimizerService(bool ask);
    bool CheckForDownLoadPHPMorphyDicts();
    bool CheckFormDownLoadSynonimizeDicts();
    bool ProcessDownLoaded();
    // Starts a run for the window; `started` and `finished` run on the GUI thread at the run's ends
    // (finished with the result text, empty on success). False when a run is still going.
    bool DoStartDownLoaded(std::function<void()> started, std::function<void(const QString &result)> finished);
    // Stops the current run (any thread).
    void StopDownload();
    bool Running() const;
    void CollectSynonimizerBasesIndexList(const TFileToLoaderDicts &file);

    std::vector<std::unique_ptr<TFileToLoaderDicts>> &Files() { return m_files; }
    // KB per second of the current run (any thread).
    double Speed() const { return m_speed.load(); }
    void SetSpeed(double speed) { m_speed.store(speed); }
    qx::dicts::DictDownloadHooks &Hooks() { return m_hooks; }
    // Server address and key (defaults: the endpoints "UpdateServer" and the update key).
    QString Server;
    QString Key;

    QString ProjectsFolder, MorphyFolder, SynFolder;
    // The system's dictionaries the required files can be built from.
    qx::opendicts::Sources BuildSources;
    // What the user chose at the last start check (Download when it asked nothing).
    qx::dicts::DictSource Choice() const { return m_choice; }
    int Language() const { return m_language; }
    QString BaseFolder() const;
    QString BaseListPath() const;
    // Waits for the current run to end, serving its GUI-thread steps.
    void WaitForRun();
    // The worker's finishing step: a new run may start.
    void RunEnded() { m_runActive = false; }

private:
    // Queued unless the file is there in its own format (never when its set is not whole).
    void queueDict(const QString &name, int64_t size, const QString &langShort, bool setWhole);
    void queueBase(const QString &name, int64_t size, const QString &title, const QString &words, bool required,
                   const QString &langShort);

    int m_language = 0;
    qx::dicts::DictSource m_choice = qx::dicts::DictSource::None;
    std::vector<std::unique_ptr<TFileToLoaderDicts>> m_files;
    std::unique_ptr<TValList> m_baseList;
    bool m_baseListModified = false;
    std::mutex m_baseListLock;
    qx::WorkerPtr<TFileToLoaderDictsDownLoader> m_thread;
    std::atomic<double> m_speed{0};
    std::atomic<bool> m_runActive{false};
    qx::dicts::DictDownloadHooks m_hooks;
};

// The download worker: one run over the checker's selected files.
class TFileToLoaderDictsDownLoader : public TThreadObject {
    Q_OBJECT
public:
    TFileToLoaderDictsDownLoader(TFileToLoaderDictsDWChecker *checker, std::function<void()> started,
                                 std::function<void(const QString &)> finished);
    ~TFileToLoaderDictsDownLoader() override;
    void Stop(bool normal) override;

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    // The verified index; empty (and why in `error`) when it cannot be trusted.
    QByteArray loadIndex(QString &error);
    // Fetches, checks and installs one file; its error text, empty on success. A morphology dictionary
    // is only staged in `set`, which puts the run's dictionaries in place together.
    QString downloadOne(TFileToLoaderDicts &file, const TMemIniFile &index, qx::FileSetPlacement *set);

    TFileToLoaderDictsDWChecker *m_checker;
    std::function<void()> m_started;
    std::function<void(const QString &)> m_finished;
    std::stop_source m_stop;
    std::unique_ptr<qx::Fetcher> m_fetcher;
    TFileToLoaderDicts *m_current = nullptr; // the file being fetched (worker thread)
    int64_t m_fileStartMs = 0;
};
