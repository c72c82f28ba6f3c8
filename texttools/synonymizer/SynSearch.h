#pragma once
// Search and replace over an editor's text, without widgets: the search state the window keeps (and
// saves in dtopt.ini), one search forwards or backwards within a scope, every match of a scope for a
// replace, and the replace-all text. Positions are QString indices; the window maps them onto the
// editor. The regular-expression search is the program's own dialect (TRegExpr) under its match limit,
// so a pattern that backtracks without end ends as "not found" instead of hanging the window.
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace qx::synonymizer {

// The options of one search.
struct SynSearchOptions {
    bool backwards = false;
    bool caseSensitive = false;
    bool wholeScope = false; // from the start (or end) of the scope, not from the caret
    bool wholeWords = false;
    bool regex = false;
};

// What the search and replace dialogs show and give back.
struct SynSearchDialogState {
    bool backwards = false;
    bool caseSensitive = false;
    bool fromCaret = true;
    bool selectionOnly = false;
    bool wholeWords = false;
    bool regex = false;
    QString searchText;
    QStringList searchHistory;
    QString replaceText;
    QStringList replaceHistory;
};

// `text` put first in `history` (an earlier copy removed); an empty text leaves it as it is.
void AddToSearchHistory(QStringList &history, const QString &text);
// The histories as dtopt.ini keeps them (one entry a line) and back.
QString SearchHistoryToText(const QStringList &history);
QStringList SearchHistoryFromText(const QString &text);

// The search text the dialog starts with when "text at caret" is on: the selection when it lies within
// one line, else the word at the caret (empty when the caret touches no word).
QString SearchTextAtCaret(const QString &text, qsizetype selStart, qsizetype selEnd, qsizetype caret);

struct SynSearchHit {
    qsizetype start = -1;
    qsizetype length = 0;
    bool Found() const { return start >= 0; }
};

class SynTextSearch {
public:
    SynTextSearch(const QString &pattern, const SynSearchOptions &options);
    // Why the pattern cannot search (an invalid regular expression), else empty.
    QString Error() const { return m_error; }
    // Whether the last search stopped at the match limit.
    bool LimitHit() const { return m_limitHit; }

    // Forwards: the first match starting at or after `from`; backwards: the last match ending at or
    // before `from`; only matches lying wholly within [scopeStart, scopeEnd).
    SynSearchHit Find(const QString &text, qsizetype from, qsizetype scopeStart, qsizetype scopeEnd);
    // Every match in [from, scopeEnd), in text order, none overlapping; with `replacements`, the text
    // that replaces each (the regular-expression search substitutes "$1" and the like in `replace`).
    QVector<SynSearchHit> FindAll(const QString &text, qsizetype from, qsizetype scopeEnd,
                                  const QString &replace = QString(), QStringList *replacements = nullptr);

private:
    bool wholeWordAt(const QString &text, qsizetype start, qsizetype length) const;
    // Steps through the matches starting at or after `from`; `each` returns false to stop.
    template <typename F> void scan(const QString &text, qsizetype from, qsizetype scopeEnd, F each);

    QString m_pattern;
    SynSearchOptions m_options;
    QString m_error;
    bool m_limitHit = false;
    struct Regex;
    std::shared_ptr<Regex> m_regex;
};

// `text` with every hit (in order, none overlapping) replaced by its replacement; linear in the text.
QString ReplaceHits(const QString &text, const QVector<SynSearchHit> &hits, const QStringList &replacements);

} // namespace qx::synonymizer
