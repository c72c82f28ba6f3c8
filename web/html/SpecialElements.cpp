#include "SpecialElements.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// "\s" of the regular-expression engine: space, tab, LF, VT, FF, CR.
bool IsRegexSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || (u >= 9 && u <= 13);
}

qsizetype SkipSpaces(QStringView t, qsizetype i)
{
    while (i < t.size() && IsRegexSpace(t[i]))
        ++i;
    return i;
}

// A letter of a class written "[s|S]": either case of the letter, or "|".
bool LetterMatches(QChar c, char lower)
{
    const char16_t u = c.unicode();
    return u == char16_t(lower) || u == char16_t(lower - 32) || u == '|';
}

// The end of `word` (any case) at i, or -1.
qsizetype MatchWord(QStringView t, qsizetype i, const char *word)
{
    for (const char *w = word; *w; ++w, ++i)
        if (i >= t.size() || !LetterMatches(t[i], *w))
            return -1;
    return i;
}

// "<\s*word" (plus "\s*>" when `closed`): the end of the match at i, or -1.
qsizetype MatchOpening(QStringView t, qsizetype i, const char *word, bool closed)
{
    qsizetype j = MatchWord(t, SkipSpaces(t, i + 1), word);
    if (j < 0 || !closed)
        return j;
    j = SkipSpaces(t, j);
    return (j < t.size() && t[j] == QLatin1Char('>')) ? j + 1 : -1;
}

// "<\s*/\s*word\s*>": the end of the match at i, or -1.
qsizetype MatchClosing(QStringView t, qsizetype i, const char *word)
{
    qsizetype j = SkipSpaces(t, i + 1);
    if (j >= t.size() || t[j] != QLatin1Char('/'))
        return -1;
    j = MatchWord(t, SkipSpaces(t, j + 1), word);
    if (j < 0)
        return -1;
    j = SkipSpaces(t, j);
    return (j < t.size() && t[j] == QLatin1Char('>')) ? j + 1 : -1;
}

// The first `literal` at or after `from`, or -1: its character at `key` (one that is rare in pages) is
// looked for with the vectorised character search.
qsizetype FindLiteral(QStringView t, QLatin1String literal, qsizetype from, qsizetype key)
{
    const QChar rare(literal[key]);
    const qsizetype n = literal.size();
    for (qsizetype j = IndexOfChar(t, rare, from + key); j >= 0; j = IndexOfChar(t, rare, j + 1)) {
        const qsizetype i = j - key;
        if (i + n > t.size())
            return -1;
        qsizetype k = 0;
        while (k < n && t[i + k] == QLatin1Char(literal[k]))
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

// The next element of the kind at or after `from`: its start and the end of its closing, or false when
// there is none (an opening without its closing means no later opening can close either).
bool NextElement(QStringView text, TSpecialElement kind, qsizetype from, qsizetype &start, qsizetype &closeEnd)
{
    const char *word = kind == TSpecialElement::Script  ? "script"
                       : kind == TSpecialElement::Style ? "style"
                                                        : "noindex";
    qsizetype openEnd = -1;
    start = -1;
    if (kind == TSpecialElement::Comment) {
        start = FindLiteral(text, QLatin1String("<!--"), from, 1);
        openEnd = start < 0 ? -1 : start + 4;
    } else {
        const bool closedOpening = kind == TSpecialElement::Noindex;
        for (qsizetype lt = IndexOfTagOpening(text, from, word[0], TOpeningBlanks::Regex); lt >= 0;
             lt = IndexOfTagOpening(text, lt + 1, word[0], TOpeningBlanks::Regex)) {
            const qsizetype e = MatchOpening(text, lt, word, closedOpening);
            if (e >= 0) {
                start = lt;
                openEnd = e;
                break;
            }
        }
    }
    if (start < 0)
        return false;
    closeEnd = -1;
    if (kind == TSpecialElement::Comment) {
        const qsizetype c = FindLiteral(text, QLatin1String("-->"), openEnd, 0);
        closeEnd = c < 0 ? -1 : c + 3;
    } else {
        for (qsizetype lt = IndexOfChar(text, QLatin1Char('<'), openEnd); lt >= 0;
             lt = IndexOfChar(text, QLatin1Char('<'), lt + 1)) {
            const qsizetype e = MatchClosing(text, lt, word);
            if (e >= 0) {
                closeEnd = e;
                break;
            }
        }
    }
    return closeEnd >= 0;
}

// Removes the elements from `text` in its own buffer: the kept parts move towards the front, behind the
// search, which reads only text that has not moved yet. A text without any such element is not touched
// (nor copied when its buffer is shared).
void EraseInPlace(QString &text, TSpecialElement kind)
{
    qsizetype start = 0, closeEnd = 0;
    if (!NextElement(text, kind, 0, start, closeEnd))
        return;
    const qsizetype n = text.size();
    // A shared text (the caller's page) is not copied only to be moved again: its kept parts go into a
    // new buffer.
    const bool shared = !text.isDetached();
    QString out = shared ? QString(n - (closeEnd - start), Qt::Uninitialized) : QString();
    const QChar *const source = shared ? text.constData() : text.data();
    QChar *const target = shared ? out.data() : text.data();
    const QStringView view(source, n);
    if (shared)
        std::copy_n(source, start, target);
    qsizetype written = start; // the text before `start` stays where it is
    qsizetype kept = closeEnd; // the next kept part begins here
    while (NextElement(view, kind, kept, start, closeEnd)) {
        std::memmove(target + written, source + kept, size_t(start - kept) * sizeof(QChar));
        written += start - kept;
        kept = closeEnd;
    }
    std::memmove(target + written, source + kept, size_t(n - kept) * sizeof(QChar));
    if (shared)
        text = std::move(out);
    text.truncate(written + (n - kept));
}

} // namespace

QString EraseElements(const QString &text, TSpecialElement kind)
{
    QString t = text;
    EraseInPlace(t, kind);
    return t;
}

QString EraseSpecial(const QString &text, bool noindexBlocks)
{
    QString t = text;
    EraseInPlace(t, TSpecialElement::Comment);
    EraseInPlace(t, TSpecialElement::Script);
    EraseInPlace(t, TSpecialElement::Style);
    if (noindexBlocks)
        EraseInPlace(t, TSpecialElement::Noindex);
    return t;
}

QString EraseLiteralBlocks(const QString &text, const QString &open, const QString &close)
{
    if (open.isEmpty() || close.isEmpty())
        return text;
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = text.indexOf(open, from);
        if (start < 0)
            break;
        const qsizetype c = text.indexOf(close, start + open.size());
        if (c < 0)
            break;
        out += QStringView(text).mid(copied, start - copied);
        copied = from = c + close.size();
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

QString NormaliseClosingTags(const QString &text, const QString &name)
{
    if (name.isEmpty())
        return text;
    QString out;
    qsizetype copied = 0;
    for (qsizetype lt = text.indexOf(QLatin1Char('<')); lt >= 0; lt = text.indexOf(QLatin1Char('<'), lt + 1)) {
        qsizetype j = SkipSpaces(text, lt + 1);
        if (j >= text.size() || text.at(j) != QLatin1Char('/'))
            continue;
        j = SkipSpaces(text, j + 1);
        if (!QStringView(text).mid(j).startsWith(name))
            continue;
        j = SkipSpaces(text, j + name.size());
        if (j >= text.size() || text.at(j) != QLatin1Char('>'))
            continue;
        out += QStringView(text).mid(copied, lt - copied);
        out += QLatin1String("</") + name + QLatin1Char('>');
        copied = j + 1;
        lt = j;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

qsizetype IndexOfTagOpening(QStringView t, qsizetype from, char lower, TOpeningBlanks blanks)
{
    const bool regex = blanks == TOpeningBlanks::Regex;
    auto candidate = [&](char16_t c) {
        if ((c | 0x20) == char16_t(lower))
            return true;
        return regex ? (c == '|' || c == ' ' || (c >= 9 && c <= 13)) : (c == ' ' || c == '\r' || c == '\n');
    };
    qsizetype i = std::max<qsizetype>(from, 0);
    const qsizetype n = t.size();
    const char16_t *p = t.utf16();
#ifdef __SSE2__
    // An upper-case letter has the 0x20 bit clear, and no other character meets the lower-case one with
    // that bit set. The blanks: "|", space and tab to CR; or space, CR and LF.
    const __m128i lt = _mm_set1_epi16('<'), letter = _mm_set1_epi16(short(lower)), caseBit = _mm_set1_epi16(0x20),
                  space = _mm_set1_epi16(' ');
    const __m128i low = _mm_set1_epi16(regex ? 8 : '\n' - 1), high = _mm_set1_epi16(regex ? 14 : '\n' + 1),
                  extra = _mm_set1_epi16(regex ? '|' : '\r');
    for (; i + 9 <= n; i += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i opens = _mm_cmpeq_epi16(here, lt);
        if (_mm_movemask_epi8(opens) == 0)
            continue;
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
        const __m128i ok = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(_mm_or_si128(next, caseBit), letter), _mm_cmpeq_epi16(next, extra)),
            _mm_or_si128(_mm_cmpeq_epi16(next, space), _mm_and_si128(_mm_cmpgt_epi16(next, low), _mm_cmplt_epi16(next, high))));
        const int mask = _mm_movemask_epi8(_mm_and_si128(opens, ok));
        if (mask != 0)
            return i + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == '<' && i + 1 < n && candidate(p[i + 1]))
            return i;
    return -1;
}
