// Types, colour constants and the plain routines of the Graphics unit.
#include "GfxScript.h"
#include "GraphicsRegistry.h"

namespace pscript::gfx {

// Runs before the unit's classes are declared, so that their members can name these types. Within
// the routine each declaration uses only names registered above it: TFontStyles needs TFontStyle,
// the constants need TColor, and the functions need TRect and TPoint.
void RegisterGraphicsTypes(ScriptEngine &e)
{
    e.registerType(QStringLiteral("TColor"), QStringLiteral("Integer"));
    e.registerType(QStringLiteral("TFontStyle"), QStringLiteral("(fsBold, fsItalic, fsUnderline, fsStrikeOut)"));
    e.registerType(QStringLiteral("TFontStyles"), QStringLiteral("set of TFontStyle"));
    e.registerType(QStringLiteral("TPenStyle"),
                   QStringLiteral("(psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)"));
    e.registerType(QStringLiteral("TBrushStyle"),
                   QStringLiteral("(bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)"));
    e.registerType(QStringLiteral("TFillStyle"), QStringLiteral("(fsSurface, fsBorder)"));
    e.registerType(QStringLiteral("TFontPitch"), QStringLiteral("(fpDefault, fpVariable, fpFixed)"));
    e.registerType(QStringLiteral("TPixelFormat"),
                   QStringLiteral("(pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)"));
    e.registerType(QStringLiteral("TPoint"), QStringLiteral("record X, Y: Integer; end;"));
    e.registerType(QStringLiteral("TRect"), QStringLiteral("record Left, Top, Right, Bottom: Integer; end;"));

    int count = 0;
    // NamedColors fills in count along with the table it returns, so the loop follows the table's
    // length by itself.
    const NamedColor *colors = NamedColors(count);
    for (int i = 0; i < count; ++i)
        e.registerConstant(QString::fromLatin1(colors[i].name), QStringLiteral("TColor"), Value::fromInt(colors[i].value));

    // Plain functions find their first parameter at index 0; in methods index 0 is the object and
    // the parameters start at 1.
    e.registerFunction(QStringLiteral("function Rect(ALeft, ATop, ARight, ABottom: Integer): TRect;"), [](NativeCall &c) {
        c.result() = RectValue({int(c.toInt(0)), int(c.toInt(1)), int(c.toInt(2)), int(c.toInt(3))});
    });
    e.registerFunction(QStringLiteral("function Bounds(ALeft, ATop, AWidth, AHeight: Integer): TRect;"), [](NativeCall &c) {
        const int l = int(c.toInt(0)), t = int(c.toInt(1));
        // TRect stores edges, not sizes: Bounds(10, 20, 30, 40) gives Right 40 and Bottom 60.
        c.result() = RectValue({l, t, int(l + c.toInt(2)), int(t + c.toInt(3))});
    });
    e.registerFunction(QStringLiteral("function Point(AX, AY: Integer): TPoint;"), [](NativeCall &c) {
        c.result() = PointValue(QPoint(int(c.toInt(0)), int(c.toInt(1))));
    });
    e.registerFunction(QStringLiteral("function RGB(R, G, B: Byte): TColor;"), [](NativeCall &c) {
        // Red sits in the low byte: RGB(255, 128, 0) is 255 + 128 * 256 = 33023, or $0080FF. The
        // masks keep a larger argument from spilling into the next colour's byte.
        c.setInt((c.toInt(0) & 0xFF) | ((c.toInt(1) & 0xFF) << 8) | ((c.toInt(2) & 0xFF) << 16));
    });
    // system colours become their RGB value; every other value (clNone too) comes back unchanged
    e.registerFunction(QStringLiteral("function ColorToRGB(Color: TColor): Longint;"), [](NativeCall &c) {
        // Narrowing to 32 bits turns the top bit into the sign, so a system colour such as
        // $80000005 tests as negative even if it arrives as a large positive number.
        const auto color = int32_t(c.toInt(0));
        c.setInt(color < 0 ? ColorToRGB(color) : color);
    });
    e.registerFunction(QStringLiteral("function ColorToString(Color: TColor): string;"), [](NativeCall &c) {
        c.setStr(ColorToString(int32_t(c.toInt(0))));
    });
    e.registerFunction(QStringLiteral("function StringToColor(const S: string): TColor;"), [](NativeCall &c) {
        int32_t color = 0;
        // The raise leaves the routine, so text that is neither a colour name nor a number never
        // comes back as the 0 that color starts with, which would be black.
        if (!IdentOrNumberToColor(c.toStr(0), color))
            c.raise(QStringLiteral("'%1' is not a valid integer value").arg(c.toStr(0)), QStringLiteral("EConvertError"));
        c.setInt(color);
    });
}

} // namespace pscript::gfx
