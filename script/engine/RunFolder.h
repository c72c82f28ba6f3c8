#pragma once
// The current folder of a script run. SetCurrentDir changes it for the rest of the run and every file
// routine of the script takes relative names from it; the process's own current folder never changes.
// Each run starts in the process's current folder.
#include <QString>

namespace pscript {

// The folder of the run going on on this thread (the process's current folder outside runs).
QString RunCurrentDir();
// Makes `dir` (relative names from the run's folder) the run's folder: false, and nothing changes,
// when it names no existing folder or when no run is going on on this thread.
[[nodiscard]] bool SetRunCurrentDir(const QString &dir);
// A file name as a script gives it ("\" or "/" as separators) made absolute from the run's folder;
// an empty name stays empty.
QString RunFilePath(const QString &name);

} // namespace pscript
