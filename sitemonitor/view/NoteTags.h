#pragma once
// The note editor's tag routines over a text and a selection (offsets count QString units): whether the
// selection sits inside a pair of HTML markers, and wrapping or unwrapping it.
#include <QString>

namespace qx {

struct NoteText {
    QString text;
    int start = 0;  // the selection start
    int length = 0; // the selection length
};

// 1-based position of `sub` in `text` ignoring letter case; 0 when missing.
int IPos(const QString &sub, const QString &text);
// An opening marker before `start` that no closing marker follows before `start` (and, for a marker
// without its ">", whose tag is complete there).
bool ScanBackward(const QString &text, int start, const QString &open, const QString &close);
// After `start` a closing marker comes before any opening one (letter case ignored).
bool ScanForward(const QString &text, int start, const QString &open, const QString &close);
bool HasTags(const QString &text, int start, const QString &open, const QString &close);
// `open` before the selection and `close` after it; the selection stays on the same characters.
NoteText InsertTags(const NoteText &note, const QString &open, const QString &close);
// Removes the enclosing opening tag (through its ">") and the first closing marker after it; the
// selection stays on the same characters.
NoteText RemoveTags(const NoteText &note, const QString &open, const QString &close);
// Toggles the pair: RemoveTags inside one, InsertTags otherwise.
NoteText ToggleTags(const NoteText &note, const QString &open, const QString &close);

} // namespace qx
