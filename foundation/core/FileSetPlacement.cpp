#include "FileSetPlacement.h"

#include "AtomicFile.h"
#include "PlacementTexts.h"

#include <QDir>
#include <QFile>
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
constexpr const char *kJournalHeader = "quorvex file set";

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

struct JournalEntry {
    char kind = 0;
    QString finalPath, source;
};

struct Journal {
    bool whole = false; // the list of files is complete
    bool kept = false;
    bool placed = false;
    QVector<JournalEntry> entries;
};

Journal parseJournal(const QByteArray &bytes)
{
    Journal j;
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.first() != kJournalHeader)
        return j;
    int i = 1;
    for (; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line == "end") {
            j.whole = true;
            ++i;
            break;
        }
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3 || fields[0].size() != 1 || !QByteArrayView("rnd").contains(fields[0][0]))
            return Journal();
        j.entries.push_back({fields[0][0], decodePath(fields[1]), fields[2] == "-" ? QString() : decodePath(fields[2])});
    }
    for (; j.whole && i < lines.size(); ++i) {
        if (lines[i] == kKeptLine)
            j.kept = true;
        else if (lines[i] == kPlacedLine)
            j.placed = j.kept;
    }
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
    : m_folder(folder), m_name(name), m_journal(JournalPath(folder, name))
{
}

FileSetPlacement::~FileSetPlacement()
{
    if (!m_done)
        for (const File &f : std::as_const(m_files))
            if (f.staged && !f.placed)
                ::unlink(native(f.source).constData());
    closeJournal(false);
}

QString FileSetPlacement::JournalPath(const QString &folder, const QString &name)
{
    QString dir = folder;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir + QStringLiteral("/.") + name + QLatin1String(kJournalSuffix);
}

QString FileSetPlacement::Stage(const QString &finalPath, bool last)
{
    File f;
    f.finalPath = finalPath;
    f.source = sideName(finalPath, kStagingSuffix);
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

bool FileSetPlacement::Marked(const QString &folder, const QString &name) { return exists(JournalPath(folder, name)); }

bool FileSetPlacement::writeJournal(QString *error)
{
    QByteArray text = QByteArray(kJournalHeader) + '\n';
    for (const File &f : std::as_const(m_files))
        text += QByteArray(1, char(f.kind)) + ' ' + encodePath(f.finalPath) + ' ' +
                (f.source.isEmpty() ? QByteArray("-") : encodePath(f.source)) + '\n';
    text += "end\n";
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
    const QByteArray text = QByteArray(line) + '\n';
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
    // A placement of this set that a killed process left goes first.
    QString why;
    QSet<QString> ours;
    for (const File &f : std::as_const(m_files))
        if (!f.source.isEmpty())
            ours.insert(f.source);
    switch (recover(m_folder, m_name, &why, ours)) {
    case Recovery::Busy:
    case Recovery::Failed:
        if (error)
            *error = why;
        return false;
    default: break;
    }
    QSet<QString> folders{m_folder};
    for (int i = 0; i < m_files.size();) {
        File &f = m_files[i];
        folders.insert(folderOf(f.finalPath));
        if (f.remove) {
            if (!exists(f.finalPath)) {
                m_files.removeAt(i);
                continue;
            }
            f.kind = Kind::Delete;
        } else {
            if (const int err = syncFile(f.source))
                return fail(error, QStringLiteral("cannot write"), f.source, err);
            f.kind = exists(f.finalPath) ? Kind::Replace : Kind::New;
        }
        if (f.kind != Kind::New)
            f.kept = sideName(f.finalPath, kKeptSuffix);
        ++i;
    }
    if (m_files.isEmpty()) {
        m_done = true;
        return true;
    }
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

FileSetPlacement::Recovery FileSetPlacement::Recover(const QString &folder, const QString &name, QString *error)
{
    return recover(folder, name, error, {});
}

FileSetPlacement::Recovery FileSetPlacement::recover(const QString &folder, const QString &name, QString *error,
                                                     const QSet<QString> &keep)
{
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
    const Journal j = parseJournal(bytes);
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
                if ((!exists(e.source) || keep.contains(e.source)) && !removeName(e.finalPath, &err)) {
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
    for (const JournalEntry &e : j.entries) {
        if (e.kind != 'n')
            ::unlink(native(sideName(e.finalPath, kKeptSuffix)).constData());
        if (!e.source.isEmpty() && !keep.contains(e.source))
            ::unlink(native(e.source).constData());
    }
    QString reason;
    for (const QString &f : std::as_const(folders))
        if (!SyncFolder(f, &reason)) {
            if (error)
                *error = errorText(QStringLiteral("cannot write"), f, reason);
            return Recovery::Failed;
        }
    // The mark goes last: a process killed while this runs leaves it for the next one.
    if (!removeName(journal, &err)) {
        fail(error, QStringLiteral("cannot remove"), journal, err);
        return Recovery::Failed;
    }
    (void)SyncFolder(QFileInfo(journal).path());
    return j.placed ? Recovery::Finished : Recovery::Undone;
}

void FileSetPlacement::RemoveStale(const QString &folder, const QString &name, const QString &prefix)
{
    if (prefix.isEmpty() || Marked(folder, name))
        return;
    // Compared as text, not as a name filter: a prefix may hold characters a filter reads as wildcards.
    const QDir dir(folder);
    const QString start = QLatin1Char('.') + prefix;
    const QString journalTemp = QLatin1Char('.') + name + QLatin1String(kJournalSuffix) + QLatin1Char('.');
    for (const QString &n : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if ((n.startsWith(start) && (n.endsWith(QLatin1String(kStagingSuffix)) || n.endsWith(QLatin1String(kKeptSuffix)))) ||
            n.startsWith(journalTemp))
            ::unlink(native(dir.filePath(n)).constData());
}

} // namespace qx
