/*
 * Walks a page's text for the tag parsers with one cursor, Position, which counts from 1 while
 * QString counts from 0, so a read subtracts one. SetData comes first: it takes the text, sets
 * EndPos and turns Running on. The stepping and reading methods then stop at Eof, which is true
 * once Position leaves the range 1 to EndPos or Running is cleared, so a failed search and a
 * requested stop look the same to a caller. The reads that return views point into Text and hold
 * only until it changes.
 */
#include "HtmlTextParser.h"

#include "SpecialElements.h"

TCharSet TCharSet::Of(const char *chars)
{
    TCharSet s;
    for (const char *c = chars; *c; ++c)
        s.AddRange(*c, *c);
    return s;
}

TCharSet &TCharSet::AddRange(char first, char last)
{
    // The counter is an int because a signed char cannot pass 127, so a range ending there would
    // never finish. As an example of the split, 'A' is 65 and sets bit 1 of m_hi.
    for (int c = first; c <= last; ++c) {
        if (c < 0)
            continue;
        if (c < 64)
            m_lo |= uint64_t(1) << c;
        else
            m_hi |= uint64_t(1) << (c - 64);
    }
    return *this;
}

const TCharSet &TCharSet::NameChars()
{
    static const TCharSet s = TCharSet::Of("-_").AddRange('A', 'Z').AddRange('a', 'z');
    return s;
}

void THTMLTextParser::SetData(const QString &text, int32_t length)
{
    Stop();
    Text = text;
    const int32_t size = int32_t(std::min<qsizetype>(text.size(), INT32_MAX));
    // A length of 0 gives EndPos 0, so the scanner starts at Eof.
    EndPos = (length >= 0 && length < size) ? length : size;
    Position = 1;
    Running = true;
    SpecialErased = false;
}

bool THTMLTextParser::Next()
{
    ++Position;
    while (Position > 0 && Position <= EndPos) {
        const QChar c = Text.at(Position - 1);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            break;
        ++Position;
    }
    return !Eof();
}

bool THTMLTextParser::FreeSpace()
{
    while (!Eof()) {
        const QChar c = Text.at(Position - 1);
        if (c != QLatin1Char(' ') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            break;
        ++Position;
    }
    return !Eof();
}

int32_t THTMLTextParser::FindString(const QString &s, int32_t from) const
{
    if (from < 1)
        from = 1;
    const qsizetype p = Text.indexOf(s, from - 1);
    return p < 0 ? 0 : int32_t(p + 1);
}

int32_t THTMLTextParser::FindChar(QChar c, int32_t from) const
{
    if (from < 1)
        from = 1;
    const qsizetype p = IndexOfChar(Text, c, from - 1);
    return p < 0 ? 0 : int32_t(p + 1);
}

bool THTMLTextParser::FindStringInPosition(const QString &s)
{
    Position = FindString(s, Position);
    return !Eof();
}

bool THTMLTextParser::FindCharInPosition(QChar c)
{
    // A miss sets Position to 0 and a match beyond EndPos sets it past the end; Eof is true for
    // both, so the caller has one result to test.
    Position = FindChar(c, Position);
    return !Eof();
}

QString THTMLTextParser::StringToken(const TCharSet &stop, const TCharSet &allowed, bool upper)
{
    const int32_t start = Position;
    while (!Eof()) {
        const QChar c = Text.at(Position - 1);
        if (stop.Has(c) || (!allowed.IsEmpty() && !allowed.Has(c)))
            break;
        ++Position;
    }
    if (start < 1 || Position <= start)
        return {};
    const QString s = Text.mid(start - 1, Position - start);
    return upper ? s.toUpper() : s;
}

QStringView THTMLTextParser::ReadTokenView(const TCharSet &stop, const TCharSet &allowed)
{
    const int32_t start = Position;
    if (!Eof()) {
        // A stop asked for meanwhile is seen by the caller's next step.
        const QChar *const text = Text.constData();
        int32_t p = Position;
        while (p <= EndPos && !stop.Has(text[p - 1]) && allowed.Has(text[p - 1]))
            ++p;
        Position = p;
    }
    const qsizetype n = (start < 1 || Position <= start) ? 0 : Position - start;
    return n == 0 ? QStringView() : QStringView(Text).mid(start - 1, n);
}

bool THTMLTextParser::IsUpperOf(QStringView token, const QString &upper)
{
    const qsizetype n = token.size();
    if (n != upper.size())
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = token[i].unicode();
        if (c >= 'a' && c <= 'z')
            c = char16_t(c - 32);
        if (c != upper.at(i).unicode())
            return false;
    }
    return true;
}

QStringView THTMLTextParser::ReadParamValueView()
{
    if (!FreeSpace())
        return {};
    const QChar q = Token();
    if (q == QLatin1Char('"') || q == QLatin1Char('\'')) {
        const int32_t start = Position + 1;
        int32_t close = FindChar(q, start);
        // An unclosed quote takes the rest of the text: for "ab with EndPos 3, close becomes 4,
        // the value is ab and Position ends at 5, which is Eof.
        if (close == 0 || close > EndPos)
            close = EndPos + 1;
        Position = close + 1;
        return QStringView(Text).mid(start - 1, close - start);
    }
    const int32_t start = Position;
    while (!Eof()) {
        const QChar c = Text.at(Position - 1);
        if (c == QLatin1Char('>') || c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            break;
        ++Position;
    }
    return QStringView(Text).mid(start - 1, Position - start);
}

void THTMLTextParser::EraseSpecialElements()
{
    if (SpecialErased)
        return;
    // Position is not adjusted to the shortened text, so this has to run before scanning starts.
    // SpecialErased makes later calls return early, which keeps Position and the views already
    // handed out valid.
    Text = EraseSpecial(Text, EraseNoindexBlocks);
    SpecialErased = true;
    EndPos = int32_t(std::min<qsizetype>(Text.size(), INT32_MAX));
}
