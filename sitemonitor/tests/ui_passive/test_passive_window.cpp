// The passive run's corner window offscreen: where it sits, its shape, the caption cut to fit, the close
// cross, the companion's word on the timer, the cancel label, and the run joined when it goes.
#include "foundation/locale/CommonStrings.h"
#include "foundation/locale/FixedWords.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "sitemonitor/tests/common/RecordingLink.h"
#include "sitemonitor/ui/passive/PassiveModeProgress.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using qx::test::RecordingLink;

// Each test gets its own temporary data root and its own recording link. A form is handed a plain
// pointer to the link, so the link is a fixture member and outlives the forms, which are locals of
// the test bodies.
class PassiveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("QUORVEX_HOME", m_home.path().toUtf8());
    }
    // Gives the form a setup over this fixture's link and folder, then starts the run. The tests
    // pass 600000 ms, ten minutes, so the run is still waiting while they act on it.
    void start(TPassiveModeProgress &form, int startPauseMs)
    {
        qx::PassiveSetup setup;
        setup.link = &m_link;
        setup.monitorFolder = m_home.path() + "/projects/full_c_analiz/";
        setup.startPauseMs = startPauseMs;
        form.Start(setup);
    }
    // Sends press and release straight to the widget, so both have been handled when this returns.
    // The point is in the widget's own coordinates.
    static void click(QWidget *w, const QPoint &at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        // In a release event the held buttons no longer include the one let go, hence NoButton
        // beside LeftButton.
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }

    QTemporaryDir m_home;
    RecordingLink m_link;
};

TEST(PassiveCaption, FitsWithDots)
{
    // Every character is 10 pixels wide.
    auto width = [](const QString &s) { return int(s.size()) * 10; };
    // The 19 characters need 190 pixels. For a room of 100, seven characters and three dots make
    // exactly 100. For 55, five characters make 50, which is still narrower, so one more is taken
    // and the result is 60 wide. The dots also stay whole in a room of 25, but a room of 0 gives
    // an empty text.
    struct Case {
        QString text;
        int room;
        QString shown;
    } const cases[] = {
        {"Выполнение", 100, "Выполнение"},   // exactly fits
        {"Выполнение", 200, "Выполнение"},
        {"Выполнение операций", 100, "Выполне..."},
        {"Выполнение операций", 55, "Вып..."}, // taken while narrower: 6 characters
        {"Выполнение", 25, "..."},
        {"Выполнение", 0, ""},
        {"", 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qx::FitCaption(c.text, c.room, width), c.shown) << c.text.toStdString() << " in " << c.room;
}

TEST_F(PassiveWindow, SitsInTheCornerRoundedAndHidesByTheCross)
{
    TPassiveModeProgress form;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(form.frameGeometry().bottomRight(), area.bottomRight());
    // QRect's bottom() is the last row inside the button, so 1 is added to reach its edge; 35 rows
    // of window follow below it.
    EXPECT_EQ(form.height(), form.Button1->geometry().bottom() + 1 + 35);
    EXPECT_TRUE(form.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    // Rounded corners: the corner pixels are cut away, the edges' middles stay.
    const QRegion mask = form.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(form.width() - 1, form.height() - 1)));
    EXPECT_TRUE(mask.contains(QPoint(form.width() / 2, 1)));
    EXPECT_TRUE(mask.contains(QPoint(1, form.height() / 2)));
    EXPECT_EQ(form.CaptionRect(), QRect(0, 0, form.width(), 25));
    EXPECT_EQ(form.CloseBox().left(), form.width() - 18);

    form.DoShowForm();
    ASSERT_TRUE(qx::test::WaitFor([&] { return form.isVisible(); }));
    EXPECT_TRUE(form.Shown());
    // This test writes no monitor.ini, so the window must not stay on top; the next test sets
    // ShowTopMost and expects the flag.
    EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // The caption is drawn: dark at the caption's foot, light in the body.
    const QImage image = form.grab().toImage();
    // Row 23 is the last but one of the 25 caption rows, 0 to 24.
    EXPECT_LT(qGray(image.pixel(form.width() / 2, 23)), 40);
    EXPECT_GT(qGray(image.pixel(form.width() / 2, form.height() - 5)), 120);

    click(&form, form.CloseBox().center());
    // Shown() changes within the click itself, while the window's disappearance is waited for.
    EXPECT_FALSE(form.Shown());
    EXPECT_TRUE(qx::test::WaitFor([&] { return !form.isVisible(); }));
    // The companion shows it again.
    form.DoShowForm();
    EXPECT_TRUE(qx::test::WaitFor([&] { return form.isVisible(); }));
}

TEST_F(PassiveWindow, TellsTheCompanionOnTheTimerAndOnTheTop)
{
    // Written before the form is built and shown, so the setting is there whenever it is read.
    QFile ini(m_home.path() + "/monitor.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Monitor]\nShowTopMost=1\n");
    ini.close();
    TPassiveModeProgress form;
    // A short interval lets several ticks fall within the wait below; two words, not one, prove
    // that the message is repeated.
    form.Timer1.setInterval(10);
    start(form, 600000);
    form.DoShowForm();
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    const QString alive = QString::fromLatin1(qx::words::kAppInitMonitor);
    EXPECT_TRUE(qx::test::WaitFor([&] { return m_link.count(alive) >= 2; }));
    EXPECT_TRUE(qx::test::WaitFor([&] { return form.Button1->isEnabled(); }));
}

TEST_F(PassiveWindow, CancelEndsTheRunAndClosingJoinsIt)
{
    TPassiveModeProgress form;
    start(form, 600000);
    form.DoShowForm();
    // The button must be enabled first, since a disabled widget does not act on a click.
    ASSERT_TRUE(qx::test::WaitFor([&] { return form.Button1->isEnabled(); }));
    click(form.Button1, form.Button1->rect().center());
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_link.ended; }));
    EXPECT_EQ(m_link.result, qx::str::excecstopedbyuseract.Text());
    EXPECT_EQ(m_link.count(QString::fromLatin1(qx::words::kAppFinalMonitor)), 1);
    EXPECT_FALSE(form.Button1->isEnabled());
    // The bar ends full even though the run was cut short.
    EXPECT_EQ(form.pr1->value(), 100);
    EXPECT_FALSE(form.Shown());
    EXPECT_TRUE(qx::test::WaitFor([&] { return !form.isVisible(); }));

    // Another run, ended by the program's close while it waits: the run is stopped and awaited.
    RecordingLink second;
    // Declared after its link, so it is destroyed before it.
    TPassiveModeProgress next;
    qx::PassiveSetup setup;
    setup.link = &second;
    setup.monitorFolder = m_home.path() + "/projects/full_c_analiz/";
    setup.startPauseMs = 600000;
    next.Start(setup);
    ASSERT_TRUE(qx::test::WaitFor([&] { return next.Button1->isEnabled(); }));
    next.DestroyServices();
    // Checked without any waiting: DestroyServices itself must return only after the run has
    // ended. The count covers the first form's run too.
    EXPECT_EQ(qx::LiveWorkers(), 0);
    EXPECT_EQ(next.Services(), nullptr);
}

} // namespace
