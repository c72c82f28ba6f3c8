#pragma once
// Delphi's text formatting of numbers and times, locale-free ("." decimal separator, "," thousands).
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace qx {

// One argument of Format (an `array of const` element).
struct FormatArg {
    enum Kind : uint8_t { Empty, Int, Float, Str, Bool, Other };
    Kind kind = Empty;
    int64_t i = 0;
    long double f = 0;
    QString s;
    static FormatArg fromInt(int64_t v) { FormatArg a; a.kind = Int; a.i = v; return a; }
    static FormatArg fromFloat(long double v) { FormatArg a; a.kind = Float; a.f = v; return a; }
    static FormatArg fromStr(const QString &v) { FormatArg a; a.kind = Str; a.s = v; return a; }
};

// Why Format failed: the run time's EConvertError text, or a result longer than allowed.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString &message, bool tooLong = false)
        : std::runtime_error(message.toStdString()), m_message(message), m_tooLong(tooLong) {}
    const QString &message() const { return m_message; }
    bool tooLong() const { return m_tooLong; }
private:
    QString m_message;
    bool m_tooLong;
};

// Format("%d %s %.2f %x %e %g %n %m %u %p", ...) with index, width, precision and "*"; throws
// FormatError on a bad specifier, a missing argument or (maxLength >= 0) a longer result.
QString Format(const QString &fmt, const std::vector<FormatArg> &args, qsizetype maxLength = -1);
// FormatFloat with '0', '#', '.', ',', quoted text, "positive;negative;zero" sections and exponents.
QString FormatFloat(const QString &pattern, long double v);
// FloatToStrF; `format` is the ordinal of TFloatFormat (ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency).
QString FloatToStrF(long double v, int format, int precision, int digits);
// FormatDateTime of a TDateTime ("/" writes ".", ":" writes ":"); a value out of range formats as 0.
QString FormatDateTime(const QString &fmt, long double dt);

// "1.5000E+000": `decimals` digits after the point, at least `expDigits` exponent digits.
QString FloatSciText(long double v, int decimals, int expDigits);
// Plain fixed notation with printf's rounding.
QString FloatFixedText(long double v, int decimals);

} // namespace qx
