/*
 * Toggles a pair of HTML markers around a selection. ToggleTags asks HasTags, which needs both an
 * open marker before the start and a closing one ahead, then calls RemoveTags or InsertTags. These
 * return a new NoteText with the selection shifted by the markup added or removed before it, so
 * the next toggle can work from that result.
 */
#include "NoteTags.h"

namespace qx {

namespace {

// 0-based index of the last opening marker in text[0, start) with no closing marker after it there;
// -1 when there is none.
int enclosingOpen(const QString &text, int start, const QString &open, const QString &close)
{
    const QString before = text.left(qBound(0, start, int(text.size())));
    if (open.isEmpty())
        return -1;
    // Walks back from the end, comparing the first opening and closing markers at or after each
    // place as 1-based positions, 0 meaning none. "<b>x" gives 1 against 0 and returns index 0;
    // "<b>x</b>y" gives 1 against 5 and ends in -1.
    for (int n = int(before.size()); n >= 1; --n) {
        const int a = int(before.indexOf(open, n - 1)) + 1;
        const int b = close.isEmpty() ? 0 : int(before.indexOf(close, n - 1)) + 1;
        if (a > b)
            return a - 1;
    }
    return -1;
}

} // namespace

int IPos(const QString &sub, const QString &text)
{
    // Qt finds an empty string at offset 0, which would come out as a match at position 1.
    if (sub.isEmpty())
        return 0;
    return int(text.indexOf(sub, 0, Qt::CaseInsensitive)) + 1;
}

bool ScanBackward(const QString &text, int start, const QString &open, const QString &close)
{
    const int at = enclosingOpen(text, start, open, close);
    if (at < 0)
        return false;
    // For a marker such as "<font", a start still inside the tag's attributes has no ">" before it
    // and does not count as enclosed.
    return open.contains(QLatin1Char('>')) || text.mid(at, start - at).contains(QLatin1Char('>'));
}

bool ScanForward(const QString &text, int start, const QString &open, const QString &close)
{
    const QString after = text.mid(qBound(0, start, int(text.size())));
    const int c = IPos(close, after);
    const int o = IPos(open, after);
    // An empty closing marker gives c = 0, so HasTags is then false and ToggleTags inserts.
    return c > 0 && (o == 0 || c < o);
}

bool HasTags(const QString &text, int start, const QString &open, const QString &close)
{
    return ScanBackward(text, start, open, close) && ScanForward(text, start, open, close);
}

NoteText InsertTags(const NoteText &note, const QString &open, const QString &close)
{
    const int s = qBound(0, note.start, int(note.text.size()));
    // Clamped after the start, to what is left: in a text of 10, start 8 and length 5 give length
    // 2.
    const int l = qBound(0, note.length, int(note.text.size()) - s);
    NoteText out;
    out.text = note.text.left(s) + open + note.text.mid(s, l) + close + note.text.mid(s + l);
    out.start = s + int(open.size());
    out.length = l;
    return out;
}

NoteText RemoveTags(const NoteText &note, const QString &open, const QString &close)
{
    NoteText out = note;
    const int at = enclosingOpen(note.text, note.start, open, close);
    if (at < 0)
        return out;
    int end = at + int(open.size());
    // A marker without its ">" takes the attributes with it, up to the next ">"; if there is none,
    // only the marker itself goes.
    if (!open.endsWith(QLatin1Char('>'))) {
        const int gt = int(note.text.indexOf(QLatin1Char('>'), end));
        if (gt >= 0)
            end = gt + 1;
    }
    const int removed = end - at;
    out.text.remove(at, removed);
    // The opening tag is already gone, so the search starts where it stood. "a<b>b</b>c" is
    // "ab</b>c" here and becomes "abc".
    const int closeAt = int(out.text.indexOf(close, at, Qt::CaseInsensitive));
    if (closeAt >= 0)
        out.text.remove(closeAt, close.size());
    // A start inside the removed tag would land before it, so it stops at the tag's place. In the
    // example above, start 4 less 3 gives 1, still on the "b".
    out.start = qMax(at, note.start - removed);
    out.length = qMin(note.length, int(out.text.size()) - out.start);
    return out;
}

NoteText ToggleTags(const NoteText &note, const QString &open, const QString &close)
{
    return HasTags(note.text, note.start, open, close) ? RemoveTags(note, open, close) : InsertTags(note, open, close);
}

} // namespace qx
