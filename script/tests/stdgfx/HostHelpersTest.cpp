// What host routines do with the unit: hand out new pictures as TBitmap/TIcon, read the picture behind
// a script value, register the unit a second time, and use it as a prepared unit.
#include "GfxTestUtil.h"
#include <gtest/gtest.h>

namespace {

using pscript::ClassInfo;
using pscript::NativeCall;
using pscript::ScriptEngine;

QImage Filled(int w, int h, const QColor &c)
{
    // A new QImage has undefined pixels until it is filled.
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// The routines keep a copy of the class pointer and not of k, which is only a reference and may be
// gone when a script calls them. Their declarations name TIcon and TPersistent, so the units with
// these classes must be registered or bound before this is called.
void RegisterPictureHost(ScriptEngine &e, const pscript::GraphicsUnitClasses &k)
{
    ClassInfo *icon = k.icon;
    e.registerFunction(QStringLiteral("function MakeIcon(W, H: Integer): TIcon;"), [icon](NativeCall &c) {
        c.result() = pscript::NewGraphicValue(icon, Filled(int(c.toInt(0)), int(c.toInt(1)), Qt::red));
    });
    e.registerFunction(QStringLiteral("function LoadIcon(var Pic: TIcon): Boolean;"), [icon](NativeCall &c) {
        // Pic is a var parameter, so writing the argument sets the caller's own variable. The
        // script need not create an icon first; the test below passes J without ever assigning it.
        c.arg(0) = pscript::NewGraphicValue(icon, Filled(4, 4, Qt::blue));
        c.setBool(true);
    });
    e.registerFunction(QStringLiteral("function PictureSize(G: TPersistent): string;"), [](NativeCall &c) {
        // ScriptGraphic gives null when there is no picture behind the value. The test below gets
        // "none" for a new TPicture, for a font and for nil.
        const auto g = pscript::ScriptGraphic(c.arg(0));
        c.setStr(g ? QStringLiteral("%1x%2").arg(g->width()).arg(g->height()) : QStringLiteral("none"));
    });
}

// Pictures go both ways here. MakeIcon and LoadIcon hand icons to the script, one as a result and
// one through a variable, and PictureSize reads back what stands behind a script value. A TPicture
// answers "none" until it has a graphic, then 3x2 from the bitmap that was assigned from the icon.
TEST(GraphicsHost, HostRoutinesHandOutAndReadPictures)
{
    const GfxRun r = RunGfx(GfxProgram("I, J: TIcon; B: TBitmap; P: TPicture; F: TFont;",
        "I := MakeIcon(3, 2);\nWriteln(I.ClassName + ' ' + IntToStr(I.Width) + 'x' + IntToStr(I.Height));\n"
        "B := TBitmap.Create;\nB.Assign(I);\nWriteln(IntToStr(B.Canvas.Pixels[2, 1]));\n"
        "if LoadIcon(J) then Writeln(PictureSize(J));\n"
        "P := TPicture.Create;\nWriteln(PictureSize(P));\nP.Graphic := B;\nWriteln(PictureSize(P));\n"
        "F := TFont.Create;\nWriteln(PictureSize(F) + ' ' + PictureSize(nil));\n"
        "I.Free; J.Free; B.Free; P.Free; F.Free;"),
        RegisterPictureHost);
    EXPECT_RAN(r);
    EXPECT_EQ(r.output.toStdString(), "TIcon 3x2\n255\n4x4\nnone\n3x2\nnone none\n");
}

// PICS registers the units it builds on by itself, since a script may name it first or leave
// Graphics out. With "Graphics, Pics" the same classes are therefore registered twice in one
// compile, and MakeIcon must still return a usable TIcon.
TEST(GraphicsHost, SecondRegistrationInOneCompileIsHarmless)
{
    pscript::ScriptEngine e;
    QString out;
    e.setOutputHandler([&](const QString &l) { out += l + QLatin1Char('|'); });
    e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) {
        if (unit == QLatin1String("CLASSES")) { pscript::RegisterClassesUnit(eng); return true; }
        // Unit names reach the handler in upper case, although the scripts write "Pics" and
        // "Graphics".
        if (unit != QLatin1String("GRAPHICS") && unit != QLatin1String("PICS")) return false;
        pscript::RegisterClassesUnit(eng);
        const pscript::GraphicsUnitClasses k = pscript::RegisterGraphicsUnit(eng);
        if (unit == QLatin1String("PICS")) RegisterPictureHost(eng, k);
        return true;
    });
    // One engine compiles all three scripts, so what an earlier compile registered must not get in
    // the way of the next. The output is not cleared between them and grows by one "TIcon|" each
    // time.
    for (const char *uses : {"Graphics, Pics", "Pics, Graphics", "Pics, Classes"}) {
        ASSERT_TRUE(e.compile(QStringLiteral("uses %1;\nbegin\n  Writeln(MakeIcon(2, 2).ClassName);\nend.").arg(QLatin1String(uses))))
            << uses << ": " << e.firstErrorText().toStdString();
        ASSERT_TRUE(e.execute()) << e.runError().text.toStdString();
    }
    EXPECT_EQ(out.toStdString(), "TIcon|TIcon|TIcon|");
}

// Each unit is prepared after the one it builds on and gets it in the list: graphics takes
// classes, and pics takes graphics. The prepared units are declared outside the loop, so they
// outlive the engines that bind them.
TEST(GraphicsHost, PreparedOnceAndBoundIntoSeveralCompiles)
{
    QString error;
    const pscript::PreparedUnit classes = pscript::prepareUnit(
        QStringLiteral("CLASSES"), [](ScriptEngine &e) { pscript::RegisterClassesUnit(e); }, {}, &error);
    ASSERT_TRUE(classes) << error.toStdString();
    const pscript::PreparedUnit graphics = pscript::prepareUnit(
        QStringLiteral("GRAPHICS"), [](ScriptEngine &e) { pscript::RegisterGraphicsUnit(e); }, {classes}, &error);
    ASSERT_TRUE(graphics) << error.toStdString();
    // a host unit of its own reaches the prepared classes by name
    pscript::GraphicsUnitClasses k;
    // Only the icon class is filled in, because RegisterPictureHost reads nothing else from k.
    k.icon = pscript::preparedClass(graphics, QStringLiteral("TIcon"));
    ASSERT_NE(k.icon, nullptr);
    const pscript::PreparedUnit pics = pscript::prepareUnit(
        QStringLiteral("PICS"), [k](ScriptEngine &e) { RegisterPictureHost(e, k); }, {graphics}, &error);
    ASSERT_TRUE(pics) << error.toStdString();

    // Each round has a new engine, so the second one shows that binding does not use the prepared
    // units up.
    for (int round = 0; round < 2; ++round) {
        pscript::ScriptEngine e;
        QString out;
        e.setOutputHandler([&](const QString &l) { out += l + QLatin1Char('|'); });
        e.setUnitRegisterHandler([&](ScriptEngine &eng, const QString &unit) {
            if (unit == QLatin1String("CLASSES")) return eng.bindUnit(classes);
            if (unit == QLatin1String("GRAPHICS")) return eng.bindUnit(graphics);
            if (unit == QLatin1String("PICS")) return eng.bindUnit(pics);
            return false;
        });
        // The 2 x 2 red icon drawn at (1, 1) covers x and y from 1 to 2. So (2, 2) is red, 255,
        // and (3, 3) is still the white of a new bitmap, 16777215 or 0xFFFFFF.
        ASSERT_TRUE(e.compile(QStringLiteral(
            "uses Graphics, Pics;\nvar B: TBitmap;\nbegin\n  B := TBitmap.Create;\n  B.Width := 5;\n  B.Height := 5;\n"
            "  B.Canvas.Draw(1, 1, MakeIcon(2, 2));\n  Writeln(IntToStr(B.Canvas.Pixels[2, 2]) + ' ' + IntToStr(B.Canvas.Pixels[3, 3]));\n"
            "  B.Free;\nend.")))
            << e.firstErrorText().toStdString();
        ASSERT_TRUE(e.execute()) << e.runError().text.toStdString();
        EXPECT_EQ(out.toStdString(), "255 16777215|");
    }
}

TEST(GraphicsHost, StreamsCarryBitmapsAndIcons)
{
    // The leading 'x' puts the bitmap at offset 1, so saving must start at the stream's position
    // and not at 0, and loading likewise. After the load the position must equal the size, which
    // shows that the whole picture was consumed. The last two loads tell an empty stream,
    // EInvalidGraphic, from no stream at all, EAccessViolation.
    const GfxRun r = RunGfx(GfxProgram("B, L: TBitmap; I: TIcon; M: TMemoryStream; S: string;",
        "B := TBitmap.Create;\nB.Width := 3;\nB.Height := 2;\nB.Canvas.Pixels[2, 1] := clRed;\n"
        "M := TMemoryStream.Create;\nS := 'x';\nM.Write(S, 1);\nB.SaveToStream(M);\nM.Position := 1;\nM.Read(S, 2);\n"
        "Writeln(S);\n"
        "M.Position := 1;\nL := TBitmap.Create;\nL.LoadFromStream(M);\n"
        "Writeln(IntToStr(L.Width) + 'x' + IntToStr(L.Height) + ' ' + IntToStr(L.Canvas.Pixels[2, 1]) + ' ' + IntToStr(Ord(M.Position = M.Size)));\n"
        "M.Clear;\nI := TIcon.Create;\nI.Assign(B);\nI.SaveToStream(M);\nM.Position := 0;\nM.Read(S, 4);\n"
        "Writeln(IntToStr(Ord(S[1])) + IntToStr(Ord(S[2])) + IntToStr(Ord(S[3])) + IntToStr(Ord(S[4])));\n"
        "M.Position := 0;\nI.LoadFromStream(M);\nWriteln(IntToStr(I.Width));\n"
        "M.Clear;\ntry\n  L.LoadFromStream(M);\nexcept\n  on E: Exception do Writeln(E.ClassName + ': ' + E.Message);\nend;\n"
        "try\n  L.LoadFromStream(nil);\nexcept\n  on E: Exception do Writeln(E.ClassName);\nend;\n"
        "B.Free; L.Free; I.Free; M.Free;"));
    EXPECT_RAN(r);
    // The digits 0010 are the first four bytes of an icon file: two zero bytes, then the type 1 as
    // a two-byte number with its low byte first.
    EXPECT_EQ(r.output.toStdString(), "BM\n3x2 255 1\n0010\n3\nEInvalidGraphic: Bitmap image is not valid\nEAccessViolation\n");
}

} // namespace
