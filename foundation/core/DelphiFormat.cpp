// Delphi's Format, FormatFloat, FloatToStrF and FormatDateTime, locale-free.
#include "foundation/core/DelphiFormat.h"
#include "foundation/core/DelphiDateTime.h"
#include "foundation/core/DelphiNumbers.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qx {

// "1.5000000000000000e+00" -> " 1.5000000000000000E+000"
QString FloatSciText(long double v, int decimals, int expDigits)
{
    if (std::isnan(v)) return QStringLiteral("Nan");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
    char buf[128];
    // The callers in this file ask for at most 17 decimals, so the text fits buf with room to
    // spare.
    std::snprintf(buf, sizeof buf, "%.*Le", decimals, v);
    QString s = QString::fromLatin1(buf);
    const int e = s.indexOf(QLatin1Char('e'));
    QString mant = s.left(e);
    QString ex = s.mid(e + 1);
    // printf writes a sign and at least two exponent digits, so the sign can be taken off before
    // the digits are padded or stripped to expDigits. An exponent that needs more digits than that
    // keeps them.
    const QChar sign = ex.at(0);
    QString digits = ex.mid(1);
    while (digits.size() < expDigits) digits.prepend(QLatin1Char('0'));
    while (digits.size() > expDigits && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    return mant + QLatin1Char('E') + sign + digits;
}

QString FloatFixedText(long double v, int decimals)
{
    if (std::isnan(v)) return QStringLiteral("Nan");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf");
    const int d = qBound(0, decimals, 60);
    // The first call only measures: a large long double in fixed notation can run to thousands of
    // digits, too many for a fixed buffer.
    const int n = std::snprintf(nullptr, 0, "%.*Lf", d, v);
    std::string buf(size_t(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(buf.data(), buf.size(), "%.*Lf", d, v);
    return QString::fromLatin1(buf.c_str());
}

namespace {

// Fixed notation as Format, FormatFloat and FloatToStrF write it: the value is first taken to 18
// significant decimal digits and then rounded half away from zero, so 2.5 gives "3" and 0.125 with two
// decimals gives "0.13" (printf would round the binary value half to even).
QString roundedFixed(long double v, int decimals)
{
    if (!std::isfinite(v)) return FloatFixedText(v, decimals);
    const int d = qBound(0, decimals, 60);
    char buf[64];
    // Works on the magnitude, one digit before the point and 17 after it; the sign is put back at
    // the end.
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(v));
    std::string digits;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p) if (*p >= '0' && *p <= '9') digits += *p;
    // 12.5 prints as 1.25e+01 and gives pointPos 2; 0.05 prints as 5.0e-02 and gives -1, meaning
    // one zero stands between the point and the first digit.
    int pointPos = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;   // digits before the decimal point
    if (digits.find_first_not_of('0') == std::string::npos) pointPos = 1;
    // The number of leading digits that survive the rounding. Below zero, even the first digit
    // lies beyond the place that decides the rounding, so the result is zero: 0.004 with one
    // decimal has pointPos -2 and keep -1.
    const int keep = pointPos + d;
    if (keep < 0) {
        digits.clear();
    } else if (keep < int(digits.size())) {
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        // The carry runs left over nines. For 9.96 with one decimal, "99" turns into "00", gets a
        // 1 in front and moves the point, giving 10.0. With keep 0 there is no digit left to
        // raise, so 0.05 with one decimal becomes the single digit 1 and gives 0.1.
        if (up) {
            int n = keep - 1;
            while (n >= 0 && digits[size_t(n)] == '9') digits[size_t(n--)] = '0';
            if (n >= 0) ++digits[size_t(n)];
            else { digits = std::string(1, '1').append(digits); ++pointPos; }
        }
    }
    // place the digits around the decimal point
    QString intPart, frac;
    // Places past the stored digits are filled with zeros, so a value with more than 18 integer
    // digits ends in zeros.
    for (int n = 0; n < pointPos; ++n) intPart += QLatin1Char(n < int(digits.size()) ? digits[size_t(n)] : '0');
    for (int n = 0; n < d; ++n) {
        // Negative while still in the zeros after the point: 0.05 with three decimals reads
        // positions -1, 0 and 1 and gives "050".
        const int at = pointPos + n;
        frac += QLatin1Char(at >= 0 && at < int(digits.size()) ? digits[size_t(at)] : '0');
    }
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0'))) intPart.remove(0, 1);
    QString out = intPart.isEmpty() ? QStringLiteral("0") : intPart;
    if (d > 0) out += QLatin1Char('.') + frac;
    // The sign follows v and not the rounded digits, so -0.001 with two decimals gives "-0.00";
    // Format removes that sign itself.
    if (v < 0) out.prepend(QLatin1Char('-'));
    return out;
}

// Works on finished text: sign and fraction are set aside, and a comma goes wherever the number of
// integer digits still to come is a multiple of three, so "-1234567.5" gives "-1,234,567.5".
QString groupThousands(const QString &fixed)
{
    QString sign, intPart = fixed, frac;
    if (intPart.startsWith(QLatin1Char('-'))) { sign = QStringLiteral("-"); intPart.remove(0, 1); }
    const int dot = intPart.indexOf(QLatin1Char('.'));
    if (dot >= 0) { frac = intPart.mid(dot); intPart = intPart.left(dot); }
    QString out;
    for (int n = 0; n < intPart.size(); ++n) {
        if (n > 0 && (intPart.size() - n) % 3 == 0) out += QLatin1Char(',');
        out += intPart[n];
    }
    return sign + out + frac;
}

} // namespace

QString FormatFloat(const QString &patternIn, long double v)
{
    // sections "positive;negative;zero"
    QString pattern = patternIn.section(QLatin1Char(';'), 0, 0);
    // A negative section writes its own sign, so v is made positive for it: "0.00;(0.00)" turns
    // -1.5 into "(1.50)". If that section is empty the first one is used and v keeps its sign.
    if (v < 0 && patternIn.count(QLatin1Char(';')) >= 1) {
        const QString neg = patternIn.section(QLatin1Char(';'), 1, 1);
        if (!neg.isEmpty()) { pattern = neg; v = -v; }
    } else if (v == 0 && patternIn.count(QLatin1Char(';')) >= 2) {
        // Chosen by the exact value before rounding: 0.001 with "0.00;;none" still uses the first
        // section and gives "0.00".
        const QString zero = patternIn.section(QLatin1Char(';'), 2, 2);
        if (!zero.isEmpty()) pattern = zero;
    }
    if (pattern.isEmpty()) return FloatToStr(v);
    // scientific form: "0.###E+00" ("E-" shows the exponent's sign only when negative)
    for (int n = 0; n + 1 < pattern.size(); ++n) {
        const QChar ch = pattern[n];
        // Jumps over quoted text so that an E+ inside it is not taken for an exponent. A quote
        // that is never closed ends the search, and the pattern is handled as a plain one.
        if (ch == u'"' || ch == u'\'') { const int close = pattern.indexOf(ch, n + 1); if (close < 0) break; n = close; continue; }
        if ((ch != u'E' && ch != u'e') || (pattern[n + 1] != u'+' && pattern[n + 1] != u'-')) continue;
        const QString mantPattern = pattern.left(n);
        int end = n + 2, expZeros = 0;
        while (end < pattern.size() && pattern[end] == u'0') { ++end; ++expZeros; }
        const int dot = mantPattern.indexOf(QLatin1Char('.'));
        const QString intPat = dot >= 0 ? mantPattern.left(dot) : mantPattern;
        const QString fracPat = dot >= 0 ? mantPattern.mid(dot + 1) : QString();
        // The integer places of the pattern set how many digits stand before the point: "00.0E+0"
        // has two, so 1234 is scaled by exponent 2 to 12.34 and gives "12.3E+2".
        const int intDigits = qMax(1, int(intPat.count(QLatin1Char('0')) + intPat.count(QLatin1Char('#'))));
        const int maxDec = int(fracPat.count(QLatin1Char('0')) + fracPat.count(QLatin1Char('#')));
        const bool neg = v < 0;
        long double a = std::fabs(v);
        int exp = 0;
        if (a != 0 && std::isfinite(a)) {
            exp = int(std::floor(std::log10(a))) - (intDigits - 1);
            long double m = a / std::pow(10.0L, exp);
            // Rounding can push the mantissa up to one digit too many. With "0.0E+0", 9.96 rounds
            // to 10.0, so the exponent goes up by one and the result is "1.0E+1" instead of
            // "10.0E+0".
            if (roundedFixed(m, maxDec).toDouble() >= std::pow(10.0, intDigits)) ++exp;
        }
        // Divides again because exp may just have changed.
        const long double mant = a == 0 ? 0 : a / std::pow(10.0L, exp);
        // The recursion goes one level deep, since mantPattern stops before the first unquoted
        // exponent mark.
        QString r = FormatFloat(mantPattern, mant);
        // The zeros after the sign are a minimum width; a longer exponent is written in full.
        QString e = QString::number(qAbs(exp)).rightJustified(expZeros, QLatin1Char('0'));
        if (exp < 0) e.prepend(QLatin1Char('-'));
        else if (pattern[n + 1] == u'+') e.prepend(QLatin1Char('+'));
        r += pattern[n] + e + pattern.mid(end).remove(QLatin1Char('"')).remove(QLatin1Char('\''));
        return neg ? QLatin1Char('-') + r : r;
    }
    int first = -1, last = -1;
    for (int n = 0; n < pattern.size(); ++n) {
        const QChar ch = pattern[n];
        if (ch == u'0' || ch == u'#' || ch == u'.' || ch == u',') { if (first < 0) first = n; last = n; }
    }
    // A pattern without placeholders yields just its text, and the number does not appear.
    if (first < 0) return QString(pattern).remove(QLatin1Char('"')).remove(QLatin1Char('\''));
    const QString prefix = pattern.left(first).remove(QLatin1Char('"')).remove(QLatin1Char('\''));
    const QString suffix = pattern.mid(last + 1).remove(QLatin1Char('"')).remove(QLatin1Char('\''));
    // Everything from the first to the last placeholder is the number's pattern; what lies before
    // and after it is copied as literal text with the quotes taken out.
    const QString body = pattern.mid(first, last - first + 1);
    const int dot = body.indexOf(QLatin1Char('.'));
    const QString ip = dot >= 0 ? body.left(dot) : body;
    const QString fp = dot >= 0 ? body.mid(dot + 1) : QString();
    // One comma anywhere in the integer part turns on grouping by threes; its position does not
    // matter.
    const bool thousands = ip.contains(QLatin1Char(','));
    const int minInt = ip.count(QLatin1Char('0'));
    const int minDec = fp.count(QLatin1Char('0'));
    const int maxDec = minDec + fp.count(QLatin1Char('#'));
    QString s = roundedFixed(v, maxDec);
    // Only the places marked '#' may lose their zeros. "0.0##" turns 1.500 into "1.5" and keeps
    // one decimal, while "0.##" turns 2.00 into "2." and then drops the bare point.
    if (maxDec > minDec && s.contains(QLatin1Char('.'))) {
        int cut = s.size();
        const int dotPos = s.indexOf(QLatin1Char('.'));
        while (cut > dotPos + 1 + minDec && s[cut - 1] == u'0') --cut;
        s.truncate(cut);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    bool neg = s.startsWith(QLatin1Char('-'));
    if (neg) s.remove(0, 1);
    int dp = s.indexOf(QLatin1Char('.'));
    QString intDigits = dp >= 0 ? s.left(dp) : s;
    const QString fracDigits = dp >= 0 ? s.mid(dp) : QString();
    // Without a '0' in the integer part a lone zero is not shown: "#.##" writes 0.5 as ".5", and
    // "#" writes 0 as empty text.
    if (intDigits == QLatin1String("0") && minInt == 0) intDigits.clear();
    while (intDigits.size() < minInt) intDigits.prepend(QLatin1Char('0'));
    QString r = intDigits + fracDigits;
    // Grouping comes after the zero padding, so the added zeros are grouped too: 5 with "0,000"
    // becomes "0005" and then "0,005". The sign was taken off earlier so that the padding goes
    // behind it.
    if (thousands) r = groupThousands(r);
    if (neg) r.prepend(QLatin1Char('-'));
    return prefix + r + suffix;
}

QString FloatToStrF(long double v, int format, int precision, int digits)
{
    // roundedFixed and FloatToStr work with at most 18 significant digits, so larger requests are
    // cut to that.
    precision = qBound(1, precision, 18);
    digits = qBound(0, digits, 18);
    switch (format) {
    case 1: {   // ffExponent: Precision digits of mantissa, at least Digits exponent digits
        // Digits is the minimum length of the exponent here: 1234.5 with precision 5 and digits 2
        // gives "1.2345E+03".
        QString s = FloatSciText(v, precision - 1, qBound(1, digits, 4));
        return s;
    }
    case 2: return roundedFixed(v, digits);                   // ffFixed
    // Both kinds give the same grouped text; no currency sign is added.
    case 3: case 4: return groupThousands(roundedFixed(v, digits));   // ffNumber, ffCurrency
    default: return FloatToStr(v, precision);             // ffGeneral
    }
}

QString Format(const QString &fmt, const std::vector<FormatArg> &args, qsizetype maxLength)
{
    QString out;
    size_t argIndex = 0;
    // Throws, so the code after a call to bad() runs only with valid input.
    auto bad = [&]() { throw FormatError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt)); };
    // One cursor serves both "*" and the values, so "%*.*f" takes its width, its precision and
    // then its number from three consecutive arguments.
    auto nextArg = [&]() -> const FormatArg & {
        if (argIndex >= args.size()) throw FormatError(QStringLiteral("No argument for format '%1'").arg(fmt));
        return args[argIndex++];
    };
    for (int i = 0; i < fmt.size(); ++i) {
        QChar ch = fmt[i];
        if (ch != u'%') { out += ch; continue; }
        ++i;
        if (i >= fmt.size()) bad();
        if (fmt[i] == u'%') { out += u'%'; continue; }
        // [index:] [-] [width] [.prec] type
        int start = i;
        int num = -1;
        // Returns -1 when no number is present, which callers tell apart from 0. Literal numbers
        // and "*" values are both held to 4096, and a negative "*" counts as 0.
        auto readNum = [&]() -> int {
            if (i < fmt.size() && fmt[i] == u'*') {
                ++i;
                const FormatArg &a = nextArg();
                if (a.kind != FormatArg::Int) bad();
                return int(std::clamp<int64_t>(a.i, 0, 4096));
            }
            int n = -1;
            while (i < fmt.size() && fmt[i].isDigit()) {
                n = (n < 0 ? 0 : n) * 10 + (fmt[i].unicode() - '0');
                if (n > 4096) n = 4096;
                ++i;
            }
            return n;
        };
        // The digits may be an argument index or a width, and only a following ':' decides.
        // Without it the position goes back to start, so the 10 in "%10d" is read again as the
        // width.
        while (i < fmt.size() && fmt[i].isDigit()) {
            num = (num < 0 ? 0 : num) * 10 + (fmt[i].unicode() - '0');
            if (num > 4096) num = 4096;
            ++i;
        }
        if (num >= 0 && i < fmt.size() && fmt[i] == u':') {
            // Moves the shared cursor, so later specifiers go on from there: "%1:s %s" uses
            // arguments 1 and 2.
            argIndex = size_t(qMax(0, num));
            ++i;
            num = -1;
        } else {
            i = start;
            num = -1;
        }
        bool left = false;
        if (i < fmt.size() && fmt[i] == u'-') { left = true; ++i; }
        int width = readNum();
        int prec = -1;
        if (i < fmt.size() && fmt[i] == u'.') { ++i; prec = readNum(); if (prec < 0) prec = 0; }
        if (i >= fmt.size()) bad();
        const QChar type = fmt[i].toLower();
        QString s;
        // Must come after width and precision, whose "*" arguments stand before the value.
        const FormatArg &a = nextArg();
        switch (type.unicode()) {
        case 'd': {
            if (a.kind != FormatArg::Int) bad();
            s = QString::number(qAbs(a.i));
            // Precision is a minimum number of digits. The zeros go in before the sign, so -7 with
            // "%.3d" gives "-007".
            if (prec > 0) while (s.size() < prec) s.prepend(QLatin1Char('0'));
            if (a.i < 0) s.prepend(QLatin1Char('-'));
            break;
        }
        case 'u': {
            if (a.kind != FormatArg::Int) bad();
            // Keeps the low 32 bits, so -1 is written as 4294967295.
            s = QString::number(uint32_t(a.i));
            if (prec > 0) while (s.size() < prec) s.prepend(QLatin1Char('0'));
            break;
        }
        case 'x': {
            if (a.kind != FormatArg::Int) bad();
            // A negative value that fits 32 bits is shown in eight digits, -1 as FFFFFFFF; one
            // below that range is shown as its 64-bit pattern in sixteen.
            s = QString::number(a.i < 0 && a.i >= INT32_MIN ? uint64_t(uint32_t(a.i)) : uint64_t(a.i), 16).toUpper();
            if (prec > 0) while (s.size() < prec) s.prepend(QLatin1Char('0'));
            break;
        }
        case 'f': case 'n': case 'm': {
            if (a.kind != FormatArg::Float && a.kind != FormatArg::Int) bad();
            const long double v = a.kind == FormatArg::Float ? a.f : (long double)a.i;
            s = roundedFixed(v, prec < 0 ? 2 : prec);
            // a negative value that rounds to zero shows no sign
            if (s.startsWith(QLatin1Char('-')) && std::none_of(s.begin(), s.end(), [](QChar ch) { return ch >= u'1' && ch <= u'9'; })) s.remove(0, 1);
            if (type != u'f') s = groupThousands(s);
            break;
        }
        case 'e': {
            if (a.kind != FormatArg::Float && a.kind != FormatArg::Int) bad();
            const long double v = a.kind == FormatArg::Float ? a.f : (long double)a.i;
            // Precision counts all mantissa digits, so one less goes after the point: the default
            // of 15 gives 14 decimals.
            const int digits = prec < 0 ? 15 : qBound(1, prec, 18);
            s = FloatSciText(v, digits - 1, 3);
            break;
        }
        case 'g': {
            if (a.kind != FormatArg::Float && a.kind != FormatArg::Int) bad();
            const long double v = a.kind == FormatArg::Float ? a.f : (long double)a.i;
            s = FloatToStr(v, prec < 0 ? 15 : qBound(1, prec, 18));
            break;
        }
        case 's': {
            if (a.kind == FormatArg::Str) s = a.s;
            else if (a.kind == FormatArg::Empty) s.clear();
            else if (a.kind == FormatArg::Bool) bad();
            else bad();
            // For text the precision is a maximum length: "%.3s" cuts "abcdef" to "abc".
            if (prec >= 0 && s.size() > prec) s.truncate(prec);
            break;
        }
        case 'p': s = QString::number(a.i, 16).toUpper().rightJustified(8, QLatin1Char('0')); break;
        default: bad();
        }
        // Width only pads; text that is already longer stays whole.
        if (width > 0 && s.size() < width) {
            if (left) s = s.leftJustified(width, QLatin1Char(' '));
            else s = s.rightJustified(width, QLatin1Char(' '));
        }
        out += s;
        // The true flag lets a caller tell an oversized result from a bad format.
        if (maxLength >= 0 && out.size() > maxLength) throw FormatError(QStringLiteral("Out of memory"), true);
    }
    return out;
}

QString FormatDateTime(const QString &fmt, long double dt)
{
    const QDateTime d = IsValidDateTime(dt) ? DateTimeToQDateTime(dt) : DateTimeToQDateTime(0);
    QString out;
    int i = 0;
    // Length of the run of one letter from i on, ignoring case; ch has to be lower case already.
    auto count = [&](QChar ch) { int n = 0; while (i + n < fmt.size() && fmt[i + n].toLower() == ch) ++n; return n; };
    static const char *months[] = {"January", "February", "March", "April", "May", "June", "July", "August",
                                   "September", "October", "November", "December"};
    // Starts with Sunday because Qt numbers the days 1 for Monday to 7 for Sunday, and 7 % 7 is 0.
    static const char *days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // Decides what 'm' means: in "hh:mm" it is the minute, in "dd.mm" the month. Colons and blanks
    // keep the flag, and so does quoted text, which skips the update at the end of the loop.
    bool lastWasHour = false;
    // Looked up in the whole format beforehand, since the hour usually stands before the marker
    // that changes it.
    const bool twelveHour = fmt.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) || fmt.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    while (i < fmt.size()) {
        const QChar ch = fmt[i].toLower();
        if (fmt[i] == u'"' || fmt[i] == u'\'') {
            const QChar q = fmt[i];
            int j = i + 1;
            while (j < fmt.size() && fmt[j] != q) out += fmt[j++];
            // With no closing quote, j stops at the end, so the rest is copied as text and the
            // loop finishes.
            i = j + 1;
            continue;
        }
        if (ch == u'a' && (fmt.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0
                           || fmt.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0)) {
            // 12-hour clock: the marker keeps the letter case of the format
            const bool full = fmt[i + 1].toLower() == u'm';
            const bool pm = d.time().hour() >= 12;
            // The marker is cut from the format itself: in "am/pm" the second half starts 3
            // characters in, in "a/p" 2.
            const QString mark = full ? fmt.mid(pm ? i + 3 : i, 2) : fmt.mid(pm ? i + 2 : i, 1);
            out += mark;
            i += full ? 5 : 3;
            lastWasHour = false;
            continue;
        }
        int n = count(ch);
        switch (ch.unicode()) {
        case 'y': out += n <= 2 ? QString::number(d.date().year() % 100).rightJustified(2, QLatin1Char('0')) : QString::number(d.date().year()).rightJustified(4, QLatin1Char('0')); break;
        case 'm':
            if (lastWasHour && n <= 2) out += QString::number(d.time().minute()).rightJustified(n, QLatin1Char('0'));
            else if (n <= 2) out += QString::number(d.date().month()).rightJustified(n, QLatin1Char('0'));
            else if (n == 3) out += QString::fromLatin1(months[d.date().month() - 1]).left(3);
            else out += QString::fromLatin1(months[d.date().month() - 1]);
            break;
        case 'd':
            if (n <= 2) out += QString::number(d.date().day()).rightJustified(n, QLatin1Char('0'));
            else if (n == 3) out += QString::fromLatin1(days[d.date().dayOfWeek() % 7]).left(3);
            else out += QString::fromLatin1(days[d.date().dayOfWeek() % 7]);
            break;
        case 'h': {
            int hour = d.time().hour();
            // Hour 0 becomes 12 and hour 13 becomes 1.
            if (twelveHour) { hour %= 12; if (hour == 0) hour = 12; }
            out += QString::number(hour).rightJustified(qMin(n, 2), QLatin1Char('0'));
            break;
        }
        case 'n': out += QString::number(d.time().minute()).rightJustified(qMin(n, 2), QLatin1Char('0')); break;
        case 's': out += QString::number(d.time().second()).rightJustified(qMin(n, 2), QLatin1Char('0')); break;
        // Three or more letters pad to three digits; fewer write the plain number, so 7 ms is
        // "007" or "7".
        case 'z': out += QString::number(d.time().msec()).rightJustified(n >= 3 ? 3 : 1, QLatin1Char('0')); break;
        // Setting n to 1 handles a run one character at a time, so "//" gives two points.
        case '/': out += QLatin1Char('.'); n = 1; break;
        case ':': out += QLatin1Char(':'); n = 1; break;
        // Copies the character as written, not its lower-case form in ch.
        default: out += fmt[i]; n = 1; break;
        }
        if (ch == u'h') lastWasHour = true;
        else if (ch != u':' && ch != u' ') lastWasHour = false;
        i += n;
    }
    return out;
}

} // namespace qx
