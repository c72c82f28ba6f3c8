/*
 * Converts between script colour integers, Qt colours and text. Names and numbers parsed by
 * IdentOrNumberToColor may still be symbolic, so a caller passes them through ColorToRGB, or
 * through ToQColor which uses it, before reading channels. Both text directions search the one
 * name table, while system colours take their channels from a second table indexed by their low
 * byte.
 */
#include "GfxColors.h"
#include "foundation/core/DelphiNumbers.h"

namespace pscript::gfx {

namespace {

// Red sits in the low byte: bgr(0x00, 0x78, 0xD7) gives 0xD77800.
constexpr int32_t bgr(unsigned r, unsigned g, unsigned b) { return int32_t(r | (g << 8) | (b << 16)); }
constexpr int32_t sys(int index) { return int32_t(0xFF000000u | unsigned(index)); }

// The order matters: the reverse lookup returns the first match, so an alias sharing a value must
// follow the preferred name.
const NamedColor kNamed[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0}, {"clDkGray", 0x808080},
    {"clScrollBar", sys(0)}, {"clBackground", sys(1)}, {"clActiveCaption", sys(2)},
    {"clInactiveCaption", sys(3)}, {"clMenu", sys(4)}, {"clWindow", sys(5)}, {"clWindowFrame", sys(6)},
    {"clMenuText", sys(7)}, {"clWindowText", sys(8)}, {"clCaptionText", sys(9)}, {"clActiveBorder", sys(10)},
    {"clInactiveBorder", sys(11)}, {"clAppWorkSpace", sys(12)}, {"clHighlight", sys(13)},
    {"clHighlightText", sys(14)}, {"clBtnFace", sys(15)}, {"clBtnShadow", sys(16)}, {"clGrayText", sys(17)},
    {"clBtnText", sys(18)}, {"clInactiveCaptionText", sys(19)}, {"clBtnHighlight", sys(20)},
    {"cl3DDkShadow", sys(21)}, {"cl3DLight", sys(22)}, {"clInfoText", sys(23)}, {"clInfoBk", sys(24)},
    {"clNone", clNone}, {"clDefault", clDefault},
};

// The classic Windows scheme for the system colours 0..24, as $00BBGGRR.
const int32_t kSystem[] = {
    bgr(0xC8, 0xC8, 0xC8), bgr(0, 0, 0), bgr(0x99, 0xB4, 0xD1), bgr(0xBF, 0xCD, 0xDB), bgr(0xF0, 0xF0, 0xF0),
    bgr(0xFF, 0xFF, 0xFF), bgr(0x64, 0x64, 0x64), bgr(0, 0, 0), bgr(0, 0, 0), bgr(0, 0, 0),
    bgr(0xB4, 0xB4, 0xB4), bgr(0xF4, 0xF7, 0xFC), bgr(0xAB, 0xAB, 0xAB), bgr(0x00, 0x78, 0xD7),
    bgr(0xFF, 0xFF, 0xFF), bgr(0xF0, 0xF0, 0xF0), bgr(0xA0, 0xA0, 0xA0), bgr(0x6D, 0x6D, 0x6D), bgr(0, 0, 0),
    bgr(0, 0, 0), bgr(0xFF, 0xFF, 0xFF), bgr(0x69, 0x69, 0x69), bgr(0xE3, 0xE3, 0xE3), bgr(0, 0, 0),
    bgr(0xFF, 0xFF, 0xE1),
};

} // namespace

const NamedColor *NamedColors(int &count)
{
    count = int(sizeof kNamed / sizeof kNamed[0]);
    return kNamed;
}

int32_t ColorToRGB(int32_t color, int32_t fallback)
{
    // Both special values are positive, so this test has to come before the mask below, which
    // would turn clNone into white and clDefault into black.
    if (color == clNone || color == clDefault) return fallback;
    if (color < 0) {
        // clBtnFace ($FF00000F) gives index 15 and so $F0F0F0; an index past the table gives
        // black.
        const unsigned index = unsigned(color) & 0xFF;
        return index < sizeof kSystem / sizeof kSystem[0] ? kSystem[index] : clBlack;
    }
    return color & 0xFFFFFF;
}

QColor ToQColor(int32_t color, int32_t defaultColor)
{
    if (color == clNone) return QColor(0, 0, 0, 0);
    // clDefault resolves to defaultColor, which may itself be a system colour; if that is special
    // too, the result is black.
    const int32_t c = ColorToRGB(color, ColorToRGB(defaultColor));
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int32_t FromQRgb(unsigned rgb) { return bgr(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

QString ColorToString(int32_t color)
{
    // the first name of a value wins (clGray over clDkGray, clSilver over clLtGray)
    for (const NamedColor &n : kNamed)
        if (n.value == color) return QString::fromLatin1(n.name);
    // The unsigned cast prints a negative value as its bit pattern: -1 becomes "$FFFFFFFF".
    return QStringLiteral("$%1").arg(uint32_t(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool IdentOrNumberToColor(const QString &text, int32_t &color)
{
    const QString t = text.trimmed();
    for (const NamedColor &n : kNamed)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            color = n.value;
            return true;
        }
    // Parsing into a local leaves the caller's colour unchanged when the text is neither a name
    // nor a number.
    int v = 0;
    if (!qx::TryStrToInt(t, v)) return false;
    color = v;
    return true;
}

} // namespace pscript::gfx
