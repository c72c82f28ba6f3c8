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

#ifdef __SSE2__
#include <emmintrin.h>
#endif

enum class TSpecialElement { Comment, Script, Style, Noindex };

// The first `c` in `t` at or after `from` (below 0 counts as 0), or -1. Markup is dense: the search is
// inline, eight characters at a time, rather than a library call for every short gap.
inline qsizetype IndexOfChar(QStringView t, QChar c, qsizetype from)
{
    qsizetype i = std::max<qsizetype>(from, 0);
    const qsizetype n = t.size();
    const char16_t *p = t.utf16();
    const char16_t u = c.unicode();
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(short(u));
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted));
        if (mask != 0)
            return i + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == u)
            return i;
    return -1;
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
