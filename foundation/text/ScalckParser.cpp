/*
 * Splits text into tokens and recognises number texts and balanced bracket blocks. The scanning
 * functions work on a bare piece of characters with 0-based indexes and hold no state, while the
 * parser object adds the current token and 1-based positions. Each read goes through readAt, which
 * asks the scanner for kind and length, stores the result and then sorts number texts by value.
 * Next starts one character after the stored position, so a caller first moves that position to
 * the token's last character; NextToken does this itself. Init must run before the first token is
 * used.
 */
#include "ScalckParser.h"
#include "ScalckScan.h"

#include "foundation/core/DelphiNumbers.h"

#include <stdexcept>

namespace {

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\t' || u == u'\n' || u == u'\r' || u == u' ';
}

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isIdentStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}

bool isIdentChar(QChar c)
{
    return isIdentStart(c) || isDigit(c);
}

} // namespace

// The order of the tests matters: comments are recognised before "(" and "/" count as tokens of
// their own, and a "-" is judged by what stands before it. Apart from tkEnd, a token has a length
// of at least 1, so a caller that steps by length moves forward.
void ScalckScanToken(const QChar *s, int32_t n, int32_t i, TScalckTokenKind &kind, int32_t &length)
{
    if (i < 0 || i >= n) {
        kind = tkEnd;
        length = 0;
        return;
    }
    const QChar c = s[i];
    const char16_t u = c.unicode();
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    auto run = [&](int32_t from, auto pred) {
        int32_t j = from;
        while (j < n && pred(s[j]))
            ++j;
        return j - i;
    };
    if (u == 0) {
        kind = tkEnd;
        length = 0;
        return;
    }
    if (isBlank(c)) {
        kind = tkBlanks;
        length = run(i + 1, isBlank);
        return;
    }
    switch (u) {
    case u'(':
        if (next == QLatin1Char('*')) {
            kind = tkComment;
            // The search starts at the opening star, so "(*)" is a complete comment of length 3. A
            // comment without a close takes the rest of the piece.
            const qsizetype close = QStringView(s, n).indexOf(QLatin1String("*)"), i + 1);
            length = close < 0 ? n - i : int32_t(close) + 2 - i;
        } else {
            kind = tkRoundOpen;
            length = 1;
        }
        return;
    case u'{': {
        kind = tkComment;
        const qsizetype close = QStringView(s, n).indexOf(QLatin1Char('}'), i + 1);
        length = close < 0 ? n - i : int32_t(close) + 1 - i;
        return;
    }
    case u'/':
        if (next == QLatin1Char('/')) {
            kind = tkComment;
            int32_t j = i + 2;
            while (j < n && s[j] != QLatin1Char('\n') && s[j] != QLatin1Char('\r'))
                ++j;
            // The line break belongs to the comment. Up to two break characters are taken, so
            // "\r\n" does not leave a stray "\n" behind.
            if (j < n) {
                ++j;
                if (j < n && (s[j] == QLatin1Char('\n') || s[j] == QLatin1Char('\r')))
                    ++j;
            }
            length = j - i;
        } else {
            kind = tkSlash;
            length = 1;
        }
        return;
    case u'<':
        kind = next == QLatin1Char('=') ? tkLessEqual : next == QLatin1Char('>') ? tkNotEqual : tkLess;
        length = kind == tkLess ? 1 : 2;
        return;
    case u'>':
        kind = next == QLatin1Char('=') ? tkGreaterEqual : tkGreater;
        length = kind == tkGreater ? 1 : 2;
        return;
    case u'=':
        kind = next == QLatin1Char('>') ? tkArrow : tkEqual;
        length = kind == tkEqual ? 1 : 2;
        return;
    case u')': kind = tkRoundClose; length = 1; return;
    case u'*': kind = tkStar; length = 1; return;
    case u'+': kind = tkPlus; length = 1; return;
    case u',': kind = tkComma; length = 1; return;
    case u'.': kind = tkDot; length = 1; return;
    case u'[': kind = tkSquareOpen; length = 1; return;
    case u']': kind = tkSquareClose; length = 1; return;
    default: break;
    }
    // A word keeps to the alphabet it starts with: after a Latin letter or "_" a Cyrillic letter
    // begins a new token, and the other way round. Digits and "_" continue both.
    if (isIdentStart(c)) {
        kind = tkWord;
        length = run(i + 1, isIdentChar);
        return;
    }
    if (TScalckParser::IsWordLetter(c)) {
        kind = tkWord;
        length = run(i + 1, [](QChar x) {
            return TScalckParser::IsWordLetter(x) || isDigit(x) || x == QLatin1Char('_');
        });
        return;
    }
    // The look back stays inside the piece, so a "-" at its start is a sign. In "5-3" it is
    // tkMinus; in "5*-3" it falls through and is read as part of "-3".
    if (u == u'-' && TScalckParser::CheckForMinus(QStringView(s, n), i + 1, n)) {
        kind = tkMinus;
        length = 1;
        return;
    }
    // A sign with no digits after it still comes back as tkInteger with length 1; readAt later
    // turns it into a word.
    if (u == u'-' || isDigit(c)) {
        kind = tkInteger;
        length = TScalckParser::GetStrIden(QStringView(s, n), i + 1);
        return;
    }
    kind = tkOther;
    length = 1;
}

// Counts one bracket type and ignores the other: in "(a(b)c)" the depth goes 1, 2, 1, 0 and the
// length is 7. A NUL or an unclosed comment before the matching close means no block.
int32_t ScalckBlockLength(const QChar *s, int32_t n, int32_t i, QChar open, QChar close)
{
    if (i < 0 || i >= n || s[i] != open)
        return 0;
    if (open == QLatin1Char('(') && i + 1 < n && s[i + 1] == QLatin1Char('*'))
        return 0; // "(*" opens a comment, not a block
    // Brackets count as tokens of their own; of the longer tokens only comments can hold a bracket, so
    // stepping over comments and looking at single characters finds the same tokens as ScalckScanToken.
    const QStringView piece(s, n);
    int64_t depth = 0;
    for (int32_t j = i; j < n; ++j) {
        const char16_t u = s[j].unicode();
        const char16_t next = j + 1 < n ? s[j + 1].unicode() : 0;
        if (u == 0)
            return 0;
        if (u == u'(' && next == u'*') {
            const qsizetype end = piece.indexOf(QLatin1String("*)"), j + 1);
            if (end < 0)
                return 0;
            // j is left on the comment's last character, and the loop's own ++j steps past it.
            j = int32_t(end) + 1;
        } else if (u == u'{') {
            const qsizetype end = piece.indexOf(QLatin1Char('}'), j + 1);
            if (end < 0)
                return 0;
            j = int32_t(end);
        } else if (u == u'/' && next == u'/') {
            while (j < n && s[j] != QLatin1Char('\n') && s[j] != QLatin1Char('\r'))
                ++j;
            if (j >= n)
                return 0;
        } else if (s[j] == open) {
            ++depth;
        } else if (s[j] == close) {
            if (--depth == 0)
                return j - i + 1;
        }
    }
    return 0;
}

// Number texts are read with locale-free code, so no process-wide separator needs setting here.
TScalckParser::TScalckParser(const QString &text) : m_text(text) {}

bool TScalckParser::IsWordLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451;
}

void TScalckParser::Init(int32_t start)
{
    m_kind = tkEnd;
    m_firstChar = QChar();
    m_token.clear();
    m_integer = 0;
    m_float = 0;
    m_length = 0;
    m_block.clear();
    m_blockLength = 0;
    m_size = int32_t(m_text.size());
    m_position = start;
    Next();
}

void TScalckParser::Next()
{
    // The current token's length is not added here. After a three-character token, calling this
    // without setTokenpos would read again from its second character.
    readAt(m_position + 1);
}

void TScalckParser::setToken(TScalckTokenKind kind, int32_t start, int32_t length)
{
    m_kind = kind;
    m_position = start;
    m_length = length;
    m_integer = 0;
    m_float = 0;
    if (length > 0) {
        m_token = m_text.mid(start - 1, length);
        m_firstChar = m_text.at(start - 1);
    } else {
        m_token.clear();
        m_firstChar = QChar();
    }
}

void TScalckParser::readAt(int32_t start)
{
    if (start < 1)
        throw std::runtime_error(QStringLiteral("Pos: %1, Length: %2").arg(start).arg(m_size).toStdString());
    // The end of the text is reported at a position beyond m_size, whereas a NUL gives tkEnd at a
    // position within the text. Callers can tell the two apart by that.
    if (start > m_size) {
        setToken(tkEnd, start, 0);
        return;
    }
    TScalckTokenKind kind;
    int32_t length;
    ScalckScanToken(m_text.constData(), m_size, start - 1, kind, length);
    setToken(kind, start, length);
    if (kind != tkInteger)
        return;
    // A number text: an integer within 32 bits, else a float, else a word.
    int32_t asInt = 0;
    // "2147483647" stays an integer, "2147483648" fails the range test and becomes a float, and
    // "1.2.3" fits neither form and becomes a word. m_integer stays 0 for the last two.
    if (IsInteger(m_token) && qx::ParseDecimalInt32(m_token, asInt)) {
        m_integer = asInt;
    } else if (IsFloat(m_token) && qx::TryStrToFloat(m_token, m_float)) {
        m_kind = tkFloat;
    } else {
        m_kind = tkWord;
    }
}

void TScalckParser::NextToken()
{
    m_block.clear();
    m_blockLength = 0;
    // Moves to the last character of the current token. At tkEnd the length is 0, so this steps
    // back by one and Next reads the same end again.
    setTokenpos(m_position + m_length - 1);
    Next();
    while (m_kind == tkComment || m_kind == tkBlanks) {
        setTokenpos(m_position + m_length - 1);
        Next();
    }
    if (m_kind != tkRoundOpen && m_kind != tkSquareOpen)
        return;
    QString block;
    int32_t length = 0;
    const bool found = m_kind == tkRoundOpen ? GetSecondRound(m_text, m_position, block, length)
                                             : GetSecondBlock(m_text, m_position, block, length);
    // A "(" at position 3 with the block "(ab)" moves the position to 6, and length 1 makes the
    // following read start at 7. The token text remains the bracket alone. Without a matching
    // close, the bracket stays a plain token with an empty block.
    if (found) {
        m_block = block;
        m_blockLength = length;
        m_position += length - 1;
        m_length = 1;
    }
}

QString TScalckParser::GetToken(int32_t position, int32_t length) const
{
    if (position < 1 || length <= 0)
        return {};
    return m_text.mid(position - 1, length);
}

bool TScalckParser::IsInteger(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Everything after the sign counts, leading zeros and trailing blanks too, so eleven digits
    // fail whatever their value. Ten digits cannot overflow the 64-bit sum below.
    const qsizetype digits = n - i;
    if (digits < 1 || digits > 10)
        return false;
    int64_t value = 0;
    for (; i < n; ++i) {
        if (!isDigit(text[i]))
            return false;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return negative ? value <= 2147483648LL : value <= 2147483647LL;
}

bool TScalckParser::IsFloat(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digits = [&]() {
        const qsizetype from = i;
        while (i < n && isDigit(text[i]))
            ++i;
        return i > from;
    };
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    // Digits are required before the point, after it and in an exponent, so ".5", "5." and "1E"
    // are refused.
    if (!digits())
        return false;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

// Takes the longest run that looks like a number and leaves the checking to IsInteger and IsFloat,
// so "1.2.3" is taken whole. A "-" inside the run is accepted after "E" when a digit follows, as
// in "1E-5". A small "e" ends the run. A position outside the text gives 0.
int32_t TScalckParser::GetStrIden(QStringView text, int32_t position)
{
    const int32_t n = int32_t(text.size());
    int32_t j = position - 1;
    if (j < 0 || j >= n)
        return 0;
    if (text[j] == QLatin1Char('-'))
        ++j;
    while (j < n) {
        const QChar c = text[j];
        if (c == QLatin1Char('E') && j + 2 < n && text[j + 1] == QLatin1Char('-') && isDigit(text[j + 2])) {
            j += 2;
        } else if (c == QLatin1Char('.') || c == QLatin1Char('E') || isDigit(c)) {
            ++j;
        } else {
            break;
        }
    }
    return j - (position - 1);
}

bool TScalckParser::CheckForMinus(QStringView text, int32_t position, int32_t size)
{
    int32_t i = position - 1; // 1-based index of the character before the "-"
    if (i > size)
        i = size;
    // Spaces, line feeds and NULs before the "-" are skipped. If nothing else stands there, or the
    // character found is one of * + - /, the "-" is a sign.
    while (i >= 1) {
        const char16_t u = text[i - 1].unicode();
        if (u != u' ' && u != u'\n' && u != 0)
            break;
        --i;
    }
    if (i < 1)
        return false;
    const char16_t u = text[i - 1].unicode();
    return !(u == u'*' || u == u'+' || u == u'-' || u == u'/');
}

bool TScalckParser::findBlock(const QString &text, int32_t position, QChar open, QChar close, QString &block,
                              int32_t &length)
{
    block.clear();
    // A position below 1 becomes a negative index, which gives length 0 and so false with an empty
    // block. A found block includes both brackets.
    length = ScalckBlockLength(text.constData(), int32_t(text.size()), position - 1, open, close);
    if (length > 0)
        block = text.mid(position - 1, length);
    return length > 0;
}

bool TScalckParser::GetSecondRound(const QString &text, int32_t position, QString &block, int32_t &length)
{
    return findBlock(text, position, QLatin1Char('('), QLatin1Char(')'), block, length);
}

bool TScalckParser::GetSecondBlock(const QString &text, int32_t position, QString &block, int32_t &length)
{
    return findBlock(text, position, QLatin1Char('['), QLatin1Char(']'), block, length);
}
