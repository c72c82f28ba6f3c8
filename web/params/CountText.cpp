/*
 * Reads result counts out of search engines' pages, builds the Yandex XML request, turns its error
 * codes into exceptions and computes a checksum of a text. Most count readers hand a pattern and a
 * number rule to readCount: FirstGroup captures the text, and the rule strips separators and
 * converts it, in the end through Int64Rule. The Yandex reader goes through getTitledNumber
 * instead. The rules share one signature, so that they can be passed as function pointers. The
 * functions keep no state between calls.
 */
#include "CountText.h"

#include "CountStrings.h"
#include "foundation/core/TextCodec.h"
#include "foundation/regex/RegExpr.h"
#include "web/captcha/Endpoints.h"

#include <QStringList>
#include <limits>

// Takes the first `startStr` and the first `endStr` after it: "a[b]c" with "[" and "]" gives "b".
// An empty result means either a missing marker or nothing between the two.
QString ExtractString(const QString &source, const QString &startStr, const QString &endStr)
{
    const qsizetype start = source.indexOf(startStr);
    if (start < 0)
        return {};
    const qsizetype from = start + startStr.size();
    const qsizetype end = source.indexOf(endStr, from);
    return end < 0 ? QString() : source.mid(from, end - from);
}

// Dots and commas are both treated as group separators, so "1.234,567" becomes "1234567".
QString GetNormalSeparation(const QString &text)
{
    QString out = text;
    out.remove(u'.').remove(u',').remove(u' ').remove(QStringLiteral("&nbsp;"));
    return out;
}

QString DeleteAllNoNumber(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Skips a character reference up to its ";", so that its digits don't join the number:
        // "1&#160;234" gives "1234". Without a closing ";" the scan ends and keeps the digits
        // found so far.
        if (c == u'#' || c == u'&') {
            const qsizetype semi = text.indexOf(u';', i + 1);
            if (semi < 0)
                break;
            i = semi;
        } else if (c >= u'0' && c <= u'9') {
            out += c;
        }
    }
    return out;
}

namespace {

// "млн" (million) or "тыс" (thousand) from the text's second character on.
int64_t multiplierOf(const QString &text)
{
    if (text.indexOf(QString::fromUtf8("млн")) > 0)
        return 1000000;
    if (text.indexOf(QString::fromUtf8("тыс")) > 0)
        return 1000;
    return 1;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// An overflowing product gives 0, the same answer as for a number that can't be read.
int64_t times(int64_t value, int64_t multiplier)
{
    int64_t out = 0;
    return __builtin_mul_overflow(value, multiplier, &out) ? 0 : out;
}

} // namespace

// Cuts the text after its last digit, so that the unit word doesn't make Int64Rule refuse it. The
// multiplier is then looked up in the uncut text: "12 тыс" is cut to "12" and gives 12000. A text
// without digits gives 0.
int64_t ParseRamblerTextResult(const QString &text)
{
    qsizetype last = -1;
    for (qsizetype i = text.size() - 1; i >= 0 && last < 0; --i)
        if (isDigit(text[i]))
            last = i;
    const QString cut = last < 0 ? text : text.left(last + 1);
    int64_t value = 0;
    if (!qx::Int64Rule(GetNormalSeparation(cut).trimmed(), value))
        return 0;
    return times(value, multiplierOf(text));
}

int64_t getTitledNumber(const QString &text)
{
    QString collected;
    // Walks back from the end to the last ":" and never reads the first five characters, so a
    // shorter text gives 0. "Нашлось 5 млн ответов" leaves "сь 5 млн ответов", from which the
    // first run of digits is 5 and the result 5000000.
    for (qsizetype i = text.size() - 1; i >= 5; --i) {
        const QChar c = text[i];
        if (c == u':')
            break;
        if (c != u',' && c != u'.')
            collected.prepend(c);
    }
    collected = collected.trimmed();
    if (collected.isEmpty())
        return 0;
    QString group;
    int64_t value = 0;
    if (!qx::FirstGroup(QStringLiteral("[\\s]*([0-9]+)[\\s]*"), collected, group) || !qx::Int32Rule(group, value))
        return 0;
    // Can't overflow: Int32Rule keeps the value within 32 bits, and the multiplier is at most a
    // million.
    return value * multiplierOf(collected);
}

QString GetNumStr(const QString &text)
{
    // Without a colon lastIndexOf gives -1, so reading starts at the first character. Only digits
    // directly after the colon count: "a:b:42x" gives "42", while a blank after the colon gives an
    // empty string.
    const qsizetype colon = text.lastIndexOf(u':');
    QString out;
    for (qsizetype i = colon + 1; i < text.size() && isDigit(text[i]); ++i)
        out += text[i];
    return out;
}

// Accepts leading blanks, one sign, then decimal digits or "$" with hexadecimal ones, and nothing
// after them, not even a blank. On failure `value` is 0.
bool qx::Int64Rule(const QString &text, int64_t &value)
{
    value = 0;
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i < text.size() && text[i] == u'$') { // hexadecimal, up to 64 bits
        ++i;
        // Sixteen hexadecimal digits fill 64 bits, so the loop below can't lose high bits.
        if (i == text.size() || text.size() - i > 16)
            return false;
        uint64_t v = 0;
        for (; i < text.size(); ++i) {
            const QChar c = text[i].toLower();
            if (!isDigit(c) && !(c >= u'a' && c <= u'f'))
                return false;
            v = v * 16 + uint64_t(isDigit(c) ? c.unicode() - u'0' : c.unicode() - u'a' + 10);
        }
        // The bits are taken as they are: "$FFFFFFFFFFFFFFFF" gives -1. Negating while still
        // unsigned avoids signed overflow.
        value = negative ? int64_t(0 - v) : int64_t(v);
        return true;
    }
    if (i == text.size())
        return false;
    uint64_t v = 0;
    // A negative number may reach one further than a positive one, so that the smallest int64_t
    // can be read.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return false;
        const uint64_t d = uint64_t(text[i].unicode() - u'0');
        // Tests before multiplying whether v * 10 + d would pass the limit. For a positive number
        // with v = 922337203685477580, the digit 7 still fits and 8 is refused.
        if (v > (limit - d) / 10)
            return false;
        v = v * 10 + d;
    }
    value = negative ? int64_t(0 - v) : int64_t(v);
    return true;
}

bool qx::Int32Rule(const QString &text, int64_t &value)
{
    value = 0;
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    // Hexadecimal is refused here, though Int64Rule would take it.
    if (text.indexOf(u'$', i) >= 0)
        return false;
    // Read into a local first, so that `value` stays 0 when the number is valid but out of the
    // 32-bit range, such as "2147483648".
    int64_t v = 0;
    if (!Int64Rule(text, v) || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    value = v;
    return true;
}

// Trimming also drops line breaks and tabs at the ends, which a pattern's "\s" may have captured
// and GetNormalSeparation leaves in place.
bool qx::Separated64Rule(const QString &text, int64_t &value)
{
    return Int64Rule(GetNormalSeparation(text.trimmed()), value);
}

bool qx::Separated32Rule(const QString &text, int64_t &value)
{
    return Int32Rule(GetNormalSeparation(text.trimmed()), value);
}

// Reports success even for an unreadable number, which then counts as 0.
bool qx::RamblerRule(const QString &text, int64_t &value)
{
    value = ParseRamblerTextResult(GetNormalSeparation(text.trimmed()));
    return true;
}

// Fails when no digit is left or the joined digits overflow.
bool qx::DigitsOnly64Rule(const QString &text, int64_t &value)
{
    return Int64Rule(DeleteAllNoNumber(text.trimmed()), value);
}

bool qx::FirstGroup(const QString &pattern, const QString &text, QString &group)
{
    // Cleared before the match, so `group` must not be the same string as `text` or `pattern`.
    group.clear();
    TRegExpr re;
    re.SetExpression(pattern);
    if (!re.Exec(text) || re.SubExprMatchCount() < 1)
        return false;
    group = re.Match(1);
    return true;
}

QString GenerateXMLAPIYandexLink(const QString &user, const QString &key, const QString &page, const QString &region)
{
    QString link = qx::EndpointAddress(QStringLiteral("yandex.xml"), QStringLiteral("https://xmlsearch.yandex.ru"))
        + QStringLiteral("/xmlsearch?user=") + user + QStringLiteral("&key=") + key;
    if (!page.isEmpty())
        link += QStringLiteral("&page=") + page;
    // The region is sent twice, the second time with a minus: "213" adds "&lr=213&rstr=-213".
    if (!region.isEmpty())
        link += QStringLiteral("&lr=") + region + QStringLiteral("&rstr=-") + region;
    return link;
}

QString GenerateXMLAPIYandexBody(const QString &query, const QString &, const QString &page)
{
    // The XML declaration has to stay the very first thing in the body. It names UTF-8, so the
    // returned text must be sent in that encoding.
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), QStringLiteral(" <request>"),
                      QStringLiteral("  <query>") + query + QStringLiteral("</query>")};
    if (!page.isEmpty())
        lines << QStringLiteral("<page>") + page + QStringLiteral("</page>");
    lines << QStringLiteral("    <groupings>")
          << QStringLiteral("\t<groupby attr=\"d\" mode=\"deep\" groups-on-page=\"10\"  docs-in-group=\"1\" />")
          << QStringLiteral("\t</groupings>") << QStringLiteral(" </request>");
    return lines.join(QStringLiteral("\r\n"));
}

QString XmlApiErrorMessage(int32_t code)
{
    using namespace qx::str;
    switch (code) {
    case 1: return error_xml_respons_yandex_1;
    case 2: return error_xml_respons_yandex_2;
    case 18: return error_xml_respons_yandex_18;
    case 19: return error_xml_respons_yandex_19;
    case 20: return error_xml_respons_yandex_20;
    case 31: return error_xml_respons_yandex_31;
    case 32: return error_xml_respons_yandex_32;
    case 33: return error_xml_respons_yandex_33;
    case 34: return error_xml_respons_yandex_34;
    case 37: return error_xml_respons_yandex_37;
    case 42: return error_xml_respons_yandex_42;
    case 43: return error_xml_respons_yandex_43;
    case 44: return error_xml_respons_yandex_44;
    // The empty text tells DoRaiseErrorXMLYandexAPI to throw nothing.
    default: return {};
    }
}

void DoRaiseErrorXMLYandexAPI(const QString &code, const QString &text, bool raiseErrors)
{
    if (!raiseErrors)
        return;
    int64_t number = 0;
    // `text` is used only when `code` isn't a decimal number, an empty code included. With both
    // empty nothing is thrown.
    const QString message = qx::Int32Rule(code, number) ? XmlApiErrorMessage(int32_t(number)) : text;
    if (!message.isEmpty())
        throw EXmlApiError(QStringLiteral("Yandex XML Error: ") + message);
}

namespace {

// Each step uses the values just changed by the one before, so neither the order nor the shifts
// can change without changing every checksum. The arithmetic relies on unsigned wrap-around and on
// right shifts that bring in zeros.
void mix(uint32_t &a, uint32_t &b, uint32_t &c)
{
    a -= b; a -= c; a ^= (c >> 13);
    b -= c; b -= a; b ^= (a << 8);
    c -= a; c -= b; c ^= (b >> 13);
    a -= b; a -= c; a ^= (c >> 12);
    b -= c; b -= a; b ^= (a << 16);
    c -= a; c -= b; c ^= (b >> 5);
    a -= b; a -= c; a ^= (c >> 3);
    b -= c; b -= a; b ^= (a << 10);
    c -= a; c -= b; c ^= (b >> 15);
}

// Assembles the bytes lowest first whatever the machine's byte order: 01 02 03 04 gives
// 0x04030201. Widening before the shift keeps the top byte out of the sign bit of an int.
uint32_t word(const unsigned char *k)
{
    return uint32_t(k[0]) | uint32_t(k[1]) << 8 | uint32_t(k[2]) << 16 | uint32_t(k[3]) << 24;
}

} // namespace

uint32_t GooglePRCheckSum(const QString &text)
{
    // The checksum runs over bytes, so the code page affects both the values and the length for
    // Cyrillic text.
    const QByteArray bytes = qx::EncodeCodePage(text, qx::LegacyCodePage::Cp1251);
    const auto *k = reinterpret_cast<const unsigned char *>(bytes.constData());
    uint32_t len = uint32_t(bytes.size());
    uint32_t a = 0x9E3779B9u, b = 0x9E3779B9u, c = 0xE6359A60u;
    while (len >= 12) {
        a += word(k);
        b += word(k + 4);
        c += word(k + 8);
        mix(a, b, c);
        k += 12;
        len -= 12;
    }
    // The full length, not the remainder. It goes into the low byte of c, which is why the tail
    // bytes 8 to 10 start at a shift of 8.
    c += uint32_t(bytes.size());
    // Falls through from the last remaining byte down to the first. With 14 bytes one block is
    // mixed above, and the two left over go into a.
    switch (len) {
    case 11: c += uint32_t(k[10]) << 24; [[fallthrough]];
    case 10: c += uint32_t(k[9]) << 16; [[fallthrough]];
    case 9: c += uint32_t(k[8]) << 8; [[fallthrough]];
    case 8: b += uint32_t(k[7]) << 24; [[fallthrough]];
    case 7: b += uint32_t(k[6]) << 16; [[fallthrough]];
    case 6: b += uint32_t(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += uint32_t(k[3]) << 24; [[fallthrough]];
    case 3: a += uint32_t(k[2]) << 16; [[fallthrough]];
    case 2: a += uint32_t(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; [[fallthrough]];
    default: break;
    }
    mix(a, b, c);
    return c;
}

// Count readers --------------------------------------------------------------------------------------

int64_t GetYandexCountBack(const QString &page, const QString &title, bool xmlApi)
{
    QString text = title;
    if (xmlApi) {
        QString found;
        // The lazy group stops at the first closing tag. Without the element `found` stays empty
        // and the count is 0.
        qx::FirstGroup(QStringLiteral("<found-human[^>]*>(.*?)</found-human>"), page, found);
        text = found.trimmed();
    }
    return getTitledNumber(text);
}

namespace {

// False when the pattern doesn't match. When it matches but the rule refuses the number,
// `needValid` decides between false and true with a count of 0.
bool readCount(const QString &pattern, const QString &text, bool (*rule)(const QString &, int64_t &), int64_t &count,
               bool needValid)
{
    count = 0;
    QString group;
    if (!qx::FirstGroup(pattern, text, group))
        return false;
    const bool valid = rule(group, count);
    if (!valid)
        count = 0;
    return valid || !needValid;
}

} // namespace

bool GetGoogleCountBack(const QString &page, const QString &, int64_t &count)
{
    // The second pattern is tried only when the first finds no valid number; readCount resets
    // `count` each time. "of about 1,230,000 results" gives 1230000.
    return readCount(QStringLiteral("[of about|of|About|about|resultstats>][\\s]*([0-9.,]+)[\\s]*results"), page,
                     qx::Separated64Rule, count, true)
        || readCount(QString::fromUtf8("resultstats>[\\s]*результатов:[\\s]*примерно[\\s]*([0-9.,\\&nbsp;]+)[\\s]*<nobr>"),
                     page, qx::Separated64Rule, count, true);
}

bool GetRamblerCountSites(const QString &page, const QString &, int64_t &count)
{
    // The group also admits Russian letters, so that "тыс" or "млн" reaches the rule: "найдено 12
    // тыс сайтов" gives 12000.
    return readCount(QString::fromUtf8("запросу[\\s]*найдено[\\s]*([0-9,.\\sа-я]+)[\\s]*сайтов"), page, qx::RamblerRule,
                     count, false);
}

int64_t GetYahooCountSites(const QString &page, const QString &)
{
    int64_t count = 0;
    // The outcome can be ignored, since readCount leaves 0 in `count` whenever it fails.
    readCount(QString::fromUtf8("[resultcount|resultCount]\">[\\s]*([0-9,.\\-\\s]+)[\\s]*</strong>[\\s]*[results|результатов]"),
              page, qx::Separated64Rule, count, true);
    return count;
}

bool GetMsnCountBack(const QString &page, const QString &, int64_t &count)
{
    // The group may hold blanks and numeric character references between digits, hence the rule
    // that keeps digits alone.
    return readCount(QString::fromUtf8("[0-9]*[\\s]*[из|of][\\s]*([^a-zа-я]+)[\\s]*</span>"), page, qx::DigitsOnly64Rule,
                     count, true);
}

bool GetMailCountSearch(const QString &page, const QString &, int64_t &count)
{
    return readCount(QStringLiteral("[totalSites:|totalsites:][\\r|\\n|\\s]+([0-9]+)[\\r|\\n|\\s]+,"), page,
                     qx::Separated64Rule, count, true);
}

bool GetAportCountSearchDir(const QString &page, const QString &title, int64_t &count)
{
    // RamblerRule never fails, so the title is searched only when the page's pattern doesn't match
    // at all.
    return readCount(QString::fromUtf8("[\\s|&nbsp;]*<[b|B]>([0-9,.\\s]+)</[b|B]>[\\s|&nbsp;]*[сайтов|сайт|сайта]"), page,
                     qx::RamblerRule, count, false)
        || readCount(QString::fromUtf8("([0-9,.\\s]+)[\\s|&nbsp;][сайтов|сайт|сайта][\\s|&nbsp;]*"), title, qx::RamblerRule,
                     count, false);
}
