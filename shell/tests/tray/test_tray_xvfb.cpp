// The tray on a real X display (run under xvfb-run): without a notification area the main window
// says so and minimises instead of hiding; with one (trayer owns the tray selection) it hides to the
// tray and the icon brings it back.
#include "foundation/testsupport/LocalPeer.h"
#include "foundation/testsupport/WaitFor.h"
#include "settings/SettingsStore.h"
#include "shell/services/ShellStrings.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qx::test::WaitFor;

namespace {

class TrayOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run with QT_QPA_PLATFORM=xcb)";
        qputenv("QUORVEX_HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        m_store = std::make_unique<qx::TSettingsStore>(m_home.path() + QStringLiteral("/dataparam.ini"));
        qx::TSettingsStore::SetInstance(m_store.get());
    }
    void TearDown() override
    {
        m_form.reset();
        m_tray.Stop();
        qx::TSettingsStore::SetInstance(nullptr);
    }
    void makeForm()
    {
        m_form = std::make_unique<TQuorvexAppForm>();
        m_form->Hooks().notify = [this](const QString &text) { m_notices << text; };
        m_form->show();
        ASSERT_TRUE(WaitFor([&] { return m_form->isVisible(); }));
    }

    QTemporaryDir m_home, m_runtime;
    std::unique_ptr<qx::TSettingsStore> m_store;
    std::unique_ptr<TQuorvexAppForm> m_form;
    QStringList m_notices;
    qx::test::LocalPeer m_tray;
};

} // namespace

TEST_F(TrayOnX, MinimisesWithoutATrayAndHidesToOne)
{
    // No tray owner on this display yet.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    makeForm();
    m_form->MinimizeToTray();
    EXPECT_EQ(m_notices, QStringList{qx::str::appform_notray.Text()});
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_TRUE(m_form->isMinimized());
    m_form.reset();

    // trayer is ready once it owns the tray selection.
    ASSERT_TRUE(m_tray.Start({.Program = QStringLiteral("trayer"),
                              .Args = [](int) { return QStringList{"--edge", "bottom", "--expand", "true"}; },
                              .ReadyWhen = [] { return QSystemTrayIcon::isSystemTrayAvailable(); }}))
        << m_tray.Problem().toStdString();
    m_notices.clear();
    makeForm();
    m_form->MinimizeToTray();
    EXPECT_TRUE(m_notices.isEmpty()) << m_notices.join(' ').toStdString();
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_TRUE(m_form->TAppIcon->Visible());
    m_form->N100Click(); // the icon's click
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_FALSE(m_form->TAppIcon->Visible());
}
