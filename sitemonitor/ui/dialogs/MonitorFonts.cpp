/*
 * Converts fonts and colours between the monitor's stored form and Qt's, style flags being bits: 1
 * bold, 2 italic, 4 underline, 8 strikeout.
 */
#include "sitemonitor/ui/dialogs/MonitorFonts.h"

#include "foundation/ui/helpers/WindowHelpers.h"

namespace qx {

QColor MonitorQColor(uint32_t color)
{
    return TColorToQColor(int32_t(color));
}

uint32_t MonitorColorOf(const QColor &color)
{
    return uint32_t(QColorToTColor(color));
}

QFont MonitorQFont(const MonitorFont &font)
{
    QFont f(font.name);
    // Sizes end up in 1..200, and zero or less becomes 8: 500 gives 200, -3 gives 8.
    f.setPointSize(font.size > 0 ? qMin(font.size, 200) : 8);
    f.setBold(font.style & 1);
    f.setItalic(font.style & 2);
    f.setUnderline(font.style & 4);
    f.setStrikeOut(font.style & 8);
    return f;
}

MonitorFont MonitorFontOf(const QFont &font, const QColor &color)
{
    MonitorFont f;
    f.name = font.family();
    // A font sized in pixels reports -1 points and is stored as 8.
    f.size = font.pointSize() > 0 ? font.pointSize() : 8;
    f.style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
    f.color = MonitorColorOf(color);
    return f;
}

} // namespace qx
