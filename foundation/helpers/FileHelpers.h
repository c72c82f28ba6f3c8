#pragma once
// File size and date, folder creation, and opening files, folders and addresses with the desktop's
// handler or starting a program.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace qx {

// The file's size; 0 when it is missing or cannot be opened for reading.
int64_t GetFileSizeInt64(const QString &path);
// The file's last-modification time (local); invalid when the file is missing.
QDateTime GetFileDateTime(const QString &path);
// Creates every missing folder of `path` from the top down. False for an empty path (a trailing "/"
// removed) and as soon as a creation fails.
[[nodiscard]] bool MakeDir(const QString &path);
// Opens a file, folder or URL with the desktop's handler (xdg-open), or, for an executable file,
// starts it with `parameters` as its arguments. No shell is involved: each parameter reaches the
// program as one argument. The result is not waited for; false when nothing could be started.
[[nodiscard]] bool OpenProgram(const QString &item, const QStringList &parameters = QStringList());

} // namespace qx
