/*
 * Holds the editor's search: its history, the text offered for a new search, and the matching and
 * replacing. `Find` and `FindAll` both work through `scan`, which walks the text forwards and
 * passes each hit to a callback; only the plain backward search has a loop of its own. `FindAll`
 * prepares hits and replacement texts, and `ReplaceHits` then builds the new text from them.
 * Positions are zero-based, while the regex engine counts from one.
 */
#include "SynSearch.h"

#include "SynWordChars.h"
#include "foundation/regex/RegExpr.h"

namespace qx::synonymizer {

void AddToSearchHistory(QStringList &history, const QString &text)
{
    if (text.isEmpty())
        return;
    // A repeated search moves to the front, so each text stands in the list once.
    history.removeAll(text);
    history.prepend(text);
}

QString SearchHistoryToText(const QStringList &history)
{
    return history.join(QStringLiteral("\r\n"));
}

QStringList SearchHistoryFromText(const QString &text)
{
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString entry = line;
        // Splitting at the line feed leaves the carriage return of "\r\n" on the entry; a line
        // holding nothing else becomes empty and is skipped.
        if (entry.endsWith(QLatin1Char('\r')))
            entry.chop(1);
        // Of equal entries the first, the most recent one, stays.
        if (!entry.isEmpty() && !out.contains(entry))
            out << entry;
    }
    return out;
}

// A selection within one line is returned as it is. Otherwise the word around the caret is taken:
// in "foo bar" with the caret at 5 the borders move to 4 and 7, giving "bar". A caret touching no
// word gives an empty text.
QString SearchTextAtCaret(const QString &text, qsizetype selStart, qsizetype selEnd, qsizetype caret)
{
    if (selStart > selEnd)
        std::swap(selStart, selEnd);
    selStart = std::clamp<qsizetype>(selStart, 0, text.size());
    selEnd = std::clamp<qsizetype>(selEnd, 0, text.size());
    if (selEnd > selStart) {
        const QStringView selected = QStringView(text).mid(selStart, selEnd - selStart);
        if (!selected.contains(QLatin1Char('\n')) && !selected.contains(QLatin1Char('\r')))
            return selected.toString();
    }
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    qsizetype start = caret, end = caret;
    while (start > 0 && IsWordChar(text.at(start - 1)))
        --start;
    while (end < text.size() && IsWordChar(text.at(end)))
        ++end;
    return text.mid(start, end - start);
}

// The engine carries the state of the current match. Ownership is shared, so copies of a search
// would work on the same state.
struct SynTextSearch::Regex {
    TRegExpr engine;
};

SynTextSearch::SynTextSearch(const QString &pattern, const SynSearchOptions &options)
    : m_pattern(pattern), m_options(options)
{
    if (!m_options.regex)
        return;
    m_regex = std::make_shared<Regex>();
    TRegExpr &re = m_regex->engine;
    re.SetModifierI(!options.caseSensitive);
    // An editor's search sees "^" and "$" at every line.
    re.SetModifierM(true);
    re.SetExpression(pattern);
    try {
        re.Compile();
    } catch (const ERegExpr &e) {
        // A faulty pattern does not throw out of the constructor; with the message set, `scan`
        // returns without a hit.
        m_error = e.Message;
    }
}

bool SynTextSearch::wholeWordAt(const QString &text, qsizetype start, qsizetype length) const
{
    if (!m_options.wholeWords)
        return true;
    const qsizetype end = start + length;
    // Only the characters next to the match are tested; the borders of the text count as word
    // borders.
    return (start == 0 || !IsWordChar(text.at(start - 1))) && (end >= text.size() || !IsWordChar(text.at(end)));
}

// Ends when `each` returns false, when a match passes `scopeEnd`, or when matches run out.
template <typename F> void SynTextSearch::scan(const QString &text, qsizetype from, qsizetype scopeEnd, F each)
{
    m_limitHit = false;
    if (!m_error.isEmpty() || m_pattern.isEmpty())
        return;
    scopeEnd = std::min(scopeEnd, text.size());
    from = std::max<qsizetype>(from, 0);
    if (!m_options.regex) {
        const Qt::CaseSensitivity cs = m_options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        qsizetype at = from;
        while (at + m_pattern.size() <= scopeEnd) {
            at = text.indexOf(m_pattern, at, cs);
            if (at < 0 || at + m_pattern.size() > scopeEnd)
                return;
            if (wholeWordAt(text, at, m_pattern.size())) {
                if (!each(SynSearchHit{at, m_pattern.size()}))
                    return;
                // Going on behind the hit keeps hits apart: "aa" in "aaaa" is found at 0 and 2. A
                // rejected place advances by one only, so an overlapping candidate is still tried.
                at += m_pattern.size();
            } else {
                ++at;
            }
        }
        return;
    }
    TRegExpr &re = m_regex->engine;
    bool found = re.Exec(text);
    // The search restarts at `from`, since an earlier match could cover one that begins there: for
    // "aa" in "aaa" with `from` 1, the match at 0 is dropped and the one at 1 found.
    if (found && re.MatchPos(0) - 1 < from)
        found = re.ExecPos(int(from) + 1);
    while (found) {
        const qsizetype start = re.MatchPos(0) - 1, length = re.MatchLen(0);
        if (start + length > scopeEnd)
            return;
        // Empty matches, such as those of "x*", are passed over and never reach the callback.
        if (length > 0 && wholeWordAt(text, start, length) && !each(SynSearchHit{start, length}))
            return;
        found = re.ExecNext();
    }
    // Reached only when matches run out; a scan ended early by the callback or the scope leaves
    // the flag false.
    m_limitHit = !re.LastError().isEmpty();
}

SynSearchHit SynTextSearch::Find(const QString &text, qsizetype from, qsizetype scopeStart, qsizetype scopeEnd)
{
    scopeStart = std::clamp<qsizetype>(scopeStart, 0, text.size());
    scopeEnd = std::clamp<qsizetype>(scopeEnd, scopeStart, text.size());
    from = std::clamp(from, scopeStart, scopeEnd);
    SynSearchHit result;
    if (!m_options.backwards) {
        scan(text, from, scopeEnd, [&](const SynSearchHit &hit) {
            result = hit;
            return false;
        });
        return result;
    }
    if (!m_options.regex && !m_error.size()) {
        // The last match ending at or before `from`, overlapping ones included.
        m_limitHit = false;
        if (m_pattern.isEmpty())
            return result;
        const Qt::CaseSensitivity cs = m_options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // The latest start that still ends at `from`: for "aa" in "aaa" with `from` 3 this is 1,
        // and the hit is there, where a forward walk would report 0.
        qsizetype at = from - m_pattern.size();
        // `lastIndexOf` counts a negative start from the end of the text, so the index is checked
        // before every call.
        while (at >= scopeStart) {
            at = text.lastIndexOf(m_pattern, at, cs);
            if (at < scopeStart)
                break;
            if (wholeWordAt(text, at, m_pattern.size()))
                return SynSearchHit{at, m_pattern.size()};
            --at;
        }
        return result;
    }
    // For a regex, `from` is the end of the scope; each hit overwrites the one before, which
    // leaves the last.
    scan(text, scopeStart, from, [&](const SynSearchHit &hit) {
        result = hit;
        return true;
    });
    // After a broken-off scan the hit kept may not be the last one, so none is reported.
    if (m_limitHit)
        result = SynSearchHit();
    return result;
}

QVector<SynSearchHit> SynTextSearch::FindAll(const QString &text, qsizetype from, qsizetype scopeEnd,
                                             const QString &replace, QStringList *replacements)
{
    QVector<SynSearchHit> hits;
    scan(text, from, scopeEnd, [&](const SynSearchHit &hit) {
        hits << hit;
        // `Substitute` reads the engine's current match, so it has to run here, before the scan
        // moves on. Texts are appended: they pair with the hits by index only if the list came in
        // empty.
        if (replacements)
            *replacements << (m_options.regex ? m_regex->engine.Substitute(replace) : replace);
        return true;
    });
    // All or nothing: a partial list would replace only the first part of the text.
    if (m_limitHit) {
        hits.clear();
        if (replacements)
            replacements->clear();
    }
    return hits;
}

// Hits must be in ascending order without overlap, as `FindAll` gives them. For "a-b-c" with hits
// at 1 and 3 and the texts "+" and "*", the pieces "a", "+", "b", "*", "c" are joined.
QString ReplaceHits(const QString &text, const QVector<SynSearchHit> &hits, const QStringList &replacements)
{
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (qsizetype i = 0; i < hits.size(); ++i) {
        out += QStringView(text).mid(at, hits[i].start - at);
        // A missing replacement reads as empty, which deletes the hit.
        out += replacements.value(i);
        at = hits[i].start + hits[i].length;
    }
    out += QStringView(text).mid(at);
    return out;
}

} // namespace qx::synonymizer
