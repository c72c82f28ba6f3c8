// Objects handed out by a bitmap (its canvas, the canvas's tools) and by a picture (its graphic) share
// the native they stand for: freeing the owner in a script never leaves them pointing at freed memory,
// and everything goes when the run ends.
#include "GfxTestUtil.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

using pscript::NativeCall;
using pscript::ScriptImage;

// Adds "procedure Watch(G: TPersistent);" keeping a weak reference to the picture behind G.
GfxHostHook WatchInto(std::vector<std::weak_ptr<ScriptImage>> &watched)
{
    // The hook holds the vector by reference, so the vector must outlive the run.
    return [&watched](pscript::ScriptEngine &e, const pscript::GraphicsUnitClasses &) {
        e.registerFunction(QStringLiteral("procedure Watch(G: TPersistent);"), [&watched](NativeCall &c) {
            // Only a weak reference is stored, so watching does not keep the picture alive. The
            // tests check the number of entries as well as their expiry, since an empty list would
            // prove nothing.
            watched.push_back(pscript::ScriptGraphic(c.arg(0)));
        });
    };
}

// The canvas and the pen are first fetched from the bitmap, then used after B.Free. The line from
// (0, 1) to (2, 1) leaves out its end point and paints x = 0 and 1, so (1, 1) shows the pen's
// blue, 16711680, beside the red 255 at (0, 0).
TEST(GraphicsLifetime, CanvasAndToolsOutliveTheirFreedBitmap)
{
    std::vector<std::weak_ptr<ScriptImage>> watched;
    const GfxRun r = RunGfx(GfxProgram("B: TBitmap; C: TCanvas; P: TPen;",
        "B := TBitmap.Create;\nB.Width := 2;\nB.Height := 2;\nWatch(B);\n"
        "C := B.Canvas;\nP := C.Pen;\nB.Free;\n"
        "C.Pixels[0, 0] := clRed;\nP.Color := clBlue;\nC.MoveTo(0, 1);\nC.LineTo(2, 1);\n"
        "Writeln(IntToStr(C.Pixels[0, 0]) + ' ' + IntToStr(C.Pixels[1, 1]));"),
        WatchInto(watched));
    EXPECT_RAN(r);
    EXPECT_EQ(r.output.toStdString(), "255 16711680\n");
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_TRUE(watched[0].expired()) << "released when the run ended";
}

// This is the other direction: the script frees the pen, the canvas and the graphic, and their
// owners must go on working. B.Canvas still paints and keeps a pen color, 65280 for clLime, and
// the picture still has its graphic. At the end G is fetched again and still answers its width
// after Pic.Free.
TEST(GraphicsLifetime, FreeingAHandedOutObjectLeavesItsOwnerWhole)
{
    std::vector<std::weak_ptr<ScriptImage>> watched;
    const GfxRun r = RunGfx(GfxProgram("B: TBitmap; C: TCanvas; Pic: TPicture; G: TGraphic;",
        "B := TBitmap.Create;\nB.Width := 3;\nB.Height := 3;\n"
        "C := B.Canvas;\nC.Pen.Free;\nC.Free;\n"
        "B.Canvas.Pixels[1, 1] := clRed;\nB.Canvas.Pen.Color := clLime;\n"
        "Writeln(IntToStr(B.Canvas.Pixels[1, 1]) + ' ' + IntToStr(B.Canvas.Pen.Color));\n"
        "Pic := TPicture.Create;\nPic.Bitmap := B;\nG := Pic.Graphic;\nWatch(G);\nG.Free;\n"
        "Writeln(IntToStr(Pic.Width) + ' ' + Pic.Graphic.ClassName);\n"
        "G := Pic.Graphic;\nPic.Free;\nWriteln(IntToStr(G.Width));\nB.Free;"),
        WatchInto(watched));
    EXPECT_RAN(r);
    EXPECT_EQ(r.output.toStdString(), "255 65280\n3 TBitmap\n3\n");
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_TRUE(watched[0].expired());
}

TEST(GraphicsLifetime, ObjectsTheScriptForgetsToFreeAreReleasedAtTheEnd)
{
    std::vector<std::weak_ptr<ScriptImage>> watched;
    const GfxRun r = RunGfx(GfxProgram("B: TBitmap; Ic: TIcon; Pic: TPicture; i: Integer;",
        "for i := 1 to 3 do begin\n  B := TBitmap.Create;\n  B.Width := 10;\n  Watch(B);\nend;\n"
        "Ic := TIcon.Create;\nWatch(Ic);\nPic := TPicture.Create;\nPic.Icon := Ic;\nWatch(Pic);"),
        WatchInto(watched));
    EXPECT_RAN(r);
    // Three bitmaps from the loop, the icon, and the graphic inside the picture make five. The
    // loop overwrites B without freeing it, so the script can no longer reach the first two
    // bitmaps.
    ASSERT_EQ(watched.size(), 5u);
    for (const auto &w : watched) EXPECT_TRUE(w.expired());
}

TEST(GraphicsLifetime, FreedObjectsAndWrongClassesAreRefused)
{
    struct Case { const char *vars; const char *statements; const char *errorClass; };
    // The first row draws a bitmap that was already freed. The second casts a plain object to
    // TGraphic, which is checked when the script runs. The third makes a canvas that belongs to no
    // bitmap, and drawing on it is refused.
    const Case cases[] = {
        {"B, S: TBitmap;", "B := TBitmap.Create;\nB.Width := 2;\nB.Height := 2;\nS := TBitmap.Create;\nS.Free;\nB.Canvas.Draw(0, 0, S);",
         "EAccessViolation"},
        {"B: TBitmap; O: TObject;", "B := TBitmap.Create;\nO := TObject.Create;\nB.Canvas.Draw(0, 0, TGraphic(O));",
         "EInvalidCast"},
        {"C: TCanvas;", "C := TCanvas.Create;\nC.LineTo(1, 1);", "EAccessViolation"},
    };
    for (const Case &c : cases) {
        const GfxRun r = RunGfx(GfxProgram(QLatin1String(c.vars), QLatin1String(c.statements)));
        // All rows must compile, so that the refusal is known to come from the run.
        ASSERT_TRUE(r.compiled) << r.compileError.toStdString();
        EXPECT_FALSE(r.ran) << c.statements;
        EXPECT_EQ(r.errorClass.toStdString(), c.errorClass) << c.statements << " -> " << r.error.toStdString();
    }
}

} // namespace
