#pragma once
// What the updater program (Fennup) does in the data root it runs in: every file of the download
// index is checked once more (its target inside the root, its size and SHA-256 as the index says; an
// entry whose staged copy is gone passes when its target already holds those bytes: a run cut short
// placed it), and the index's serial must not be older than that of the release in place (an equal one
// only finishes a run cut short after it placed everything). Only when all pass are the new files
// written beside their targets, with their `filedate` as modification time, and then renamed over
// them; a failure while writing leaves every target as it was. When everything is in place the serial
// is kept as the installed one, and only then are the index and the staged copies removed. It runs
// nothing.
#include <QString>
#include <QStringList>

namespace qx {

// False when nothing was put in place (a missing or bad index, a file failing its check) or a move
// failed; `log` gets one line per step.
[[nodiscard]] bool ApplyStagedUpdate(const QString &root, QStringList *log);

} // namespace qx
