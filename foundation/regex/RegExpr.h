#pragma once
// The regular-expression engine under TRegExtClass: TRegExpr syntax and defaults on PCRE2.
//
// Defaults, as on the Windows engine: case sensitive (ModifierI off), "." matches line breaks
// (ModifierS on), "^" and "$" at the ends of the text only (ModifierM off), greedy repetition
// (ModifierG on), and the Russian ranges а-я / А-Я take ё / Ё (ModifierR on).
//
// Users' patterns run on downloaded pages in worker threads, so every match runs under a match
// limit and a depth limit: a pattern that backtracks without end fails the match (Exec gives false)
// and leaves its reason in LastError() instead of hanging the thread.
//
// Positions are 1-based counts of QString units, as on the Windows engine; -1 for a group that took
// no part in the match.
#include <QRegularExpression>
#include <QString>
#include <stdexcept>

// Raised when a pattern does not compile; the message names the fault and its position.
class ERegExpr : public std::runtime_error {
public:
    ERegExpr(const QString &message, int errorPos)
        : std::runtime_error(message.toStdString()), ErrorPos(errorPos), Message(message)
    {
    }
    int ErrorPos;
    QString Message;
};

class TRegExpr {
public:
    TRegExpr();

    // Setting an expression compiles it at the next Exec (or Compile); a pattern that does not
    // compile raises ERegExpr there.
    void SetExpression(const QString &expression);
    QString Expression() const { return m_expression; }
    void Compile();

    bool ModifierI() const { return m_modI; }
    bool ModifierS() const { return m_modS; }
    bool ModifierM() const { return m_modM; }
    bool ModifierG() const { return m_modG; }
    bool ModifierR() const { return m_modR; }
    bool ModifierX() const { return m_modX; }
    void SetModifierI(bool on);
    void SetModifierS(bool on);
    void SetModifierM(bool on);
    void SetModifierG(bool on);
    void SetModifierR(bool on);
    void SetModifierX(bool on);

    // First match in `input`; true when found. An empty text never matches, not even "^$", as on
    // the Windows engine.
    bool Exec(const QString &input);
    // First match at or after the 1-based position `offset` of the last input.
    bool ExecPos(int offset);
    // The next match after the current one (an empty match moves on by one unit).
    bool ExecNext();

    QString InputString() const { return m_input; }
    // The number of groups of the expression (the highest group index) once it has matched, else -1.
    int SubExprMatchCount() const;
    // The number of groups the expression has (compiles it).
    int GroupCount();
    QString Match(int group) const;
    int MatchPos(int group) const;
    int MatchLen(int group) const;
    // `templ` with "$0".."$9", "$&" (the whole match), "${nn}" replaced by the groups of the current match; "\$" and "\\"
    // give "$" and "\"; "\n" and "\t" give a line feed and a tab.
    QString Substitute(const QString &templ) const;

    // Why the last Exec found nothing although it may have: the match or depth limit was hit.
    // Empty after a plain "no match".
    QString LastError() const { return m_lastError; }

    // The limits every match runs under (PCRE2 match-function calls and backtracking depth).
    static constexpr int kMatchLimit = 10'000'000;
    static constexpr int kDepthLimit = 100'000;
    static constexpr int kHeapLimitKiB = 65536;

    // The pattern as PCRE2 receives it (translated syntax, limits in front); for tests.
    QString TranslatedPattern();

private:
    bool run(qsizetype offset);
    void invalidate();

    QString m_expression;
    bool m_modI = false, m_modS = true, m_modM = false, m_modG = true, m_modR = true, m_modX = false;
    bool m_compiled = false;
    QRegularExpression m_re;
    QString m_input;
    bool m_inputChecked = false; // m_input passed PCRE2's UTF-16 check
    QRegularExpressionMatch m_match;
    bool m_matched = false;
    QString m_lastError;
};
