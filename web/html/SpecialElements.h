#pragma once
// Removing comments, scripts, styles and noindex blocks from a page in one pass each, in time linear in
// the page's length whatever the markup (unterminated comments included). Each removal matches what a
// lazy regular expression of the form "<open>(.*?)<close>" with "." across line breaks removes:
//   comments  <!--(.*?)-->
//   scripts   <\s*script ... <\s*/\s*script\s*>      (letters in either case)
//   styles    <\s*style  ... <\s*/\s*style\s*>
//   noindex   <\s*noindex\s*> ... <\s*/\s*noindex\s*>
#include "foundation/core/CharSearch.h"

#include <QString>
#include <QStringView>

enum class TSpecialElement { Comment, Script, Style, Noindex };

// The blanks that may stand between "<" and a tag's name: those of the regular expressions ("\s", and "|"
// that their letter classes "[s|S]" let through), or those the tag parser passes over (space, CR, LF).
enum class TOpeningBlanks { Regex, Markup };

// The first "<" at or after `from` that a tag whose name begins with the ASCII letter `lower` can open at:
// followed by that letter in either case or by a blank; -1 when there is none. Most tags of a page begin
// with other letters: the page is searched for the pair eight characters at a time.
qsizetype IndexOfTagOpening(QStringView t, qsizetype from, char lower, TOpeningBlanks blanks);

// `text` without every element of that kind, earliest first; an opening without its closing stays.
QString EraseElements(const QString &text, TSpecialElement kind);

// Comments, then scripts, then styles, then (when asked) noindex blocks.
QString EraseSpecial(const QString &text, bool noindexBlocks);

// `text` without every block from `open` to the first `close` after it (both literal, case-sensitive),
// as the lazy expression "open(.*?)close" removes them; an opening without its closing stays.
QString EraseLiteralBlocks(const QString &text, const QString &open, const QString &close);

// Every closing tag of `name` written with blanks ("< / name >", blanks per "\s", name case-sensitive)
// written as "</name>".
QString NormaliseClosingTags(const QString &text, const QString &name);
