#pragma once
// Where the program keeps its data: $QUORVEX_HOME when set, else $XDG_DATA_HOME/quorvex/ (XDG_DATA_HOME
// set to an absolute path), else ~/.local/share/quorvex/. An existing ~/.local/share/quorvex/ stays the
// data folder while $XDG_DATA_HOME/quorvex/ does not exist.
// Executables stay where they are installed; the data root holds dataparam.ini, PosWND.ini, the
// exception log and projects/.
#include <QString>

namespace qx {

// The data root, with a trailing '/'.
QString DataRoot();
// A path under the data root ("projects/list/x.ini").
QString DataPath(const QString &relative);
// The shipped projects/ tree: beside the executable in the build tree, share/quorvex/projects when
// installed. Empty when neither exists.
QString ShippedProjectsDir();
// Copies `from` into `to` recursively; files already there are never overwritten. False when a file
// could not be copied.
[[nodiscard]] bool CopyTreeNoOverwrite(const QString &from, const QString &to, QString *error = nullptr);
// First start: makes the data root and copies the shipped projects/ tree into it. A data root that is
// there but cannot be written (a full disk, a read-only file system, no rights) is no failure: nothing
// is copied, DataRootWriteError() says why and the temporary folder moves (TempFolder()). False only
// when there is no data root and none can be made, or a copy failed in a folder that takes writes.
[[nodiscard]] bool PrepareDataRoot(QString *error = nullptr);
// Why files cannot be written in `folder` (a small file made, written and removed there): 0 when they
// can, else the errno (ENOSPC, EROFS, EACCES...).
int FolderWriteError(const QString &folder);
// The errno PrepareDataRoot found the data root refusing writes with; 0 while it takes them.
int DataRootWriteError();
// The temporary folder (captcha pictures, reports opened at once, the default proxy list), with a
// trailing '/': projects/freeTemp/ of the data root, or a folder of this user under the system's
// temporary folder while the data root cannot be written.
QString TempFolder();
// A record id or name that becomes a file name: no separators, no "..", not empty.
bool IsPlainFileName(const QString &name);

} // namespace qx
