#pragma once
// Every whole-file save goes through here: the data goes to a new file beside the target, written
// unbuffered with every write checked, flushed to the disk, and only then renamed over the target (the
// folder is flushed too, so the rename survives a power cut). A failed save leaves the old file as it
// was, removes the new one and says why in the system's words ("No space left on device").
//
// QSaveFile is not used for this: buffered, Qt 6.4 loses the failure of a short write inside commit()
// and renames a cut file over the old one; unbuffered it never syncs the folder. scripts/saves.py
// rejects QSaveFile and a truncating QFile::open outside this file.
#include <QByteArray>
#include <QString>
#include <vector>

#include <sys/types.h>

namespace qx {

// Who may read a file a save makes.
enum class FileAccess {
    Keep,      // as the file it replaces; a new file as the process's umask allows
    OwnerOnly, // 0600 from the first byte on, whatever the old file had (keys, passwords)
};

// A file written a piece at a time, then put in place whole:
//
//     AtomicFileWriter out(path);
//     if (!out.Open() || !out.Write(head) || !out.Write(body) || !out.Commit())
//         report(out.ErrorString());
//
// A writer destroyed before its Commit removes what it wrote; the target stays as it was. What a save
// killed before its Commit left beside the target goes at the next save of that target.
//
// Only a regular file is ever replaced. A symbolic link is followed: the regular file it names is
// replaced (or made, when it names nothing yet) and the link stays. A character device or a FIFO
// (/dev/stdout, /dev/null, a pipe) is written in place as it stands, without a new file beside it:
// what Write gave it is gone, Commit only closes it, and a FIFO that nobody reads is refused (ENXIO).
// A FIFO whose reader closes fails the save with EPIPE (the program is not ended by SIGPIPE), and one
// whose reader takes nothing for the pipe stall limit (10 s) fails it with ETIMEDOUT.
// A folder (EISDIR), a socket (ENXIO) and a block device (EOPNOTSUPP) are refused.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString &path, FileAccess access = FileAccess::Keep);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // Makes the target's folder when missing and the new file beside the target.
    [[nodiscard]] bool Open();
    // Every byte of `data`, or false.
    [[nodiscard]] bool Write(QByteArrayView data);
    // Every byte of `data` at `offset` of what was written (a header filled in at the end); the next
    // Write still goes to the end.
    [[nodiscard]] bool WriteAt(qint64 offset, QByteArrayView data);
    // Flushes the new file to the disk, closes it, renames it over the target and flushes the folder.
    // False when any step failed; the target is then the old file, except when only the folder's flush
    // failed after the rename (the new file is in place, but a power cut could still undo that).
    [[nodiscard]] bool Commit();
    // As Commit, but puts the new file in place only when there is no file of the target's name: one
    // that is there (made by another process meanwhile) stays, and the answer is false with Error()
    // EEXIST. Two processes making the same file this way agree on the one that came first.
    [[nodiscard]] bool CommitNew();
    // Drops what was written; the target stays as it was.
    void Cancel();

    // The first failure in the system's words, empty while none happened.
    const QString &ErrorString() const { return m_error; }
    // The errno of the first failure, 0 while none happened.
    int Error() const { return m_errno; }
    // The file being written (beside the target), empty when none is open or the target is written in
    // place. A caller may read it back (to check it) before Commit.
    const QString &TempPath() const { return m_temp; }
    // The file Commit replaces (a link followed).
    const QString &TargetPath() const { return m_target; }

private:
    bool fail(int err);
    bool createTemp(const QString &candidate, mode_t mode, int &err);
    // The new file removed, then its descriptors closed.
    void dropTemp();
    void releaseTemp();
    // Renames the new file to the target (not over a file there with m_onlyNew); 0 or the errno.
    int place();
    // Writes all of `data` at the end (offset < 0) or at `offset`.
    bool put(QByteArrayView data, qint64 offset);

    QString m_path;
    QString m_target;
    QString m_temp;
    QString m_error;
    FileAccess m_access;
    int m_fd = -1;
    int m_lockFd = -1; // holds the new file's lock until it is renamed or removed
    int m_errno = 0;
    bool m_onlyNew = false;
    bool m_inPlace = false; // m_fd is the target itself (a device or a FIFO)
};

// How long a save into a FIFO waits for its reader to take more before it fails (tests shorten it).
void SetPipeStallLimit(int milliseconds);

[[nodiscard]] bool SaveFileAtomic(const QString &path, QByteArrayView data, QString *error = nullptr,
                                  FileAccess access = FileAccess::Keep);
// UTF-8 text.
[[nodiscard]] bool SaveTextAtomic(const QString &path, const QString &text, QString *error = nullptr);
// A copy of `from` as `to`, put in place as any save is (an existing `to` is replaced).
[[nodiscard]] bool CopyFileAtomic(const QString &from, const QString &to, QString *error = nullptr);
// For a file a library wrote itself (a workbook, an archive) beside its target: flushes it to the disk,
// renames it over `target` and flushes the folder. On failure `written` is removed and the target stays.
// A target that is not a regular file is treated as AtomicFileWriter treats it (a device or a FIFO gets
// the bytes written in place).
[[nodiscard]] bool PlaceFileAtomic(const QString &written, const QString &target, QString *error = nullptr);
// Where a save of `path` puts its data, after the links on the way (as AtomicFileWriter takes it).
enum class SaveTargetKind {
    Missing, // nothing there yet: a new regular file is made at the resolved path
    File,    // a regular file at the resolved path, replaced by a new one made beside it
    InPlace, // a character device or a FIFO, written as it stands with no file beside it
    Refused, // a folder, a socket, a block device, a loop of links: `*err` says why
};
// The kind of `path`'s target; `*resolved` is the path links lead to (what a new file is made beside).
SaveTargetKind ResolveSaveTarget(const QString &path, QString *resolved = nullptr, int *err = nullptr);
// Removes what saves of `path` that were killed left beside it (a link followed, as a save does); the
// file of a save under way stays. For a file that is read far more often than saved, at its reading.
void RemoveAbandonedSaves(const QString &path);
// Makes `folder` and its parents (mkdir -p); false with the system's words for the first that failed.
[[nodiscard]] bool MakeFolders(const QString &folder, QString *error = nullptr);
// Flushes a folder's entries (a rename or a removal in it) to the disk.
[[nodiscard]] bool SyncFolder(const QString &folder, QString *error = nullptr);
// A save nobody waits for (a window's state, settings written as a window or the program closes): a
// failure is noted, each file once with its first cause, and the program tells them all in one notice
// as it quits (qx::TakeFailedSaves). Any thread.
void NoteFailedSave(const QString &path, const QString &why);
struct FailedSave {
    QString path;
    QString why;
};
// The notes so far, in the order they came, emptied.
std::vector<FailedSave> TakeFailedSaveNotes();
// SaveFileAtomic for such a save: a failure is noted (and false).
bool SaveFileOrNote(const QString &path, QByteArrayView data);
// The whole file, or false (with the reason) when it cannot be read.
[[nodiscard]] bool ReadWholeFile(const QString &path, QByteArray &out, QString *error = nullptr);
// The file as text: UTF-8, or Windows-1251 where it is not valid UTF-8.
[[nodiscard]] bool ReadTextFile(const QString &path, QString &out, QString *error = nullptr);

} // namespace qx
