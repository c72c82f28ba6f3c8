/*
 * Cuts, replaces and extracts text by running one shared engine over it. A call sets its pattern
 * before Exec and so drops the previous match, while modifiers set through RegExpr() stay in
 * force. Replace and Split walk on with ExecNext; the other two stop at the first match.
 */
#include "RegExtClass.h"

#include "foundation/core/StringLists.h"

QString TRegExtClass::Replace(const QString &input, const QString &replaced, const QString &exp)
{
    m_engine.SetExpression(exp);
    QString result;
    // 0-based end of the last match; MatchPos is 1-based, hence the "- 1" below.
    qsizetype prev = 0;
    if (m_engine.Exec(input)) {
        do {
            const qsizetype pos = m_engine.MatchPos(0) - 1;
            result += QStringView(input).mid(prev, pos - prev);
            result += replaced;
            prev = pos + m_engine.MatchLen(0);
        } while (m_engine.ExecNext());
    }
    // Without a match, or after an abandoned one, the remaining input is kept unchanged.
    result += QStringView(input).mid(prev);
    return result;
}

bool TRegExtClass::preg_match(const QString &ext, const QString &sourcestr, QString &match)
{
    match.clear();
    m_engine.SetExpression(ext);
    if (!m_engine.Exec(sourcestr))
        return false;
    match = m_engine.Match(0);
    return true;
}

bool TRegExtClass::preg_match_all(const QString &ext, const QString &sourcestr, TMatchList &match, int32_t count)
{
    match = TMatchList{QString()};
    m_engine.SetExpression(ext);
    if (!m_engine.Exec(sourcestr))
        return false;
    const int groups = m_engine.GroupCount();
    // Each step fills the last entry and appends a fresh empty one: two groups give four entries,
    // count = 1 gives two.
    for (int i = 0; i <= groups; ++i) {
        match[i] = m_engine.Match(i);
        match.append(QString());
        if (count > 0 && i + 1 == count)
            break;
    }
    return true;
}

void TRegExtClass::Split(const QString &ext, const QString &source, QStringList &List)
{
    List.clear();
    m_engine.SetExpression(ext);
    qsizetype prev = 0;
    if (m_engine.Exec(source)) {
        do {
            const qsizetype pos = m_engine.MatchPos(0) - 1;
            List.append(source.mid(prev, pos - prev));
            prev = pos + m_engine.MatchLen(0);
        } while (m_engine.ExecNext());
    }
    // The tail is added even when empty, so n matches give n + 1 pieces.
    List.append(source.mid(prev));
}

void TRegExtClass::Split(const QString &ext, const QString &source, TObjStringList &List)
{
    QStringList pieces;
    List.Clear();
    Split(ext, source, pieces);
    for (const QString &piece : pieces)
        List.Add(piece);
}
