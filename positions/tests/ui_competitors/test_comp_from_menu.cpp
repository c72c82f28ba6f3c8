// From the main window's menu to a run of the competitor search and back, in English: the window opens
// over a first start's data folder, the engine group of the main menu follows the tree, a search over a
// loopback engine fills its row, and the window closes through the shell.
#include "foundation/formats/Md5.h"
#include "foundation/testsupport/WaitFor.h"
#include "positions/competitors/EngineElement.h"
#include "positions/competitors/EngineFiles.h"
#include "positions/competitors/EngineTreeModel.h"
#include "positions/tests/competitors/CompetitorFixture.h"
#include "positions/tests/ui_competitors/CompetitorShell.h"
#include "positions/ui/competitors/FindConcurentForm.h"
#include "settings/SettingsStore.h"
#include "shell/services/ServiceTypes.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceMenuGroups.h"
#include "web/cache/CashClass.h"
#include "web/params/SiteParamRows.h"
#include "web/tests/fakes/FakeServices.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

TEST(CompetitorSearchFromMenu, OpensRunsAnEngineAndCloses)
{
    // Declared first and so destroyed last: the settings and the cache outlive the main window and
    // the search window made below.
    qx::test::CompetitorShell shell;
    ASSERT_TRUE(shell.Ready());
    const QString home = shell.Home();
    qx::test::Language english(TLacaleAppObject::English);

    // One engine of the user's, on loopback, its script agreed to.
    qx::TFakeHttpService engine;
    // The engine answers plain text with one result on each line, which suits the script given to
    // it. The second line is mysite.ru, the site entered in the window later on.
    engine.routeBody("/search?q=abc", "text/plain", "1|http://www.example.ru/|Example|0|0\n2|http://mysite.ru/|Mine|0|1\n");
    {
        QDir().mkpath(home + "/projects/engines");
        TEngineElementItem e;
        e.fName = "Loop";
        e.fHost = QString("127.0.0.1:%1").arg(engine.port());
        e.fSourceData.fQueryLink = engine.url("/search?q=[query_text]");
        e.fSourceData.fScript = qx::test::kLinesScript;
        // The engine is saved before the window opens, so the window finds it when loading. The
        // agreement below is given for the same name, script text and file as the saved engine.
        ASSERT_TRUE(e.SaveEngine(home + "/projects/engines/fposengines.bin"));
        ASSERT_TRUE(qx::TrustEngineScript("Loop", qx::test::kLinesScript, nullptr, home + "/projects/engines/fposengines.bin"));
    }
    qx::SetCompetitorWindowDialogs({[](QWidget *, const QString &text, TDefaultMessageBox::TButtonsM) {
                                        // No box is expected on this path, so any that appears
                                        // fails the test with its text. The answer 2 merely lets
                                        // the run go on.
                                        ADD_FAILURE() << text.toStdString();
                                        return 2;
                                    },
                                    {}, {}});
    {
        // The block destroys the main window before the history file is looked for at the end.
        TQuorvexAppForm main;
        // The hook answers true without starting anything, so the test launches no outside
        // program.
        main.Hooks().launch = [](const QString &, const QStringList &) { return true; };
        QAction *open = main.findChild<QAction *>("N43");
        ASSERT_NE(open, nullptr);
        open->trigger();
        auto *w = qobject_cast<TFindConcurentForm *>(main.ServiceWindow(qx::kServiceFindConcurent));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == TServiceWindow::Loaded; }));
        EXPECT_EQ(w->Button2()->text(), "&Run");
        EXPECT_EQ(w->Item("N1")->text(), "&Add a new search engine");
        ASSERT_EQ(w->Model()->EngineCount(), 1);

        // The main menu's engine group: delete and properties need the focused engine.
        main.ServiceMenus->OpenGroup("N173");
        QMenu *group = main.ServiceMenus->GroupMenu("N173");
        ASSERT_NE(group, nullptr);
        // The group's own menu is searched before the whole main window, so an item is found in
        // either place.
        auto item = [&](const char *name) { return group->findChild<QAction *>(name) ? group->findChild<QAction *>(name) : main.findChild<QAction *>(name); };
        ASSERT_NE(item("N176"), nullptr);
        EXPECT_TRUE(item("N174")->isEnabled());
        EXPECT_FALSE(item("N176")->isEnabled());
        w->FocusEngine(0);
        // The group is opened again because the test expects its items to follow the focus at the
        // time of opening: N176 was disabled before an engine had the focus and is enabled now.
        main.ServiceMenus->OpenGroup("N173");
        EXPECT_TRUE(item("N176")->isEnabled());
        EXPECT_TRUE(item("N177")->isEnabled());

        w->ComboBox2()->setCurrentText("mysite.ru");
        w->ComboBox1()->setCurrentText("abc");
        w->Button2()->click();
        // Three things must hold: a run exists, it has finished, and the window is idle again.
        // Reading the tree sooner could miss results.
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->Poster() && w->Poster()->Finished() && w->Idle(); }));
        // Fatal, because the next line reads the second result, which has index 1.
        ASSERT_EQ(w->Model()->ResultCount(0), 2);
        EXPECT_TRUE(w->Model()->Result(0, 1)->IsMyItem);
        w->URLLIST()->expandAll();
        // Pictures are saved only when this variable names a folder; an ordinary run skips the
        // block.
        if (const QString shots = qEnvironmentVariable("QX_WALK_SHOTS"); !shots.isEmpty()) {
            main.resize(1000, 600);
            main.show();
            main.grab().save(shots + "/TFindConcurentForm_main_en.png");
        }
        w->close();
        // The window may leave the shell some time after close() returns, so the test waits until
        // the shell no longer knows it.
        EXPECT_TRUE(qx::test::WaitFor([&] { return main.ServiceWindow(qx::kServiceFindConcurent) == nullptr; }));
    }
    // The histories went to their files.
    EXPECT_TRUE(QFile::exists(home + "/projects/list/qlistposted.inc"));
}

} // namespace
