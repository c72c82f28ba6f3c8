#pragma once
// Generation runs: a stream of link entries becomes sitemap files. TSiteMapNewFileCreater is the run
// (naming, split into parts with an index, template lines, .gz and .zip packing, copying into the
// output folder); its kinds decide where entries come from and where progress goes:
// TSiteMapNewFileCreaterSuspend steps the site's link database row by row and reports into the site's
// status line, TSiteMapNewFileCreaterByDB takes handed-in records and reports into a wait window.
//
// Files are made in a temporary folder (the site's own, or one of the run's own when the result is a
// single target file) or under a staging name, and only a run that ends well puts them in place, all
// together with the removal of the site's files of earlier runs it did not write again
// (qx::FileSetPlacement, the site's set of qx::SiteMapSetName): a stop, an error, a kill or a run with
// no page to publish leaves the sitemap published before as it was, byte for byte, and says so
// (Outcome, ResultText). A part that cannot be read back fails the run with its cause. The run holds
// the set from before its first file until its end: a second generation of the same set (this process
// or another on the same data folder) is refused with a message and changes nothing.
#include "SiteMapNewWriter.h"

#include "foundation/threads/ThreadObject.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <memory>

class TSiteMapItemNew;
class QTemporaryDir;

namespace qx {
class FileSetPlacement;
class SqliteStatement;
}

// One link entry (also a row of the link-database editor).
struct TSiteMapDataBaseEditItem {
    qint64 RowId = 0;
    QString URL, OriginalURL, TargetURL;
    double Size = 0;
    QString LastModification, ChangeFrequency, Priority, ScanDate, ErrorText;
    QString RedirectURL; // where the address redirects: a redirect, never a sitemap entry
    int32_t Broken = 0;
    int32_t Kind = 0;
};

// What a run needs of a wait window (the shell's wait window offers these).
class TSiteMapWaitWindow {
public:
    virtual ~TSiteMapWaitWindow() = default;
    virtual void SetPercent(int32_t percent) = 0;
    virtual void SetStatusText(const QString &text) = 0;
    virtual void WorkerPrepared(TThreadObject *worker) = 0;
    virtual void WorkerFinished(const QString &errorText) = 0;
};

class TSiteMapNewFileCreater : public TThreadObject {
    // No signals of its own: a plain subclass of the worker base.
public:
    // The sitemap protocol's limits of one file.
    static constexpr int64_t kMaxEntriesPerFile = 50000;
    static constexpr int64_t kMaxBytesPerFile = 50 * 1024 * 1024;

    TSiteMapNewFileCreater(TSiteMapWaitWindow *waitWindow, TSiteMapItemNew *site);
    ~TSiteMapNewFileCreater() override;

    TSiteMapItemNew *const Site;
    QString OutputFolder;
    QString TempFolder;
    QString TargetFile;
    QString Template;
    bool CreateFolder = true;
    bool SkipBroken = true;
    bool StandardEntries = true;
    bool Gzip = false;
    bool Split = false;
    bool EncodeHost = false;
    int64_t EntriesPerPart = 10000;
    int32_t Format = 0;

    // How the run ended: its files all in place, stopped before they were, or failed (also a run that
    // never got to its end). Stopped and failed runs changed nothing published; ResultText says why.
    enum class RunOutcome { Done, Stopped, Failed };
    RunOutcome Outcome() const { return m_outcome.load(); }
    // The files the run put in place (output folder or target file), in the order written.
    QStringList WrittenFiles() const;
    // Set when a run without split made a file beyond the protocol's limits.
    QString Warning() const;

    QString CorrectLinkToFile(const QString &fileName, bool local) const;
    QString GetTempFileNameOfURL(const QString &name);
    void ShowStatus(const QString &text, int64_t position);

protected:
    void DoActionDataList() override;

    virtual void DoURLStatus(int percent, const QString &text);
    virtual int64_t GetMax() { return 0; }
    virtual void PrepereToGenerateData() {}
    virtual void FinishedGenerateData() {}
    virtual bool GetNextItem(TSiteMapDataBaseEditItem &) { return false; }
    virtual void PrepereToArchive() {}
    virtual void DoCopyFiles(int /*index*/, int /*count*/, const QString & /*name*/) {}
    virtual void RestoreAll();
    QString GetExtType() const;
    void AddCriticalScanError(const QString &message);

    TSiteMapWaitWindow *const m_waitWindow;
    QString m_warning;

private:
    void generate();
    // Copies or packs the run's files to their staging names in the output folder; false when stopped.
    bool CopyFilesToGeneralPath(const QStringList &files, const QString &indexFile, qx::FileSetPlacement &publication);
    // Adds the site's files of earlier runs that this one does not write again to the set's removals.
    void removeEarlierFiles(const QString &out, qx::FileSetPlacement &publication);
    // The staging name of a file of the set (its name noted as written by the run).
    QString stage(qx::FileSetPlacement &publication, const QString &finalPath, bool last);
    void writeEntry(TSiteMapIndexFileItem *file, const TSiteMapDataBaseEditItem &e);
    QString host() const;
    QString runTempFolder();

    std::unique_ptr<QTemporaryDir> m_ownTemp;
    QStringList m_written;
    QSet<QString> m_staged;
    bool m_inPlace = false;  // the target is a device or a FIFO, written in place
    QString m_inPlaceFile;   // what it gets, made in the run's own folder
    std::atomic<RunOutcome> m_outcome{RunOutcome::Failed};
};

// The site run: every page row of the site's link database, in the order the crawler recorded them.
class TSiteMapNewFileCreaterSuspend : public TSiteMapNewFileCreater {
public:
    explicit TSiteMapNewFileCreaterSuspend(TSiteMapItemNew *site);
    ~TSiteMapNewFileCreaterSuspend() override;
    bool StartedByChain = false;
    void Stop(bool normal) override;

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    int64_t GetMax() override { return m_rowCount; }
    void PrepereToGenerateData() override;
    void FinishedGenerateData() override;
    bool GetNextItem(TSiteMapDataBaseEditItem &entry) override;
    void PrepereToArchive() override;
    void DoCopyFiles(int index, int count, const QString &name) override;

private:
    std::unique_ptr<qx::SqliteStatement> m_rows;
    int64_t m_rowCount = -1;
    int64_t m_rowsRead = 0;
    int64_t m_savedFound = 0, m_savedProcessed = 0;
};

// The editor run: the records handed in, reported into a wait window.
class TSiteMapNewFileCreaterByDB : public TSiteMapNewFileCreater {
public:
    TSiteMapNewFileCreaterByDB(TSiteMapWaitWindow *waitWindow, QVector<TSiteMapDataBaseEditItem> items,
                               TSiteMapItemNew *site);

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    int64_t GetMax() override { return m_highIndex; }
    bool GetNextItem(TSiteMapDataBaseEditItem &entry) override;
    void PrepereToArchive() override;

private:
    QVector<TSiteMapDataBaseEditItem> m_items;
    int64_t m_highIndex;
    int64_t m_nextIndex = 0;
};
