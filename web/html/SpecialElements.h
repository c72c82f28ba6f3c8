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
