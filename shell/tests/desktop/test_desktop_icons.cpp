// Tool bars on a real X display (run under Xvfb with the xcb platform): every command of every window's
// tool bars shows a picture, whatever the desktop's icon theme (CTest runs this with none, with Adwaita
// and with Breeze). The offscreen platform has no icon theme at all, so only an X display shows a theme
// that lacks a picture, or pictures looked up before the built-in theme backed the desktop's.
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/WaitFor.h"
#include "shell/services/ServiceTypes.h"
#include "shell/tests/walk/FirstStartHome.h"
#include "shell/tests/walk/ProgramWindows.h"
#include "shell/tests/walk/WalkChecks.h"
#include "shell/ui/ServiceWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace qx;

namespace {

class DesktopIcons : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The program's start looks its window icon up before any window (and the built-in theme) is made.
        s_desktopTheme = QIcon::themeName();
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quorvex")));
    }
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under Xvfb with QT_QPA_PLATFORM=xcb";
        m_home.Install();
        walk::RegisterProgramWindows();
    }

    static QString s_desktopTheme;
    FirstStartHome m_home;
};

QString DesktopIcons::s_desktopTheme;

} // namespace

TEST_F(DesktopIcons, EveryToolBarCommandShowsAPicture)
{
    // The desktop's theme is the one this run was started for (QX_ICON_THEME), not a silent fallback.
    EXPECT_EQ(s_desktopTheme, qEnvironmentVariable("QX_ICON_THEME"));
    int bars = 0;
    for (const walk::Walked &w : walk::WindowsToWalk()) {
        std::unique_ptr<QWidget> window(w.make(nullptr));
        if (!window)
            continue;
        const bool service = w.name.startsWith(QLatin1String("service "));
        walk::ShowForWalk(window.get(), service);
        if (auto *loading = qobject_cast<TServiceWindow *>(window.get()))
            EXPECT_TRUE(test::WaitFor([&] { return loading->LoadState() == TServiceWindow::Loaded; })) << w.name.toStdString();
        EXPECT_EQ(walk::ToolButtonsWithoutPictures(window.get()), QStringList()) << w.name.toStdString();
        bars += !window->findChildren<QToolBar *>().isEmpty();
        window->hide();
    }
    // The monitors', the sitemap's, the synonymizer's, the checkers' and the script editor's bars at least.
    EXPECT_GE(bars, 8);
}
