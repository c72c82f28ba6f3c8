#pragma once
// Small searches and joins of short texts, inline: link and markup parsing make them several times for
// every link of a page, where Qt's QStringView functions take a general library call each that costs more
// than the search itself.
#include <QChar>
#include <QString>
#include <QStringView>

#include <initializer_list>

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// IndexOfChar: the first `c` in `t` at or after `from` (below 0 counts as 0), or -1.
inline qsizetype IndexOfChar(QStringView t, QChar c, qsizetype from = 0)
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

inline bool ContainsChar(QStringView t, QChar c)
{
    return IndexOfChar(t, c) >= 0;
}

// Whether `t` begins with the ASCII `prefix`, case-sensitively.
inline bool StartsWithAscii(QStringView t, QLatin1StringView prefix)
{
    const qsizetype n = prefix.size();
    if (t.size() < n)
        return false;
    const char16_t *p = t.utf16();
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] != char16_t(uchar(prefix.data()[i])))
            return false;
    return true;
}

// `out` made the parts one after the other, its buffer reused when it holds them (a QString built with
// "+" or appends grows through several allocations and copies).
inline void AssignJoined(QString &out, std::initializer_list<QStringView> parts)
{
    qsizetype total = 0;
    for (const QStringView part : parts)
        total += part.size();
    out.resize(total);
    QChar *w = out.data();
    for (const QStringView part : parts)
        w = std::copy_n(part.data(), part.size(), w);
}

// The parts joined into a new string of their exact size.
inline QString Joined(std::initializer_list<QStringView> parts)
{
    QString out;
    AssignJoined(out, parts);
    return out;
}
