// Saving and loading pictures: formats by extension, round trips, icons, pictures, and the errors of
// missing, broken and unwritable files.
#include "GfxTestUtil.h"
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A script string literal of a path, written with "\" separators as old scripts do.
QString WinPath(const QString &path)
{
    // The quotes are added here, so a script text takes this result at a bare %1, while texts that
    // write '%1' in quotes of their own take a plain path with "/".
    QString p = path;
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QLatin1Char('\'') + p + QLatin1Char('\'');
}

// A 32 x 16 bitmap: a red and a blue 16 x 16 block with a few single pixels, saved to a file and loaded
// into a second bitmap. Lossy formats are checked on the blocks only.
const char *kRoundTrip =
    "B := TBitmap.Create;\nB.Width := 32;\nB.Height := 16;\n"
    "B.Canvas.Brush.Color := clRed;\nB.Canvas.FillRect(Rect(0, 0, 16, 16));\n"
    "B.Canvas.Brush.Color := clBlue;\nB.Canvas.FillRect(Rect(16, 0, 32, 16));\n"
    "B.Canvas.Pixels[0, 0] := clLime;\nB.Canvas.Pixels[31, 15] := $123456;\nB.Canvas.Pixels[16, 0] := clWhite;\n"
    "B.SaveToFile(%1);\n"
    "L := TBitmap.Create;\nL.LoadFromFile(%1);\nCapture(L);\n"
    "Writeln(IntToStr(L.Width) + 'x' + IntToStr(L.Height));\nB.Free;\nL.Free;";

// Each case runs the same script under another file name and checks three things apart: the size
// the script prints, the bytes on disk, and the pixels of the second bitmap, which Capture hands
// to the test. The bytes need their own check, because a picture saved in the wrong format could
// still load back well.
TEST(GraphicsFiles, RoundTripsKeepThePicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case { const char *name; const char *signature; bool lossless; };
    // The signature is how the saved file must begin, whatever its name says. The hex escape in
    // the first one ends at the P, which is no hex digit, so that literal is four bytes long.
    const Case cases[] = {
        {"a.png", "\x89PNG", true},
        {"b.BMP", "BM", true},
        {"c.jpg", "\xFF\xD8", false},
        {"d.dat", "BM", true},   // an extension of no known format: the bitmap's own, as Delphi writes it
    };
    struct Pixel { int x, y, color; bool single; };
    // Colors have red in the low byte: 0x0000FF is the script's clRed, 0xFF0000 is clBlue, and
    // 0x123456 has red 0x56, green 0x34 and blue 0x12. The first two points lie inside the blocks,
    // away from the border at x = 16 and from the single pixels.
    const Pixel expected[] = {{6, 8, 0x0000FF, false}, {24, 8, 0xFF0000, false},
                              {0, 0, 0x00FF00, true}, {31, 15, 0x123456, true}, {16, 0, 0xFFFFFF, true}};
    for (const Case &c : cases) {
        const QString file = dir.filePath(QLatin1String(c.name));
        QImage loaded;
        // The script holds %1 twice, and one arg call fills both, so it saves to and loads from
        // the same file.
        const GfxRun r = RunGfx(GfxProgram("B, L: TBitmap;", QString::fromLatin1(kRoundTrip).arg(WinPath(file))), CaptureInto(loaded));
        EXPECT_RAN(r);
        EXPECT_EQ(r.output.toStdString(), "32x16\n") << c.name;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith(c.signature)) << c.name;
        // In a BMP file the bits per pixel are a two-byte number at offset 28, so a size above 29
        // makes sure that both bytes are there. Other formats hold other data at that place and
        // are left out.
        if (bytes.startsWith("BM") && bytes.size() > 29) EXPECT_EQ(int(bytes[28]), 24) << c.name << ": an opaque bitmap has 24 bits a pixel";
        // A wrong size ends the test here, because the loop below reads pixels up to (31, 15).
        ASSERT_EQ(loaded.size(), QSize(32, 16)) << c.name;
        for (const Pixel &px : expected) {
            if (px.single && !c.lossless) continue;
            const int got = ColorAt(loaded, px.x, px.y);
            // The three color bytes are compared one by one, so a small error in a high byte does
            // not look like a huge one. A red of 0xFE where 0xFF is expected differs by 1, which
            // passes for the JPEG and fails for the lossless files.
            for (int shift : {0, 8, 16})
                EXPECT_LE(std::abs(((got >> shift) & 0xFF) - ((px.color >> shift) & 0xFF)), c.lossless ? 0 : 40)
                    << c.name << " pixel " << px.x << "," << px.y;
        }
    }
}

// The scripts catch the exception themselves and print its class and message, so each run succeeds
// and the error is read from the output. The width printed last must still be the 0 of a new
// object.
TEST(GraphicsFiles, LoadErrorsNameTheFileAndKeepThePicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists and opens, but its content is no image, which keeps this error apart from
    // that of a missing file.
    f.write("this is no picture");
    f.close();
    const QString missing = dir.filePath(QStringLiteral("missing.bmp"));

    struct Case { const char *cls; QString file; const char *errorClass; QString message; };
    // A file that cannot be opened gives the same class and a message with the path for both
    // TBitmap and TPicture. Content that cannot be read gives a message that names the kind of
    // graphic and not the file.
    const Case cases[] = {
        {"TBitmap", missing, "EFOpenError", QStringLiteral("Unable to open file \"%1\"").arg(missing)},
        {"TBitmap", broken, "EInvalidGraphic", QStringLiteral("Bitmap image is not valid")},
        {"TIcon", broken, "EInvalidGraphic", QStringLiteral("Icon image is not valid")},
        {"TPicture", missing, "EFOpenError", QStringLiteral("Unable to open file \"%1\"").arg(missing)},
    };
    for (const Case &c : cases) {
        // The arg call with two values fills both markers in one pass, so a percent sign in the
        // path is not taken for a marker.
        const GfxRun r = RunGfx(GfxProgram(QStringLiteral("G: %1;").arg(QLatin1String(c.cls)),
            QStringLiteral("G := %1.Create;\n"
                           "try\n  G.LoadFromFile('%2');\nexcept\n  on E: Exception do Writeln(E.ClassName + '|' + E.Message);\nend;\n"
                           "Writeln(IntToStr(G.Width));")
                .arg(QLatin1String(c.cls), c.file)));
        EXPECT_RAN(r);
        EXPECT_EQ(r.output.toStdString(), (QStringLiteral("%1|%2\n0\n").arg(QLatin1String(c.errorClass), c.message)).toStdString()) << c.cls;
    }
    // a failed load leaves what the bitmap had
    const GfxRun kept = RunGfx(GfxProgram("B: TBitmap;",
        QStringLiteral("B := TBitmap.Create;\nB.Width := 7;\nB.Height := 5;\n"
                       "try B.LoadFromFile('%1'); except end;\nWriteln(IntToStr(B.Width) + 'x' + IntToStr(B.Height));").arg(broken)));
    EXPECT_EQ(kept.output.toStdString(), "7x5\n");
}

// These scripts catch nothing, so the error ends the run, and its class and message are read from
// the result instead of the output.
TEST(GraphicsFiles, SaveErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent of x.png is a plain file, so creating it fails whatever rights the user has.
    const QString noFolder = dir.filePath(QStringLiteral("file/x.png"));   // a folder that cannot be made
    struct Case { const char *statements; const char *errorClass; QString message; };
    // The first row gives the bitmap a size because an empty one is refused before the file is
    // tried: the second row uses the same path and gets EInvalidGraphic, not EFCreateError. The
    // last row asks for 10,000,000,000 pixels, where both sides are valid numbers but the memory
    // is refused.
    const Case cases[] = {
        {"B.Width := 2;\nB.Height := 2;\nB.SaveToFile('%1');", "EFCreateError", QStringLiteral("Unable to create file \"%1\"").arg(noFolder)},
        {"B.SaveToFile('%1');", "EInvalidGraphic", QStringLiteral("Cannot save an empty image")},
        {"B.Width := -1;", "EInvalidGraphic", QStringLiteral("Invalid image size")},
        {"B.SetSize(100000, 100000);", "EOutOfMemory", QStringLiteral("Out of memory")},
    };
    for (const Case &c : cases) {
        // A plain replace is used because two of the statements have no %1, and arg would print a
        // warning for them.
        const GfxRun r = RunGfx(GfxProgram("B: TBitmap;",
            QStringLiteral("B := TBitmap.Create;\n") + QString::fromLatin1(c.statements).replace(QLatin1String("%1"), noFolder)));
        EXPECT_FALSE(r.ran) << c.statements;
        EXPECT_EQ(r.errorClass.toStdString(), c.errorClass) << c.statements;
        EXPECT_EQ(r.error.toStdString(), c.message.toStdString()) << c.statements;
    }
    EXPECT_FALSE(QFile::exists(noFolder));
}

TEST(GraphicsFiles, IconsLoadAndSaveThroughTheIcoPlugin)
{
    // Qt lists reading and writing apart, and the test needs both: it saves the source icon
    // itself, and the script then loads and saves icons.
    if (!QImageWriter::supportedImageFormats().contains("ico") || !QImageReader::supportedImageFormats().contains("ico"))
        GTEST_SKIP() << "this Qt installation has no ico image plugin";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("site.ico"));
    // The format has an alpha channel, so the transparent corner can be stored. The color checks
    // below use (5, 5) and (8, 8), away from that corner.
    QImage made(16, 16, QImage::Format_ARGB32);
    made.fill(QColor(0, 0, 255));
    made.setPixelColor(0, 0, Qt::transparent);
    ASSERT_TRUE(made.save(source, "ICO"));
    const QString copy = dir.filePath(QStringLiteral("copy.ico"));

    QImage captured;
    // Reading P.Bitmap while the picture holds an icon turns its graphic into a bitmap, so the
    // class name printed is TIcon before and TBitmap after. The color 16711680 is 0xFF0000, the
    // blue of the source.
    const GfxRun r = RunGfx(GfxProgram("I: TIcon; P: TPicture; B: TBitmap;",
        QStringLiteral("I := TIcon.Create;\nI.LoadFromFile(%1);\nWriteln(IntToStr(I.Width) + 'x' + IntToStr(I.Height));\n"
                       "I.SaveToFile('%2');\n"
                       "P := TPicture.Create;\nP.LoadFromFile('%2');\nWriteln(P.Graphic.ClassName + ' ' + IntToStr(P.Width));\n"
                       "B := P.Bitmap;\nWriteln(P.Graphic.ClassName + ' ' + IntToStr(B.Width) + ' ' + IntToStr(B.Canvas.Pixels[5, 5]));\n"
                       "Capture(I);\nI.Free;\nP.Free;")
            .arg(WinPath(source), copy)),
        CaptureInto(captured));
    EXPECT_RAN(r);
    EXPECT_EQ(r.output.toStdString(), "16x16\nTIcon 16\nTBitmap 16 16711680\n") << "an icon read as a bitmap keeps its picture";
    ASSERT_EQ(captured.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(captured.pixel(0, 0)), 0) << "icons keep their transparency";
    // Qt reads the copy directly, so this check does not depend on the script's own loading.
    const QImage written(copy, "ICO");
    EXPECT_EQ(written.size(), QSize(16, 16));
    EXPECT_EQ(written.pixelColor(8, 8), QColor(0, 0, 255));
}

TEST(GraphicsFiles, PicturesTakeAnyReadableFormatAsABitmap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("p.png"));
    QImage made(5, 4, QImage::Format_RGB32);
    made.fill(QColor(255, 0, 0));
    ASSERT_TRUE(made.save(png));
    // P is painted after Q.Assign(P): Q still shows red, 255, while P shows blue, 16711680.
    // Assigning nil then empties the bitmap, and setting Graphic to nil leaves Q with width 0 and
    // no graphic.
    const GfxRun r = RunGfx(GfxProgram("P, Q: TPicture; B: TBitmap;",
        QStringLiteral("P := TPicture.Create;\nP.LoadFromFile('%1');\n"
                       "Writeln(P.Graphic.ClassName + ' ' + IntToStr(P.Width) + 'x' + IntToStr(P.Height));\n"
                       "Q := TPicture.Create;\nQ.Assign(P);\nP.Bitmap.Canvas.Pixels[0, 0] := clBlue;\n"
                       "Writeln(IntToStr(Q.Bitmap.Canvas.Pixels[0, 0]) + ' ' + IntToStr(P.Bitmap.Canvas.Pixels[0, 0]));\n"
                       "B := TBitmap.Create;\nB.Assign(Q);\nWriteln(IntToStr(B.Width));\nB.Assign(nil);\nWriteln(IntToStr(Ord(B.Empty)));\n"
                       "Q.Graphic := nil;\nWriteln(IntToStr(Q.Width) + ' ' + IntToStr(Ord(Q.Graphic = nil)));")
            .arg(png)));
    EXPECT_RAN(r);
    EXPECT_EQ(r.output.toStdString(), "TBitmap 5x4\n255 16711680\n5\n1\n0 1\n") << "Assign copies the picture";
}

} // namespace
