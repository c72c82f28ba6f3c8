#include "UpdateInstaller.h"

#include "UpdateIndex.h"
#include "UpdateTrust.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qx {

namespace {

struct Staged {
    QString name, staged, target, sha256;
    int64_t size = 0;
    QDateTime time;
    bool done = false; // placed by an earlier run that was cut short
    QString fresh;     // the new file beside the target, until it is renamed over it
};

QString lastError() { return QString::fromLocal8Bit(strerror(errno)); }

// Makes the target's folder and writes `data` to `path` (a new file), flushed to the disk.
bool writeBeside(const QString &path, const QByteArray &data, QString *why)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // mkdir -p by hand, so the cause of a failure is the system's.
    for (qsizetype i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/')
            continue;
        const QByteArray part = folder.left(i);
        if (::mkdir(part.constData(), 0755) != 0 && errno != EEXIST) {
            *why = lastError();
            return false;
        }
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = lastError();
        return false;
    }
    qsizetype done = 0;
    bool ok = true;
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            if (n == 0)
                errno = ENOSPC;
        } else {
            done += n;
        }
    }
    if (ok && ::fsync(fd) != 0)
        ok = false;
    if (!ok)
        *why = lastError();
    if (::close(fd) != 0 && ok) {
        *why = lastError();
        ok = false;
    }
    return ok;
}

} // namespace

bool ApplyStagedUpdate(const QString &rootIn, QStringList *log)
{
    auto say = [log](const QString &line) {
        if (log)
            log->append(line);
    };
    const QString root = QDir(rootIn).absolutePath() + u'/';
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
    std::vector<Staged> files;
    for (const QString &section : ini.ReadSections()) {
        if (IsIndexSerialSection(section))
            continue;
        Staged f;
        f.name = section.trimmed();
        f.staged = DownloadFolder(root) + f.name;
        f.target = QDir::cleanPath(ini.ReadString(section, QStringLiteral("tofile"), QString()).trimmed());
        f.sha256 = ini.ReadString(section, QStringLiteral("sha256"), QString()).trimmed();
        bool ok = false;
        const double size = ini.ReadString(section, QStringLiteral("size"), QString()).toDouble(&ok);
        f.size = ok && size >= 0 ? int64_t(size) : -1;
        f.time = ReadUpdateFileDate(ini.ReadString(section, QStringLiteral("filedate"), QString()));
        const bool placed = QFileInfo(f.target).isAbsolute() && LiesInside(f.target, root) &&
                            !LiesInside(f.target, UpdateFolder(root));
        if (!IsPlainFileName(f.name) || !placed) {
            say(QStringLiteral("refused: ") + section + QStringLiteral(" -> ") + f.target);
            return false;
        }
        if (IsSha256Hex(f.sha256) && !QFileInfo::exists(f.staged) && QFileInfo(f.target).size() == f.size &&
            FileSha256Hex(f.target) == f.sha256) {
            // Placed by a run cut short before it removed the index.
            f.done = true;
        } else if (!IsSha256Hex(f.sha256) || QFileInfo(f.staged).size() != f.size ||
                   FileSha256Hex(f.staged) != f.sha256) {
            say(QStringLiteral("not verified: ") + f.name);
            return false;
        }
        files.push_back(std::move(f));
    }
    if (serial == installed)
        for (const Staged &f : files)
            if (!f.done) {
                say(QStringLiteral("refused: serial %1 is installed already: %2").arg(serial).arg(f.name));
                return false;
            }
    // Two phases, so a failure leaves the release as it was: first every new file is written beside its
    // target; only when all are there do they replace their targets.
    const auto dropFresh = [&files] {
        for (Staged &f : files)
            if (!f.fresh.isEmpty()) {
                QFile::remove(f.fresh);
                f.fresh.clear();
            }
    };
    for (Staged &f : files) {
        if (f.done)
            continue;
        QByteArray data;
        if (!ReadWholeFile(f.staged, data, &why) || Sha256Hex(data) != f.sha256) {
            say(QStringLiteral("not verified: ") + f.name);
            dropFresh();
            return false;
        }
        f.fresh = f.target + QStringLiteral(".qxnew");
        if (!writeBeside(f.fresh, data, &why)) {
            say(QStringLiteral("not placed: ") + f.name + QStringLiteral(": ") + why);
            QFile::remove(f.fresh);
            f.fresh.clear();
            dropFresh();
            return false;
        }
        if (f.time.isValid()) {
            QFile fresh(f.fresh);
            if (!fresh.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
                !fresh.setFileTime(f.time, QFileDevice::FileModificationTime))
                say(QStringLiteral("time not set: ") + f.name);
        }
    }
    bool all = true;
    for (Staged &f : files) {
        if (f.done) {
            say(QStringLiteral("placed before: ") + f.target);
            continue;
        }
        if (::rename(QFile::encodeName(f.fresh).constData(), QFile::encodeName(f.target).constData()) != 0) {
            say(QStringLiteral("not placed: ") + f.name + QStringLiteral(": ") + lastError());
            QFile::remove(f.fresh);
            all = false;
            continue;
        }
        f.fresh.clear();
        say(QStringLiteral("placed: ") + f.target);
    }
    if (all && serial != installed && !SaveInstalledSerial(root, serial, &why)) {
        say(QStringLiteral("serial not kept: ") + why);
        all = false;
    }
    // The staged copies and the index go only when everything is in place: a run after a failed one
    // finds all it needs.
    if (all) {
        for (const Staged &f : files)
            QFile::remove(f.staged);
        QFile::remove(indexPath);
    }
    return all;
}

} // namespace qx
