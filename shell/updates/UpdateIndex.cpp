/*
 * Turns the text of an update index into a checked list of local files to replace, and supplies
 * the paths, the stored serial and the progress figures around it. ParseUpdateIndex takes the
 * root, the executable's folder and the size limit from a TUpdateConfig and passes every section
 * it keeps through ResolveUpdateTarget, which relies on LiesInside. NeedsUpdate works on the
 * resolved target, so it belongs after a successful parse. Nothing is remembered in memory between
 * calls: what lasts is on disk under UpdateFolder, where the installer finds the download index
 * and the installed serial through the same path functions.
 */
#include "UpdateIndex.h"

#include "UpdateStrings.h"
#include "UpdateTrust.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ini/IniFile.h"
#include "web/captcha/Endpoints.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace qx {

namespace {

// The slash makes prefix tests stop at a whole folder name: "/data/" is no prefix of
// "/database/x", while "/data" would be.
QString WithSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString Canonical(const QString &path)
{
    // Follow the links of the deepest part that exists; the rest is appended as written.
    QString existing = QDir::cleanPath(path);
    QString rest;
    // Peels missing names off the end: if only "/data/link" exists, "/data/link/new/a.txt" leaves
    // that in `existing` and "/new/a.txt" in `rest`. When no parent is left to try, the cleaned
    // path is returned as it is.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(u'/');
        if (slash <= 0)
            return QDir::cleanPath(path);
        rest = existing.mid(slash) + rest;
        existing.truncate(slash);
    }
    const QString real = QFileInfo(existing).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so one that vanished since the
    // loop falls back to its written form.
    return QDir::cleanPath((real.isEmpty() ? existing : real) + rest);
}

QString BadEntry(const QString &name, const QString &reason)
{
    return Format(str::upd_bad_entry, {FormatArg::fromStr(name), FormatArg::fromStr(reason)});
}

} // namespace

TUpdateConfig TUpdateConfig::Current()
{
    TUpdateConfig c;
    c.server = EndpointAddress(QStringLiteral("UpdateServer"), QString()).trimmed();
    while (c.server.endsWith(u'/'))
        c.server.chop(1);
    c.key = UpdatePublicKey();
    c.root = DataRoot();
    c.exeDir = QCoreApplication::applicationDirPath();
    return c;
}

// The root of all the paths below. The installer also locks this folder and refuses any target
// inside it.
QString UpdateFolder(const QString &root) { return WithSlash(root) + QStringLiteral("projects/update/"); }
QString UpdateIndexCopyPath(const QString &root) { return UpdateFolder(root) + QStringLiteral("spdate.ini"); }
QString DownloadFolder(const QString &root) { return UpdateFolder(root) + QStringLiteral("donwload/"); }
QString DownloadIndexPath(const QString &root) { return DownloadFolder(root) + QStringLiteral("index.ini"); }
// Moving this file would make InstalledSerial answer -1 where a release is already in place, and
// an older index would then pass the installer's check.
QString InstalledSerialPath(const QString &root) { return UpdateFolder(root) + QStringLiteral("installed.ini"); }

QString IndexSerialSection() { return QStringLiteral("index"); }

bool IsIndexSerialSection(const QString &section)
{
    return section.trimmed().compare(IndexSerialSection(), Qt::CaseInsensitive) == 0;
}

// Any negative value counts as none, so a first index with serial 0 still ranks above -1 and gets
// stored.
int64_t InstalledSerial(const QString &root)
{
    const TMemIniFile ini(InstalledSerialPath(root));
    const int64_t serial = ini.ReadInt64(IndexSerialSection(), QStringLiteral("serial"), -1);
    return serial < 0 ? -1 : serial;
}

// The installer calls this once all files are in place but before it removes its journal, so a
// failure here leaves the journal for the next start to finish from.
bool SaveInstalledSerial(const QString &root, int64_t serial, QString *error)
{
    TMemIniFile ini;
    ini.WriteInt64(IndexSerialSection(), QStringLiteral("serial"), serial);
    QDir().mkpath(UpdateFolder(root));
    return SaveFileAtomic(InstalledSerialPath(root), ini.ToBytes(), error);
}

// A folder does not lie inside itself: "/data" does not start with "/data/". Callers that must
// exclude the folder too compare it separately.
bool LiesInside(const QString &path, const QString &folder)
{
    const QString inner = Canonical(path);
    const QString outer = Canonical(folder);
    return !outer.isEmpty() && inner.startsWith(WithSlash(outer));
}

QString ResolveUpdateTarget(const QString &root, const QString &exeDir, const QString &topath, const QString &name)
{
    // "." is refused by itself because cleanPath would drop it and leave the folder as the target.
    if (!IsPlainFileName(name) || name == u"." || root.isEmpty())
        return QString();
    QString relative = topath.trimmed();
    // Must come before the checks below, so that "\x" is seen as absolute and "..\x" as climbing.
    // With root "/data/", `topath` "bin\img" and name "a.png" give "/data/bin/img/a.png".
    relative.replace(u'\\', u'/');
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (relative.startsWith(u'/') || drive.match(relative).hasMatch())
        return QString();
    for (const QString &part : relative.split(u'/', Qt::SkipEmptyParts))
        if (part == u"..")
            return QString();
    const QString target = QDir::cleanPath(WithSlash(root) + relative + u'/' + name);
    // The first test compares the path as written, the second after links are followed, so a
    // linked folder under the root cannot lead the target elsewhere.
    if (!target.startsWith(WithSlash(QDir::cleanPath(root))) || !LiesInside(target, root))
        return QString();
    if (!exeDir.isEmpty() && (LiesInside(target, exeDir) || Canonical(target) == Canonical(exeDir)))
        return QString();
    return target;
}

QDateTime ReadUpdateFileDate(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    return time.isValid() ? time : QDateTime();
}

QString WriteUpdateFileDate(const QDateTime &time) { return time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")); }

bool ParseUpdateIndex(const QByteArray &bytes, const TUpdateConfig &config, TUpdateIndex &out, QString *error)
{
    out = TUpdateIndex();
    out.bytes = bytes;
    const QString text = QString::fromUtf8(bytes);
    out.description = GetTextDescription(text, int(text.size()));
    TMemIniFile ini;
    ini.SetBytes(bytes);
    // Drops the entries gathered so far, so a refused index never leaves a partial list; `bytes`
    // and `description` stay filled.
    auto fail = [&](const QString &name, const TProgramString &reason) {
        if (error)
            *error = BadEntry(name, reason);
        out.entries.clear();
        return false;
    };
    const QString serialSection = IndexSerialSection();
    if (ini.ValueExists(serialSection, QStringLiteral("serial"))) {
        bool ok = false;
        // Taken as text so that toLongLong can report a malformed number; a missing serial never
        // gets here and stays 0.
        out.serial = ini.ReadString(serialSection, QStringLiteral("serial"), QString()).trimmed().toLongLong(&ok);
        if (!ok || out.serial < 0)
            return fail(serialSection, str::upd_bad_serial);
    }
    for (const QString &section : ini.ReadSections()) {
        const QString name = section.trimmed();
        if (name.isEmpty() || IsIndexSerialSection(name))
            continue;
        const QString topath = ini.ReadString(section, QStringLiteral("topath"), QStringLiteral("-1"));
        // A section with no `topath`, or with "-1", is skipped before its name or other values are
        // checked, so it cannot refuse the index.
        if (topath.trimmed() == u"-1")
            continue;
        TUpdateIndexEntry entry;
        entry.name = name;
        entry.target = ResolveUpdateTarget(config.root, config.exeDir, topath, name);
        // A bad name also leaves the target empty, so this test comes first to report the name
        // rather than the path.
        if (!IsPlainFileName(name))
            return fail(name, str::upd_bad_name);
        if (entry.target.isEmpty())
            return fail(name, str::upd_bad_path);
        entry.fileDateText = ini.ReadString(section, QStringLiteral("filedate"), QString()).trimmed();
        if (!entry.fileDateText.isEmpty()) {
            entry.fileDate = ReadUpdateFileDate(entry.fileDateText);
            if (!entry.fileDate.isValid())
                return fail(name, str::upd_bad_date);
        }
        const QString sizeText = ini.ReadString(section, QStringLiteral("size"), QStringLiteral("0")).trimmed();
        bool ok = false;
        const double size = sizeText.toDouble(&ok);
        // Whole numbers only: "12.5" fails against its floor of 12. The limit is checked before
        // the cast, which keeps the value well within int64_t; a size equal to the limit passes.
        if (!ok || !std::isfinite(size) || size < 0 || size != std::floor(size) ||
            size > double(config.maxFileSize))
            return fail(name, str::upd_bad_size);
        entry.size = int64_t(size);
        entry.sha256 = ini.ReadString(section, QStringLiteral("sha256"), QString()).trimmed();
        if (!IsSha256Hex(entry.sha256))
            return fail(name, str::upd_bad_sha);
        out.entries.push_back(std::move(entry));
    }
    return true;
}

// Goes by date and size alone; the hash is not compared here. Without a date in the index only the
// size decides, and a newer local file of another size still counts as different.
bool NeedsUpdate(const TUpdateIndexEntry &entry)
{
    const QFileInfo local(entry.target);
    if (!local.exists())
        return true;
    if (entry.fileDate.isValid()) {
        QDateTime modified = local.lastModified();
        // Index dates carry whole seconds, so a local 12:00:00.700 is compared as 12:00:00 and
        // equal seconds do not count as older.
        modified.setTime(QTime(modified.time().hour(), modified.time().minute(), modified.time().second()));
        if (entry.fileDate > modified)
            return true;
    }
    return local.size() != entry.size;
}

QString GetTextDescription(const QString &text, int length)
{
    static const QRegularExpression element(QStringLiteral("<description>(.*?)</description>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    // A negative length is raised to 0 because left() would return the whole text for it. The lazy
    // group ends at the first closing mark and may span lines.
    const QRegularExpressionMatch m = element.match(text.left(std::max(0, length)));
    return m.hasMatch() ? m.captured(1) : QString();
}

int UpdatePercent(int64_t bytes, int64_t expected)
{
    if (expected <= 0)
        return 0;
    // Long double keeps bytes * 100 from overflowing int64_t. 1 of 3 gives 33, and 150 of 100 is
    // held at 100.
    const long double value = std::nearbyintl(static_cast<long double>(bytes) * 100.0L / expected);
    return int(std::clamp<long double>(value, 0, 100));
}

// A KB is 1024 bytes here: 25600 bytes in 2 seconds give 12.5.
double UpdateSpeedKb(int64_t bytes, double seconds)
{
    if (seconds <= 0)
        return 0;
    return double(bytes) / seconds / 1024.0;
}

QString UpdateSpeedText(double speedKb)
{
    return Format(str::upd_speed, {FormatArg::fromStr(FloatToStrF(speedKb, 2, 5, 2))});
}

} // namespace qx
