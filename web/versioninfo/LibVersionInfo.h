#pragma once
// Facts about program files: the version texts and flags of a program (for the menus that offer programs
// to open a file with) and the folder of the system's programs.
//
// A Windows program file (PE image) gives the texts of its version resource. Any other file gives, when
// a freedesktop .desktop entry's Exec names it, that entry's Name as FileDescription and ProductName and
// its Comment as Comments. Everything else gives the empty record.
#include <QString>
#include <QStringList>

struct TLibraryInformation {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyRight;
    QString LegalTradeMarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString SpecialBuild;
    QString PrivateBuild;
    bool IsDebug = false;
    bool IsPreRelease = false;
    bool IsSpecialBuild = false;
    bool IsPrivateBuild = false;
    bool IsPatched = false;
    bool IsInfoInferred = false;

    bool operator==(const TLibraryInformation &) const = default;
};

// Version information of a file; the empty record when it has none or cannot be read.
TLibraryInformation LibVersionInfo(const QString &fileName);
// The record from the bytes of a PE image (what LibVersionInfo reads for such a file).
TLibraryInformation LibVersionInfoFromImage(QByteArrayView image);
// The folder of the system's programs ("/usr/bin"), no trailing separator.
QString WinDir();
inline QString WinDir_2() { return WinDir(); }

namespace qx {

// The folders searched for .desktop entries: $XDG_DATA_HOME/applications, then each of
// $XDG_DATA_DIRS/applications (the freedesktop defaults when unset).
QStringList DesktopEntryFolders();
// Fills the record from the first .desktop entry (by folder order, then file name) whose Exec names
// `program`; false when none does.
bool FillFromDesktopEntry(const QString &program, TLibraryInformation &info);

} // namespace qx
