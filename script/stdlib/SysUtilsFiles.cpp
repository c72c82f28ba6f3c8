// File and folder routines of SysUtils. Every file name may use "\" or "/" as its separator; the
// routines that answer a path answer it with "/". Relative names of files and folders the routines
// touch are taken from the run's current folder (SetCurrentDir), never from the process's.
#include "StdlibCommon.h"
#include "SysUtilsParts.h"
#include "script/engine/RunFolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace pscript::stdlib {

namespace {

enum : int { faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faVolumeID = 0x08, faDirectory = 0x10, faArchive = 0x20, faAnyFile = 0x3F };

// The index of the separator that ends a path's folder part (-1 when none); a drive "C:" counts as a
// folder part of Windows names.
int lastSeparator(const QString &s)
{
    for (int i = int(s.size()) - 1; i >= 0; --i)
        if (IsPathSeparator(s[i]) || (s[i] == u':' && i == 1)) return i;
    return -1;
}

// The index of the extension's dot, or -1.
int extensionDot(const QString &s)
{
    const int dot = int(s.lastIndexOf(QLatin1Char('.')));
    return dot > lastSeparator(s) ? dot : -1;
}

QString driveOf(const QString &s)
{
    // "C:" of "C:\dir", "//server/share" of a network name; names of this system have none
    if (s.size() >= 2 && s[1] == u':' && s[0].isLetter()) return s.left(2);
    if (s.size() >= 2 && IsPathSeparator(s[0]) && IsPathSeparator(s[1])) {
        int n = 0, i = 2;
        for (; i < s.size(); ++i)
            if (IsPathSeparator(s[i]) && ++n == 2) break;
        return ScriptPath(s.left(i));
    }
    return QString();
}

// The read-only flag of Windows is the owner's write permission here (also when running as root, for
// whom every file is writable).
bool readOnly(const QFileInfo &fi) { return !fi.isDir() && !(fi.permissions() & QFileDevice::WriteOwner); }

bool setWritable(const QString &path, bool writable)
{
    QFile f(path);
    QFileDevice::Permissions p = f.permissions();
    const auto w = QFileDevice::WriteOwner | QFileDevice::WriteUser;
    p = writable ? (p | w) : (p & ~(w | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    return f.setPermissions(p);
}

} // namespace

void RegisterSysUtilsFiles(ScriptEngine &e)
{
    struct { const char *n; int v; } attrs[] = {{"faReadOnly", faReadOnly}, {"faHidden", faHidden}, {"faSysFile", faSysFile},
                                                 {"faVolumeID", faVolumeID}, {"faDirectory", faDirectory},
                                                 {"faArchive", faArchive}, {"faAnyFile", faAnyFile}};
    for (const auto &a : attrs) e.registerConstant(QString::fromLatin1(a.n), QStringLiteral("Integer"), Value::fromInt(a.v));
    e.registerConstant(QStringLiteral("PathDelim"), QStringLiteral("Char"), Value::fromInt('/'));

    auto N = [&](const char *decl, NativeFn fn) { e.registerFunction(QString::fromLatin1(decl), std::move(fn)); };
    auto path = [](NativeCall &c, int n) { return ScriptPath(c.toStr(n)); };
    auto file = [](NativeCall &c, int n) { return RunFilePath(c.toStr(n)); };   // a file the routine touches

    // ---- questions and changes ----
    N("function FileExists(const FileName: string): Boolean;", [=](NativeCall &c) {
        const QFileInfo fi(file(c, 0));
        c.setBool(!c.toStr(0).isEmpty() && fi.exists() && !fi.isDir());
    });
    N("function DirectoryExists(const Directory: string): Boolean;", [=](NativeCall &c) {
        c.setBool(!c.toStr(0).isEmpty() && QFileInfo(file(c, 0)).isDir());
    });
    N("function ForceDirectories(Dir: string): Boolean;", [=](NativeCall &c) {
        const QString p = file(c, 0);
        c.setBool(!p.isEmpty() && QDir().mkpath(p));
    });
    N("function CreateDir(const Dir: string): Boolean;", [=](NativeCall &c) {
        const QString p = file(c, 0);
        c.setBool(!p.isEmpty() && !QFileInfo::exists(p) && QDir().mkdir(p));
    });
    N("function RemoveDir(const Dir: string): Boolean;", [=](NativeCall &c) {
        const QString p = file(c, 0);
        c.setBool(!p.isEmpty() && QFileInfo(p).isDir() && QDir().rmdir(p));
    });
    N("function DeleteFile(const FileName: string): Boolean;", [=](NativeCall &c) {
        const QString p = file(c, 0);
        const QFileInfo fi(p);
        c.setBool(!p.isEmpty() && (fi.exists() || fi.isSymLink()) && !fi.isDir() && QFile::remove(p));
    });
    N("function RenameFile(const OldName, NewName: string): Boolean;", [=](NativeCall &c) {
        const QString from = file(c, 0), to = file(c, 1);
        // an existing target is never replaced
        c.setBool(!from.isEmpty() && !to.isEmpty() && !QFileInfo::exists(to) && QFile::rename(from, to));
    });
    N("function FileGetAttr(const FileName: string): Integer;", [=](NativeCall &c) {
        const QFileInfo fi(file(c, 0));
        if (c.toStr(0).isEmpty() || !fi.exists()) { c.setInt(-1); return; }
        int a = fi.isDir() ? faDirectory : faArchive;
        if (readOnly(fi)) a |= faReadOnly;
        if (fi.fileName().startsWith(QLatin1Char('.'))) a |= faHidden;
        c.setInt(a);
    });
    N("function FileSetAttr(const FileName: string; Attr: Integer): Integer;", [=](NativeCall &c) {
        // only the read-only flag means something here; the answer is 0 or an error code
        const QString p = file(c, 0);
        if (p.isEmpty() || !QFileInfo::exists(p)) { c.setInt(ENOENT); return; }
        c.setInt(setWritable(p, !(c.toInt(1) & faReadOnly)) ? 0 : EACCES);
    });
    N("function FileIsReadOnly(const FileName: string): Boolean;", [=](NativeCall &c) {
        const QFileInfo fi(file(c, 0));
        c.setBool(!c.toStr(0).isEmpty() && fi.exists() && readOnly(fi));
    });
    N("function FileSetReadOnly(const FileName: string; ReadOnly: Boolean): Boolean;", [=](NativeCall &c) {
        const QString p = file(c, 0);
        c.setBool(!p.isEmpty() && QFileInfo::exists(p) && setWritable(p, !c.toBool(1)));
    });
    N("function GetCurrentDir: string;", [](NativeCall &c) { c.setStr(RunCurrentDir()); });
    N("function ExpandFileName(const FileName: string): string;", [=](NativeCall &c) {
        const QString p = file(c, 0);
        c.setStr(p.isEmpty() ? QString() : QDir::cleanPath(p));
    });

    // ---- names as text ----
    N("function ChangeFileExt(const FileName, Extension: string): string;", [=](NativeCall &c) {
        const QString p = path(c, 0);
        const int dot = extensionDot(p);
        c.setStr((dot >= 0 ? p.left(dot) : p) + c.toStr(1));
    });
    N("function ExtractFilePath(const FileName: string): string;", [=](NativeCall &c) {
        const QString p = path(c, 0);
        c.setStr(p.left(lastSeparator(p) + 1));
    });
    N("function ExtractFileDir(const FileName: string): string;", [=](NativeCall &c) {
        // the folder without its trailing separator, except for a root ("/", "C:\")
        const QString p = path(c, 0);
        const int i = lastSeparator(p);
        c.setStr(i > 0 && p[i] == u'/' && p[i - 1] != u'/' && p[i - 1] != u':' ? p.left(i) : p.left(i + 1));
    });
    N("function ExtractFileDrive(const FileName: string): string;", [](NativeCall &c) { c.setStr(driveOf(c.toStr(0))); });
    N("function ExtractFileName(const FileName: string): string;", [](NativeCall &c) {
        const QString &p = c.toStr(0);
        c.setStr(p.mid(lastSeparator(p) + 1));
    });
    N("function ExtractFileExt(const FileName: string): string;", [](NativeCall &c) {
        const QString &p = c.toStr(0);
        const int dot = extensionDot(p);
        c.setStr(dot >= 0 ? p.mid(dot) : QString());
    });
    N("function IncludeTrailingPathDelimiter(const S: string): string;", [=](NativeCall &c) {
        const QString p = path(c, 0);
        c.setStr(p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/'));
    });
    N("function ExcludeTrailingPathDelimiter(const S: string): string;", [=](NativeCall &c) {
        QString p = path(c, 0);
        if (p.endsWith(QLatin1Char('/'))) p.chop(1);
        c.setStr(p);
    });
    N("function IsPathDelimiter(const S: string; Index: Integer): Boolean;", [](NativeCall &c) {
        const QString &s = c.toStr(0);
        const int64_t i = c.toInt(1);
        c.setBool(i >= 1 && i <= s.size() && IsPathSeparator(s[int(i - 1)]));
    });
}

} // namespace pscript::stdlib
