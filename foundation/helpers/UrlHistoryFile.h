#pragma once
// A URL box's history file that several windows share (one URL a line, newest first). Each window keeps
// the list it loaded plus what it added; at closing it writes its own entries first and then the file's
// other entries as they are now, so that one window's closing never drops what another one added.
#include <QString>
#include <QStringList>

namespace qx {

inline constexpr int kUrlHistoryMax = 14;

// At most `max` non-empty, trimmed text lines of the file (lines holding control characters or bytes
// that are not text are skipped); empty when the file is missing.
QStringList LoadUrlHistory(const QString &file, int max = kUrlHistoryMax);
// `own`, then the file's entries not in `own`, at most `max`, written atomically. False with `error`.
[[nodiscard]] bool SaveUrlHistory(const QString &file, const QStringList &own, int max = kUrlHistoryMax,
                                  QString *error = nullptr);

} // namespace qx
