/*
 * Converts numbers to text and back without regard to the user's locale. The writers let snprintf
 * round to a fixed number of significant digits in scientific notation and then place the point
 * themselves. The parsers accept a text only as a whole and leave the output argument untouched
 * when they fail; the Def forms turn that failure into the given default. Float parsing goes
 * through strtold, so FixNumericLocale has to run before it.
 */
#include "DelphiNumbers.h"

#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace qx {

void FixNumericLocale()
{
    // On Unix, Qt's application object sets the locale from the environment when it is created,
    // which would undo an earlier call.
    std::setlocale(LC_NUMERIC, "C");
}

int64_t RoundHalfEven(long double value)
{
    // 2.5 gives 2 and 3.5 gives 4.
    const long double r = std::nearbyintl(value); // default mode rounds halves to even
    // The upper bound is excluded because 2^63 itself does not fit. Written as a negated range so
    // that NaN, which fails both comparisons, also gives the minimum value.
    if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L))
        return std::numeric_limits<int64_t>::min();
    return int64_t(r);
}

QString FloatToStr(long double value, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    if (precision < 1)
        precision = 1;
    if (precision > 18)
        precision = 18;

    // Significant digits and decimal exponent, rounded to `precision` digits.
    char buf[64];
    // snprintf also carries into the exponent: 9.996 at precision 3 prints as 1.00e+01, so the
    // choice of notation below sees the rounded value.
    std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, value);
    QString digits;
    bool negative = false;
    const char *p = buf;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.append(QLatin1Char(*p));
    const int exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
    // Trailing zeros are dropped, but one digit stays.
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString out;
    if (negative)
        out.append(QLatin1Char('-'));
    // At precision 15, 1e14 is still written out in full, while 1e15 has sixteen integer digits
    // and becomes "1E15".
    const bool fixed = exp10 < precision && std::fabs(value) >= 0.00001L;
    if (fixed) {
        if (exp10 < 0) {
            out.append(QStringLiteral("0."));
            // 0.00123 has exponent -3, so two zeros go between the point and "123".
            out.append(QString(-exp10 - 1, QLatin1Char('0')));
            out.append(digits);
        } else {
            const int intDigits = exp10 + 1;
            if (digits.size() <= intDigits) {
                out.append(digits);
                // Puts back integer zeros that were trimmed above: 1200 has digits "12" and needs
                // four places.
                out.append(QString(intDigits - digits.size(), QLatin1Char('0')));
            } else {
                out.append(digits.left(intDigits));
                out.append(QLatin1Char('.'));
                out.append(digits.mid(intDigits));
            }
        }
    } else {
        out.append(digits.left(1));
        if (digits.size() > 1) {
            out.append(QLatin1Char('.'));
            out.append(digits.mid(1));
        }
        out.append(QLatin1Char('E'));
        out.append(QString::number(exp10));
    }
    return out;
}

bool ParseDecimalInt32(QStringView text, int32_t &out)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Empty text, blanks alone or a sign alone is not a number.
    if (i >= text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
        // Allows one more than the maximum so that -2147483648 gets through; the range check after
        // the sign rejects the positive form. Stopping here also keeps v from overflowing on long
        // input.
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    out = int32_t(v);
    return true;
}

namespace {

// Shared by the 32- and 64-bit forms; `limit` is the largest magnitude of a positive result.
bool parseDelphiInt(QStringView text, uint64_t limitPositive, bool &negative, uint64_t &magnitude)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // A sign, "$" or "0x" with no digits after it fails.
    if (i >= text.size())
        return false;
    uint64_t v = 0;
    // The negative range reaches one further than the positive one.
    const uint64_t limit = negative ? limitPositive + 1 : limitPositive;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // Tests before multiplying, so v cannot overflow. With limit 2147483647 and v 214748364, a
        // next digit 7 passes, but 8 gives (limit - 8) / 10 = 214748363 and fails.
        if (v > (limit - d) / base)
            return false;
        v = v * base + d;
    }
    magnitude = v;
    return true;
}

} // namespace

bool TryStrToInt(QStringView text, int32_t &out)
{
    bool neg;
    uint64_t mag;
    if (!parseDelphiInt(text, uint64_t(std::numeric_limits<int32_t>::max()), neg, mag))
        return false;
    // Negated in 64 bits because a magnitude of 2147483648 does not fit int32_t.
    out = neg ? int32_t(-int64_t(mag)) : int32_t(mag);
    return true;
}

bool TryStrToInt64(QStringView text, int64_t &out)
{
    bool neg;
    uint64_t mag;
    if (!parseDelphiInt(text, uint64_t(std::numeric_limits<int64_t>::max()), neg, mag))
        return false;
    // Unsigned negation, so a magnitude of 2^63 becomes the smallest int64_t without signed
    // overflow.
    out = neg ? int64_t(0 - mag) : int64_t(mag);
    return true;
}

int32_t StrToIntDef(QStringView text, int32_t def)
{
    int32_t v;
    return TryStrToInt(text, v) ? v : def;
}

int64_t StrToInt64Def(QStringView text, int64_t def)
{
    int64_t v;
    return TryStrToInt64(text, v) ? v : def;
}

bool TryStrToFloat(QStringView text, long double &out)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return false;
    // Keeps out forms that strtold would accept, such as "inf", "nan" and hexadecimal floats.
    for (char c : bytes)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    char *end = nullptr;
    const long double v = std::strtold(bytes.constData(), &end); // LC_NUMERIC is "C"
    // The whole text must be used up: "1e" and "1.5-2" stop early and fail.
    if (end != bytes.constData() + bytes.size())
        return false;
    out = v;
    return true;
}

long double StrToFloatDef(QStringView text, long double def)
{
    long double v;
    return TryStrToFloat(text, v) ? v : def;
}

} // namespace qx

namespace qx {

// Rounds twice on purpose of the format: 99.996 keeps its five digits 99996, whose third decimal 6
// then carries through the nines to "100.00".
QString PercentText(double value)
{
    // First five significant digits, then two decimals rounded half up from those digits.
    if (!std::isfinite(value))
        return QStringLiteral("0.00");
    char buf[64];
    // Taking the magnitude keeps a minus out of buf, so the digits and the exponent stand at fixed
    // offsets.
    std::snprintf(buf, sizeof buf, "%.4e", std::fabs(value));
    // buf: d.dddde[+-]xx
    QString digits = QString::fromLatin1(buf, 1) + QString::fromLatin1(buf + 2, 4);
    const int exp = std::atoi(buf + 7);
    // Place the point: the first digit has weight 10^exp.
    int pointPos = exp + 1; // digits before the point
    // Small values get zeros in front: 0.05 has exponent -2, so one zero is added and the decimals
    // start with "05".
    if (pointPos <= 0) {
        digits = QString(-pointPos, '0') + digits;
        pointPos = 0;
    }
    // Ensures three decimals, since the third one decides the rounding.
    while (digits.size() < pointPos + 3)
        digits += '0';
    QString intPart = digits.left(pointPos);
    QString frac = digits.mid(pointPos);
    // Round at two decimals, half up, on the decimal digits.
    const bool up = frac.size() > 2 && frac[2] >= '5';
    QString kept = (intPart.isEmpty() ? QStringLiteral("0") : intPart) + frac.left(2);
    if (up) {
        int i = kept.size() - 1;
        while (i >= 0) {
            if (kept[i] == '9') {
                kept[i] = '0';
                --i;
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        // The carry ran through nothing but nines, so a new leading digit is needed.
        if (i < 0)
            kept.prepend('1');
    }
    QString whole = kept.left(kept.size() - 2);
    while (whole.size() > 1 && whole[0] == '0')
        whole.remove(0, 1);
    QString result = whole + '.' + kept.right(2);
    // A small negative value that rounds to zero shows no sign.
    if (value < 0 && result != QStringLiteral("0.00"))
        result.prepend('-');
    return result;
}

} // namespace qx
