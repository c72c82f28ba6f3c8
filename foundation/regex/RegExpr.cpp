#include "RegExpr.h"

#include "PatternTranslator.h"

namespace {

QString limitPrefix()
{
    return QStringLiteral("(*LIMIT_MATCH=%1)(*LIMIT_DEPTH=%2)(*LIMIT_HEAP=%3)")
        .arg(TRegExpr::kMatchLimit)
        .arg(TRegExpr::kDepthLimit)
        .arg(TRegExpr::kHeapLimitKiB);
}

} // namespace

TRegExpr::TRegExpr() = default;

void TRegExpr::invalidate()
{
    m_compiled = false;
    m_matched = false;
    m_match = QRegularExpressionMatch();
}

void TRegExpr::SetExpression(const QString &expression)
{
    // Callers set the same pattern again for every page: keep its compiled form then.
    const bool compiled = m_compiled && expression == m_expression;
    m_expression = expression;
    invalidate();
    m_compiled = compiled;
}

void TRegExpr::SetModifierI(bool on) { m_modI = on; invalidate(); }
void TRegExpr::SetModifierS(bool on) { m_modS = on; invalidate(); }
void TRegExpr::SetModifierM(bool on) { m_modM = on; invalidate(); }
void TRegExpr::SetModifierG(bool on) { m_modG = on; invalidate(); }
void TRegExpr::SetModifierR(bool on) { m_modR = on; invalidate(); }
void TRegExpr::SetModifierX(bool on) { m_modX = on; invalidate(); }

QString TRegExpr::TranslatedPattern()
{
    qx::regex::TranslateOptions o;
    o.multiLine = m_modM;
    o.russianRanges = m_modR;
    return limitPrefix() + qx::regex::TranslatePattern(m_expression, o);
}

void TRegExpr::Compile()
{
    if (m_compiled)
        return;
    // Unicode properties: "\w" and "\b" take Cyrillic and other letters as word characters.
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (m_modI)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (m_modS)
        options |= QRegularExpression::DotMatchesEverythingOption;
    if (m_modM)
        options |= QRegularExpression::MultilineOption;
    if (!m_modG)
        options |= QRegularExpression::InvertedGreedinessOption;
    if (m_modX)
        options |= QRegularExpression::ExtendedPatternSyntaxOption;
    const QString prefix = limitPrefix();
    m_re = QRegularExpression(TranslatedPattern(), options);
    if (!m_re.isValid()) {
        // Positions are told in the user's pattern (1-based), not in what PCRE2 received.
        const int pos = int(qMax<qsizetype>(0, m_re.patternErrorOffset() - prefix.size())) + 1;
        throw ERegExpr(QStringLiteral("TRegExpr compile: %1 (pos %2)").arg(m_re.errorString()).arg(pos), pos);
    }
    m_compiled = true;
}

bool TRegExpr::run(qsizetype offset)
{
    m_lastError.clear();
    m_matched = false;
    // The engine finds nothing in an empty text, not even an empty match.
    if (offset < 0 || offset > m_input.size() || m_input.isEmpty()) {
        m_match = QRegularExpressionMatch();
        return false;
    }
    // PCRE2 checks the whole text for valid UTF-16 on every call unless told not to: once a run over
    // this text has passed the check, the next ones skip it (else stepping through the matches of a
    // long page costs the page's length per match).
    m_match = m_re.match(m_input, offset, QRegularExpression::NormalMatch,
                         m_inputChecked ? QRegularExpression::DontCheckSubjectStringMatchOption
                                        : QRegularExpression::NoMatchOption);
    if (m_match.isValid())
        m_inputChecked = true;
    if (!m_match.isValid()) {
        // A valid expression gives an invalid match only when PCRE2 gave up: match limit, depth or
        // heap limit, JIT stack, or a subject that is not valid UTF-16.
        m_lastError = QStringLiteral("TRegExpr exec: the match was abandoned (match or depth limit "
                                     "reached, or the text is not valid Unicode)");
        return false;
    }
    m_matched = m_match.hasMatch();
    return m_matched;
}

bool TRegExpr::Exec(const QString &input)
{
    Compile();
    m_input = input;
    m_inputChecked = false;
    return run(0);
}

bool TRegExpr::ExecPos(int offset)
{
    Compile();
    return run(qsizetype(offset) - 1);
}

bool TRegExpr::ExecNext()
{
    if (!m_matched)
        return false;
    qsizetype next = m_match.capturedEnd(0);
    if (m_match.capturedLength(0) == 0) {
        ++next;
        // Never resume between the two halves of a surrogate pair.
        if (next < m_input.size() && m_input.at(next).isLowSurrogate() && m_input.at(next - 1).isHighSurrogate())
            ++next;
    }
    return run(next);
}

int TRegExpr::SubExprMatchCount() const
{
    if (!m_matched)
        return -1;
    // The highest group that took part in the match, like the Windows engine.
    int last = m_match.lastCapturedIndex();
    while (last > 0 && m_match.capturedStart(last) < 0)
        --last;
    return last;
}

int TRegExpr::GroupCount()
{
    Compile();
    return m_re.captureCount();
}

QString TRegExpr::Match(int group) const
{
    if (!m_matched || group < 0 || group > m_match.lastCapturedIndex())
        return {};
    return m_match.captured(group);
}

int TRegExpr::MatchPos(int group) const
{
    if (!m_matched || group < 0 || group > m_match.lastCapturedIndex() || m_match.capturedStart(group) < 0)
        return -1;
    return int(m_match.capturedStart(group)) + 1;
}

int TRegExpr::MatchLen(int group) const
{
    if (!m_matched || group < 0 || group > m_match.lastCapturedIndex() || m_match.capturedStart(group) < 0)
        return -1;
    return int(m_match.capturedLength(group));
}

QString TRegExpr::Substitute(const QString &templ) const
{
    QString out;
    out.reserve(templ.size());
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        if (c == u'\\' && i + 1 < templ.size()) {
            const QChar n = templ.at(i + 1);
            if (n == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
            if (n == u't') {
                out += u'\t';
                ++i;
                continue;
            }
            if (n == u'$' || n == u'\\') {
                out += n;
                ++i;
                continue;
            }
            out += c;
            continue;
        }
        if (c == u'$' && i + 1 < templ.size()) {
            const QChar n = templ.at(i + 1);
            if (n == u'&') {
                out += Match(0);
                ++i;
                continue;
            }
            if (n.isDigit() && n.unicode() < 128) {
                out += Match(n.unicode() - '0');
                ++i;
                continue;
            }
            if (n == u'{') {
                const qsizetype close = templ.indexOf(u'}', i + 2);
                bool ok = false;
                const int group = close > 0 ? templ.mid(i + 2, close - i - 2).toInt(&ok) : 0;
                if (ok) {
                    out += Match(group);
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}
