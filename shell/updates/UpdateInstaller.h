#pragma once
// What the updater program (Fennup) does in the data root it runs in: every file of the download
// index is checked once more (its target inside the root, its size and SHA-256 as the index says);
// only when all pass is each put in place atomically with its `filedate` as modification time, and the
// index and the staged copies are removed. It runs nothing.
#include <QString>
#include <QStringList>

namespace qx {

// False when nothing was put in place (a missing or bad index, a file failing its check) or a move
// failed; `log` gets one line per step.
[[nodiscard]] bool ApplyStagedUpdate(const QString &root, QStringList *log);

} // namespace qx
