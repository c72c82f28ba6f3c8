#include "foundation/ini/IniFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/helpers/WindowPlacement.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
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

// A place that cannot be saved (a full disk, here a folder in the file's place) is not lost in silence:
// it is noted once, however many windows fail, for the one notice at the end of the session.
TEST(WindowHelpers, APlaceThatCannotBeSavedIsNotedOnce)
{
    QTemporaryDir dir;
    qputenv("QUORVEX_HOME", dir.path().toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/PosWND.ini"));
    (void)qx::TakeFailedSaves();
    QWidget w;
    w.resize(300, 200);
    EXPECT_FALSE(qx::SaveFormPositionAction(&w, "OneWND"));
    EXPECT_FALSE(qx::SaveFormPositionAction(&w, "OtherWND"));
    const QStringList noted = qx::TakeFailedSaves();
    ASSERT_EQ(noted.size(), 1) << noted.join('\n').toStdString();
    EXPECT_TRUE(noted[0].startsWith(QStringLiteral("Файл %1/PosWND.ini не сохранён: ").arg(dir.path())))
        << noted[0].toStdString();
    EXPECT_GT(noted[0].size(), QStringLiteral("Файл %1/PosWND.ini не сохранён: ").arg(dir.path()).size());
    EXPECT_TRUE(qx::TakeFailedSaves().isEmpty());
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

TEST(WindowHelpers, StoredColoursStayReadableOnTheBackground)
{
    EXPECT_NEAR(qx::ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(qx::ContrastRatio(Qt::red, Qt::red), 1.0, 0.01);
    const QColor dark(0x24, 0x24, 0x24), light(Qt::white);
    const struct {
        QColor color, background;
        bool unchanged;
    } cases[] = {
        {QColor(0x00, 0x00, 0x80), light, true},  // navy on white: readable as it is
        {QColor(0x00, 0x00, 0x80), dark, false},  // navy on a dark list: made lighter
        {QColor(0x80, 0x80, 0x00), dark, true},   // olive on dark: readable enough
        {QColor(0xFF, 0xFF, 0x80), light, false}, // pale yellow on white: made darker
        {QColor(0x00, 0x80, 0x00), QColor(0x00, 0x70, 0x00), false},
    };
    for (const auto &c : cases) {
        const QColor out = qx::ReadableOn(c.color, c.background);
        EXPECT_GE(qx::ContrastRatio(out, c.background), 3.0) << c.color.name().toStdString();
        EXPECT_EQ(out == c.color, c.unchanged) << c.color.name().toStdString();
        // The hue is kept: a blue stays blue.
        if (!c.unchanged && c.color.hue() >= 0 && out.saturation() > 0)
            EXPECT_NEAR(out.hue(), c.color.hue(), 3) << c.color.name().toStdString();
    }
    // Colours named in rich text: each made readable, the rest of the text as it was.
    const QString html = QStringLiteral("<FONT color=\"#004080\">Yandex</FONT> - <span style=\"color: #FFFF00\">x</span>");
    const QString onDark = qx::ReadableRichText(html, dark);
    EXPECT_TRUE(onDark.startsWith(QStringLiteral("<FONT color=\"#"))) << onDark.toStdString();
    EXPECT_FALSE(onDark.contains(QStringLiteral("#004080"), Qt::CaseInsensitive)) << onDark.toStdString();
    EXPECT_TRUE(onDark.contains(QStringLiteral("#ffff00"), Qt::CaseInsensitive)) << onDark.toStdString();
    EXPECT_TRUE(onDark.endsWith(QStringLiteral("\">Yandex</FONT> - <span style=\"color: #ffff00\">x</span>"))) << onDark.toStdString();
}

// A window reopened ten times, each time saving its place as it closes, opens where it was: the place is
// the frame's (title bar included), restored as the frame's.
TEST(WindowHelpers, ReopeningTenTimesKeepsThePlace)
{
    QTemporaryDir dir;
    qputenv("QUORVEX_HOME", dir.path().toLocal8Bit());
    QPoint first;
    for (int round = 0; round < 11; ++round) {
        QDialog dialog;
        dialog.resize(300, 200);
        qx::LoadFormPositionAction(&dialog, "ReopenWND", 0);
        if (round == 0)
            dialog.move(120, 140);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, int(qx::test::kWaitBound.count())));
        // The window system has given it a frame by now (offscreen: a thin one).
        if (round == 0) {
            ASSERT_NE(dialog.frameGeometry(), dialog.geometry()) << "no frame to test with";
            first = dialog.pos();
        } else {
            EXPECT_EQ(dialog.pos(), first) << "round " << round;
        }
        EXPECT_EQ(dialog.size(), QSize(300, 200));
        ASSERT_TRUE(qx::SaveFormPositionAction(&dialog, "ReopenWND"));
    }
    qunsetenv("QUORVEX_HOME");
}

// Places saved on a larger screen, or computed off it, open inside the available area, smaller when
// they must be, never below the window's minimum size.
TEST(WindowHelpers, SavedPlacesAreFittedToTheScreen)
{
    qx::KeepWindowsOnScreen();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        QRect saved;
    } cases[] = {
        {QRect(area.right() - 50, area.bottom() - 40, 400, 300)},  // mostly below and right
        {QRect(area.left() - 500, area.top() - 300, 400, 300)},    // above and left
        {QRect(area.left() + 10, area.top() + 10, area.width() * 2, area.height() * 2)}, // larger than the screen
    };
    for (const auto &c : cases) {
        TMemIniFile ini;
        ini.WriteInteger("W", "HWndLeft", c.saved.left());
        ini.WriteInteger("W", "HWndTop", c.saved.top());
        ini.WriteInteger("W", "HWndWidth", c.saved.width());
        ini.WriteInteger("W", "HWndHeight", c.saved.height());
        ini.WriteInteger("W", "HWndPosT", 0);
        QDialog dialog;
        dialog.setMinimumSize(120, 80);
        qx::LoadFormPositionAction(&dialog, "W", 0, &ini);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, int(qx::test::kWaitBound.count())));
        EXPECT_TRUE(area.contains(dialog.frameGeometry())) << c.saved.x() << "," << c.saved.y();
        EXPECT_GE(dialog.width(), 120);
    }
    // Fitting a rectangle: moved in first, shrunk only when larger than the area.
    EXPECT_EQ(qx::FitFrameInto(QRect(90, 90, 20, 20), QRect(0, 0, 100, 100)), QRect(80, 80, 20, 20));
    EXPECT_EQ(qx::FitFrameInto(QRect(-10, 5, 300, 20), QRect(0, 0, 100, 100)), QRect(0, 5, 100, 20));
    EXPECT_EQ(qx::FitFrameInto(QRect(10, 10, 20, 20), QRect(0, 0, 100, 100)), QRect(10, 10, 20, 20));
}

// A window narrower than its title is widened as it shows, to the title in a window manager's bold
// title font beside the icon and the buttons: measured in the plain font, "Select Language" and
// "Укажите значение" were cut in openbox's title bar.
TEST(WindowHelpers, AWindowIsWidenedToItsTitleInABoldTitleBar)
{
    qx::KeepWindowsOnScreen();
    QFont bold = QApplication::font();
    bold.setBold(true);
    for (const QString &title : {QStringLiteral("Select Language"), QStringLiteral("Укажите значение")}) {
        QDialog dialog;
        dialog.setWindowTitle(title);
        dialog.resize(150, 100);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, int(qx::test::kWaitBound.count())));
        EXPECT_GE(dialog.frameGeometry().width(), QFontMetrics(bold).horizontalAdvance(title) + qx::kTitleBarExtras)
            << title.toStdString();
        EXPECT_EQ(qx::WidthForTitle(&dialog), QFontMetrics(bold).horizontalAdvance(title) + qx::kTitleBarExtras);
    }
}

// A dialog that grows while shown (a page of its own made wider) stays on the screen.
TEST(WindowHelpers, AShownDialogThatGrowsStaysOnTheScreen)
{
    qx::KeepWindowsOnScreen();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    dialog.resize(300, 200);
    dialog.move(area.right() - 320, area.top() + 20);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, int(qx::test::kWaitBound.count())));
    dialog.resize(600, area.height() + 100);
    ASSERT_TRUE(qx::test::WaitFor([&] { return area.contains(dialog.frameGeometry()); }))
        << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " " << dialog.frameGeometry().width()
        << "x" << dialog.frameGeometry().height();
}

// A list's main column (the addresses) shows its longest value whenever the list has room for it and
// every other caption, however often the list was narrower before; narrower, the other columns give up
// their width first, and every caption stays in view while the list has room for them.
TEST(WindowHelpers, TheMainColumnShowsItsLongestValueWheneverTheListHasRoom)
{
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Address"), QStringLiteral("Status"), QStringLiteral("Note")});
    const auto add = [&model](const QString &address) {
        model.appendRow({new QStandardItem(address), new QStandardItem(QStringLiteral("ok")),
                         new QStandardItem(QStringLiteral("-"))});
    };
    for (int i = 0; i < 20; ++i)
        add(QStringLiteral("http://www.example-of-a-site.com/catalogue/page-%1.html").arg(i));
    QTreeView view;
    view.setModel(&model);
    view.setRootIsDecorated(false);
    QHeaderView *header = view.header();
    const int given[] = {120, 200, 200};
    for (int c = 0; c < 3; ++c)
        header->resizeSection(c, given[c]);
    qx::KeepCaptionsInView(header, 0);
    EXPECT_EQ(qx::MainColumnOf(header), 0);
    EXPECT_EQ(qx::MainColumnOf(view.header()), 0);

    const auto longest = [&view] { return static_cast<QAbstractItemView &>(view).sizeHintForColumn(0); };
    // Every caption (and the main column's longest value) in view: the sections end within the list.
    const auto inView = [&] {
        return header->sectionPosition(2) + header->fontMetrics().horizontalAdvance(QStringLiteral("Note")) <=
               header->viewport()->width();
    };
    view.resize(1000, 300);
    view.show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return header->sectionSize(0) >= longest(); }));
    EXPECT_EQ(header->sectionSize(1), 200) << "the others keep their widths while all fit";

    // Narrower than all the given widths but with room for the addresses and the other captions.
    const int tight = longest() + 2 * header->fontMetrics().horizontalAdvance(QStringLiteral("Status")) + 40;
    view.resize(tight + 2 * view.frameWidth(), 300);
    ASSERT_TRUE(qx::test::WaitFor([&] { return header->sectionSize(1) < 200 && inView(); }));
    EXPECT_GE(header->sectionSize(0), longest());

    // Narrower still: the addresses give way, the captions stay in view.
    view.resize(260, 300);
    ASSERT_TRUE(qx::test::WaitFor([&] { return header->sectionSize(0) < longest() && inView(); }));

    // Wide again: the addresses come back whole, and the others get their widths back.
    view.resize(1000, 300);
    ASSERT_TRUE(qx::test::WaitFor([&] { return header->sectionSize(0) >= longest() && header->sectionSize(1) == 200; }))
        << header->sectionSize(0) << " of " << longest();

    // A longer address added: the column follows.
    const int before = longest();
    add(QStringLiteral("http://www.example-of-a-site.com/catalogue/a-page-with-a-much-longer-name-than-the-others.html"));
    ASSERT_GT(longest(), before);
    EXPECT_TRUE(qx::test::WaitFor([&] { return header->sectionSize(0) >= longest(); }));
}
