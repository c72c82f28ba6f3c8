#pragma once
// Number and text formatting of the run time: Write/Writeln of floats and Format.
#include "Types.h"

namespace pscript {

struct Ctx;

// Write(x), Write(x:w) and Write(x:w:d) of a float of the given kind.
QString formatWriteFloat(long double v, FK kind, int width, int decimals);
// Format with the run time's rules; `args` are the Variant cells of an `array of const`.
QString delphiFormat(Ctx &c, const QString &fmt, const std::vector<Value> &args);
// FormatFloat with '0', '#', '.', ',' and exponent sections.
QString formatFloatPattern(const QString &pattern, long double v);
// FloatToStrF; `format` is the ordinal of TFloatFormat (ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency).
QString floatToStrF(long double v, int format, int precision, int digits);
// FormatDateTime of a TDateTime (locale-free: "." between date parts, ":" between time parts).
QString formatDateTime(const QString &fmt, long double dt);

} // namespace pscript
