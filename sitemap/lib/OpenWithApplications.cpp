/*
 * Finds the installed applications that can open a file and starts a chosen one with it. The
 * file's MIME type leads to desktop ids listed in the mimeapps.list and mimeinfo.cache files, each
 * id to a desktop file, and each usable desktop file to an entry in the result. ExpandDesktopExec
 * serves both ends: reading an entry uses it to check the Exec line and learn the program, and
 * starting one uses it to build the real argument list. Nothing is cached between calls, so every
 * lookup reads the lists again.
 */
#include "OpenWithApplications.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace {

// A variable that is set but empty counts as unset.
QString envOr(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// Relative folders are dropped, as they would depend on the current directory; the order of the
// rest is kept because callers treat it as precedence.
QStringList dirList(const char *name, const QString &fallback)
{
    QStringList out;
    for (const QString &d : envOr(name, fallback).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            out << QDir::cleanPath(d);
    return out;
}

QString configHome() { return envOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")); }
QString dataHome() { return envOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share")); }

// The applications folders, most important first.
QStringList applicationDirs()
{
    QStringList out{dataHome() + QStringLiteral("/applications")};
    for (const QString &d : dirList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        out << d + QStringLiteral("/applications");
    return out;
}

// The mimeapps.list files, most important first.
QStringList mimeAppsLists()
{
    QStringList out{configHome() + QStringLiteral("/mimeapps.list")};
    for (const QString &d : dirList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        out << d + QStringLiteral("/mimeapps.list");
    for (const QString &d : applicationDirs())
        out << d + QStringLiteral("/mimeapps.list");
    return out;
}

// A desktop-entry key's value with its string escapes resolved.
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A lone backslash at the very end has nothing to escape and is kept as it stands.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        if (n == u's')
            out += u' ';
        else if (n == u'n')
            out += u'\n';
        else if (n == u't')
            out += u'\t';
        else if (n == u'r')
            out += u'\r';
        else if (n == u'\\')
            out += u'\\';
        else
            out += QStringLiteral("\\") + n; // kept for the Exec line's own quoting
    }
    return out;
}

// The lines of one group of a desktop-entry style file, as key -> raw value (first copy counts).
QHash<QString, QString> readGroup(const QString &file, const QString &group)
{
    QHash<QString, QString> out;
    QFile f(file);
    // A file that cannot be opened or exceeds 4 MiB gives the same empty result as one without the
    // group, so callers need no separate error path.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4 * 1024 * 1024)
        return out;
    bool inGroup = false;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // If the group's header appears twice, both parts are read into the same table, and
            // the earlier value of a repeated key stays.
            inGroup = line == header;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without "=" and lines with nothing before it.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!out.contains(key))
            out.insert(key, line.mid(eq + 1).trimmed());
    }
    return out;
}

QStringList idsOf(const QString &value)
{
    QStringList out;
    for (const QString &id : value.split(u';', Qt::SkipEmptyParts))
        if (!id.trimmed().isEmpty())
            out << id.trimmed();
    return out;
}

// The desktop file of an id: "a-b.desktop" may also live as "a/b.desktop".
QString findDesktopFile(const QString &id)
{
    // An id is joined to a folder name below, so a slash or ".." could make the path lead out of
    // the applications folder.
    if (id.contains(u'/') || id.contains(QLatin1String("..")))
        return QString();
    for (const QString &dir : applicationDirs()) {
        QString candidate = dir + QLatin1Char('/') + id;
        if (QFileInfo(candidate).isFile())
            return candidate;
        QString nested = id;
        // Dashes become slashes from left to right and stay changed: "a-b-c.desktop" is tried as
        // "a/b-c.desktop", then as "a/b/c.desktop", but not as "a-b/c.desktop". All forms are
        // tried in one folder before a less important folder gets its turn.
        for (qsizetype dash = nested.indexOf(u'-'); dash >= 0; dash = nested.indexOf(u'-', dash + 1)) {
            nested[dash] = u'/';
            candidate = dir + QLatin1Char('/') + nested;
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
    }
    return QString();
}

bool executableExists(const QString &program)
{
    if (QDir::isAbsolutePath(program))
        return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

// Empty when only the generic default type (application/octet-stream) fits, the same case in which
// OpenWithApplications returns no entries.
QString qx::OpenWithMimeType(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    return type.isValid() && !type.isDefault() ? type.name() : QString();
}

// Fills the entry from a desktop file and returns whether it can be offered. On false the entry
// may already be partly filled, so callers must discard it.
bool qx::ReadDesktopEntry(const QString &file, OpenWithEntry &entry)
{
    const QHash<QString, QString> g = readGroup(file, QStringLiteral("Desktop Entry"));
    if (g.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    // A missing Type key is accepted as an application.
    const QString type = g.value(QStringLiteral("Type"), QStringLiteral("Application"));
    if (type != QLatin1String("Application"))
        return false;
    entry.DesktopFile = file;
    entry.Exec = unescapeValue(g.value(QStringLiteral("Exec")));
    entry.Icon = unescapeValue(g.value(QStringLiteral("Icon")));
    // Name[ll_CC], Name[ll], Name.
    const QString locale = QLocale().name();
    QString name;
    for (const QString &key : {QStringLiteral("Name[%1]").arg(locale), QStringLiteral("Name[%1]").arg(locale.section(u'_', 0, 0)),
                               QStringLiteral("Name")})
        if (name.isEmpty())
            name = unescapeValue(g.value(key));
    entry.Name = name;
    const QString tryExec = unescapeValue(g.value(QStringLiteral("TryExec")));
    if (!tryExec.isEmpty() && !executableExists(tryExec))
        return false;
    // Expanded here with the path "/f" just to test the Exec line and get its first word. That
    // path cannot end up as the program, because the expansion refuses a program word holding a
    // field code.
    const QStringList args = ExpandDesktopExec(entry.Exec, QStringLiteral("/f"));
    if (args.isEmpty())
        return false;
    entry.Program = args.first();
    return true;
}

// Collects candidate ids for the file's type first and opens desktop files only afterwards, so the
// order of the result comes from the lists alone.
QList<qx::OpenWithEntry> qx::OpenWithApplications(const QString &path)
{
    QList<OpenWithEntry> out;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    if (!mime.isValid() || mime.isDefault())
        return out;
    // The type's own name comes first, then its aliases and its ancestors, so an application
    // registered for the exact type precedes one that only handles a parent such as text/plain.
    QStringList types{mime.name()};
    types += mime.aliases();
    types += mime.allAncestors();

    // Ids in order: defaults, then added ones, then the caches; removals of a file apply to it and to
    // the less important files.
    QStringList ordered;
    QSet<QString> removed;
    const QStringList lists = mimeAppsLists();
    for (const QString &type : types) {
        QStringList defaults, added;
        QSet<QString> removedHere = removed;
        for (const QString &list : lists) {
            // Removals are read before the same list's defaults and additions, which are filtered
            // against them. An id removed in the user's list is thus also skipped when a system
            // list names it for this type.
            for (const QString &id : idsOf(readGroup(list, QStringLiteral("Removed Associations")).value(type)))
                removedHere.insert(id);
            for (const QString &id : idsOf(readGroup(list, QStringLiteral("Default Applications")).value(type)))
                if (!removedHere.contains(id))
                    defaults << id;
            for (const QString &id : idsOf(readGroup(list, QStringLiteral("Added Associations")).value(type)))
                if (!removedHere.contains(id))
                    added << id;
        }
        ordered += defaults;
        ordered += added;
        // The caches come after all the lists, so by now every removal found for this type applies
        // to them.
        for (const QString &dir : applicationDirs())
            for (const QString &id :
                 idsOf(readGroup(dir + QStringLiteral("/mimeinfo.cache"), QStringLiteral("MIME Cache")).value(type)))
                if (!removedHere.contains(id))
                    ordered << id;
    }
    QSet<QString> seen;
    for (const QString &id : ordered) {
        if (seen.contains(id))
            continue;
        // Marked before the desktop file is read, so an id that turns out unusable is not tried
        // again; a repeated id keeps its first, most important place.
        seen.insert(id);
        const QString file = findDesktopFile(id);
        OpenWithEntry entry;
        if (file.isEmpty() || !ReadDesktopEntry(file, entry))
            continue;
        entry.DesktopId = id;
        out << entry;
    }
    return out;
}

// Returns the program followed by its arguments, or an empty list when the line is unusable. With
// the file "/a/b.txt", "app --open %f" gives "app", "--open", "/a/b.txt". The file is inserted as
// passed for %u and %U too, without being turned into a URL.
QStringList qx::ExpandDesktopExec(const QString &exec, const QString &file, const QString &name, const QString &icon,
                                  const QString &desktopFile)
{
    // Split by the quoting rules: blanks separate, double quotes group, and inside them a backslash
    // escapes '"', '`', '$' and '\'.
    struct Token {
        QString text;
        // Set once any part of the word was in quotes; such a word skips the whole-argument
        // handling of field codes, so a quoted "%i" yields just the icon without "--icon".
        bool quoted = false;
    };
    QList<Token> tokens;
    Token cur;
    bool inToken = false, inQuote = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuote) {
            if (c == u'"') {
                // A closing quote does not end the word: a"b c"d becomes the single argument "ab
                // cd".
                inQuote = false;
            } else if (c == u'\\' && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                cur.text += exec[++i];
            } else {
                cur.text += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inToken)
                tokens << cur;
            cur = Token();
            inToken = false;
            continue;
        }
        // Set before the quote test, so that an empty pair of quotes still counts as a word and
        // yields an empty argument.
        inToken = true;
        if (c == u'"') {
            inQuote = true;
            cur.quoted = true;
        } else {
            cur.text += c;
        }
    }
    // An unclosed quote leaves the word boundaries unknown, so the whole line is refused.
    if (inQuote)
        return {};
    if (inToken)
        tokens << cur;

    // The program is the entry's own word: a field code in it would run the file, the desktop file or
    // the name instead.
    if (!tokens.isEmpty() && QString(tokens.constFirst().text).remove(QStringLiteral("%%")).contains(u'%'))
        return {};
    QStringList out;
    bool fileGiven = false;
    for (const Token &t : tokens) {
        // A field code alone: %f %F %u %U one argument, %i two, others none.
        if (!t.quoted && t.text.size() == 2 && t.text[0] == u'%') {
            const QChar code = t.text[1];
            if (code == u'f' || code == u'F' || code == u'u' || code == u'U') {
                // Only the first such code passes the file: "app %f %u" gives it once.
                if (!fileGiven)
                    out << file;
                fileGiven = true;
            } else if (code == u'i') {
                if (!icon.isEmpty())
                    out << QStringLiteral("--icon") << icon;
            } else if (code == u'c') {
                out << name;
            } else if (code == u'k') {
                out << desktopFile;
            } else if (code == u'%') {
                out << QStringLiteral("%");
            }
            continue;
        }
        // Codes inside an argument are replaced in place.
        QString arg;
        for (qsizetype i = 0; i < t.text.size(); ++i) {
            const QChar c = t.text[i];
            // A percent sign at the end of a word has no code after it and stays literal. Unknown
            // codes vanish: "--x=%d" becomes "--x=".
            if (c != u'%' || i + 1 == t.text.size()) {
                arg += c;
                continue;
            }
            const QChar code = t.text[++i];
            if (code == u'%') {
                arg += u'%';
            } else if (code == u'f' || code == u'F' || code == u'u' || code == u'U') {
                arg += file;
                fileGiven = true;
            } else if (code == u'c') {
                arg += name;
            } else if (code == u'k') {
                arg += desktopFile;
            } else if (code == u'i') {
                arg += icon;
            }
        }
        out << arg;
    }
    // Catches a blank line and a program word that is just an empty pair of quotes.
    if (out.isEmpty() || out.first().isEmpty())
        return {};
    // A line without any file code, such as "app", would otherwise start the program without the
    // file, so it goes last.
    if (!fileGiven)
        out << file;
    return out;
}

// Expands the Exec line anew with the real file. The arguments go to the process as a list with no
// shell between, so blanks or quotes in the file name do not split it. True means the process was
// started; its exit is not awaited.
bool qx::StartOpenWith(const OpenWithEntry &entry, const QString &file)
{
    const QStringList args = ExpandDesktopExec(entry.Exec, file, entry.Name, entry.Icon, entry.DesktopFile);
    if (args.isEmpty())
        return false;
    return QProcess::startDetached(args.first(), args.mid(1));
}

// The program text is taken whole as one executable name or path: it is not split at blanks, and
// field codes in it mean nothing.
bool qx::StartProgramOnFile(const QString &program, const QString &file)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, {file});
}
