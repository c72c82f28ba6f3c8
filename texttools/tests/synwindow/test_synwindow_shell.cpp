// The synonymizer as the program opens it: from the services menu of the main window, with the
// dictionaries of qxmorphfixture, its dictionary menu group bound to it, and closed through its tab.
#include "texttools/tests/synonymizer/SynFixture.h"

#include "foundation/testsupport/WaitFor.h"
#include "settings/SettingsStore.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceMenuGroups.h"
#include "shell/ui/ServiceWindow.h"
#include "texttools/synonymizer/SynonimizerStrings.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace synfix;

namespace {

// Stands in for the quick start, which the main menu's Ctrl+S opens.
class QuickStartStandIn : public TServiceWindow {
public:
    int ServiceType() const override { return qx::kServiceQuickStart; }
};

// The dictionaries of qxmorphfixture and a main base in `root`.
void makeDictionariesAndBase(const DataRoot &root)
{
    ASSERT_EQ(sh(QString(QXMORPHFIXTURE) + " " + q(root.path("projects/phpmorphy/dicts")) + " " +
                 q(QString(QX_SOURCE_DIR) + "/texttools/tests/synonymizer/data/ru_words.tsv")), 0);
    root.makeBase("ru_sdb.db", DataRoot::row("кошка", {"кот"}) + DataRoot::row("дом", {"изба"}));
}

} // namespace


TEST(SynWindowShell, OpenedFromTheMenuRunsAndCloses)
{
    DataRoot root;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    makeDictionariesAndBase(root);
    QDir().mkpath(root.path("projects/sitemap"));
    qx::TSettingsStore store(root.path("dataparam.ini"));
    store.RegisterEndpoint("MakerSite", QString());
    store.SetEndpoint("MakerSite", "http://127.0.0.1:9/");
    qx::TSettingsStore::SetInstance(&store);
    QStringList messages, opened;
    qx::DefaultSynWindowHooks().message = [&](QWidget *, const QString &t) { messages << t; };
    QString saveName;
    qx::DefaultSynWindowHooks().saveFileName = [&](QWidget *, const QString &) { return saveName; };
    qx::RegisterSynonimizerWindow();
    qx::RegisterServiceFactory(qx::kServiceQuickStart, [] { return new QuickStartStandIn; });
    {
        TQuorvexAppForm main;
        main.Hooks().openAddress = [&](const QString &a) {
            opened << a;
            return true;
        };
        main.show();
        QAction *open = main.findChild<QAction *>("N198");
        ASSERT_NE(open, nullptr);
        open->trigger();
        auto *window = qobject_cast<TSynonimizerTextForm *>(main.ServiceWindow(qx::kServiceSynonimizer));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(qx::test::WaitFor([&] { return !window->Model().Initializing(); }));
        EXPECT_EQ(window->Model().Engine().InitState(), 2) << window->Model().Engine().InitError().toStdString();
        EXPECT_EQ(main.GetActiveFormType(), qx::kServiceSynonimizer);

        window->OriginalSource()->setText("Кошка и дом.");
        // F9 is a shortcut of the window: it reaches the form only once the main window is active (the
        // platform activates it some time after show) and the editor has the focus.
        ASSERT_TRUE(qx::test::WaitFor([&] { return QApplication::activeWindow() == &main; }));
        window->OriginalSource()->setFocus();
        ASSERT_TRUE(qx::test::WaitFor([&] { return window->OriginalSource()->hasFocus(); }));
        QTest::keyClick(window->OriginalSource(), Qt::Key_F9);
        ASSERT_TRUE(qx::test::WaitFor([&] { return window->Model().Busy() || !window->ResultSource()->text().isEmpty(); }));
        ASSERT_TRUE(qx::test::WaitFor([&] { return !window->Model().Busy(); }));
        EXPECT_EQ(window->ResultSource()->text(), "Кот и изба.");
        EXPECT_TRUE(window->StatusLabel()->text().contains("Уникальность текста"));

        // Ctrl+S is also the main menu's quick-start key: inside the window it saves the result.
        saveName = root.path("result.txt");
        window->ResultSource()->setFocus();
        ASSERT_TRUE(qx::test::WaitFor([&] { return window->ResultSource()->hasFocus(); }));
        QTest::keyClick(window->ResultSource(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(qx::test::WaitFor([&] { return QFile::exists(saveName); }));
        QFile saved(saveName);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(saved.readAll()), "Кот и изба.");
        EXPECT_EQ(window->ResultSource()->text(), "Кот и изба.");
        EXPECT_EQ(main.ServiceWindow(qx::kServiceQuickStart), nullptr);
        // Outside the window the menu keeps it.
        window->ResultSource()->clearFocus();
        ASSERT_TRUE(qx::test::WaitFor([&] { return !window->isAncestorOf(QApplication::focusWidget()); }));
        QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(qx::test::WaitFor([&] { return main.ServiceWindow(qx::kServiceQuickStart) != nullptr; }));
        main.MDInavigate->setActiveSubWindow(main.MDInavigate->subWindowList().first());
        ASSERT_EQ(main.GetActiveFormType(), qx::kServiceSynonimizer);

        // The dictionary group of the main menu runs the window's commands.
        main.ServiceMenus->OpenGroup("N199");
        QAction *download = main.ServiceMenus->Item("N226");
        ASSERT_NE(download, nullptr);
        download->trigger();
        EXPECT_EQ(opened, QStringList({"http://127.0.0.1:9/quorvex/dicts/"}));
        QAction *blackList = main.ServiceMenus->Item("N202");
        ASSERT_NE(blackList, nullptr);
        EXPECT_TRUE(blackList->isEnabled());
        blackList->trigger();
        EXPECT_EQ(messages, QStringList({qx::str::synwindownotinbuild}));

        QPointer<QWidget> gone(window);
        main.MDInavigate->currentSubWindow()->close();
        ASSERT_TRUE(qx::test::WaitFor([&] { return gone.isNull(); }));
        EXPECT_EQ(main.ServiceWindow(qx::kServiceSynonimizer), nullptr);
        EXPECT_TRUE(QFile::exists(root.path("projects/synlib/dtopt.ini")));
    }
    qx::RegisterServiceFactory(qx::kServiceSynonimizer, {});
    qx::RegisterServiceFactory(qx::kServiceQuickStart, {});
    qx::DefaultSynWindowHooks() = {};
    qx::TSettingsStore::SetInstance(nullptr);
}

// After a run the main menu's text tools follow the window (the menu asks the window to work out their
// states when it opens); a synonymizer opened after the dictionary window (a modal window of the start
// check) comes to the front over the tab that was there.
TEST(SynWindowShell, TextMenuFollowsARunAndATabOpenedAfterTheDownloadComesToTheFront)
{
    DataRoot root;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    makeDictionariesAndBase(root);
    qx::TSettingsStore store(root.path("dataparam.ini"));
    qx::TSettingsStore::SetInstance(&store);
    qx::RegisterSynonimizerWindow();
    qx::RegisterServiceFactory(qx::kServiceQuickStart, [] { return new QuickStartStandIn; });
    bool downloadShown = false;
    qx::RegisterSynonimizerGate([&] {
        QDialog download;
        download.setWindowTitle("download");
        QTimer::singleShot(0, &download, [&] {
            downloadShown = download.isVisible();
            download.accept();
        });
        download.exec();
        return true;
    });
    {
        TQuorvexAppForm main;
        main.show();
        ASSERT_TRUE(qx::test::WaitFor([&] { return QApplication::activeWindow() == &main; }));
        main.OpenService(qx::kServiceQuickStart);
        ASSERT_EQ(main.GetActiveFormType(), qx::kServiceQuickStart);
        main.findChild<QAction *>("N198")->trigger();
        EXPECT_TRUE(downloadShown);
        auto *window = qobject_cast<TSynonimizerTextForm *>(main.ServiceWindow(qx::kServiceSynonimizer));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(qx::test::WaitFor([&] { return QApplication::activeWindow() == &main; }));
        ASSERT_TRUE(qx::test::WaitFor([&] { return !window->Model().Initializing(); }));
        ASSERT_EQ(window->Model().Engine().InitState(), 2) << window->Model().Engine().InitError().toStdString();
        ASSERT_TRUE(qx::test::WaitFor([&] { return main.MDInavigate->activeSubWindow() &&
                                                   main.MDInavigate->activeSubWindow()->widget() == window; }));
        EXPECT_EQ(main.GetActiveFormType(), qx::kServiceSynonimizer);

        QAction *spaces = main.ServiceMenus->Item("N205");
        ASSERT_NE(spaces, nullptr);
        main.ServiceMenus->OpenGroup("N204");
        EXPECT_FALSE(spaces->isEnabled()) << "nothing to work on yet";
        window->OriginalSource()->setText("Кошка  и дом.");
        window->StartAnalizClick();
        ASSERT_TRUE(qx::test::WaitFor([&] { return !window->Model().Busy() && !window->ResultSource()->text().isEmpty(); }));
        main.ServiceMenus->OpenGroup("N204");
        EXPECT_TRUE(spaces->isEnabled()) << "the result holds a text now";
        EXPECT_TRUE(spaces->text().contains(qx::str::resulttextdataedit.Text())) << spaces->text().toStdString();
        spaces->trigger();
        EXPECT_FALSE(window->ResultSource()->text().contains("  ")) << window->ResultSource()->text().toStdString();
    }
    qx::RegisterSynonimizerGate({});
    qx::RegisterServiceFactory(qx::kServiceSynonimizer, {});
    qx::RegisterServiceFactory(qx::kServiceQuickStart, {});
    qx::TSettingsStore::SetInstance(nullptr);
}
