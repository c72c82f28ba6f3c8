#include "foundation/ini/IniFile.h"
#include "foundation/ui/helpers/WindowHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

TEST(WindowHelpers, ColoursFromColourNumbers)
{
    EXPECT_EQ(qx::ColorToHTMLHexColor(0x0000FF), "FF0000"); // $00BBGGRR: pure red
    EXPECT_EQ(qx::ColorToHTMLHexColor(0x00FF00), "00FF00");
    EXPECT_EQ(qx::ColorToHTMLHexColor(0x123456), "563412");
    const QColor base = QGuiApplication::palette().color(QPalette::Base);
    EXPECT_EQ(qx::ColorToHTMLHexColor(int32_t(0x80000005u)),
              QString::asprintf("%02X%02X%02X", base.red(), base.green(), base.blue()));
    EXPECT_EQ(qx::QColorToTColor(QColor(1, 2, 3)), 0x030201);
}

TEST(WindowHelpers, FontRoundTripAndMissingStyle)
{
    TMemIniFile ini;
    QFont font("DejaVu Sans", 14);
    font.setBold(true);
    font.setStrikeOut(true);
    qx::SaveFontToIni(ini, font, QColor(10, 20, 30), "Fonts", "Title");
    EXPECT_EQ(ini.ReadInteger("Fonts", "TitleStyle", -1), 1 | 8);
    EXPECT_EQ(ini.ReadInteger("Fonts", "TitleColor", -1), 0x1E140A);

    QFont back("Other", 9);
    back.setItalic(true);
    QColor color;
    qx::LoadFontFromIni(ini, back, color, "Fonts", "Title");
    EXPECT_EQ(back.family(), "DejaVu Sans");
    EXPECT_EQ(back.pointSize(), 14);
    EXPECT_TRUE(back.bold());
    EXPECT_FALSE(back.italic());
    EXPECT_TRUE(back.strikeOut());
    EXPECT_EQ(color, QColor(10, 20, 30));

    // Without a Style key the style is cleared; the other keys keep the current values.
    TMemIniFile empty;
    QFont styled("Keep", 11);
    styled.setBold(true);
    QColor keep(1, 2, 3);
    qx::LoadFontFromIni(empty, styled, keep, "Fonts", "X");
    EXPECT_EQ(styled.family(), "Keep");
    EXPECT_EQ(styled.pointSize(), 11);
    EXPECT_FALSE(styled.bold());
    EXPECT_EQ(keep, QColor(1, 2, 3));
}

TEST(WindowHelpers, PlacementNeverSavedThenSaved)
{
    QTemporaryDir dir;
    qputenv("QUORVEX_HOME", dir.path().toLocal8Bit());
    QWidget w;
    w.resize(300, 200);
    qx::LoadFormPositionAction(&w, "TestWND", 5);
    const QRect area = w.screen()->availableGeometry();
    EXPECT_LE(std::abs(w.geometry().center().x() - area.center().x()), 2); // never saved: centred

    w.move(40, 50);
    w.resize(320, 240);
    ASSERT_TRUE(qx::SaveFormPositionAction(&w, "TestWND"));
    TMemIniFile saved(dir.path() + "/PosWND.ini");
    EXPECT_EQ(saved.ReadInteger("TestWND", "HWndPosT", -1), 0);
    EXPECT_EQ(saved.ReadInteger("TestWND", "HWndState", -1), 0);
    EXPECT_EQ(saved.ReadInteger("TestWND", "HWndWidth", -1), 320);

    QWidget again;
    qx::LoadFormPositionAction(&again, "TestWND", 6);
    EXPECT_EQ(again.geometry().topLeft(), w.geometry().topLeft());
    EXPECT_EQ(again.size(), QSize(320, 240));
    qunsetenv("QUORVEX_HOME");
}

TEST(WindowHelpers, PlacementStatesAndDamagedValues)
{
    TMemIniFile ini;
    ini.SetBytes("[W]\nHWndTop=10\nHWndLeft=20\nHWndWidth=-5\nHWndHeight=99999999\nHWndPosT=0\nHWndState=1\n"
                 "[M]\nHWndPosT=0\nHWndState=2\n");
    QWidget w;
    w.resize(200, 100);
    qx::LoadFormPositionAction(&w, "W", 0, &ini);
    EXPECT_EQ(w.size(), QSize(200, 100)); // impossible sizes are ignored
    EXPECT_EQ(w.windowState(), Qt::WindowNoState); // minimised opens normal

    QWidget m;
    qx::LoadFormPositionAction(&m, "M", 0, &ini);
    EXPECT_TRUE(m.windowState() & Qt::WindowMaximized);
    // A maximised window keeps its normal place and size in the file.
    TMemIniFile out;
    EXPECT_TRUE(qx::SaveFormPositionAction(&m, "M", &out));
    EXPECT_EQ(out.ReadInteger("M", "HWndState", -1), 2);
    EXPECT_FALSE(out.ValueExists("M", "HWndTop"));
}

TEST(WindowHelpers, TextOutKeepsBackgroundMode)
{
    QImage img(100, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::green);
    p.setPen(Qt::black);
    qx::DoTextOut(p, 2, 2, "WWW");
    EXPECT_EQ(p.backgroundMode(), Qt::OpaqueMode);
    p.end();
    bool dark = false, green = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            dark |= c.lightness() < 100;
            green |= c == QColor(Qt::green);
        }
    EXPECT_TRUE(dark);
    EXPECT_FALSE(green); // transparent background
}

TEST(WindowHelpers, CloseButtonAndClipboard)
{
    QWidget w;
    w.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    qx::EnabledCloseButton(&w, false);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    qx::EnabledCloseButton(&w, false, qx::kMinimizeCommand);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    qx::EnabledCloseButton(&w, true);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));

    // A modal dialog whose close button comes back while it runs stays open (its exec goes on).
    QDialog dialog;
    qx::EnabledCloseButton(&dialog, false);
    bool shownAfter = false;
    QTimer::singleShot(0, &dialog, [&] {
        qx::EnabledCloseButton(&dialog, true);
        shownAfter = dialog.isVisible() && dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint);
        QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(shownAfter);

    qx::CopyTextToClipbrd(QString::fromUtf8("текст"));
    EXPECT_EQ(qx::GetClipbrdText(), QString::fromUtf8("текст"));
    qx::CopyTextToClipbrd(QString());
    EXPECT_EQ(qx::GetClipbrdText(), QString::fromUtf8("текст"));
    qx::CopyFilesToClipboard({"/tmp/a b.txt", "/tmp/c"});
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls().size(), 2);
    EXPECT_EQ(data->urls()[0].toLocalFile(), "/tmp/a b.txt");
}
