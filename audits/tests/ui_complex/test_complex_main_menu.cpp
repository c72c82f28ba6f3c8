// The window as a tab of the real main window: opened through its menu command, its "&Правка" group
// ("N32") refreshed as it opens, the two show options and "delete sites" reaching the window.
#include "ComplexWindowFixture.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceMenuGroups.h"

#include <QAction>
#include <QMenu>

// Here the main window creates and owns the analysis window, so the fixture's m_window stays null.
// Its open and analyse helpers would dereference that null pointer, which is why the test repeats
// their steps on the window it finds.
class ComplexWindowInMainWindow : public ComplexWindowFixture {
protected:
    void SetUp() override
    {
        ComplexWindowFixture::SetUp();
        // Set before the main window is built, so that anything it puts into the user's runtime
        // directory lands in a temporary one.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qx::RegisterFullSeoAnalizWindow();
        m_form = std::make_unique<TQuorvexAppForm>(std::make_unique<qx::TNoAppTray>());
        m_form->Hooks().openAddress = [](const QString &) { return true; };
    }
    void TearDown() override
    {
        // The main window takes its tabs with it, so it goes first. Then the empty factory
        // replaces the registered one, and the base fixture clears the message hook last.
        m_form.reset();
        qx::RegisterServiceFactory(qx::kServiceFullSeoAnaliz, {});
        ComplexWindowFixture::TearDown();
    }
    QAction *item(const char *name) const { return m_form->ServiceMenus->Item(QLatin1String(name)); }
    QTemporaryDir m_runtime;
    std::unique_ptr<TQuorvexAppForm> m_form;
};

TEST_F(ComplexWindowInMainWindow, EditGroupReachesTheWindow)
{
    writeItems({{"IP сайта", "Info", false, 2}});
    QAction *command = m_form->findChild<QAction *>("N31");
    ASSERT_NE(command, nullptr);
    command->trigger();
    auto *window = m_form->findChild<TFullSeoAnalizForm *>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(qx::test::WaitFor([&] { return window->LoadState() == TServiceWindow::Loaded; }));
    EXPECT_EQ(m_form->GetActiveFormType(), qx::kServiceFullSeoAnaliz);

    // Opening the group is what refreshes its entries, so the test opens it again after each
    // change of focus or deletion before reading N36.
    m_form->ServiceMenus->OpenGroup("N32");
    EXPECT_TRUE(item("N33")->isChecked());
    EXPECT_TRUE(item("N34")->isChecked());
    EXPECT_FALSE(item("N36")->isEnabled()) << "no site focused";
    EXPECT_TRUE(item("N172")->isEnabled());

    item("N33")->trigger();
    // Visibility is asked relative to the window, so the answer does not depend on whether the
    // main window itself is on screen.
    EXPECT_FALSE(window->uList->isVisibleTo(window));
    EXPECT_FALSE(m_form->MenuOptions().N33);
    item("N34")->trigger();
    EXPECT_FALSE(window->LogTree->isVisibleTo(window));
    item("N34")->trigger();
    EXPECT_TRUE(window->LogTree->isVisibleTo(window));
    item("N33")->trigger();
    EXPECT_TRUE(window->uList->isVisibleTo(window));

    // A site analysed and focused: "&Удалить сайт (ы)" deletes it.
    window->URLBox->setEditText(m_site.url());
    window->SpeedButton1->click();
    ASSERT_TRUE(qx::test::WaitFor([&] { return !window->ScanRunning() && qx::LiveWorkers() == 0; }));
    window->VT->setCurrentIndex(window->VT->model()->index(0, 0));
    m_form->ServiceMenus->OpenGroup("N32");
    ASSERT_TRUE(item("N36")->isEnabled());
    item("N36")->trigger();
    EXPECT_EQ(window->VT->model()->rowCount(), 0);
    m_form->ServiceMenus->OpenGroup("N32");
    EXPECT_FALSE(item("N36")->isEnabled());
}
