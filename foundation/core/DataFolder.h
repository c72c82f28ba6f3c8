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
// First start: makes the data root and copies the shipped projects/ tree into it.
[[nodiscard]] bool PrepareDataRoot(QString *error = nullptr);
// A record id or name that becomes a file name: no separators, no "..", not empty.
bool IsPlainFileName(const QString &name);

} // namespace qx
