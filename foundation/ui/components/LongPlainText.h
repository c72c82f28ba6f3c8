#pragma once
// A text of any length shown in a plain-text editor without stalling the window. A line of a megabyte
// (the text of a long page, which has no line breaks) is laid out whole at every paint and resize of
// the editor, for seconds; here a line longer than kLongTextLine characters is shown broken at a blank
// (the blank becomes the line break). A text longer than kLongTextStep characters goes in a step at a
// time from the event loop, so the window keeps answering while it fills.
//
//   qx::SetLongPlainText(memo, results.bodyText);   // shown at once when short, else in steps
#include <QString>

class QPlainTextEdit;

namespace qx {

inline constexpr qsizetype kLongTextLine = 1000;
inline constexpr qsizetype kLongTextStep = 32 * 1024;

// Replaces the editor's text. A later call, or the editor's end, drops what an earlier call had still
// to add.
void SetLongPlainText(QPlainTextEdit *edit, const QString &text);
// Whether the editor holds all of the text it was last given.
bool LongPlainTextComplete(const QPlainTextEdit *edit);
// The text as SetLongPlainText shows it: every line at most kLongTextLine characters where it has a
// blank to break at.
QString LongTextLines(const QString &text);

} // namespace qx
