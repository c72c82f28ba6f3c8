#pragma once
// What the updater program (Fennup) does in the data root it runs in: every file of the download
// index is checked once more (its target inside the root, its size and SHA-256 as the index says; an
// entry whose target already holds those bytes is done: a run cut short placed it), and the index's
// serial must not be older than that of the release in place (an equal one only finishes a run cut
// short after it placed everything).
//
// Only when all pass does the placement start, and it never leaves two releases mixed: it first writes
// its journal (projects/update/install.journal: the targets, whether each existed, the new SHA-256),
// then every new file beside its target ("x.qxnew", with its `filedate` as modification time, flushed
// to the disk), then a hard link of every old file ("x.qxold"), and only then renames the new files
// over their targets. A step that fails undoes the placement: the files placed so far get their old
// contents back and the new ones are removed. When everything is in place the serial is kept as the
// installed one, and only then are the journal, the old copies, the index and the staged copies removed.
//
// A run killed half way leaves the journal. The next start of the program and the next run of the
// updater finish it before anything else (RecoverInterruptedUpdate): when every new file is there (in
// place or beside its target) the placement is completed, otherwise it is undone. One placement runs at
// a time (a lock file beside the journal).
#include <QString>
#include <QStringList>

#include <functional>

namespace qx {

// False when nothing was put in place (a missing or bad index, a file failing its check) or a step of
// the placement failed (then the release in place is the one before); `log` gets one line per step.
[[nodiscard]] bool ApplyStagedUpdate(const QString &root, QStringList *log);

enum class UpdateRecovery {
    Nothing,   // no placement was cut short
    Completed, // one was, and it has been finished: the new release is in place
    Undone,    // one was, and it has been undone: the release before is in place
    Failed,    // one was, and neither worked (the log says why); the journal stays for the next try
};
// Finishes a placement that a kill cut short, as described above; `log` says which it did.
[[nodiscard]] UpdateRecovery RecoverInterruptedUpdate(const QString &root, QStringList *log);
// The journal of a placement under way (or cut short).
QString UpdateJournalPath(const QString &root);

// For tests: called before every step of a placement that changes a file, with the file it changes; an
// answer other than 0 fails that step with that errno (a refused rename, a full disk). Empty: none.
enum class UpdateStep { Journal, Fresh, Backup, Place, Restore, Remove, Serial };
using UpdateStepHook = std::function<int(UpdateStep step, const QString &path)>;
void SetUpdateStepHook(UpdateStepHook hook);

} // namespace qx
