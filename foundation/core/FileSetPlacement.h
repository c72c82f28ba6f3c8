#pragma once
// Files that are only right together (the parts of a sitemap and its index, the files of a morphology
// dictionary) are put in place as one: after a failure, a stop or a kill at any step, whoever touches
// the set next finds the set placed before whole, or the new one whole, never a mix.
//
//     qx::FileSetPlacement set(folder, QStringLiteral("example.test_sitemap"));
//     write(set.Stage(folder + "example.test_sitemap1.xml"));
//     write(set.Stage(folder + "example.test_sitemap-index.xml", /*last=*/true));
//     set.Remove(folder + "example.test_sitemap2.xml");    // a part the new set no longer has
//     if (!set.Place(&error)) report(error);
//
// One placement of a set runs at a time: Lock() takes the set (".<name>.lock" in the folder, held from
// then until the placement is destroyed) before anything is staged, and a second placement of the set,
// in this process or another, is refused while the first holds it. Place() takes it itself when the
// caller did not. Staging names carry a token of their placement's own, so no placement ever writes or
// removes another's files.
//
// Place() flushes the new files to the disk, writes a journal (".<name>.placing" in the folder) naming
// every file it will replace, add or remove, keeps a second link to each file it replaces or removes,
// renames the new files over their names (the `last` ones after all others, so an index never names a
// part that is not there yet), removes what the set no longer has, and notes in the journal that the
// set is placed before it drops the journal and the kept links. A placement that fails on the way puts
// every old file back itself; one whose process was killed leaves the journal, and Recover() then puts
// the old files back (or, when the set was already placed, only clears up). The journal is locked while
// its placement runs: Recover() leaves a placement under way alone and says so.
//
// The journal names its files relative to its own folder, and every file of a set lies right in it (a
// source may lie in a subfolder): a copy of the folder taken while a placement was marked recovers
// the copy alone. Its list ends with a closing line that counts the entries and carries a checksum,
// and it is on the disk before the first name changes; each mark of a step done carries the checksum
// of all before it. A journal that cannot be read whole (empty, cut, a line that is not its own, a name
// that leads out of the folder) or that lost its marks (a file it moves is gone while no mark says it
// was moved) is Damaged, and then nothing is undone, cleared or dropped. Only regular files are replaced or removed: a link, a device, a FIFO, a
// socket or a folder at a name of the set stops the placement before any name changes.
//
// Every rename and removal of a set goes through here (scripts/saves.py rejects a bare rename elsewhere).
#include <QString>
#include <QStringList>
#include <QVector>

namespace qx {

class FileSetPlacement {
public:
    FileSetPlacement(const QString &folder, const QString &name);
    // Drops the staging files of a set that was not placed, and releases the set.
    ~FileSetPlacement();
    FileSetPlacement(const FileSetPlacement &) = delete;
    FileSetPlacement &operator=(const FileSetPlacement &) = delete;

    // Takes the set for this placement until it is destroyed. False with the cause when it cannot;
    // `*busy` then tells whether another placement holds it.
    [[nodiscard]] bool Lock(QString *error = nullptr, bool *busy = nullptr);

    // The staging name beside `finalPath` (".<file name>.<token>.part"), which the caller writes. Files
    // are placed in the order they were given, the `last` ones after all others.
    QString Stage(const QString &finalPath, bool last = false);
    // A file the caller wrote elsewhere on the same file system, moved to `finalPath` when placed.
    void Add(const QString &written, const QString &finalPath, bool last = false);
    // A file of the set placed before that the new set no longer has: removed with the placement (and
    // back again when the placement is undone). Nothing when there is no such file.
    void Remove(const QString &finalPath);

    // Puts the set in place as above. False with the cause ("<reason>, <what> [<path>]") when it could
    // not; the files placed before are then as they were.
    [[nodiscard]] bool Place(QString *error = nullptr);
    // The final paths placed, in the order they were given (removals not included).
    QStringList Placed() const { return m_placed; }
    bool IsEmpty() const { return m_files.isEmpty(); }
    // How many files were given to it (staged, added or to be removed).
    qsizetype Size() const { return m_files.size(); }

    enum class Recovery {
        Whole,    // no placement of the set was marked
        Undone,   // a placement cut short: the set placed before is back
        Finished, // a placement that had ended: what it left beside the set is cleared
        Busy,     // a placement of the set is under way now (this or another process): left alone
        Damaged,  // the journal cannot be read whole: every file, kept copy and the mark stay as they are
        Failed,   // the mark stays; `error` says why
    };
    // Whether the set is whole after a recovery with this outcome (Whole, Undone or Finished).
    static bool IsWhole(Recovery r);
    // Finishes or undoes a placement of the set `name` in `folder` that a killed process left marked.
    // Busy, Damaged and Failed say why in `error`.
    static Recovery Recover(const QString &folder, const QString &name, QString *error = nullptr);
    // Whether a placement of the set is marked (under way, or left by a process that was killed).
    static bool Marked(const QString &folder, const QString &name);
    // The journal of the set, and the file Lock() holds.
    static QString JournalPath(const QString &folder, const QString &name);
    static QString LockPath(const QString &folder, const QString &name);
    // Staging files and kept links of files whose names start with `prefix` in `folder` (with `exact`,
    // of the file named `prefix` alone), and journals never finished of the set, left by a process
    // killed before its placement was marked or after it was over: removed. Only by a holder of the
    // set's Lock() (no other placement of it is staging then), and not while a placement of the set
    // `name` is marked (its files are then Recover's).
    static void RemoveStale(const QString &folder, const QString &name, const QString &prefix, bool exact = false);

private:
    enum class Kind : char { Replace = 'r', New = 'n', Delete = 'd' };
    struct File {
        QString finalPath, source, kept;
        bool last = false;
        bool staged = false; // the source is a staging name of ours
        bool remove = false;
        Kind kind = Kind::New;
        bool placed = false;
    };
    static bool fail(QString *error, const QString &what, const QString &path, int err);
    static bool fail(QString *error, const QString &what, const QString &path, const QString &reason);
    static void removeAbandonedLock(const QString &folder, const QString &name);
    bool writeJournal(QString *error);
    bool appendJournal(const char *line, QString *error);
    void putBack();
    void closeJournal(bool remove);

    QString m_folder, m_name, m_journal;
    QString m_token; // in this placement's staging names
    QByteArray m_journalText; // what the journal holds so far
    QVector<File> m_files;
    QStringList m_placed;
    int m_journalFd = -1;
    int m_lockFd = -1;
    bool m_done = false;
};

} // namespace qx
