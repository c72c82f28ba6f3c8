#pragma once
// Positions in the text of the HTML source window, counted the way its callers count them: every line
// break is two characters (CR LF).
#include <QPoint>
#include <QString>
#include <QStringList>

// The column (x, from 1) and row (y, from 1) of a character index of the text made of `lines`. An index
// beyond the text gives the row after the last line and column 1.
QPoint CharIndexToRowCol(const QStringList &lines, qint64 index);

namespace qx {

// The character index of a caret at `line` (from 0) and `column` (from 0), line breaks counted as two.
qint64 CaretCharIndex(const QStringList &lines, int line, int column);
// The length of the text, line breaks counted as two.
qint64 TextLengthCrLf(const QStringList &lines);
// The caret's distance from the top: index * 100 / length (length 1 when the text is empty), fixed-point
// with 2 decimals and at most 5 significant digits, followed by " %".
QString CaretPercentText(qint64 index, qint64 length);

} // namespace qx
