/*
 * Fills a TLibraryInformation from whichever source suits the file. LibVersionInfo looks at the
 * first two bytes: a file starting with MZ goes to LibVersionInfoFromImage, which takes the
 * version resource apart through qx::PeVersionResource, and any other goes to
 * FillFromDesktopEntry, which searches the .desktop folders for an entry that starts it. The two
 * paths do not mix, so an image without a version resource gives the empty record and is not
 * looked up among the entries.
 */
#include "LibVersionInfo.h"

#include "PeVersionReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Files larger than this are not read for a version resource.
constexpr qint64 kMaxImageSize = 512ll * 1024 * 1024;

// Ties a field of the record to its bit in the file flags, so that one loop can set them all
// through member pointers.
struct FlagBit {
    bool TLibraryInformation::*field;
    uint32_t bit;
};
constexpr FlagBit kFlags[] = {
    {&TLibraryInformation::IsDebug, 1},         {&TLibraryInformation::IsPreRelease, 2},
    {&TLibraryInformation::IsSpecialBuild, 32}, {&TLibraryInformation::IsPrivateBuild, 8},
    {&TLibraryInformation::IsPatched, 4},       {&TLibraryInformation::IsInfoInferred, 16},
};

// Ties a text field to its key in the string table. The lookup ignores case, so LegalCopyRight
// also finds a key spelt LegalCopyright.
struct TextKey {
    QString TLibraryInformation::*field;
    const char *key;
};
const TextKey kKeys[] = {
    {&TLibraryInformation::CompanyName, "CompanyName"},
    {&TLibraryInformation::FileDescription, "FileDescription"},
    {&TLibraryInformation::FileVersion, "FileVersion"},
    {&TLibraryInformation::InternalName, "InternalName"},
    {&TLibraryInformation::LegalCopyRight, "LegalCopyRight"},
    {&TLibraryInformation::LegalTradeMarks, "LegalTradeMarks"},
    {&TLibraryInformation::OriginalFileName, "OriginalFileName"},
    {&TLibraryInformation::ProductName, "ProductName"},
    {&TLibraryInformation::ProductVersion, "ProductVersion"},
    {&TLibraryInformation::Comments, "Comments"},
    {&TLibraryInformation::SpecialBuild, "SpecialBuild"},
    {&TLibraryInformation::PrivateBuild, "PrivateBuild"},
};

// The program named by an Exec line: its first word (quotes removed), skipping an "env VAR=value" prefix.
QString execProgram(const QString &exec)
{
    // Splits the line into words at spaces outside quotes. For example, env LANG=C "/opt/my
    // app/run" %F gives /opt/my app/run. An unclosed quote runs to the end of the line.
    QStringList words;
    QString word;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            // Marks that a word has begun even if it stays empty, so a pair of quotes with nothing
            // between them still counts as a word.
            any = true;
        } else if (c == QLatin1Char('\\') && quoted && i + 1 < exec.size()) {
            // Inside quotes a backslash makes the next character literal, so an escaped quote does
            // not end the word. Outside quotes the backslash is kept as text.
            word.append(exec.at(++i));
        } else if (c.isSpace() && !quoted) {
            if (any || !word.isEmpty())
                words << word;
            word.clear();
            any = false;
        } else {
            word.append(c);
        }
    }
    if (any || !word.isEmpty())
        words << word;
    qsizetype i = 0;
    if (i < words.size() && words.at(i) == QLatin1String("env")) {
        ++i;
        while (i < words.size() && words.at(i).contains(QLatin1Char('=')))
            ++i;
    }
    return i < words.size() ? words.at(i) : QString();
}

struct DesktopEntry {
    QString name, comment, exec;
    bool hidden = false;
};

// Takes keys from the main group only, because other groups, such as those for actions, can have a
// Name and Exec of their own. Keys are compared whole, so a translated Name[ru] is passed over. If
// a key is repeated, the last one counts. An entry without Exec is refused, as it cannot name a
// program.
bool readDesktopEntry(const QString &path, DesktopEntry &out)
{
    QFile f(path);
    if (f.size() > 1024 * 1024 || !f.open(QIODevice::ReadOnly))
        return false;
    bool inGroup = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup || line.startsWith(QLatin1Char('#')))
            continue;
        // The split is at the first equals sign, so the value may contain more of them. A line
        // with nothing before the sign is dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Name"))
            out.name = value;
        else if (key == QLatin1String("Comment"))
            out.comment = value;
        else if (key == QLatin1String("Exec"))
            out.exec = value;
        else if (key == QLatin1String("Hidden") || key == QLatin1String("NoDisplay"))
            out.hidden = out.hidden || value == QLatin1String("true");
    }
    return !out.exec.isEmpty();
}

} // namespace

TLibraryInformation LibVersionInfoFromImage(QByteArrayView image)
{
    TLibraryInformation info;
    const qx::PeVersionResource res(qx::PeVersionResource::FindVersionBlock(image));
    if (res.IsEmpty())
        return info;
    if (const auto tr = res.FirstTranslation()) {
        // The table's name is the language and the code page as four hex digits each: 0x0409 and
        // 0x04B0 give 040904b0. Without a translation the texts stay empty, but the flags below
        // are still read.
        const QString table = QStringLiteral("%1%2").arg(tr->first, 4, 16, QLatin1Char('0')).arg(tr->second, 4, 16, QLatin1Char('0'));
        for (const TextKey &k : kKeys)
            info.*(k.field) = res.StringValue(table, QString::fromLatin1(k.key)).value_or(QString());
    }
    if (const auto fixed = res.FixedInfo()) {
        // A flag counts only when the mask declares its bit valid: with mask 1 and flags 3,
        // IsDebug is set and IsPreRelease is not.
        for (const FlagBit &f : kFlags)
            info.*(f.field) = (fixed->fileFlagsMask & f.bit) && (fixed->fileFlags & f.bit);
    }
    return info;
}

TLibraryInformation LibVersionInfo(const QString &fileName)
{
    TLibraryInformation info;
    QFile f(fileName);
    if (fileName.isEmpty() || !f.open(QIODevice::ReadOnly))
        return info;
    // peek leaves the read position at the start, so readAll below still returns the image with
    // these two bytes.
    if (f.peek(2) == QByteArrayView("MZ")) {
        if (f.size() > kMaxImageSize)
            return info;
        return LibVersionInfoFromImage(f.readAll());
    }
    f.close();
    qx::FillFromDesktopEntry(fileName, info);
    return info;
}

QString WinDir()
{
    return QStringLiteral("/usr/bin");
}

namespace qx {

QStringList DesktopEntryFolders()
{
    QStringList out;
    // An empty variable is treated like an unset one. The user's own folder comes first, so its
    // entries win over those of the system.
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    out << home + QStringLiteral("/applications");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    // Empty parts are skipped: /a::/b gives /a/applications and /b/applications.
    for (const QString &d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        out << d + QStringLiteral("/applications");
    return out;
}

bool FillFromDesktopEntry(const QString &program, TLibraryInformation &info)
{
    const QFileInfo target(program);
    // Resolves links, so a program reached through a link still matches. The path is empty for a
    // file that does not exist; going on with it would match any Exec whose path is missing too.
    const QString canonical = target.canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (const QString &folder : DesktopEntryFolders()) {
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // The iterator promises no order; sorting makes the choice between several matching
        // entries repeatable.
        files.sort();
        for (const QString &file : files) {
            DesktopEntry e;
            if (!readDesktopEntry(file, e))
                continue;
            const QString exec = execProgram(e.exec);
            if (exec.isEmpty())
                continue;
            // An Exec with a path names that file; a bare name names the program of that name.
            const bool names = exec.contains(QLatin1Char('/'))
                                   ? QFileInfo(exec).canonicalFilePath() == canonical
                                   : exec == target.fileName();
            if (!names)
                continue;
            // Only these three fields are written; the others keep what the caller had in them.
            info.FileDescription = e.name;
            info.ProductName = e.name;
            info.Comments = e.comment;
            return true;
        }
    }
    return false;
}

} // namespace qx
