/*
 * Turns a cell look into a workbook format, making one format per distinct look. XlsxLooks::format
 * asks CellLook::key for a text of the look and returns the format stored under it, or builds and
 * stores a new one. The formats belong to the workbook, so the pointers are good only as long as
 * it is.
 */
#include "XlsxLooks_p.h"

#include <xlsxwriter.h>

namespace qx {

// Each field that affects the format must be part of the key, or two different looks would share
// one format. The commas keep 1, 12 apart from 11, 2.
QByteArray CellLook::key() const
{
    QByteArray k;
    k.reserve(64);
    const auto add = [&k](qint64 v) { k.append(QByteArray::number(v)).append(','); };
    add(fontColor);
    // Sizes are told apart to a hundredth of a point: 10.5 becomes 1050.
    add(static_cast<qint64>(fontSize * 100));
    add((bold ? 1 : 0) | (underline ? 2 : 0) | (superscript ? 4 : 0) | (italic ? 8 : 0) | (centre ? 16 : 0)
        | (vcentre ? 32 : 0));
    add(fill);
    add(left);
    add(top);
    add(bottom);
    add(right);
    // The only free text goes last, so commas inside it cannot be mistaken for separators.
    k.append(numberFormat);
    return k;
}

uint32_t XlsxColor(int32_t bgr)
{
    const uint32_t c = static_cast<uint32_t>(bgr);
    const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    // The library reads 0 as "no colour set", so black needs its own constant. Red, 0x0000FF here,
    // becomes 0xFF0000.
    return rgb == 0 ? static_cast<uint32_t>(LXW_COLOR_BLACK) : rgb;
}

lxw_format *XlsxLooks::format(const CellLook &look)
{
    const QByteArray k = look.key();
    if (lxw_format *f = m_formats.value(k, nullptr))
        return f;
    lxw_format *f = workbook_add_format(m_workbook);
    format_set_font_size(f, look.fontSize);
    format_set_font_color(f, XlsxColor(look.fontColor));
    if (look.bold)
        format_set_bold(f);
    if (look.italic)
        format_set_italic(f);
    if (look.underline)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (look.superscript)
        format_set_font_script(f, LXW_FONT_SUPERSCRIPT);
    if (look.fill != CellLook::kNone) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, XlsxColor(look.fill));
    }
    if (look.left != CellLook::kNone) {
        format_set_left(f, LXW_BORDER_THIN);
        format_set_left_color(f, XlsxColor(look.left));
    }
    if (look.top != CellLook::kNone) {
        format_set_top(f, LXW_BORDER_THIN);
        format_set_top_color(f, XlsxColor(look.top));
    }
    if (look.bottom != CellLook::kNone) {
        format_set_bottom(f, LXW_BORDER_THIN);
        format_set_bottom_color(f, XlsxColor(look.bottom));
    }
    if (look.right != CellLook::kNone) {
        format_set_right(f, LXW_BORDER_THIN);
        format_set_right_color(f, XlsxColor(look.right));
    }
    if (look.centre)
        format_set_align(f, LXW_ALIGN_CENTER);
    // The library keeps horizontal and vertical alignment apart, so this does not undo the
    // centring above.
    if (look.vcentre)
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (!look.numberFormat.isEmpty())
        format_set_num_format(f, look.numberFormat.constData());
    m_formats.insert(k, f);
    return f;
}

} // namespace qx
