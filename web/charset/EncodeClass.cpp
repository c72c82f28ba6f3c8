#include "EncodeClass.h"

#include "CharsetConversion.h"
#include "foundation/core/DelphiNumbers.h"
#include "web/html/HtmlTagParser.h"
#include "foundation/core/TextCodec.h"
#include "foundation/core/Utf8Decoder.h"

#include <QStringDecoder>

namespace {

bool IsRegexSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || (u >= 9 && u <= 13);
}

// The first group of "charset[\s]*=[\s]*([^"|'|>]+)" in `value`, or empty.
QString MatchCharset(const QString &value)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = value.indexOf(QLatin1String("charset"), from);
        if (at < 0)
            return {};
        from = at + 1;
        qsizetype i = at + 7;
        while (i < value.size() && IsRegexSpace(value.at(i)))
            ++i;
        if (i >= value.size() || value.at(i) != QLatin1Char('='))
            continue;
        const qsizetype eq = i++;
        while (i < value.size() && IsRegexSpace(value.at(i)))
            ++i;
        qsizetype end = i;
        while (end < value.size()) {
            const QChar c = value.at(end);
            if (c == QLatin1Char('"') || c == QLatin1Char('|') || c == QLatin1Char('\'') || c == QLatin1Char('>'))
                break;
            ++end;
        }
        if (end > i)
            return value.mid(i, end - i);
        // "\s*" may give back what it took, so that the group starts on a blank.
        if (i - 1 > eq)
            return value.mid(i - 1, end - i + 1);
    }
}

// The charset name alone: "windows-1251; foo=bar" names windows-1251.
QString CharsetName(const QString &group)
{
    QString n = group.trimmed();
    for (qsizetype i = 0; i < n.size(); ++i) {
        const QChar c = n.at(i);
        if (c == QLatin1Char(';') || c == QLatin1Char(',') || IsRegexSpace(c)) {
            n.truncate(i);
            break;
        }
    }
    return n;
}

QString StripBom(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

uint8_t TEncodeClass::FromString(int64_t position, QByteArrayView text)
{
    if (position < 1 || position > text.size())
        return 0;
    return uint8_t(text[qsizetype(position - 1)]);
}

bool TEncodeClass::IsUtf8(QByteArrayView text, uint32_t span)
{
    if (span == 0)
        return false;
    int64_t pos = 1;
    bool asciiOnly = true;
    while (pos < int64_t(span)) {
        const uint8_t lead = FromString(pos, text);
        if (lead < 0x80) {
            ++pos;
            continue;
        }
        asciiOnly = false;
        if ((lead & 0xC0) == 0x80)
            return false;
        int n;
        if ((lead & 0xE0) == 0xC0)
            n = 1;
        else if ((lead & 0xF0) == 0xE0)
            n = 2;
        else if ((lead & 0xF8) == 0xF0)
            n = 3;
        else if ((lead & 0xFC) == 0xF8)
            n = 4;
        else if ((lead & 0xFE) == 0xFC)
            n = 5;
        else
            return false;
        if (pos + n >= int64_t(span))
            return false;
        for (int k = 1; k <= n; ++k)
            if ((FromString(pos + k, text) & 0xC0) != 0x80)
                return false;
        pos += n + 1;
    }
    return !asciiOnly;
}

QString TEncodeClass::FromUtf8(QByteArrayView text)
{
    if (!qx::IsValidUtf8(text))
        return {};
    return StripBom(QString::fromUtf8(text));
}

QString TEncodeClass::AutoConvertCharset1(const QByteArray &text) const
{
    if (text.isEmpty())
        return {};
    if (qx::IsValidUtf8(text))
        return StripBom(QString::fromUtf8(text));
    const auto length = static_cast<long double>(text.size());
    const int64_t span = qx::RoundHalfEven(length - length / 4);
    // Valid UTF-8 up to three quarters: a UTF-8 page cut short or with a stray byte further on.
    if (span <= int64_t(UINT32_MAX) && IsUtf8(text, uint32_t(span)))
        return StripBom(QString::fromUtf8(text));
    return qx::DecodeCodePage(text, qx::LegacyCodePage::Cp1251);
}

namespace {

// Whether a comment, script or style opens before `end`: "<!--", or "<", blanks and the name in any case
// ('|' stands for any letter, as the tag parser's removal has it).
bool opensHiddenElement(const QByteArray &text, qsizetype end)
{
    const qsizetype comment = text.indexOf("<!--");
    if (comment >= 0 && comment < end)
        return true;
    auto space = [](char c) { return c == ' ' || (c >= 9 && c <= 13); };
    auto word = [&text](qsizetype i, const char *w) {
        for (; *w; ++w, ++i) {
            const char c = i < text.size() ? text[i] : 0;
            if (c != *w && c != *w - 32 && c != '|')
                return false;
        }
        return true;
    };
    for (qsizetype lt = text.indexOf('<'); lt >= 0 && lt < end; lt = text.indexOf('<', lt + 1)) {
        qsizetype i = lt + 1;
        while (i < text.size() && space(text[i]))
            ++i;
        if (word(i, "script") || word(i, "style"))
            return true;
    }
    return false;
}

QString charsetOfTags(const QString &text)
{
    THTMLTagParser parser;
    parser.SetData(text, QStringLiteral("meta"));
    while (parser.GetSympleTag()) {
        const QString content = parser.GetParamValue(QStringLiteral("content")).trimmed();
        if (!content.isEmpty()) {
            const QString group = MatchCharset(content.toLower());
            if (!group.isEmpty())
                return group;
        }
        const QString charset = parser.GetParamValue(QStringLiteral("charset")).trimmed();
        if (!charset.isEmpty())
            return charset.toLower();
    }
    return {};
}

} // namespace

QString TEncodeClass::CharsetOfPage(const QByteArray &text)
{
    // A meta tag can name a charset only with the word "charset" (any case), in its attribute or in its
    // content: a page without it is not parsed at all. The first tag that names one is found in the page
    // up to the end of the first tag holding the word, when nothing before that end is removed as
    // hidden (the text up to there then reads as in the whole page); otherwise, or when that part names
    // none, the whole page is read. Latin-1 keeps one character a byte, so the tags of any
    // ASCII-compatible page read as they are.
    const qsizetype word =
        QLatin1String(text.constData(), text.size()).indexOf(QLatin1String("charset"), 0, Qt::CaseInsensitive);
    if (word < 0)
        return {};
    const qsizetype close = text.indexOf('>', word);
    if (close >= 0 && !opensHiddenElement(text, close + 1)) {
        const QString found = charsetOfTags(QString::fromLatin1(text.constData(), close + 1));
        if (!found.isEmpty())
            return found;
    }
    return charsetOfTags(QString::fromLatin1(text));
}

QString TEncodeClass::ConvertCharsetData(const QByteArray &text) const
{
    const QString charset = CanonicalCharset(CharsetName(CharsetOfPage(text)));
    QString converted;
    // A UTF-8 page, the common case, is decoded by the strict decoder, and what it refuses by Qt's
    // (iconv reads UTF-8 several times slower); both tell whether every byte was valid UTF-8, which iconv
    // reads the same. A page with a byte sequence that is not UTF-8 takes iconv's way, as every other
    // charset does.
    if (IsUtf8Name(charset)) {
        if (qx::DecodeStrictUtf8(text, converted))
            return StripBom(std::move(converted));
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        converted = utf8.decode(text);
        if (!utf8.hasError())
            return StripBom(std::move(converted));
    }
    if (!charset.isEmpty() && ConvertFromCharset(text, charset, converted))
        return converted;
    return AutoConvertCharset1(text);
}
