#pragma once
// Every whole-file save goes through here: the data goes to a temporary file beside the target, which
// replaces the target only when everything was written. A failed save leaves the old file as it was.
#include <QByteArray>
#include <QString>

namespace qx {

[[nodiscard]] bool SaveFileAtomic(const QString &path, QByteArrayView data, QString *error = nullptr);
// UTF-8 text.
[[nodiscard]] bool SaveTextAtomic(const QString &path, const QString &text, QString *error = nullptr);
// The whole file, or false (with the reason) when it cannot be read.
[[nodiscard]] bool ReadWholeFile(const QString &path, QByteArray &out, QString *error = nullptr);
// The file as text: UTF-8, or Windows-1251 where it is not valid UTF-8.
[[nodiscard]] bool ReadTextFile(const QString &path, QString &out, QString *error = nullptr);

} // namespace qx
