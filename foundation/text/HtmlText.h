#pragma once
// The plain text of an HTML page as the content analyser, the result pages of the position monitor and
// the scripts' strip_tags take it: scripts and styles dropped, every tag a blank, line breaks gone, runs
// of blanks before a blank or a tag dropped and the common entities decoded.
#include <QString>

class TRegExtClass;

namespace qx {

// Trims characters up to the blank (blanks and control characters) at both ends.
QString TrimControls(const QString &text);
// The body element of the page, tags included and trimmed, as "<\s*body(.*)>(.*)<\s*/\s*body\s*>"
// matches it (leftmost, greedy), found in one linear pass; empty without one.
QString HtmlBodyMatch(const QString &source);
// Plain text of HTML: from the body only (empty without one) or the whole source, trimmed. `regex` is
// the caller's (one serves one thread at a time).
QString HtmlOnlyText(TRegExtClass &regex, const QString &source, bool fromBody);

} // namespace qx

// The scripts' strip_tags: HtmlOnlyText with one program-wide expression engine, under a lock.
QString strip_tagsZ(const QString &source, bool fromBody);
