/*
 * Scans script source one token at a time, starting with the first token in the constructor.
 * NextToken skips blanks, marks the token's start, then moves the scan position past it. The
 * token's text is later cut from the source between these two positions, except for strings, which
 * are decoded while scanning. Loops may look ahead freely because reading past the end gives a
 * null character, which ends them.
 */
#include "ExpParser.h"

namespace {

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return isDigit(c) || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

bool isLineEnd(QChar c)
{
    return c.unicode() == '\n' || c.unicode() == '\r';
}

// Character codes above the last code point become the replacement character.
void appendCode(QString &out, uint32_t code)
{
    if (code > 0x10FFFF) {
        out.append(QChar(0xFFFD));
        return;
    }
    char32_t cp = code;
    out.append(QString::fromUcs4(&cp, 1));
}

} // namespace

TExpParser::TExpParser(const QString &source, qsizetype start)
    : m_src(source), m_end(source.size())
{
    // A start outside the source is clamped; at the end the first token is toEOF.
    m_pos = qBound<qsizetype>(0, start, m_end);
    m_tokenStart = m_pos;
    NextToken();
}

void TExpParser::SkipBlanks()
{
    // Only line feeds count, so a CR LF pair is one line. No token takes in a line feed, so every
    // one passed is counted here.
    while (m_pos < m_end && m_src[m_pos].unicode() <= 32) {
        if (m_src[m_pos].unicode() == '\n')
            ++m_line;
        ++m_pos;
    }
}

// Joins adjacent quoted parts and character codes into one token: 'It''s'#33 gives It's! in m_str.
// A single code above 127 makes the whole token wide.
int TExpParser::readString()
{
    m_str.clear();
    bool wide = false;
    for (;;) {
        const QChar c = at(m_pos);
        if (c == u'#') {
            ++m_pos;
            uint32_t code = 0;
            while (isDigit(at(m_pos))) {
                // The check also prevents overflow: the largest result is 1114111 * 10 + 9 =
                // 11141119, well within 32 bits.
                if (code <= 0x10FFFF) // further digits only keep it out of range
                    code = code * 10 + uint32_t(at(m_pos).unicode() - '0');
                ++m_pos;
            }
            if (code > 127)
                wide = true;
            appendCode(m_str, code);
        } else if (c == u'\'') {
            ++m_pos;
            for (;;) {
                if (m_pos >= m_end || isLineEnd(m_src[m_pos]))
                    break; // an unclosed part ends with its line
                if (m_src[m_pos] == u'\'') {
                    // A doubled quote must be tested before the closing one, or 'It''s' would end
                    // after It.
                    if (at(m_pos + 1) == u'\'') {
                        m_str.append(u'\'');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                // Copy the plain stretch up to the next quote or line end in one go.
                qsizetype stop = m_pos + 1;
                while (stop < m_end && m_src[stop] != u'\'' && !isLineEnd(m_src[stop]))
                    ++stop;
                m_str.append(QStringView(m_src).mid(m_pos, stop - m_pos));
                m_pos = stop;
            }
        } else {
            break;
        }
    }
    if (wide) {
        m_wideStr = m_str;
        return toWString;
    }
    return toString;
}

int TExpParser::NextToken()
{
    // These belong to one token only, so they are cleared before the next is read.
    m_commentOpener = QChar();
    m_floatType = QChar();
    m_wideStr.clear();
    SkipBlanks();
    m_tokenStart = m_pos;
    if (m_pos >= m_end)
        return m_token = toEOF;

    const QChar c = m_src[m_pos];
    // Letters outside ASCII do not start a symbol; they come out as single-character tokens.
    if (isAsciiLetter(c) || c == u'_') {
        ++m_pos;
        while (isAsciiLetter(at(m_pos)) || isDigit(at(m_pos)) || at(m_pos) == u'_')
            ++m_pos;
        return m_token = toSymbol;
    }
    if (c == u'\'' || c == u'#')
        return m_token = readString();
    if (c == u'$') {
        ++m_pos;
        while (isHexDigit(at(m_pos)))
            ++m_pos;
        return m_token = toInteger;
    }
    if (c == u'-' || isDigit(c)) {
        ++m_pos;
        while (isDigit(at(m_pos)))
            ++m_pos;
        m_token = toInteger;
        // Anything beyond the leading digits makes the number a float: 1.5e-3 is a single token.
        for (QChar n = at(m_pos); isDigit(n) || n == u'.' || n == u'e' || n == u'E' || n == u'+' || n == u'-';
             n = at(m_pos)) {
            ++m_pos;
            m_token = toFloat;
        }
        const QChar s = at(m_pos);
        // The suffix stays in the token's text, so 12d is a toFloat with text "12d" and FloatType
        // "d".
        if (s == u'c' || s == u'C' || s == u'd' || s == u'D' || s == u's' || s == u'S') {
            m_token = toFloat;
            m_floatType = s;
            ++m_pos;
        }
        return m_token;
    }
    // Only the "(" is consumed; the "*" follows as its own token unless the caller skips the
    // comment itself.
    if (c == u'(' && at(m_pos + 1) == u'*')
        m_commentOpener = u'*';
    ++m_pos;
    // Codes up to 32 were skipped as blanks, so this kind cannot collide with the named kinds 0 to
    // 5.
    return m_token = c.unicode();
}

QString TExpParser::TokenString() const
{
    if (m_token == toString || m_token == toWString)
        return m_str;
    return m_src.mid(m_tokenStart, m_pos - m_tokenStart);
}

bool TExpParser::TokenSymbolIs(const QString &word) const
{
    // The kind is checked first, so a quoted 'begin' is not taken for the word begin.
    return m_token == toSymbol
        && QStringView(m_src).mid(m_tokenStart, m_pos - m_tokenStart).compare(word, Qt::CaseInsensitive) == 0;
}

void TExpParser::Error(const QString &message) const
{
    throw EParserError(QStringLiteral("%1 on line %2").arg(message).arg(m_line));
}
