// Every window and dialog fits a small screen: its smallest size, frame included, goes into 1024 by 768
// pixels less a panel along one edge, in both languages. The settings window fits too at twice the scale
// on a 1600 by 1000 screen (800 by 500 to the program). A page that needs more room scrolls.
#include "FirstStartHome.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/WaitFor.h"
#include "shell/services/ServiceTypes.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/tests/walk/ProgramWindows.h"
#include "shell/tests/walk/WalkChecks.h"
#include "shell/ui/OptForm.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceWindow.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// A panel along one edge of the screen, and the most a window manager's frame takes (title bar and
// borders).
constexpr int kPanel = 40;
constexpr QMargins kFrame(4, 28, 4, 4);

// The room a window's inside has on a screen of `screen` pixels.
QSize InsideRoom(QSize screen)
{
    return QSize(screen.width() - kFrame.left() - kFrame.right(),
                 screen.height() - kPanel - kFrame.top() - kFrame.bottom());
}

// The smallest size the window takes, its layout's minimum included.
QSize SmallestSize(QWidget *window)
{
    if (QLayout *layout = window->layout())
        layout->activate();
    return QLayout::closestAcceptableSize(window, QSize(1, 1));
}

class WindowSizes : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home.Install();
        walk::RegisterProgramWindows();
    }
    // The windows whose smallest size is larger than `room`, as "name WxH".
    static QStringList TooLarge(QSize room)
    {
        QStringList out;
        const auto check = [&](const QString &name, QWidget *window) {
            const QSize smallest = SmallestSize(window);
            if (smallest.width() > room.width() || smallest.height() > room.height())
                out << QStringLiteral("%1 %2x%3").arg(name).arg(smallest.width()).arg(smallest.height());
        };
        for (const walk::Walked &w : walk::WindowsToWalk()) {
            // A service window is a tab of the main window: the main window with it is what must fit.
            if (w.name.startsWith(QLatin1String("service ")))
                continue;
            std::unique_ptr<QWidget> window(w.make(nullptr));
            if (!window)
                continue;
            walk::ShowForWalk(window.get(), false);
            check(w.name, window.get());
            window->hide();
        }
        TQuorvexAppForm main;
        main.Hooks().notify = [](const QString &) {};
        main.show();
        check(QStringLiteral("TQuorvexAppForm"), &main);
        // The synonymizer's dictionary check would keep its window from opening over this data folder.
        RegisterSynonimizerGate([] { return true; });
        for (int type = 1; type < kServiceTypeCount; ++type) {
            auto *service = ServiceFactoryFor(type) ? qobject_cast<TServiceWindow *>(main.OpenService(type)) : nullptr;
            if (!service)
                continue;
            EXPECT_TRUE(test::WaitFor([&] { return service->LoadState() == TServiceWindow::Loaded; })) << type;
            check(QStringLiteral("TQuorvexAppForm with service %1").arg(type), &main);
            main.MDInavigate->currentSubWindow()->close();
        }
        RegisterSynonimizerGate({});
        return out;
    }

    FirstStartHome m_home;
};

} // namespace

TEST_F(WindowSizes, EveryWindowFitsASmallScreen)
{
    for (const int language : {TLacaleAppObject::English, TLacaleAppObject::Russian}) {
        test::Language chosen(language);
        EXPECT_EQ(TooLarge(InsideRoom(QSize(1024, 768))), QStringList()) << "language " << language;
    }
}

// At twice the scale a 1600 by 1000 screen is 800 by 500 to the program, and the panel half as high: the
// settings window's OK and Cancel stay on it.
TEST_F(WindowSizes, SettingsFitAtTwiceTheScale)
{
    const QSize room(800 - kFrame.left() - kFrame.right(), 500 - kPanel / 2 - kFrame.top() - kFrame.bottom());
    for (const int language : {TLacaleAppObject::English, TLacaleAppObject::Russian}) {
        test::Language chosen(language);
        TQuorvexAppForm main;
        std::unique_ptr<TOptForm> settings(RegisterSettingsWindow(&main));
        ASSERT_NE(settings, nullptr);
        const QSize smallest = SmallestSize(settings.get());
        EXPECT_LE(smallest.width(), room.width()) << language;
        EXPECT_LE(smallest.height(), room.height()) << language;
    }
}
