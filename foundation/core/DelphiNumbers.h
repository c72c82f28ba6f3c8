#pragma once
// Locale-free number text in the Windows program's rules: "." is always the decimal separator.
#include <QString>
#include <cstdint>

namespace qx {

// Sets LC_NUMERIC to "C" for the whole process; called once after the application object exists.
void FixNumericLocale();

// Round half to even (banker's rounding), as the Windows run time's Round.
int64_t RoundHalfEven(long double value);

// The run time's general float format: up to `precision` significant digits, fixed notation when the
// value has at most `precision` integer digits and is at least 0.00001, else "1.5E-7" / "1E20".
QString FloatToStr(long double value, int precision = 15);

// Decimal integer text: optional leading blanks, optional sign, digits, nothing after them, within the
// 32-bit signed range.
[[nodiscard]] bool ParseDecimalInt32(QStringView text, int32_t &out);

// The run time's StrToInt rules: leading blanks, sign, decimal digits or "$"/"0x" hexadecimal.
[[nodiscard]] bool TryStrToInt(QStringView text, int32_t &out);
bool TryStrToInt64(QStringView text, int64_t &out);
int32_t StrToIntDef(QStringView text, int32_t def);
int64_t StrToInt64Def(QStringView text, int64_t def);

// Locale-free float parsing: blanks around, "." as separator, exponent allowed.
[[nodiscard]] bool TryStrToFloat(QStringView text, long double &out);
long double StrToFloatDef(QStringView text, long double def);

// Delphi's fixed format at precision 5 with two decimals ("33.33", "100.00", "12.35"): progress
// percentages.
QString PercentText(double value);

} // namespace qx
