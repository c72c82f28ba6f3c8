#include "PatternTranslator.h"

namespace qx::regex {
namespace {

constexpr char32_t kLowA = 0x430, kLowYa = 0x44F, kLowYo = 0x451;
constexpr char32_t kUpA = 0x410, kUpYa = 0x42F, kUpYo = 0x401;

// Escapes of letters and digits that keep their meaning; the engine reads any other escaped letter as
// the letter itself ("\y" is "y"), where PCRE2 would refuse the pattern or give it another meaning
// ("\Q", "\G", "\R", "\K").
bool knownEscape(QChar e)
{
    return QStringView(u"wWdDsSbBnrtfeaxAzZhHvVpP0123456789").contains(e);
}

bool isAsciiAlnum(QChar e)
{
    const char16_t u = e.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// One character of a class: its code point (or -1 when it is a class escape such as \d) and the
// pattern text it was written as.
struct ClassItem {
    long long cp = -1;
    QString text;
};

char32_t codePointAt(const QString &s, qsizetype i, qsizetype *units)
{
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

qsizetype hexRun(const QString &s, qsizetype from, qsizetype maxLen, long long *value)
{
    qsizetype n = 0;
    long long v = 0;
    while (n < maxLen && from + n < s.size()) {
        const char16_t u = s.at(from + n).unicode();
        int h = -1;
        if (u >= '0' && u <= '9')
            h = u - '0';
        else if (u >= 'a' && u <= 'f')
            h = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            h = u - 'A' + 10;
        if (h < 0)
            break;
        v = v * 16 + h;
        if (v > 0x10FFFF)
            v = 0x110000;
        ++n;
    }
    *value = v;
    return n;
}

// Reads one class item at i (which is not the closing "]"); returns the position after it.
qsizetype readClassItem(const QString &p, qsizetype i, ClassItem *item)
{
    const qsizetype start = i;
    if (p.at(i) == u'[' && i + 1 < p.size() && p.at(i + 1) == u':') {
        const qsizetype end = p.indexOf(QStringLiteral(":]"), i + 2);
        if (end > 0) {
            item->cp = -1;
            item->text = p.mid(i, end + 2 - i);
            return end + 2;
        }
    }
    if (p.at(i) == u'\\' && i + 1 < p.size()) {
        const char16_t e = p.at(i + 1).unicode();
        i += 2;
        long long v = -1;
        switch (e) {
        case 'n': v = 0x0A; break;
        case 'r': v = 0x0D; break;
        case 't': v = 0x09; break;
        case 'f': v = 0x0C; break;
        case 'e': v = 0x1B; break;
        case 'a': v = 0x07; break;
        case 'x':
            if (i < p.size() && p.at(i) == u'{') {
                const qsizetype n = hexRun(p, i + 1, 8, &v);
                if (i + 1 + n < p.size() && p.at(i + 1 + n) == u'}')
                    i += n + 2;
                else
                    v = -1;
            } else {
                i += hexRun(p, i, 2, &v);
            }
            break;
        default:
            if (isAsciiAlnum(QChar(e)) && knownEscape(QChar(e))) {
                v = -1; // \d, \w, \s, ...
            } else if (isAsciiAlnum(QChar(e))) {
                item->cp = e; // an escaped letter the engine does not know: the letter
                item->text = QChar(e);
                return i;
            } else {
                qsizetype units = 1;
                v = codePointAt(p, i - 1, &units);
                i += units - 1;
            }
        }
        item->cp = v;
        item->text = p.mid(start, i - start);
        return i;
    }
    qsizetype units = 1;
    item->cp = codePointAt(p, i, &units);
    item->text = p.mid(i, units);
    return i + units;
}

// Copies a class starting at "[" (position i) to out; returns the position after its "]".
qsizetype translateClass(const QString &p, qsizetype i, bool russian, QString &out)
{
    out += u'[';
    ++i;
    if (i < p.size() && p.at(i) == u'^') {
        out += u'^';
        ++i;
    }
    bool first = true;
    QString extra;
    while (i < p.size()) {
        if (p.at(i) == u']' && !first)
            break;
        first = false;
        ClassItem lo;
        i = readClassItem(p, i, &lo);
        const bool rangeFollows = i + 1 < p.size() && p.at(i) == u'-' && p.at(i + 1) != u']' && lo.cp >= 0;
        if (!rangeFollows) {
            if (lo.text == u"\\d")
                out += QStringLiteral("0-9");
            else if (lo.text == u"\\s")
                out += QStringLiteral(" \\t\\n\\r\\f");
            else
                out += lo.text;
            continue;
        }
        ClassItem hi;
        const qsizetype afterHi = readClassItem(p, i + 1, &hi);
        if (hi.cp < 0) {
            // "a-\d": leave it to PCRE2 to judge
            out += lo.text;
            continue;
        }
        i = afterHi;
        if (russian && lo.cp == kLowA && hi.cp == kUpYa) {
            out += QStringLiteral(u"а-яА-ЯёЁ");
            continue;
        }
        out += lo.text + u'-' + hi.text;
        if (russian && lo.cp <= kLowA && hi.cp >= kLowYa && !(lo.cp <= kLowYo && hi.cp >= kLowYo))
            extra += QChar(char16_t(kLowYo));
        if (russian && lo.cp <= kUpA && hi.cp >= kUpYa && !(lo.cp <= kUpYo && hi.cp >= kUpYo))
            extra += QChar(char16_t(kUpYo));
    }
    out += extra;
    if (i < p.size()) {
        out += u']';
        ++i;
    }
    return i;
}

// The inline modifier group at i ("(?" letters ["-" letters] (")" | ":")), translated; returns the
// position after it, or i when there is none there.
qsizetype translateModifiers(const QString &p, qsizetype i, QString &out, bool *setsMultiLine)
{
    qsizetype j = i + 2;
    QString on, off;
    bool negative = false;
    while (j < p.size()) {
        const char16_t c = p.at(j).unicode();
        if (c == '-' && !negative) {
            negative = true;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            QString &set = negative ? off : on;
            if (c == 'r')
                ; // Russian ranges: always on here
            else if (c == 'g')
                (negative ? on : off) += u'U';
            else
                set += QChar(c);
            if (c == 'm' && !negative)
                *setsMultiLine = true;
        } else {
            break;
        }
        ++j;
    }
    if (j >= p.size() || (p.at(j) != u')' && p.at(j) != u':') || j == i + 2)
        return i;
    const bool isGroup = p.at(j) == u':';
    if (on.isEmpty() && off.isEmpty()) {
        if (isGroup)
            out += QStringLiteral("(?:");
        return j + 1;
    }
    out += QStringLiteral("(?") + on + (off.isEmpty() ? QString() : u'-' + off) + p.at(j);
    return j + 1;
}

} // namespace

QString TranslatePattern(const QString &p, const TranslateOptions &options)
{
    QString out;
    out.reserve(p.size() + 16);
    // "$" keeps PCRE2's meaning once a pattern turns multi-line mode on by itself.
    bool multiLine = options.multiLine;
    {
        QString scratch;
        for (qsizetype i = p.indexOf(QStringLiteral("(?")); i >= 0; i = p.indexOf(QStringLiteral("(?"), i + 2))
            translateModifiers(p, i, scratch, &multiLine);
    }
    qsizetype i = 0;
    while (i < p.size()) {
        const QChar c = p.at(i);
        if (c == u'\\') {
            const QChar e = i + 1 < p.size() ? p.at(i + 1) : QChar();
            if (e == u'd')
                out += QStringLiteral("[0-9]");
            else if (e == u'D')
                out += QStringLiteral("[^0-9]");
            else if (e == u's')
                out += QStringLiteral("[ \\t\\n\\r\\f]");
            else if (e == u'S')
                out += QStringLiteral("[^ \\t\\n\\r\\f]");
            else if (isAsciiAlnum(e) && !knownEscape(e))
                out += e;
            else {
                out += c;
                if (i + 1 < p.size())
                    out += e;
            }
            i += 2;
        } else if (c == u'[') {
            i = translateClass(p, i, options.russianRanges, out);
        } else if (c == u'$' && !multiLine) {
            out += QStringLiteral("\\z");
            ++i;
        } else if (c == u'(' && i + 1 < p.size() && p.at(i + 1) == u'?') {
            bool dummy = false;
            const qsizetype next = translateModifiers(p, i, out, &dummy);
            if (next == i) {
                out += c;
                ++i;
            } else {
                i = next;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace qx::regex
