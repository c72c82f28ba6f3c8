#include "FileSetPlacement.h"

#include "AtomicFile.h"
#include "PlacementTexts.h"

#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

namespace {

constexpr const char *kStagingSuffix = ".part";
constexpr const char *kKeptSuffix = ".kept";
constexpr const char *kJournalSuffix = ".placing";
constexpr const char *kLockSuffix = ".lock";
// The journal names its files relative to its own folder and closes its list with the number of
// entries and a checksum of everything before that line; each mark of a step done carries the checksum
// of everything before it in turn:
//
//     quorvex file set 3
//     r example.test_sitemap1.xml .example.test_sitemap1.xml.k3x9f2qa.part
//     n example.test_sitemap5.xml .example.test_sitemap5.xml.k3x9f2qa.part
//     d example.test_sitemap9.xml -
//     end 3 <SHA-256 of the lines above, hex>
//     kept <SHA-256 of the lines above>
//     placed <SHA-256 of the lines above>
//
// Journals of earlier versions had bare marks (" 2" on the first line), and before that also absolute
// paths, a bare "end" and no number on the first line.
constexpr const char *kJournalHeader = "quorvex file set 3";
constexpr const char *kJournalHeader2 = "quorvex file set 2";
constexpr const char *kOldJournalHeader = "quorvex file set";

// What the journal says after its list of files: the kept links are all made (renames may follow),
// and the new set is whole (only clearing up is left).
constexpr const char *kKeptLine = "kept";
constexpr const char *kPlacedLine = "placed";

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// "<the system's reason>, <what> [<path>]", in the program's language but the system's own words.
QString errorText(const QString &what, const QString &path, const QString &reason)
{
    return QStringLiteral("%1, %2 [%3]").arg(PlacementText(reason), PlacementText(what), path);
}

QString errorText(const QString &what, const QString &path, int err)
{
    return errorText(what, path, QString::fromLocal8Bit(std::strerror(err)));
}

bool exists(const QString &path)
{
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0;
}

QString sideName(const QString &finalPath, const char *suffix)
{
    const QFileInfo fi(finalPath);
    return fi.path() + QStringLiteral("/.") + fi.fileName() + QLatin1String(suffix);
}

// The folder as an absolute path without a trailing '/' (but "/" itself).
QString cleanFolder(const QString &folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// `path` relative to `folder` (cleanFolder); empty when it lies outside. With `direct`, only a file
// right in the folder has a name there.
QString relativeTo(const QString &folder, const QString &path, bool direct)
{
    const QString abs = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString prefix = withSlash(folder);
    if (!abs.startsWith(prefix) || abs.size() == prefix.size())
        return QString();
    const QString rel = abs.mid(prefix.size());
    return direct && rel.contains(QLatin1Char('/')) ? QString() : rel;
}

// A name from a journal that stays inside its folder: relative, no "." or ".." step, nothing empty.
bool insideName(const QString &rel, bool direct)
{
    if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) || rel.contains(QChar(0)))
        return false;
    const QStringList steps = rel.split(QLatin1Char('/'));
    if (direct && steps.size() != 1)
        return false;
    for (const QString &step : steps)
        if (step.isEmpty() || step == QLatin1String(".") || step == QLatin1String(".."))
            return false;
    return true;
}

QString folderOf(const QString &path) { return QFileInfo(path).path(); }

// 0, or the errno of the failed flush of a file's data.
int syncFile(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int rc;
    do
        rc = ::fdatasync(fd);
    while (rc != 0 && errno == EINTR);
    const int err = rc != 0 ? errno : 0;
    ::close(fd);
    return err;
}

// All of `data`, or the errno.
int writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0 ? ENOSPC : errno;
        data += n;
        size -= n;
    }
    return 0;
}

// A copy of `from` as the new file `to`, on the disk: the second name of a file where the file system
// has no hard links. 0 or the errno (in `*onSource` whether it was the source's).
int copyFile(const QString &from, const QString &to, bool *onSource)
{
    *onSource = true;
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        *onSource = false;
        return err;
    }
    struct stat st {};
    if (::fstat(in, &st) == 0)
        (void)::fchmod(out, st.st_mode & 07777);
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(in, chunk.data(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = errno;
            break;
        }
        if (n == 0)
            break;
        if ((err = writeAll(out, chunk.constData(), n)) != 0) {
            *onSource = false;
            break;
        }
    }
    if (err == 0 && ::fdatasync(out) != 0) {
        err = errno;
        *onSource = false;
    }
    ::close(in);
    if (::close(out) != 0 && err == 0 && errno != EINTR) {
        err = errno;
        *onSource = false;
    }
    if (err != 0)
        ::unlink(native(to).constData());
    return err;
}

QByteArray encodePath(const QString &path) { return path.toUtf8().toPercentEncoding("/"); }
QString decodePath(const QByteArray &text) { return QString::fromUtf8(QByteArray::fromPercentEncoding(text)); }

QByteArray checksum(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

struct JournalEntry {
    char kind = 0;
    QString finalPath, source; // absolute; the source empty when the journal does not name one
};

struct Journal {
    QString problem; // why it cannot be trusted; empty when it was read whole
    bool kept = false;
    bool placed = false;
    QVector<JournalEntry> entries;
};

// The journal of `folder` (cleanFolder) as its writer left it. Anything else (empty, cut short, a line
// that is not the writer's, a wrong checksum, a file outside the folder) gives a problem and no
// entries: nothing is done after a journal that cannot be read whole.
Journal parseJournal(const QByteArray &bytes, const QString &folder)
{
    Journal j;
    auto damaged = [&j](const char *why) {
        j = Journal();
        j.problem = QString::fromLatin1(why);
        return j;
    };
    // Every line the writer wrote ends with its line break: a journal without one at the end was cut.
    if (!bytes.endsWith('\n'))
        return damaged("cut short");
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    const bool summedMarks = lines.first() == kJournalHeader;
    const bool current = summedMarks || lines.first() == kJournalHeader2;
    if (!current && lines.first() != kOldJournalHeader)
        return damaged("not a placement journal");
    int i = 1;
    qsizetype listEnd = lines.first().size() + 1; // bytes before the closing line
    bool closed = false;
    for (; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const QList<QByteArray> fields = line.split(' ');
        if (fields[0] == "end") {
            if (current) {
                bool ok = false;
                if (fields.size() != 3 || fields[1].toLongLong(&ok) != j.entries.size() || !ok ||
                    fields[2] != checksum(QByteArrayView(bytes).first(listEnd)))
                    return damaged("its list does not match its closing line");
            } else if (fields.size() != 1) {
                return damaged("a line that is not its own");
            }
            closed = true;
            ++i;
            break;
        }
        listEnd += line.size() + 1;
        if (fields.size() != 3 || fields[0].size() != 1 || !QByteArrayView("rnd").contains(fields[0][0]))
            return damaged("a line that is not its own");
        const char kind = fields[0][0];
        JournalEntry e{kind, decodePath(fields[1]), fields[2] == "-" ? QString() : decodePath(fields[2])};
        if (kind == 'd' && !e.source.isEmpty())
            return damaged("a line that is not its own");
        // Names relative to the folder (an earlier version's absolute ones must lie in it): a journal
        // found in a copy of the folder acts on the copy, never on the folder it was copied from.
        for (QString *path : {&e.finalPath, &e.source}) {
            if (path->isEmpty() && path == &e.source)
                continue;
            const bool direct = path == &e.finalPath;
            QString rel = *path;
            if (!current)
                rel = path->startsWith(QLatin1Char('/')) ? relativeTo(folder, *path, direct) : QString();
            if (!insideName(rel, direct))
                return damaged("it names a file outside its folder");
            *path = withSlash(folder) + rel;
        }
        j.entries.push_back(e);
    }
    if (!closed)
        return damaged("cut short");
    // Then the marks of the steps done, each appended whole and flushed before the next step began, and
    // each with the checksum of all before it.
    static const QByteArray marks[] = {kKeptLine, kPlacedLine};
    qsizetype before = listEnd + lines[i - 1].size() + 1;
    for (int m = 0; i < lines.size(); ++i, ++m) {
        const QByteArray expected =
            m < 2 && summedMarks ? marks[m] + ' ' + checksum(QByteArrayView(bytes).first(before)) : (m < 2 ? marks[m] : QByteArray());
        if (m >= 2 || lines[i] != expected)
            return damaged(summedMarks && m < 2 && lines[i].startsWith(marks[m] + ' ') ? "its marks do not match its lines"
                                                                                       : "a line that is not its own");
        (m == 0 ? j.kept : j.placed) = true;
        before += lines[i].size() + 1;
    }
    // Before its kept mark no name had changed: every file it was to move is still at its source. One
    // gone while no mark says so is a journal that lost its marks.
    if (!j.kept)
        for (const JournalEntry &e : std::as_const(j.entries))
            if (!e.source.isEmpty() && !exists(e.source))
                return damaged("a file it moves is gone while no mark says it was moved");
    return j;
}

// Removes a name; false (with errno) when it is there and stays.
bool removeName(const QString &path, int *err)
{
    if (::unlink(native(path).constData()) == 0 || errno == ENOENT)
        return true;
    *err = errno;
    return false;
}

} // namespace

FileSetPlacement::FileSetPlacement(const QString &folder, const QString &name)
    : m_folder(folder), m_name(name), m_journal(JournalPath(folder, name)),
      m_token(QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffULL, 36))
{
}

FileSetPlacement::~FileSetPlacement()
{
    if (!m_done)
        for (const File &f : std::as_const(m_files))
            if (f.staged && !f.placed)
                ::unlink(native(f.source).constData());
    closeJournal(false);
    if (m_lockFd >= 0) {
        // Removed while still held, so that nobody takes a lock on a name that is going.
        ::unlink(native(LockPath(m_folder, m_name)).constData());
        ::close(m_lockFd);
    }
}

QString FileSetPlacement::JournalPath(const QString &folder, const QString &name)
{
    QString dir = folder;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir + QStringLiteral("/.") + name + QLatin1String(kJournalSuffix);
}

QString FileSetPlacement::LockPath(const QString &folder, const QString &name)
{
    QString journal = JournalPath(folder, name);
    journal.chop(int(std::strlen(kJournalSuffix)));
    return journal + QLatin1String(kLockSuffix);
}

bool FileSetPlacement::Lock(QString *error, bool *busy)
{
    if (busy)
        *busy = false;
    if (m_lockFd >= 0)
        return true;
    const QString path = LockPath(m_folder, m_name);
    const QByteArray name = native(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return fail(error, QStringLiteral("cannot lock"), path, errno);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EINTR)
                continue;
            if (busy)
                *busy = err == EWOULDBLOCK;
            return fail(error, err == EWOULDBLOCK ? QStringLiteral("being placed by another run") : QStringLiteral("cannot lock"),
                        path, err == EWOULDBLOCK ? EBUSY : err);
        }
        // The name may have gone (its holder done) between the open and the lock: a lock on that file
        // holds nothing.
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            m_lockFd = fd;
            return true;
        }
        ::close(fd);
    }
    return fail(error, QStringLiteral("cannot lock"), path, EAGAIN);
}

QString FileSetPlacement::Stage(const QString &finalPath, bool last)
{
    File f;
    f.finalPath = finalPath;
    // A name of this placement's own: another placement of the set never writes or removes it.
    const QFileInfo fi(finalPath);
    f.source = fi.path() + QStringLiteral("/.") + fi.fileName() + QLatin1Char('.') + m_token + QLatin1String(kStagingSuffix);
    f.last = last;
    f.staged = true;
    m_files.push_back(f);
    return f.source;
}

void FileSetPlacement::Add(const QString &written, const QString &finalPath, bool last)
{
    File f;
    f.finalPath = finalPath;
    f.source = written;
    f.last = last;
    m_files.push_back(f);
}

void FileSetPlacement::Remove(const QString &finalPath)
{
    File f;
    f.finalPath = finalPath;
    f.remove = true;
    m_files.push_back(f);
}

bool FileSetPlacement::fail(QString *error, const QString &what, const QString &path, int err)
{
    if (error)
        *error = errorText(what, path, err);
    return false;
}

bool FileSetPlacement::fail(QString *error, const QString &what, const QString &path, const QString &reason)
{
    if (error)
        *error = errorText(what, path, reason);
    return false;
}

bool FileSetPlacement::Marked(const QString &folder, const QString &name) { return exists(JournalPath(folder, name)); }

bool FileSetPlacement::IsWhole(Recovery r) { return r == Recovery::Whole || r == Recovery::Undone || r == Recovery::Finished; }

bool FileSetPlacement::writeJournal(QString *error)
{
    const QString folder = cleanFolder(m_folder);
    QByteArray text = QByteArray(kJournalHeader) + '\n';
    for (const File &f : std::as_const(m_files)) {
        // A source outside the folder (a caller's own file) is not named: recovery leaves it alone.
        const QString source = f.source.isEmpty() ? QString() : relativeTo(folder, f.source, false);
        text += QByteArray(1, char(f.kind)) + ' ' + encodePath(relativeTo(folder, f.finalPath, true)) + ' ' +
                (source.isEmpty() ? QByteArray("-") : encodePath(source)) + '\n';
    }
    text += "end " + QByteArray::number(m_files.size()) + ' ' + checksum(text) + '\n';
    m_journalText = text;
    // Made under a name of its own, locked and whole before it gets the journal's name: whoever finds
    // the journal finds it complete, and locked while this placement runs.
    QString temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = m_journal + QLatin1Char('.') + QString::number(QRandomGenerator::global()->generate() % 0x1000000u, 36);
        fd = ::open(native(temp).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            return fail(error, QStringLiteral("cannot write"), m_journal, errno);
    }
    if (fd < 0)
        return fail(error, QStringLiteral("cannot write"), m_journal, EEXIST);
    int err = ::flock(fd, LOCK_EX) == 0 ? writeAll(fd, text.constData(), text.size()) : errno;
    if (err == 0 && ::fdatasync(fd) != 0)
        err = errno;
    if (err == 0 && ::link(native(temp).constData(), native(m_journal).constData()) != 0)
        err = errno;
    ::unlink(native(temp).constData());
    if (err != 0) {
        ::close(fd);
        return fail(error, err == EEXIST ? QStringLiteral("being placed by another run") : QStringLiteral("cannot write"),
                    m_journal, err == EEXIST ? EBUSY : err);
    }
    m_journalFd = fd;
    return true;
}

bool FileSetPlacement::appendJournal(const char *line, QString *error)
{
    const QByteArray text = QByteArray(line) + ' ' + checksum(m_journalText) + '\n';
    m_journalText += text;
    int err = writeAll(m_journalFd, text.constData(), text.size());
    if (err == 0 && ::fdatasync(m_journalFd) != 0)
        err = errno;
    return err == 0 || fail(error, QStringLiteral("cannot write"), m_journal, err);
}

void FileSetPlacement::closeJournal(bool remove)
{
    if (m_journalFd < 0)
        return;
    // Dropped while still locked: nobody takes it for one a killed process left.
    if (remove)
        ::unlink(native(m_journal).constData());
    ::close(m_journalFd);
    m_journalFd = -1;
}

void FileSetPlacement::putBack()
{
    // A file that cannot go back keeps its second name and the journal stays: the set stays marked,
    // and the next Recover tries again.
    bool whole = true;
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
        File &f = *it;
        if (f.placed) {
            if (f.kind == Kind::New) {
                ::unlink(native(f.finalPath).constData());
            } else if (::rename(native(f.kept).constData(), native(f.finalPath).constData()) != 0) {
                whole = false;
                continue;
            }
            f.placed = false;
        }
        if (!f.kept.isEmpty())
            ::unlink(native(f.kept).constData());
    }
    QSet<QString> folders{m_folder};
    for (const File &f : std::as_const(m_files))
        folders.insert(folderOf(f.finalPath));
    for (const QString &folder : std::as_const(folders))
        (void)SyncFolder(folder);
    closeJournal(whole);
    (void)SyncFolder(m_folder);
}

bool FileSetPlacement::Place(QString *error)
{
    if (m_done)
        return true;
    // One placement of the set at a time; then a placement of it that a killed process left goes first.
    if (!Lock(error))
        return false;
    QString why;
    if (!IsWhole(Recover(m_folder, m_name, &why))) {
        if (error)
            *error = why;
        return false;
    }
    // Every file of the set lies in its folder, where the journal names it.
    const QString folder = cleanFolder(m_folder);
    for (const File &f : std::as_const(m_files))
        if (relativeTo(folder, f.finalPath, true).isEmpty())
            return fail(error, QStringLiteral("cannot place"), f.finalPath, QStringLiteral("Not in the folder of its set"));
    for (int i = 0; i < m_files.size();) {
        File &f = m_files[i];
        // Only a regular file is replaced or removed: a link, a device, a FIFO or a folder of the
        // set's name stays what it is, and the placement does not go.
        struct stat st {};
        const bool there = ::lstat(native(f.finalPath).constData(), &st) == 0;
        if (there && !S_ISREG(st.st_mode)) {
            return fail(error, f.remove ? QStringLiteral("cannot remove") : QStringLiteral("cannot replace"),
                        f.finalPath, QStringLiteral("Not a regular file"));
        }
        if (f.remove) {
            if (!there) {
                m_files.removeAt(i);
                continue;
            }
            f.kind = Kind::Delete;
        } else {
            if (const int err = syncFile(f.source))
                return fail(error, QStringLiteral("cannot write"), f.source, err);
            f.kind = there ? Kind::Replace : Kind::New;
        }
        if (f.kind != Kind::New)
            f.kept = sideName(f.finalPath, kKeptSuffix);
        ++i;
    }
    if (m_files.isEmpty()) {
        m_done = true;
        return true;
    }
    QSet<QString> folders{m_folder};
    for (const File &f : std::as_const(m_files))
        folders.insert(folderOf(f.finalPath));
    auto syncFolders = [&](QString *err) {
        QString reason;
        for (const QString &folder : std::as_const(folders))
            if (!SyncFolder(folder, &reason)) {
                if (err)
                    *err = errorText(QStringLiteral("cannot write"), folder, reason);
                return false;
            }
        return true;
    };
    if (!writeJournal(error))
        return false;
    // What each name holds now is kept under a second name until the whole set is in place.
    for (File &f : m_files) {
        if (f.kind == Kind::New)
            continue;
        ::unlink(native(f.kept).constData());
        if (::link(native(f.finalPath).constData(), native(f.kept).constData()) != 0) {
            // A file system without hard links: a copy is kept instead.
            bool onSource = false;
            if (const int err = copyFile(f.finalPath, f.kept, &onSource)) {
                putBack();
                return fail(error, onSource ? QStringLiteral("cannot read") : QStringLiteral("cannot write"),
                            onSource ? f.finalPath : f.kept, err);
            }
        }
    }
    if (!syncFolders(error) || !appendJournal(kKeptLine, error)) {
        putBack();
        return false;
    }
    QVector<int> order;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < m_files.size(); ++i)
            if (m_files[i].kind != Kind::Delete && m_files[i].last == (pass == 1))
                order << i;
    bool firstSynced = false;
    for (int i : order) {
        File &f = m_files[i];
        if (f.last && !firstSynced) {
            // The others are on the disk before the files that name them.
            if (!syncFolders(error)) {
                putBack();
                return false;
            }
            firstSynced = true;
        }
        if (::rename(native(f.source).constData(), native(f.finalPath).constData()) != 0) {
            const int err = errno;
            putBack();
            return fail(error, QStringLiteral("cannot replace"), f.finalPath, err);
        }
        f.placed = true;
    }
    for (File &f : m_files) {
        if (f.kind != Kind::Delete)
            continue;
        int err = 0;
        if (!removeName(f.finalPath, &err)) {
            putBack();
            return fail(error, QStringLiteral("cannot remove"), f.finalPath, err);
        }
        f.placed = true;
    }
    if (!syncFolders(error) || !appendJournal(kPlacedLine, error)) {
        putBack();
        return false;
    }
    m_done = true;
    for (const File &f : std::as_const(m_files)) {
        if (!f.kept.isEmpty())
            ::unlink(native(f.kept).constData());
        if (f.kind != Kind::Delete)
            m_placed << f.finalPath;
    }
    closeJournal(true);
    (void)syncFolders(nullptr);
    return true;
}

void FileSetPlacement::removeAbandonedLock(const QString &folder, const QString &name)
{
    // What a killed placement left of its Lock(): removed while held here, so that a placement taking
    // it meanwhile sees the name go and makes a new one.
    const QByteArray path = native(LockPath(folder, name));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::lstat(path.constData(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
        ::unlink(path.constData());
    ::close(fd);
}

FileSetPlacement::Recovery FileSetPlacement::Recover(const QString &folder, const QString &name, QString *error)
{
    removeAbandonedLock(folder, name);
    const QString journal = JournalPath(folder, name);
    const int fd = ::open(native(journal).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No journal, or no folder that could hold one.
        if (errno == ENOENT || errno == ENOTDIR)
            return Recovery::Whole;
        fail(error, QStringLiteral("cannot open"), journal, errno);
        return Recovery::Failed;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            fail(error, QStringLiteral("being placed by another run"), journal, EBUSY);
            return Recovery::Busy;
        }
        fail(error, QStringLiteral("cannot open"), journal, errno);
        return Recovery::Failed;
    }
    // Another recovery may have finished it while this one waited for the lock.
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0 || ::stat(native(journal).constData(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev)
        return Recovery::Whole;
    QByteArray bytes;
    for (;;) {
        char buffer[64 * 1024];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail(error, QStringLiteral("cannot read"), journal, errno);
            return Recovery::Failed;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    const QString home = cleanFolder(QFileInfo(journal).path());
    Journal j = parseJournal(bytes, home);
    // A source in a subfolder of the set's folder (a build's own) must not lead out of it through a link.
    for (const JournalEntry &e : std::as_const(j.entries)) {
        if (!j.problem.isEmpty())
            break;
        QString step = folderOf(e.source);
        while (!e.source.isEmpty() && step.size() > home.size()) {
            struct stat st {};
            if (::lstat(native(step).constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
                j.problem = QStringLiteral("it names a file outside its folder");
                break;
            }
            step = folderOf(step);
        }
    }
    if (!j.problem.isEmpty()) {
        // Nothing is undone or cleared after a journal that cannot be read whole: every file and every
        // kept copy stays, and so does the mark, for someone to look at.
        if (error)
            *error = errorText(QStringLiteral("every file and kept copy left in place"), journal,
                               QStringLiteral("%1 (%2)").arg(PlacementText(QStringLiteral("Damaged journal")), PlacementText(j.problem)));
        return Recovery::Damaged;
    }
    QSet<QString> folders{QFileInfo(journal).path()};
    for (const JournalEntry &e : j.entries)
        folders.insert(folderOf(e.finalPath));
    int err = 0;
    // Cut short after its kept links were made: every name gets back what it held before, and what the
    // placement added goes. Before that no name had changed; after the set was whole only the clearing
    // up was left.
    if (j.kept && !j.placed) {
        for (auto it = j.entries.crbegin(); it != j.entries.crend(); ++it) {
            const JournalEntry &e = *it;
            if (e.kind == 'n') {
                // Its source gone: renamed to the final name (or not named by the journal).
                if (!exists(e.source) && !removeName(e.finalPath, &err)) {
                    fail(error, QStringLiteral("cannot remove"), e.finalPath, err);
                    return Recovery::Failed;
                }
                continue;
            }
            const QString kept = sideName(e.finalPath, kKeptSuffix);
            if (!exists(kept))
                continue;
            if (::rename(native(kept).constData(), native(e.finalPath).constData()) != 0) {
                fail(error, QStringLiteral("cannot replace"), e.finalPath, errno);
                return Recovery::Failed;
            }
            // Still there when it was a second link of the file it names (the rename changed nothing).
            ::unlink(native(kept).constData());
        }
    }
    // Killed before its kept mark, no name had changed: the mark goes first, then what the placement
    // made beside the set. A kill in between leaves staging names and kept links, which RemoveStale
    // clears, never a journal whose files are partly gone.
    const bool started = j.kept;
    if (!started && !removeName(journal, &err)) {
        fail(error, QStringLiteral("cannot remove"), journal, err);
        return Recovery::Failed;
    }
    for (const JournalEntry &e : j.entries) {
        if (e.kind != 'n')
            ::unlink(native(sideName(e.finalPath, kKeptSuffix)).constData());
        if (!e.source.isEmpty())
            ::unlink(native(e.source).constData());
    }
    QString reason;
    for (const QString &f : std::as_const(folders))
        if (!SyncFolder(f, &reason)) {
            if (error)
                *error = errorText(QStringLiteral("cannot write"), f, reason);
            return Recovery::Failed;
        }
    // Otherwise the mark goes last: a process killed while this runs leaves it for the next one.
    if (started && !removeName(journal, &err)) {
        fail(error, QStringLiteral("cannot remove"), journal, err);
        return Recovery::Failed;
    }
    (void)SyncFolder(QFileInfo(journal).path());
    return j.placed ? Recovery::Finished : Recovery::Undone;
}

void FileSetPlacement::RemoveStale(const QString &folder, const QString &name, const QString &prefix, bool exact)
{
    if (prefix.isEmpty() || Marked(folder, name))
        return;
    // Compared as text, not as a name filter: a prefix may hold characters a filter reads as wildcards.
    const QDir dir(folder);
    const QString journalTemp = QLatin1Char('.') + name + QLatin1String(kJournalSuffix) + QLatin1Char('.');
    const QLatin1String staging(kStagingSuffix), kept(kKeptSuffix);
    for (const QString &n : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The file a staging name (".<file>.<token>.part") or a kept link (".<file>.kept") belongs to.
        QString file;
        if (n.startsWith(QLatin1Char('.')) && n.endsWith(staging)) {
            file = n.mid(1, n.size() - 1 - staging.size());
            const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
            file = dot > 0 ? file.left(dot) : QString();
        } else if (n.startsWith(QLatin1Char('.')) && n.endsWith(kept)) {
            file = n.mid(1, n.size() - 1 - kept.size());
        }
        if ((!file.isEmpty() && (exact ? file == prefix : file.startsWith(prefix))) || n.startsWith(journalTemp))
            ::unlink(native(dir.filePath(n)).constData());
    }
}

} // namespace qx
