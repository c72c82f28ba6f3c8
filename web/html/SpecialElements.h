#pragma once
// Removing comments, scripts, styles and noindex blocks from a page in one pass each, in time linear in
// the page's length whatever the markup (unterminated comments included). Each removal matches what a
// lazy regular expression of the form "<open>(.*?)<close>" with "." across line breaks removes:
//   comments  <!--(.*?)-->
//   scripts   <\s*script ... <\s*/\s*script\s*>      (letters in either case)
//   styles    <\s*style  ... <\s*/\s*style\s*>
//   noindex   <\s*noindex\s*> ... <\s*/\s*noindex\s*>
#include <QString>
#include <QStringView>

#include <algorithm>

enum class TSpecialElement { Comment, Script, Style, Noindex };

// The first `c` in `t` at or after `from` (below 0 counts as 0), or -1. Markup is dense: the characters
// of a short gap are looked at one by one before the vectorised search takes over.
inline qsizetype IndexOfChar(QStringView t, QChar c, qsizetype from)
{
    if (from < 0)
        from = 0;
    const qsizetype near = std::min<qsizetype>(t.size(), from + 32);
    const char16_t *p = t.utf16();
    const char16_t u = c.unicode();
    for (qsizetype i = from; i < near; ++i)
        if (p[i] == u)
            return i;
    return near < t.size() ? t.indexOf(c, near) : -1;
}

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
