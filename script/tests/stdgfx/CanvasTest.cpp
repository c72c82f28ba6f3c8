// Drawing on a bitmap's canvas: pixels, lines, shapes, graphics and text, with GDI's edge rules.
#include "GfxTestUtil.h"
#include <gtest/gtest.h>
#include <thread>

namespace {

// Values are laid out as ColorAt returns them, $00BBGGRR with red in the lowest byte: kRed is
// 0x0000FF, kBlue is 0xFF0000, and kYellow, red plus green, is 0x00FFFF.
constexpr int kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000, kBlack = 0, kLime = 0x00FF00, kYellow = 0x00FFFF;

// Runs `statements` with B: TBitmap (W x H, made before) and captures B's picture after them.
QImage DrawOn(int w, int h, const QString &statements, const QString &moreVars = QString(), GfxRun *run = nullptr)
{
    // CaptureInto keeps a reference to this image and fills it while the script runs, so it has to
    // outlive RunGfx. It stays null when the script fails before reaching Capture(B).
    QImage img;
    // The statements go in with the last arg() call, after both sizes, so a percent sign in them
    // cannot be taken for a placeholder of this template.
    const GfxRun r = RunGfx(GfxProgram(QStringLiteral("B: TBitmap;") + moreVars,
                                       QStringLiteral("B := TBitmap.Create;\nB.Width := %1;\nB.Height := %2;\n%3\nCapture(B);\nB.Free;")
                                           .arg(w).arg(h).arg(statements)),
                            CaptureInto(img));
    // A failed run is recorded here but does not stop the caller, which still gets its GfxRun and
    // the null image. ASSERT_TRUE would not compile in a function that returns a value.
    EXPECT_RAN(r);
    if (run) *run = r;
    return img;
}

TEST(GraphicsCanvas, NewBitmapIsWhiteAndPixelsReadAndWrite)
{
    GfxRun r;
    // The picture is 4 x 3, so writing [9, 9] must be ignored without a run error. Reading x = -1
    // or x = 4, the first columns outside, gives -1, while 255 is clRed and 16777215 is the
    // untouched white.
    const QImage img = DrawOn(4, 3,
        "B.Canvas.Pixels[1, 2] := clRed;\nB.Canvas.Pixels[9, 9] := clBlue;\n"
        "Writeln(IntToStr(B.Canvas.Pixels[1, 2]) + ' ' + IntToStr(B.Canvas.Pixels[0, 0]) + ' ' +\n"
        "  IntToStr(B.Canvas.Pixels[-1, 0]) + ' ' + IntToStr(B.Canvas.Pixels[4, 0]));\n"
        "Writeln(IntToStr(B.Width) + 'x' + IntToStr(B.Height));",
        QString(), &r);
    EXPECT_EQ(r.output.toStdString(), "255 16777215 -1 -1\n4x3\n");
    ASSERT_EQ(img.size(), QSize(4, 3));
    EXPECT_EQ(ColorAt(img, 1, 2), kRed);
}

TEST(GraphicsCanvas, ResizingKeepsThePictureAtTheTopLeft)
{
    // The bitmap grows twice, from 2 x 2 to 3 x 3 and then to 4 x 3. The red pixel has to survive
    // both steps, and (3, 2), which exists only after the last one, has to be white.
    const QImage img = DrawOn(2, 2, "B.Canvas.Pixels[1, 1] := clRed;\nB.SetSize(3, 3);\nB.Width := 4;");
    ASSERT_EQ(img.size(), QSize(4, 3));
    EXPECT_EQ(ColorAt(img, 1, 1), kRed);
    EXPECT_EQ(ColorAt(img, 3, 2), kWhite);
}

TEST(GraphicsCanvas, LineToLeavesOutTheEndPointAndMovesThePen)
{
    GfxRun r;
    // The first line covers x = 0..4 in row 0 and leaves the pen at (5, 0). The second starts
    // there and covers y = 0..3, so the corner pixel belongs to the second line, not the first.
    const QImage img = DrawOn(8, 8, "B.Canvas.MoveTo(0, 0);\nB.Canvas.LineTo(5, 0);\nB.Canvas.LineTo(5, 4);\n"
                                    "Writeln(IntToStr(B.Canvas.PenPos.X) + ',' + IntToStr(B.Canvas.PenPos.Y));",
                              QString(), &r);
    EXPECT_EQ(r.output.toStdString(), "5,4\n");
    for (int x = 0; x < 5; ++x) EXPECT_EQ(ColorAt(img, x, 0), kBlack) << x;
    for (int y = 0; y < 4; ++y) EXPECT_EQ(ColorAt(img, 5, y), kBlack) << y;
    EXPECT_EQ(ColorAt(img, 5, 4), kWhite) << "the end point is not drawn";
    EXPECT_EQ(ColorAt(img, 6, 0), kWhite);
}

TEST(GraphicsCanvas, WidePenDrawsAroundTheLine)
{
    // A width of 3 centred on y = 5 covers rows 4 to 6. Row 7 is not checked; row 8 must be
    // untouched.
    const QImage img = DrawOn(12, 12, "B.Canvas.Pen.Width := 3;\nB.Canvas.Pen.Color := clBlue;\nB.Canvas.MoveTo(1, 5);\nB.Canvas.LineTo(10, 5);");
    EXPECT_EQ(ColorAt(img, 5, 4), kBlue);
    EXPECT_EQ(ColorAt(img, 5, 5), kBlue);
    EXPECT_EQ(ColorAt(img, 5, 6), kBlue);
    EXPECT_EQ(ColorAt(img, 5, 8), kWhite);
}

TEST(GraphicsCanvas, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
    // `corner` is the colour expected on the outline, at (1, 1) and (5, 5); `inside` is the one
    // expected at (3, 3).
    struct Case { const char *setup; int corner, inside; };
    // With a clear pen the fill reaches the outline pixels as well, so the corner turns blue in
    // the last case instead of staying white.
    const Case cases[] = {
        {"", kRed, kBlue},
        {"B.Canvas.Brush.Style := bsClear;", kRed, kWhite},
        {"B.Canvas.Pen.Style := psClear;", kBlue, kBlue},
    };
    for (const Case &c : cases) {
        // The setup goes between the colours and the Rectangle call, so it overrides the solid
        // defaults. Right and bottom are exclusive: Rectangle(1, 1, 6, 6) covers pixels 1 to 5.
        const QImage img = DrawOn(10, 10, QStringLiteral("B.Canvas.Pen.Color := clRed;\nB.Canvas.Brush.Color := clBlue;\n%1\n"
                                                         "B.Canvas.Rectangle(1, 1, 6, 6);").arg(QLatin1String(c.setup)));
        EXPECT_EQ(ColorAt(img, 1, 1), c.corner) << c.setup;
        EXPECT_EQ(ColorAt(img, 5, 5), c.corner) << c.setup << ": right and bottom edge are the last inside";
        EXPECT_EQ(ColorAt(img, 3, 3), c.inside) << c.setup;
        EXPECT_EQ(ColorAt(img, 6, 6), kWhite) << c.setup;
        EXPECT_EQ(ColorAt(img, 0, 0), kWhite) << c.setup;
    }
}

TEST(GraphicsCanvas, FillAndFrameRectUseTheBrush)
{
    // FillRect(2, 2, 4, 4) covers pixels 2 and 3, and the frame runs along 5 and 8. The last call
    // would paint row 0 red if bsClear were ignored, so the style has to change after the two
    // visible shapes.
    const QImage img = DrawOn(10, 10, "B.Canvas.Brush.Color := clLime;\nB.Canvas.FillRect(Rect(2, 2, 4, 4));\n"
                                      "B.Canvas.Brush.Color := clRed;\nB.Canvas.FrameRect(Rect(5, 5, 9, 9));\n"
                                      "B.Canvas.Brush.Style := bsClear;\nB.Canvas.FillRect(Rect(0, 0, 10, 1));");
    EXPECT_EQ(ColorAt(img, 2, 2), kLime);
    EXPECT_EQ(ColorAt(img, 3, 3), kLime);
    EXPECT_EQ(ColorAt(img, 4, 4), kWhite);
    EXPECT_EQ(ColorAt(img, 5, 5), kRed);
    EXPECT_EQ(ColorAt(img, 8, 8), kRed);
    EXPECT_EQ(ColorAt(img, 6, 6), kWhite) << "a frame leaves the inside alone";
    EXPECT_EQ(ColorAt(img, 0, 0), kWhite) << "a clear brush fills nothing";
}

TEST(GraphicsCanvas, EllipsePolygonAndPolyline)
{
    // The pen is still black for the ellipse and the triangle, so the blue and lime checks use
    // points well inside the outlines.
    const QImage img = DrawOn(30, 30, "B.Canvas.Brush.Color := clBlue;\nB.Canvas.Ellipse(0, 0, 20, 20);\n"
                                      "B.Canvas.Brush.Color := clLime;\nB.Canvas.Polygon([Point(20, 20), Point(29, 20), Point(29, 29)]);\n"
                                      "B.Canvas.Pen.Color := clRed;\nB.Canvas.Polyline([Point(0, 25), Point(10, 25)]);");
    EXPECT_EQ(ColorAt(img, 10, 10), kBlue);
    EXPECT_EQ(ColorAt(img, 0, 0), kWhite) << "outside the ellipse";
    // The slanted side runs from (20, 20) to (29, 29). At (27, 24) the x offset 7 exceeds the y
    // offset 4, which is inside; at (21, 28) it is 1 against 8, which is outside.
    EXPECT_EQ(ColorAt(img, 27, 24), kLime);
    EXPECT_EQ(ColorAt(img, 21, 28), kWhite);
    EXPECT_EQ(ColorAt(img, 5, 25), kRed);
}

TEST(GraphicsCanvas, PieAndArcRunCounterClockwiseBetweenTheirRays)
{
    // a quarter from the ray to the right (3 o'clock) to the ray upwards (12 o'clock): the upper right
    const QImage img = DrawOn(41, 41, "B.Canvas.Brush.Color := clBlue;\nB.Canvas.Pie(0, 0, 41, 41, 40, 20, 20, 0);\n"
                                      "B.Canvas.Pen.Color := clRed;\nB.Canvas.Arc(0, 0, 41, 41, 20, 40, 40, 20);");
    // The centre is (20, 20), so these four points lie 8 pixels away from it on both axes, one in
    // each quarter and well within the radius of about 20.
    EXPECT_EQ(ColorAt(img, 28, 12), kBlue);
    EXPECT_EQ(ColorAt(img, 12, 12), kWhite);
    EXPECT_EQ(ColorAt(img, 12, 28), kWhite);
    EXPECT_EQ(ColorAt(img, 28, 28), kWhite) << "the arc is an outline";
    int red = 0;
    // Starting at 21 skips the centre row and column, where the arc's ends lie. A quarter circle
    // of radius 20 is about 31 pixels long, so more than 15 leaves room for differences in
    // rasterising.
    for (int y = 21; y < 41; ++y)
        for (int x = 21; x < 41; ++x) red += ColorAt(img, x, y) == kRed;
    EXPECT_GT(red, 15) << "the arc runs through the lower right quarter";
    // The leftmost point of the ellipse would be red if the arc went clockwise, the long way
    // round.
    EXPECT_EQ(ColorAt(img, 0, 20), kWhite);
}

TEST(GraphicsCanvas, FloodFillByBorderOrBySurface)
{
    // a red frame; border fill stops at it, surface fill takes the white only
    const char *frame = "B.Canvas.Brush.Style := bsClear;\nB.Canvas.Pen.Color := clRed;\nB.Canvas.Rectangle(2, 2, 8, 8);\n"
                        "B.Canvas.Brush.Style := bsSolid;\nB.Canvas.Brush.Color := clLime;\n";
    // The frame occupies pixels 2 to 7. It is drawn with a clear brush so that its inside stays
    // white, and the brush is solid again before the fill, which has to reach (6, 6) without
    // crossing the red.
    const QImage border = DrawOn(10, 10, QLatin1String(frame) + "B.Canvas.FloodFill(4, 4, clRed, fsBorder);");
    EXPECT_EQ(ColorAt(border, 4, 4), kLime);
    EXPECT_EQ(ColorAt(border, 6, 6), kLime);
    EXPECT_EQ(ColorAt(border, 2, 2), kRed);
    EXPECT_EQ(ColorAt(border, 0, 0), kWhite);
    // The fill starts at the top left and can reach (9, 9) only by going around the frame through
    // the free rows and columns.
    const QImage surface = DrawOn(10, 10, QLatin1String(frame) + "B.Canvas.FloodFill(0, 0, clWhite, fsSurface);");
    EXPECT_EQ(ColorAt(surface, 0, 0), kLime);
    EXPECT_EQ(ColorAt(surface, 9, 9), kLime);
    EXPECT_EQ(ColorAt(surface, 4, 4), kWhite) << "the inside is not connected to the outside";
    EXPECT_EQ(ColorAt(surface, 2, 5), kRed);
}

TEST(GraphicsCanvas, DrawStretchDrawAndCopyRect)
{
    // S is a red 2 x 2 bitmap. Draw places it on pixels 3 and 4, StretchDraw enlarges it to
    // 10..17, and CopyRect fills columns 0..1 of rows 10..11. Drawing nil must do nothing: an
    // exception would end the script before Capture and fail the run.
    const QImage img = DrawOn(20, 20,
        "S := TBitmap.Create;\nS.Width := 2;\nS.Height := 2;\nS.Canvas.Brush.Color := clRed;\nS.Canvas.FillRect(Rect(0, 0, 2, 2));\n"
        "B.Canvas.Draw(3, 3, S);\n"
        "B.Canvas.StretchDraw(Rect(10, 10, 18, 18), S);\n"
        "B.Canvas.CopyRect(Rect(0, 10, 2, 12), S.Canvas, Rect(0, 0, 2, 2));\n"
        "B.Canvas.Draw(0, 0, nil);\n"
        "S.Free;",
        "S: TBitmap;");
    EXPECT_EQ(ColorAt(img, 3, 3), kRed);
    EXPECT_EQ(ColorAt(img, 4, 4), kRed);
    EXPECT_EQ(ColorAt(img, 5, 5), kWhite);
    EXPECT_EQ(ColorAt(img, 10, 10), kRed);
    EXPECT_EQ(ColorAt(img, 17, 17), kRed);
    EXPECT_EQ(ColorAt(img, 18, 18), kWhite);
    EXPECT_EQ(ColorAt(img, 1, 11), kRed);
}

TEST(GraphicsCanvas, TransparentBitmapLeavesOutItsTransparentColor)
{
    // the bottom-left pixel names the transparent colour unless TransparentColor is set
    struct Case { const char *setup; int keyPixel, otherPixel; };
    // S is red except for lime at (0, 1), its bottom-left pixel. By default that lime is left out
    // and B's white shows through; with TransparentColor set to clRed the lime is drawn and the
    // red is left out.
    const Case cases[] = {
        {"", kLime, kRed},
        {"S.Transparent := True;", kWhite, kRed},
        {"S.Transparent := True;\nS.TransparentColor := clRed;", kLime, kWhite},
    };
    for (const Case &c : cases) {
        const QImage img = DrawOn(4, 4,
            QStringLiteral("S := TBitmap.Create;\nS.Width := 2;\nS.Height := 2;\nS.Canvas.Brush.Color := clRed;\n"
                           "S.Canvas.FillRect(Rect(0, 0, 2, 2));\nS.Canvas.Pixels[0, 1] := clLime;\n%1\n"
                           "B.Canvas.Draw(0, 0, S);\nS.Free;").arg(QLatin1String(c.setup)),
            "S: TBitmap;");
        EXPECT_EQ(ColorAt(img, 0, 1), c.keyPixel) << c.setup;
        EXPECT_EQ(ColorAt(img, 1, 0), c.otherPixel) << c.setup;
    }
}

TEST(GraphicsCanvas, TextIsMeasuredAndDrawnOnTheBrushBackground)
{
    GfxRun r;
    // Sizes depend on the font found, so the script prints comparisons as 0 or 1 rather than pixel
    // counts. The last one ties measuring to drawing: TextOut at x = 5 must move the pen to 5 + W.
    const QImage img = DrawOn(120, 40,
        "B.Canvas.Font.Size := 12;\nB.Canvas.Font.Color := clBlue;\nB.Canvas.Brush.Color := clYellow;\n"
        "W := B.Canvas.TextWidth('Hello');\n"
        "Writeln(IntToStr(Ord(W > 10)) + IntToStr(Ord(B.Canvas.TextWidth('HelloHello') > W)) + IntToStr(Ord(B.Canvas.TextHeight('H') >= 12)));\n"
        "B.Canvas.TextOut(5, 5, 'Hello');\n"
        "Writeln(IntToStr(Ord(B.Canvas.PenPos.X = 5 + W)));",
        "W: Integer;", &r);
    EXPECT_EQ(r.output.toStdString(), "111\n1\n");
    int ink = 0, background = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Anything neither yellow nor white counts as ink, not just pure blue, so blended
            // pixels at the glyph edges are included.
            const int c = ColorAt(img, x, y);
            if (c == kYellow) ++background;
            else if (c != kWhite) ++ink;
        }
    EXPECT_GT(ink, 10);
    EXPECT_GT(background, 100);
    // The background starts exactly at the TextOut position, while (2, 2) lies outside the text
    // box.
    EXPECT_EQ(ColorAt(img, 5, 5), kYellow);
    EXPECT_EQ(ColorAt(img, 2, 2), kWhite);
}

TEST(GraphicsCanvas, ExtremeCoordinatesAreClippedNotWalked)
{
    // a line across the whole Integer range is cut to the picture first (walking it would take minutes)
    const QImage img = DrawOn(10, 10,
        "B.Canvas.MoveTo(-2147483647, 5);\nB.Canvas.LineTo(2147483647, 5);\n"
        "B.Canvas.MoveTo(-2147483647, -2147483647);\nB.Canvas.LineTo(2147483647, 2147483647);\n"
        "B.Canvas.Pen.Width := 3;\nB.Canvas.MoveTo(3, -2147483647);\nB.Canvas.LineTo(3, 2147483647);\nB.Canvas.Pen.Width := 1;\n"
        "B.Canvas.Brush.Color := clBlue;\nB.Canvas.Rectangle(-2147483647, -2147483647, 2147483647, 1);\n"
        "B.Canvas.Ellipse(-2147483647, 9, 2147483647, 2147483647);\n"
        "B.Canvas.RoundRect(-2147483647, 0, 2147483647, 2, -2147483647, 2147483647);\n"
        "B.Canvas.Polygon([Point(-2147483647, 0), Point(2147483647, 0), Point(0, 2147483647)]);\n"
        "B.Canvas.Draw(2147483647, 2147483647, B);\nB.Canvas.StretchDraw(Rect(-2147483647, 0, 2147483647, 1), B);\n"
        "B.Canvas.Font.Size := 2147483647;\nB.Canvas.TextOut(2147483647, 0, 'x');\nB.Canvas.MoveTo(0, 0);");
    // DrawOn has already checked that the script ended without an error. Spans such as -2147483647
    // to 2147483647 are 4294967294 wide, more than a 32-bit Integer holds, so coordinate
    // differences need a wider type.
    ASSERT_EQ(img.size(), QSize(10, 10));
    // The polygon's top side spans the picture and its tip is far below, so it covers this pixel.
    // The later calls draw off the picture or only in row 0.
    EXPECT_EQ(ColorAt(img, 7, 5), kBlue) << "the polygon covers the line";
}

TEST(GraphicsCanvas, ScriptsDrawTextOnWorkerThreads)
{
    // scripts run on worker threads: text drawing there needs no GUI thread
    std::vector<std::thread> workers;
    // The vector gets its full size before any thread starts and is not resized afterwards, so the
    // reference each worker holds stays valid and no two workers write the same image.
    std::vector<QImage> images(3);
    for (QImage &img : images)
        workers.emplace_back([&img] {
            // The result is dropped, so a failed script shows up below as an image of the wrong
            // size. Each call has its own engine.
            RunGfx(GfxProgram("B: TBitmap;", "B := TBitmap.Create;\nB.Width := 60;\nB.Height := 20;\n"
                                             "B.Canvas.TextOut(2, 2, 'Thread');\nCapture(B);\nB.Free;"),
                   CaptureInto(img));
        });
    // All workers must be joined before the images are read, and a std::thread destroyed while
    // joinable would terminate the program.
    for (auto &w : workers) w.join();
    for (const QImage &img : images) {
        ASSERT_EQ(img.size(), QSize(60, 20));
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) ink += ColorAt(img, x, y) != kWhite;
        EXPECT_GT(ink, 10);
    }
}

TEST(GraphicsCanvas, ToolPropertiesAndAssignment)
{
    // At 96 dots per inch, size 12 gives height -(12 * 96 / 72) = -16, and height -20 gives size
    // 15. Assigning F to the canvas copies it, so setting F.Size to 30 afterwards leaves the
    // canvas font at 15. The failing F.Assign(P) is caught inside the script, so the run still
    // counts as successful.
    const GfxRun r = RunGfx(GfxProgram("B: TBitmap; F: TFont; P: TPen; Br: TBrush;",
        "B := TBitmap.Create;\nF := TFont.Create;\nF.Name := 'DejaVu Sans';\nF.Size := 12;\nF.Style := [fsBold, fsStrikeOut];\n"
        "Writeln(IntToStr(F.Height) + ' ' + IntToStr(Ord(fsBold in F.Style)) + IntToStr(Ord(fsItalic in F.Style)));\n"
        "F.Height := -20;\nWriteln(IntToStr(F.Size));\n"
        "B.Canvas.Font := F;\nF.Size := 30;\n"
        "Writeln(B.Canvas.Font.Name + ' ' + IntToStr(B.Canvas.Font.Size) + ' ' + IntToStr(Ord(fsStrikeOut in B.Canvas.Font.Style)));\n"
        "P := TPen.Create;\nP.Assign(B.Canvas.Pen);\nWriteln(IntToStr(P.Width) + ' ' + IntToStr(Ord(P.Style)) + ' ' + IntToStr(P.Color));\n"
        "Br := TBrush.Create;\nBr.Color := clRed;\nB.Canvas.Brush := Br;\nWriteln(IntToStr(B.Canvas.Brush.Color));\n"
        "try\n  F.Assign(P);\nexcept\n  on E: Exception do Writeln(E.ClassName + ': ' + E.Message);\nend;\n"
        "F.Free; P.Free; Br.Free; B.Free;"));
    EXPECT_RAN(r);
    EXPECT_EQ(r.output.toStdString(),
              "-16 10\n15\nDejaVu Sans 15 1\n1 0 0\n255\nEConvertError: Cannot assign a TPen to a TFont\n");
}

} // namespace
