// A new user's path through the program: on a data root without dictionaries the synonymizer, opened
// from the main menu, asks, downloads from the loopback update server and opens; the next opening asks
// nothing; the base list and the black list are reached from the dictionary menu.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "settings/SettingsStore.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceMenuGroups.h"
#include "texttools/tests/dictdownload/DictServer.h"
#include "texttools/ui/baselist/BaseListHooks.h"
#include "texttools/ui/baselist/BlackListWordsForm.h"
#include "texttools/ui/baselist/FilesDownloaderForm.h"
#include "texttools/ui/baselist/SynonimizerDataBasesListForm.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeView>

namespace {

// Runs `act` on the first modal window of type T once it shows (and its own modal loop runs).
template <class T>
void whenModal(std::function<void(T *)> act)
{
    QTimer::singleShot(10, [act] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget()); w && w->isVisible())
            act(w);
        else
            whenModal<T>(act);
    });
}

} // namespace

TEST(SynBaseListShell, FreshInstallDownloadsOpensAndManagesBases)
{
    dictfix::DictServer s;
    s.Publish();
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("QUORVEX_HOME", s.root.path().toUtf8());
    QDir().mkpath(s.root.path() + "/projects/sitemap");
    qx::TSettingsStore store(s.root.path() + "/dataparam.ini");
    QString key = s.server.PublicKeyPem();
    key.remove(QRegularExpression("-----[A-Z ]+-----|\\s"));
    store.RegisterEndpoint("UpdateServer", QString());
    store.SetEndpoint("UpdateServer", s.server.Url());
    qx::TSettingsStore::SetInstance(&store);
    QStringList questions, messages;
    qx::DefaultBaseListHooks().question = [&](QWidget *, const QString &t) {
        questions << t;
        return true;
    };
    // Where the system's dictionaries could build the files too, the question offers that first: No
    // downloads them.
    qx::DefaultBaseListHooks().choice = [&](QWidget *, const QString &t) {
        questions << t;
        return int(TDefaultMessageBox::mrNo);
    };
    qx::DefaultBaseListHooks().message = [&](QWidget *, const QString &t) { messages << t; };
    qx::DefaultBaseListHooks().confirm = [&](QWidget *, const QString &) { return true; };
    qx::RegisterSynonimizerWindow();
    qx::RegisterSynBaseListWindows();
    // The server's key reaches the download as a build's own key would: never through a settings file.
    auto window = qx::dicts::DefaultDictDownloadHooks().window;
    ASSERT_TRUE(window);
    qx::dicts::DefaultDictDownloadHooks().window = [window, key](TFileToLoaderDictsDWChecker &checker) {
        checker.Key = key;
        return window(checker);
    };
    {
        TQuorvexAppForm main;
        main.show();
        QAction *open = main.findChild<QAction *>("N198");
        ASSERT_NE(open, nullptr);
        bool downloadShown = false;
        whenModal<TFilesDownloaderForm>([&](TFilesDownloaderForm *form) {
            downloadShown = true;
            EXPECT_EQ(form->List->model()->rowCount(), 8);
            form->Button2->click();
        });
        open->trigger();
        EXPECT_TRUE(downloadShown);
        EXPECT_EQ(questions.size(), 1);
        auto *window = qobject_cast<TSynonimizerTextForm *>(main.ServiceWindow(qx::kServiceSynonimizer));
        ASSERT_NE(window, nullptr) << messages.join("|").toStdString();
        ASSERT_TRUE(qx::test::WaitFor([&] { return !window->Model().Initializing(); }));
        EXPECT_EQ(window->Model().Engine().InitState(), 2) << window->Model().Engine().InitError().toStdString();
        EXPECT_EQ(window->Model().Engine().CurrentBaseFile, QString("ru_sdb.db"));

        // The base list from the dictionary menu: create a base, close.
        main.ServiceMenus->OpenGroup("N199");
        QAction *bases = main.ServiceMenus->Item("N200");
        ASSERT_NE(bases, nullptr);
        ASSERT_TRUE(bases->isEnabled());
        bool listChecked = false;
        whenModal<TSynonimizerDataBasesListForm>([&](TSynonimizerDataBasesListForm *list) {
            ASSERT_TRUE(qx::test::WaitFor([&] { return list->Loaded() && !list->Rows().empty() &&
                                                       QApplication::activeModalWidget() == list; }));
            listChecked = list->CellText(0, 2) == "5";
            whenModal<TSynonimDataBaseSetNameForm>([](TSynonimDataBaseSetNameForm *d) {
                d->Edit1->setText("Мои синонимы");
                d->Edit2->setText("mine");
                d->Button1->click();
            });
            list->Button2->click();
            list->Button1->click();
        });
        bases->trigger();
        EXPECT_TRUE(listChecked);
        EXPECT_TRUE(QFile::exists(s.base("mine.db")));

        // The black list: a word typed and saved.
        main.ServiceMenus->OpenGroup("N199");
        QAction *black = main.ServiceMenus->Item("N202");
        ASSERT_NE(black, nullptr);
        whenModal<TBlackListWordsForm>([](TBlackListWordsForm *editor) {
            editor->Editor->setText("плохо\nочень плохо");
            editor->Button2->click();
            editor->Button1->click();
        });
        black->trigger();
        EXPECT_EQ(dictfix::readAll(s.root.path() + "/projects/synlib/blacklist.inc"),
                  QString("(=d:(ПЛОХО=1)d:(ОЧЕНЬ ПЛОХО=1))").toUtf8());

        QPointer<QWidget> gone(window);
        main.MDInavigate->currentSubWindow()->close();
        ASSERT_TRUE(qx::test::WaitFor([&] { return gone.isNull(); }));
        // The next opening asks nothing.
        open->trigger();
        EXPECT_EQ(questions.size(), 1);
        auto *again = qobject_cast<TSynonimizerTextForm *>(main.ServiceWindow(qx::kServiceSynonimizer));
        ASSERT_NE(again, nullptr);
        ASSERT_TRUE(qx::test::WaitFor([&] { return !again->Model().Initializing(); }));
        main.MDInavigate->currentSubWindow()->close();
        QPointer<QWidget> gone2(again);
        ASSERT_TRUE(qx::test::WaitFor([&] { return gone2.isNull(); }));
    }
    qx::RegisterServiceFactory(qx::kServiceSynonimizer, {});
    qx::RegisterSynonimizerGate({});
    qx::DefaultBaseListHooks() = {};
    qx::dicts::DefaultDictDownloadHooks() = {};
    qx::TSettingsStore::SetInstance(nullptr);
}
