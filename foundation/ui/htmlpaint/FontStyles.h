#pragma once
// The font style set of the drawing code (bold, italic, underline, strike-out) and its mapping onto QFont.
#include <QFont>
#include <cstdint>

enum TFontStyle : uint8_t {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};
using TFontStyles = uint8_t;

inline void ApplyFontStyles(QFont &font, TFontStyles styles)
{
    font.setBold(styles & fsBold);
    font.setItalic(styles & fsItalic);
    font.setUnderline(styles & fsUnderline);
    font.setStrikeOut(styles & fsStrikeOut);
}

inline TFontStyles FontStylesOf(const QFont &font)
{
    return TFontStyles((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0)
                       | (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0));
}
