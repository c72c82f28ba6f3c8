// Colour constants, colour routines and the TRect/TPoint helpers.
#include "GfxTestUtil.h"
#include <gtest/gtest.h>

namespace {

TEST(GraphicsColors, ConstantsAreInDelphisBlueGreenRedOrder)
{
    // RGB(1, 2, 3) puts red lowest, giving 00030201. ColorToRGB resolves clBtnFace, whose top byte
    // is FF, to a real colour but returns clNone unchanged.
    const GfxRun r = RunGfx(GfxProgram(QString(),
        "Writeln(IntToHex(clRed, 8) + ' ' + IntToHex(clLime, 8) + ' ' + IntToHex(clBlue, 8));\n"
        "Writeln(IntToHex(clNavy, 8) + ' ' + IntToHex(clOlive, 8) + ' ' + IntToHex(clNone, 8) + ' ' + IntToHex(clDefault, 8));\n"
        "Writeln(IntToHex(clBtnFace, 8) + ' ' + IntToHex(ColorToRGB(clBtnFace), 8) + ' ' + IntToHex(ColorToRGB(clNone), 8));\n"
        "Writeln(IntToHex(RGB(1, 2, 3), 8));"));
    EXPECT_RAN(r);
    EXPECT_EQ(r.output.toStdString(),
              "000000FF 0000FF00 00FF0000\n"
              "00800000 00008080 1FFFFFFF 20000000\n"
              "FF00000F 00F0F0F0 1FFFFFFF\n"
              "00030201\n");
}

TEST(GraphicsColors, ColorToStringAndBack)
{
    struct Case { const char *text; const char *expr; };
    // `text` is the output expected from printing `expr`. A value without a name comes back as
    // eight hex digits, and names are read in any letter case. clBtnFace is FF00000F, which as a
    // signed Integer is -16777216 + 15 = -16777201.
    const Case cases[] = {
        {"clRed", "ColorToString(clRed)"},
        {"clGray", "ColorToString(clDkGray)"},          // the first name of a value wins
        {"$00123456", "ColorToString($123456)"},
        {"clBtnFace", "ColorToString(clBtnFace)"},
        {"255", "IntToStr(StringToColor('clred'))"},
        {"4660", "IntToStr(StringToColor('$1234'))"},
        {"-16777201", "IntToStr(StringToColor('clBtnFace'))"},
    };
    for (const Case &c : cases) {
        const GfxRun r = RunGfx(GfxProgram(QString(), QStringLiteral("Writeln(%1);").arg(QLatin1String(c.expr))));
        EXPECT_RAN(r);
        EXPECT_EQ(r.output.trimmed().toStdString(), c.text) << c.expr;
    }
    // Nothing in the script catches this exception, so it ends the run and its class and text
    // arrive in the GfxRun. The message is that of a failed integer conversion, since an unknown
    // name is treated as a number.
    const GfxRun bad = RunGfx(GfxProgram(QString(), "StringToColor('clPink');"));
    EXPECT_FALSE(bad.ran);
    EXPECT_EQ(bad.errorClass.toStdString(), "EConvertError");
    EXPECT_EQ(bad.error.toStdString(), "'clPink' is not a valid integer value");
}

TEST(GraphicsColors, RectPointAndBoundsRecords)
{
    // Rect takes two corners, while Bounds takes a corner and a size: Bounds(5, 6, 10, 20) ends at
    // 5 + 10 = 15 and 6 + 20 = 26.
    const GfxRun r = RunGfx(GfxProgram("R: TRect; P: TPoint;",
        "R := Rect(1, 2, 30, 40);\nWriteln(IntToStr(R.Left) + ',' + IntToStr(R.Top) + ',' + IntToStr(R.Right) + ',' + IntToStr(R.Bottom));\n"
        "R := Bounds(5, 6, 10, 20);\nWriteln(IntToStr(R.Right) + ',' + IntToStr(R.Bottom));\n"
        "P := Point(7, -8);\nWriteln(IntToStr(P.X) + ',' + IntToStr(P.Y));"));
    EXPECT_RAN(r);
    EXPECT_EQ(r.output.toStdString(), "1,2,30,40\n15,26\n7,-8\n");
}

} // namespace
