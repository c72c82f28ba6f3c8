#include "SpecialElements.h"

namespace {

// "\s" of the regular-expression engine: space, tab, LF, VT, FF, CR.
bool IsRegexSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || (u >= 9 && u <= 13);
}

qsizetype SkipSpaces(const QString &t, qsizetype i)
{
    while (i < t.size() && IsRegexSpace(t.at(i)))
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
qsizetype MatchWord(const QString &t, qsizetype i, const char *word)
{
    for (const char *w = word; *w; ++w, ++i)
        if (i >= t.size() || !LetterMatches(t.at(i), *w))
            return -1;
    return i;
}

// "<\s*word" (plus "\s*>" when `closed`): the end of the match at i, or -1.
qsizetype MatchOpening(const QString &t, qsizetype i, const char *word, bool closed)
{
    qsizetype j = MatchWord(t, SkipSpaces(t, i + 1), word);
    if (j < 0 || !closed)
        return j;
    j = SkipSpaces(t, j);
    return (j < t.size() && t.at(j) == QLatin1Char('>')) ? j + 1 : -1;
}

// "<\s*/\s*word\s*>": the end of the match at i, or -1.
qsizetype MatchClosing(const QString &t, qsizetype i, const char *word)
{
    qsizetype j = SkipSpaces(t, i + 1);
    if (j >= t.size() || t.at(j) != QLatin1Char('/'))
        return -1;
    j = MatchWord(t, SkipSpaces(t, j + 1), word);
    if (j < 0)
        return -1;
    j = SkipSpaces(t, j);
    return (j < t.size() && t.at(j) == QLatin1Char('>')) ? j + 1 : -1;
}

} // namespace

QString EraseElements(const QString &text, TSpecialElement kind)
{
    const char *word = kind == TSpecialElement::Script  ? "script"
                       : kind == TSpecialElement::Style ? "style"
                                                        : "noindex";
    const bool comment = kind == TSpecialElement::Comment;
    const bool closedOpening = kind == TSpecialElement::Noindex;

    QString out;
    qsizetype copied = 0; // text before this position is decided
    qsizetype from = 0;
    for (;;) {
        // The next opening.
        qsizetype start = -1, openEnd = -1;
        if (comment) {
            start = text.indexOf(QLatin1String("<!--"), from);
            openEnd = start < 0 ? -1 : start + 4;
        } else {
            for (qsizetype lt = text.indexOf(QLatin1Char('<'), from); lt >= 0;
                 lt = text.indexOf(QLatin1Char('<'), lt + 1)) {
                const qsizetype e = MatchOpening(text, lt, word, closedOpening);
                if (e >= 0) {
                    start = lt;
                    openEnd = e;
                    break;
                }
            }
        }
        if (start < 0)
            break;
        // The first closing after it; without one, no later opening can close either.
        qsizetype closeEnd = -1;
        if (comment) {
            const qsizetype c = text.indexOf(QLatin1String("-->"), openEnd);
            closeEnd = c < 0 ? -1 : c + 3;
        } else {
            for (qsizetype lt = text.indexOf(QLatin1Char('<'), openEnd); lt >= 0;
                 lt = text.indexOf(QLatin1Char('<'), lt + 1)) {
                const qsizetype e = MatchClosing(text, lt, word);
                if (e >= 0) {
                    closeEnd = e;
                    break;
                }
            }
        }
        if (closeEnd < 0)
            break;
        if (out.isEmpty() && copied == 0)
            out.reserve(text.size());
        out += QStringView(text).mid(copied, start - copied);
        copied = closeEnd;
        from = closeEnd;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

QString EraseSpecial(const QString &text, bool noindexBlocks)
{
    QString t = EraseElements(text, TSpecialElement::Comment);
    t = EraseElements(t, TSpecialElement::Script);
    t = EraseElements(t, TSpecialElement::Style);
    if (noindexBlocks)
        t = EraseElements(t, TSpecialElement::Noindex);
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
