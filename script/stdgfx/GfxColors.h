#pragma once
// TColor as scripts know it: an Integer in $00BBGGRR order. Negative values name a system colour
// ($FF000000 + index); clNone and clDefault are the two special values.
#include <QColor>
#include <QString>
#include <cstdint>

namespace pscript::gfx {

constexpr int32_t clNone = 0x1FFFFFFF;
constexpr int32_t clDefault = 0x20000000;
constexpr int32_t clBlack = 0x000000;
constexpr int32_t clWhite = 0xFFFFFF;
constexpr int32_t clWindowText = int32_t(0xFF000008);
constexpr int32_t clBtnFace = int32_t(0xFF00000F);

// Named colours in the order ColorToString prefers them (clGray before clDkGray, ...).
struct NamedColor {
    const char *name;
    int32_t value;
};
const NamedColor *NamedColors(int &count);

// The plain $00BBGGRR value of a colour: system colours resolved to the classic Windows scheme,
// clNone and clDefault given as `fallback`.
int32_t ColorToRGB(int32_t color, int32_t fallback = clBlack);
// An opaque QColor; clNone gives a fully transparent colour.
QColor ToQColor(int32_t color, int32_t defaultColor = clBlack);
// $00BBGGRR of a pixel (alpha dropped).
int32_t FromQRgb(unsigned rgb);

// "clRed" for named colours, else "$00BBGGRR" in 8 hex digits.
QString ColorToString(int32_t color);
// A colour name ("clRed", case-insensitive) or a number ("$FF", "255"); false when it is neither.
[[nodiscard]] bool IdentOrNumberToColor(const QString &text, int32_t &color);

} // namespace pscript::gfx
