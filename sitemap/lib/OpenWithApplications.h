#pragma once
// The programs the desktop offers for a file, by the freedesktop.org rules: the file's type from the
// shared MIME database; the associations of mimeapps.list in the XDG config and data folders
// ([Default Applications] first, then [Added Associations], less [Removed Associations]), then the
// applications' mimeinfo.cache, each application once; the type's parent types after the type itself.
// Starting one runs its Exec line split by the desktop entry rules, with the file always one argument
// and no shell in between.
#include <QList>
#include <QString>
#include <QStringList>

namespace qx {

struct OpenWithEntry {
    QString DesktopId;   // "org.example.Editor.desktop"
    QString DesktopFile; // where it was found
    QString Name;        // localised
    QString Exec;
    QString Icon;
    QString Program; // the Exec line's program
};

// The file's MIME type name ("" when the database knows none beyond the generic binary type).
QString OpenWithMimeType(const QString &path);
// The applications for the file, in the menu's order.
QList<OpenWithEntry> OpenWithApplications(const QString &path);
// Reads one desktop entry; false when it is no application to offer (hidden, no Exec, TryExec missing).
bool ReadDesktopEntry(const QString &file, OpenWithEntry &entry);
// The Exec line as program and arguments for the file: quoting and escapes resolved, %f %F %u %U the
// file as one argument (added at the end when the line names none), %i the icon option, %c the name,
// %k the desktop file, %% a percent, other codes dropped. Empty when the line cannot be split.
QStringList ExpandDesktopExec(const QString &exec, const QString &file, const QString &name = QString(),
                              const QString &icon = QString(), const QString &desktopFile = QString());
// Starts the entry (or a program file) on the file, detached. False when it could not start.
bool StartOpenWith(const OpenWithEntry &entry, const QString &file);
bool StartProgramOnFile(const QString &program, const QString &file);

} // namespace qx
