#include "UpdateInstaller.h"

#include "UpdateIndex.h"
#include "UpdateTrust.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace qx {

namespace {

struct Staged {
    QString name, staged, target, sha256;
    int64_t size = 0;
    QDateTime time;
};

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
    std::vector<Staged> files;
    for (const QString &section : ini.ReadSections()) {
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
        if (!IsSha256Hex(f.sha256) || QFileInfo(f.staged).size() != f.size || FileSha256Hex(f.staged) != f.sha256) {
            say(QStringLiteral("not verified: ") + f.name);
            return false;
        }
        files.push_back(std::move(f));
    }
    bool all = true;
    for (const Staged &f : files) {
        QByteArray data;
        if (!ReadWholeFile(f.staged, data, &why) || Sha256Hex(data) != f.sha256 ||
            !QDir().mkpath(QFileInfo(f.target).absolutePath()) || !SaveFileAtomic(f.target, data, &why)) {
            say(QStringLiteral("not placed: ") + f.name + QStringLiteral(": ") + why);
            all = false;
            continue;
        }
        if (f.time.isValid()) {
            QFile placed(f.target);
            if (!placed.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
                !placed.setFileTime(f.time, QFileDevice::FileModificationTime))
                say(QStringLiteral("time not set: ") + f.name);
        }
        QFile::remove(f.staged);
        say(QStringLiteral("placed: ") + f.target);
    }
    if (all)
        QFile::remove(indexPath);
    return all;
}

} // namespace qx
