#include "UpdateInstaller.h"

#include "UpdateIndex.h"
#include "UpdateTrust.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qx {

namespace {

UpdateStepHook &stepHook()
{
    static UpdateStepHook hook;
    return hook;
}

// 0, or the errno a test wants this step to fail with.
int testStep(UpdateStep step, const QString &path)
{
    return stepHook() ? stepHook()(step, path) : 0;
}

QString systemText(int err) { return QString::fromLocal8Bit(strerror(err)); }
QByteArray native(const QString &path) { return QFile::encodeName(path); }

const QString kJournalSection = QStringLiteral("journal");
const QString kPlacing = QStringLiteral("placing");
const QString kUndoing = QStringLiteral("undoing");

// One file of a placement.
struct Entry {
    QString name;   // the index's section (for the log)
    QString target; // the file replaced
    QString sha256; // of the new file
    bool existed = false;
    // From the download index only:
    QString staged;
    int64_t size = 0;
    QDateTime time;
    bool done = false; // the target already holds the new bytes

    QString fresh() const { return target + QStringLiteral(".qxnew"); }
    QString backup() const { return target + QStringLiteral(".qxold"); }
};

bool exists(const QString &path)
{
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0;
}

// 0 or the errno of the failed rename.
int renameFile(UpdateStep step, const QString &from, const QString &to)
{
    if (const int err = testStep(step, to))
        return err;
    return ::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

// 0 or the errno of the failed removal; a file already gone is removed.
int removeFile(const QString &path)
{
    if (!exists(path))
        return 0;
    if (const int err = testStep(UpdateStep::Remove, path))
        return err;
    return ::unlink(native(path).constData()) == 0 || errno == ENOENT ? 0 : errno;
}

QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }

// Flushes the folders of the targets (their renames and removals).
void syncFolders(const std::vector<Entry> &files)
{
    QSet<QString> done;
    for (const Entry &f : files) {
        const QString folder = folderOf(f.target);
        if (!done.contains(folder)) {
            done.insert(folder);
            (void)SyncFolder(folder);
        }
    }
}

// What a kill inside a save leaves: the saves' own files beside the new and old copies of the targets
// ("x.qxnew.1a2b") and beside the journal.
void removeSaveLeftovers(const QString &root, const std::vector<Entry> &files)
{
    QHash<QString, QStringList> listed;
    const auto leftoversOf = [&](const QString &path) {
        const QString folder = folderOf(path);
        if (!listed.contains(folder))
            listed.insert(folder, QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System));
        const QString prefix = QFileInfo(path).fileName() + u'.';
        for (const QString &name : listed.value(folder))
            if (name.startsWith(prefix) && name.size() > prefix.size() && !name.mid(prefix.size()).contains(u'.'))
                (void)removeFile(folder + u'/' + name);
    };
    for (const Entry &f : files) {
        leftoversOf(f.fresh());
        leftoversOf(f.backup());
    }
    leftoversOf(UpdateJournalPath(root));
    leftoversOf(InstalledSerialPath(root));
}

// The placement's lock, on the update folder itself: one updater or one recovering start at a time.
class PlacementLock {
public:
    explicit PlacementLock(const QString &root)
    {
        if (!MakeFolders(UpdateFolder(root)))
            return;
        m_fd = ::open(native(UpdateFolder(root)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~PlacementLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // drops the lock
    }
    PlacementLock(const PlacementLock &) = delete;
    PlacementLock &operator=(const PlacementLock &) = delete;

    // Waits up to `waitMs` for the lock; false when another holds it that long.
    bool Take(int waitMs)
    {
        if (m_fd < 0)
            return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

private:
    int m_fd = -1;
};

bool saveJournal(const QString &root, const QString &state, int64_t serial, const std::vector<Entry> &files,
                 QString *why)
{
    TMemIniFile ini;
    ini.WriteString(kJournalSection, QStringLiteral("state"), state);
    ini.WriteInt64(kJournalSection, QStringLiteral("serial"), serial);
    int n = 0;
    for (const Entry &f : files) {
        if (f.done)
            continue;
        const QString section = QStringLiteral("file%1").arg(++n);
        ini.WriteString(section, QStringLiteral("name"), f.name);
        ini.WriteString(section, QStringLiteral("target"), f.target);
        ini.WriteString(section, QStringLiteral("sha256"), f.sha256);
        ini.WriteBool(section, QStringLiteral("existed"), f.existed);
    }
    const QString path = UpdateJournalPath(root);
    if (const int err = testStep(UpdateStep::Journal, path)) {
        *why = systemText(err);
        return false;
    }
    return SaveFileAtomic(path, ini.ToBytes(), why);
}

// A target of a journal or an index: absolute, inside the root, outside the update folder.
bool acceptableTarget(const QString &target, const QString &root)
{
    return QFileInfo(target).isAbsolute() && LiesInside(target, root) && !LiesInside(target, UpdateFolder(root));
}

enum class JournalRead { None, Read, Bad };

JournalRead readJournal(const QString &root, QString &state, int64_t &serial, std::vector<Entry> &files,
                        QString *why)
{
    const QString path = UpdateJournalPath(root);
    if (!exists(path))
        return JournalRead::None;
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes, why))
        return JournalRead::Bad;
    TMemIniFile ini;
    ini.SetBytes(bytes);
    state = ini.ReadString(kJournalSection, QStringLiteral("state"), QString()).trimmed();
    serial = ini.ReadInt64(kJournalSection, QStringLiteral("serial"), -1);
    if ((state != kPlacing && state != kUndoing) || serial < 0) {
        *why = QStringLiteral("the journal is damaged");
        return JournalRead::Bad;
    }
    for (const QString &section : ini.ReadSections()) {
        if (section.compare(kJournalSection, Qt::CaseInsensitive) == 0)
            continue;
        Entry f;
        f.name = ini.ReadString(section, QStringLiteral("name"), QString());
        f.target = QDir::cleanPath(ini.ReadString(section, QStringLiteral("target"), QString()));
        f.sha256 = ini.ReadString(section, QStringLiteral("sha256"), QString()).trimmed();
        f.existed = ini.ReadBool(section, QStringLiteral("existed"), false);
        if (!acceptableTarget(f.target, root) || !IsSha256Hex(f.sha256)) {
            *why = QStringLiteral("the journal names a file it may not touch: ") + f.target;
            return JournalRead::Bad;
        }
        files.push_back(std::move(f));
    }
    return JournalRead::Read;
}

// Whether the new file of `f` is in place (renamed over its target).
bool isPlaced(const Entry &f)
{
    return !exists(f.fresh()) && exists(f.target) && FileSha256Hex(f.target) == f.sha256;
}

// Puts back what the placement changed: every target its old contents (or none, for a file the
// release added), and no new or old copy left beside it. False (with the cause) when a step failed;
// the journal then stays, so that the next start tries again.
bool undoPlacement(const QString &root, std::vector<Entry> &files, QString *why)
{
    bool ok = true;
    const auto failed = [&](const QString &path, int err) {
        if (ok)
            *why = path + QStringLiteral(": ") + systemText(err);
        ok = false;
    };
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        const Entry &f = *it;
        if (exists(f.fresh())) {
            // Never renamed: the target is the old one.
            if (const int err = removeFile(f.fresh()))
                failed(f.fresh(), err);
            if (const int err = removeFile(f.backup()))
                failed(f.backup(), err);
            continue;
        }
        if (!f.existed) {
            if (exists(f.target) && FileSha256Hex(f.target) == f.sha256)
                if (const int err = removeFile(f.target))
                    failed(f.target, err);
            continue;
        }
        if (exists(f.backup())) {
            // Old files are all linked before the first rename: with a copy beside it, a target that
            // holds the new bytes was renamed over; one that does not is still the old file.
            if (FileSha256Hex(f.target) == f.sha256) {
                if (const int err = renameFile(UpdateStep::Restore, f.backup(), f.target))
                    failed(f.target, err);
            } else if (const int err = removeFile(f.backup())) {
                failed(f.backup(), err);
            }
        }
    }
    removeSaveLeftovers(root, files);
    syncFolders(files);
    if (!ok)
        return false;
    if (const int err = removeFile(UpdateJournalPath(root))) {
        *why = UpdateJournalPath(root) + QStringLiteral(": ") + systemText(err);
        return false;
    }
    (void)SyncFolder(UpdateFolder(root));
    return true;
}

// The end of a placement that put everything in place: the serial kept, the old copies and the journal
// removed, then the download index and the staged copies of the same serial.
bool finishPlacement(const QString &root, int64_t serial, const std::vector<Entry> &files, QString *why)
{
    if (serial > InstalledSerial(root)) {
        if (const int err = testStep(UpdateStep::Serial, InstalledSerialPath(root))) {
            *why = systemText(err);
            return false;
        }
        if (!SaveInstalledSerial(root, serial, why))
            return false;
    }
    for (const Entry &f : files)
        (void)removeFile(f.backup());
    removeSaveLeftovers(root, files);
    syncFolders(files);
    if (const int err = removeFile(UpdateJournalPath(root))) {
        *why = UpdateJournalPath(root) + QStringLiteral(": ") + systemText(err);
        return false;
    }
    (void)SyncFolder(UpdateFolder(root));
    // The download of this release is no longer needed; a run after a failed one would have needed it.
    const QString indexPath = DownloadIndexPath(root);
    QByteArray bytes;
    if (ReadWholeFile(indexPath, bytes)) {
        TMemIniFile ini;
        ini.SetBytes(bytes);
        bool ok = false;
        const int64_t indexSerial =
            ini.ReadString(IndexSerialSection(), QStringLiteral("serial"), QString()).trimmed().toLongLong(&ok);
        if (ok && indexSerial == serial) {
            for (const QString &section : ini.ReadSections())
                if (!IsIndexSerialSection(section) && IsPlainFileName(section.trimmed()))
                    (void)removeFile(DownloadFolder(root) + section.trimmed());
            (void)removeFile(indexPath);
        }
    }
    return true;
}

UpdateRecovery recoverLocked(const QString &root, QStringList &log)
{
    QString state, why;
    int64_t serial = -1;
    std::vector<Entry> files;
    switch (readJournal(root, state, serial, files, &why)) {
    case JournalRead::None:
        return UpdateRecovery::Nothing;
    case JournalRead::Bad:
        log << QStringLiteral("an update cut short cannot be finished: ") + why;
        return UpdateRecovery::Failed;
    case JournalRead::Read:
        break;
    }
    // Complete when every new file is there, in place or beside its target (written whole before the
    // first rename); otherwise undo.
    bool complete = state == kPlacing;
    for (const Entry &f : files)
        if (complete && !isPlaced(f) && !(exists(f.fresh()) && FileSha256Hex(f.fresh()) == f.sha256))
            complete = false;
    if (complete) {
        for (const Entry &f : files) {
            if (isPlaced(f))
                continue;
            if (const int err = renameFile(UpdateStep::Place, f.fresh(), f.target)) {
                log << QStringLiteral("not placed: ") + f.target + QStringLiteral(": ") + systemText(err);
                complete = false;
                break;
            }
        }
        syncFolders(files);
        if (complete && finishPlacement(root, serial, files, &why)) {
            log << QStringLiteral("an update cut short was completed: the new release is in place");
            return UpdateRecovery::Completed;
        }
        if (complete) {
            log << QStringLiteral("an update cut short was not completed: ") + why;
            return UpdateRecovery::Failed;
        }
        if (!saveJournal(root, kUndoing, serial, files, &why)) {
            log << QStringLiteral("an update cut short cannot be undone: ") + why;
            return UpdateRecovery::Failed;
        }
    }
    if (!undoPlacement(root, files, &why)) {
        log << QStringLiteral("an update cut short cannot be undone: ") + why;
        return UpdateRecovery::Failed;
    }
    log << QStringLiteral("an update cut short was undone: the release before is in place");
    return UpdateRecovery::Undone;
}

// Writes the new file beside its target, flushed, with its date.
bool writeFresh(const Entry &f, const QByteArray &data, QString *why)
{
    if (const int err = testStep(UpdateStep::Fresh, f.fresh())) {
        *why = systemText(err);
        return false;
    }
    if (!SaveFileAtomic(f.fresh(), data, why))
        return false;
    if (f.time.isValid()) {
        const qint64 ms = f.time.toMSecsSinceEpoch();
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000L}};
        (void)::utimensat(AT_FDCWD, native(f.fresh()).constData(), times, 0);
    }
    return true;
}

// A second name for the old file, so that it can be put back; a copy where the file system has no
// hard links.
int keepOld(const Entry &f)
{
    if (const int err = removeFile(f.backup()))
        return err;
    if (const int err = testStep(UpdateStep::Backup, f.backup()))
        return err;
    if (::link(native(f.target).constData(), native(f.backup()).constData()) == 0)
        return 0;
    const int err = errno;
    if (err != EPERM && err != EXDEV && err != EMLINK && err != ENOTSUP && err != EOPNOTSUPP)
        return err;
    return CopyFileAtomic(f.target, f.backup()) ? 0 : EIO;
}

} // namespace

QString UpdateJournalPath(const QString &root) { return UpdateFolder(root) + QStringLiteral("install.journal"); }

void SetUpdateStepHook(UpdateStepHook hook)
{
    stepHook() = std::move(hook);
}

UpdateRecovery RecoverInterruptedUpdate(const QString &rootIn, QStringList *log)
{
    const QString root = QDir(rootIn).absolutePath() + u'/';
    QStringList lines;
    if (!exists(UpdateJournalPath(root))) {
        // A kill inside the journal's first save leaves only that save's own file.
        if (exists(UpdateFolder(root))) {
            PlacementLock lock(root);
            if (lock.Take(0))
                removeSaveLeftovers(root, {});
        }
        return UpdateRecovery::Nothing;
    }
    PlacementLock lock(root);
    // An updater at work holds the lock for the few seconds its placement takes.
    if (!lock.Take(30000)) {
        if (log)
            log->append(QStringLiteral("an update is being installed by another process"));
        return UpdateRecovery::Failed;
    }
    const UpdateRecovery result = recoverLocked(root, lines);
    if (log)
        log->append(lines);
    return result;
}

bool ApplyStagedUpdate(const QString &rootIn, QStringList *log)
{
    auto say = [log](const QString &line) {
        if (log)
            log->append(line);
    };
    const QString root = QDir(rootIn).absolutePath() + u'/';
    PlacementLock lock(root);
    if (!lock.Take(600000)) {
        say(QStringLiteral("an update is being installed by another process"));
        return false;
    }
    // A placement cut short is finished (or undone) before anything else.
    {
        QStringList lines;
        const UpdateRecovery recovered = recoverLocked(root, lines);
        for (const QString &line : lines)
            say(line);
        if (recovered == UpdateRecovery::Failed)
            return false;
        if (recovered == UpdateRecovery::Completed && !exists(DownloadIndexPath(root)))
            return true;
    }
    const QString indexPath = DownloadIndexPath(root);
    QByteArray bytes;
    QString why;
    if (!ReadWholeFile(indexPath, bytes, &why)) {
        say(QStringLiteral("no download index: ") + why);
        return false;
    }
    TMemIniFile ini;
    ini.SetBytes(bytes);
    // The serial of the signed index the files came from: never older than the release in place, and an
    // equal one only finishes a run that placed everything but was cut short before its clean-up.
    bool serialOk = false;
    const int64_t serial =
        ini.ReadString(IndexSerialSection(), QStringLiteral("serial"), QString()).trimmed().toLongLong(&serialOk);
    const int64_t installed = InstalledSerial(root);
    if (!serialOk || serial < 0) {
        say(QStringLiteral("refused: the index has no serial"));
        return false;
    }
    if (serial < installed) {
        say(QStringLiteral("refused: serial %1 is older than the installed %2").arg(serial).arg(installed));
        return false;
    }
    std::vector<Entry> files;
    for (const QString &section : ini.ReadSections()) {
        if (IsIndexSerialSection(section))
            continue;
        Entry f;
        f.name = section.trimmed();
        f.staged = DownloadFolder(root) + f.name;
        f.target = QDir::cleanPath(ini.ReadString(section, QStringLiteral("tofile"), QString()).trimmed());
        f.sha256 = ini.ReadString(section, QStringLiteral("sha256"), QString()).trimmed();
        bool ok = false;
        const double size = ini.ReadString(section, QStringLiteral("size"), QString()).toDouble(&ok);
        f.size = ok && size >= 0 ? int64_t(size) : -1;
        f.time = ReadUpdateFileDate(ini.ReadString(section, QStringLiteral("filedate"), QString()));
        if (!IsPlainFileName(f.name) || !acceptableTarget(f.target, root)) {
            say(QStringLiteral("refused: ") + section + QStringLiteral(" -> ") + f.target);
            return false;
        }
        if (IsSha256Hex(f.sha256) && QFileInfo(f.target).isFile() && QFileInfo(f.target).size() == f.size &&
            FileSha256Hex(f.target) == f.sha256) {
            // Placed by a run cut short before it removed the index.
            f.done = true;
        } else if (!IsSha256Hex(f.sha256) || QFileInfo(f.staged).size() != f.size ||
                   FileSha256Hex(f.staged) != f.sha256) {
            say(QStringLiteral("not verified: ") + f.name);
            return false;
        }
        f.existed = exists(f.target);
        files.push_back(std::move(f));
    }
    if (serial == installed)
        for (const Entry &f : files)
            if (!f.done) {
                say(QStringLiteral("refused: serial %1 is installed already: %2").arg(serial).arg(f.name));
                return false;
            }

    std::vector<Entry> placing;
    for (const Entry &f : files) {
        if (f.done)
            say(QStringLiteral("placed before: ") + f.target);
        else
            placing.push_back(f);
    }
    // Any failure from here on undoes what was done, and says so.
    const auto undo = [&](const QString &cause) {
        say(cause);
        QString undoWhy;
        if (!saveJournal(root, kUndoing, serial, placing, &undoWhy) || !undoPlacement(root, placing, &undoWhy)) {
            say(QStringLiteral("the release before could not be put back whole: ") + undoWhy +
                QStringLiteral("; the next start tries again"));
            return false;
        }
        say(QStringLiteral("undone: the release before is in place"));
        return false;
    };
    if (!placing.empty()) {
        if (!saveJournal(root, kPlacing, serial, placing, &why)) {
            say(QStringLiteral("no journal: ") + why);
            (void)removeFile(UpdateJournalPath(root));
            return false;
        }
        for (const Entry &f : placing) {
            QByteArray data;
            if (!ReadWholeFile(f.staged, data, &why) || Sha256Hex(data) != f.sha256)
                return undo(QStringLiteral("not verified: ") + f.name);
            if (!writeFresh(f, data, &why))
                return undo(QStringLiteral("not placed: ") + f.name + QStringLiteral(": ") + why);
        }
        for (const Entry &f : placing)
            if (f.existed)
                if (const int err = keepOld(f))
                    return undo(QStringLiteral("not placed: ") + f.name + QStringLiteral(": ") + systemText(err));
        syncFolders(placing);
        for (const Entry &f : placing) {
            if (const int err = renameFile(UpdateStep::Place, f.fresh(), f.target))
                return undo(QStringLiteral("not placed: ") + f.name + QStringLiteral(": ") + systemText(err));
            say(QStringLiteral("placed: ") + f.target);
        }
        syncFolders(placing);
    }
    if (!finishPlacement(root, serial, placing, &why)) {
        // Everything is in place; only the clean-up is left, which the next start finishes.
        say(QStringLiteral("not finished: ") + why);
        return false;
    }
    return true;
}

} // namespace qx
