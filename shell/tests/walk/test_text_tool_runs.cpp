// The text tools as a user meets them from the main menu, over a data folder of a first start and a
// loopback site: content analysis, the keyword generator and the synonymizer, each driven to an error and
// to a Stop. Every message comes in the program's own message box, answered as a user answers it (a box
// opened where no event loop runs is never answered: the test then hangs where the program froze).
#include "foundation/testsupport/OrderFaults.h"
#include "FirstStartHome.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "settings/SettingsStore.h"
#include "shell/services/ServiceTypes.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceWindow.h"
#include "texttools/content/ContentStrings.h"
#include "texttools/keygen/KeyGenOptions.h"
#include "texttools/morphy/fixture/MorphyFixtureWriter.h"
#include "texttools/synonymizer/DictDownloadStrings.h"
#include "texttools/synonymizer/OpenDicts.h"
#include "texttools/synonymizer/SynBase.h"
#include "texttools/synonymizer/Synonimizer.h"
#include "texttools/ui/baselist/BlackListWordsForm.h"
#include "texttools/ui/content/ContentAnalizForm.h"
#include "texttools/ui/keygen/KeyWordsGeneratorFromTextForm.h"
#include "texttools/ui/synbase/SynonimizerBaseControlForm.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace qx;

namespace {

// Opens each text tool through its main-menu command over a fresh data folder and a fake site, and
// checks how its jobs end. A test sets the input, starts the job, then waits on a condition that
// joins the number of message boxes with the tool's own idle state. The recorded boxes add up
// through a whole test, so each expected count and index continues from the step before. A window
// pointer is good until closeActiveTab, which waits for the window to be destroyed.
class TextToolRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home.Install();
        RegisterContentAnalizWindow();
        RegisterKeyWordsGeneratorWindow();
        RegisterSynonimizerWindow();
        RegisterSynBaseListWindows();
        RegisterSynBaseControlWindow();
        m_site.routeBody("/", "text/html; charset=utf-8", "<html><body>Слон и кот</body></html>");
        m_site.routeBytes("GET", "/missing", TFakeHttpService::response(404, "Content-Type: text/html\r\n", "no"));
        // The stalled route keeps a request pending, so a test has a job still running when it
        // presses Stop.
        TFakeHttpService::Route slow;
        slow.target = "/slow";
        slow.stall = true;
        m_site.addRoute(slow);
    }
    void TearDown() override
    {
        // The registrations are not owned by the fixture, so they are replaced with empty ones
        // here and do not reach the next test.
        for (int type : {kServiceContentAnaliz, kServiceKeyWordsGen, kServiceSynonimizer})
            RegisterServiceFactory(type, {});
        RegisterSynonimizerGate({});
        // A worker thread that outlives its test is reported here, in the test that left it.
        EXPECT_EQ(LiveWorkers(), 0);
    }
    // Opens a service from its main-menu command; the window of `type`.
    template <typename T>
    T *openFromMenu(TQuorvexAppForm &main, const char *command, int type)
    {
        // The menu item is looked up by object name. A missing one is reported with EXPECT because
        // gtest's ASSERT macros need a function returning void. The result is null when the
        // service has no window or its window is of another class, and callers check for that.
        QAction *item = main.findChild<QAction *>(QString::fromLatin1(command));
        EXPECT_NE(item, nullptr) << command;
        if (item)
            item->trigger();
        return qobject_cast<T *>(main.ServiceWindow(type));
    }
    void closeActiveTab(TQuorvexAppForm &main)
    {
        // The widget is taken before the close, since another tab may be current afterwards. The
        // QPointer turns null once the widget is really destroyed, which can come later than the
        // return of close(). A tab must be open when this is called.
        QPointer<QWidget> window = main.MDInavigate->currentSubWindow()->widget();
        main.MDInavigate->currentSubWindow()->close();
        ASSERT_TRUE(test::WaitFor([&] { return window.isNull(); }));
    }
    QString path(const QString &rel) const { return m_home.Path(rel); }

    FirstStartHome m_home;
    TFakeHttpService m_site;
};

} // namespace

TEST_F(TextToolRuns, ContentAnalysisAndKeywordGeneratorEndInErrorsAndStops)
{
    test::RecordOrderFaults order;
    // The script sets i to 0 and then evaluates 5 div i, so it fails by dividing by zero when it
    // runs. It is saved before the keyword generator is opened.
    ASSERT_TRUE(SaveKeyGenScript({"uses KEYGENLIST;\nvar i: integer;\nbegin i := 0; PostNewResultData(IntToStr(5 div i)); end.",
                                  true},
                                 path("projects/_keygen_script.bin")));
    test::AnswerMessageBoxes boxes;
    TQuorvexAppForm main;
    main.show();

    auto *content = openFromMenu<TContentAnalizForm>(main, "N37", kServiceContentAnaliz);
    ASSERT_NE(content, nullptr);
    // Idle means all three at once: exactly `shown` boxes since the test began, no worker held by
    // the window and no live worker thread. One box too many fails the wait just as a missing one
    // does.
    const auto contentIdle = [&](qsizetype shown) {
        return test::WaitFor([&] { return boxes.Texts().size() == shown && !content->Worker() && LiveWorkers() == 0; });
    };
    content->URLBox->setEditText(m_site.url("/missing"));
    content->SpeedButton1->click();
    ASSERT_TRUE(contentIdle(1));
    EXPECT_TRUE(boxes.Texts()[0].startsWith("Ошибка обращения к сайту")) << boxes.Texts()[0].toStdString();
    content->URLBox->setEditText(m_site.url("/slow"));
    content->SpeedButton1->click();
    // A click on a disabled button does nothing, so the Stop button has to be enabled before it is
    // pressed.
    ASSERT_TRUE(test::WaitFor([&] { return content->SpeedButton2->isEnabled(); }));
    content->SpeedButton2->click();
    ASSERT_TRUE(contentIdle(2));
    EXPECT_EQ(boxes.Texts()[1], str::ca_stopped.Text());
    closeActiveTab(main);

    auto *keygen = openFromMenu<TKeyWordsGeneratorFromTextForm>(main, "N46", kServiceKeyWordsGen);
    ASSERT_NE(keygen, nullptr);
    // This window has two kinds of job, loading a page and generating words, and both must be
    // gone. The count goes on from the two boxes of content analysis, so the first error here is
    // the third box, at index 2.
    const auto keygenIdle = [&](qsizetype shown) {
        return test::WaitFor([&] {
            return boxes.Texts().size() == shown && !keygen->Loader() && !keygen->Generator() && LiveWorkers() == 0;
        });
    };
    keygen->ComboBox1->setEditText(m_site.url("/missing"));
    keygen->SpeedButton1->click();
    ASSERT_TRUE(keygenIdle(3));
    EXPECT_TRUE(boxes.Texts()[2].startsWith("404")) << boxes.Texts()[2].toStdString();
    // The text goes straight into the editor, so this run needs no page load and its error comes
    // from the script.
    keygen->SourceEditor->setText("слон и кот");
    keygen->Button1->click();
    ASSERT_TRUE(keygenIdle(4));
    EXPECT_TRUE(boxes.Texts()[3].contains("5 div i") || boxes.Texts()[3].contains("скрипта")) << boxes.Texts()[3].toStdString();
    keygen->ComboBox1->setEditText(m_site.url("/slow"));
    keygen->SpeedButton1->click();
    ASSERT_TRUE(test::WaitFor([&] { return keygen->SpeedButton2->isEnabled(); }));
    keygen->SpeedButton2->click();
    // The count stays at 4: stopping a load here shows no box, unlike in content analysis. The
    // wait therefore rests on the loader and its thread being gone.
    ASSERT_TRUE(keygenIdle(4));
    EXPECT_TRUE(keygen->SpeedButton1->isEnabled());
    closeActiveTab(main);
    EXPECT_EQ(order.faults, QStringList());
}

TEST_F(TextToolRuns, SynonymizerEndsInErrorsAndAStop)
{
    test::RecordOrderFaults order;
    test::AnswerMessageBoxes boxes(QMessageBox::Cancel);
    TQuorvexAppForm main;
    main.show();

    // No dictionaries yet: the start check asks how to get them (a build from the system's dictionaries
    // when their packages are installed); Cancel leaves the synonymizer closed.
    EXPECT_EQ(openFromMenu<TSynonimizerTextForm>(main, "N198", kServiceSynonimizer), nullptr);
    ASSERT_EQ(boxes.Texts().size(), 2);
    // Which question comes first depends on the packages of the machine running the test, so the
    // expected text is chosen by the same check: none missing offers to build or load, otherwise
    // the missing-dictionaries question is expected.
    const bool buildable = opendicts::MissingPackages(opendicts::DefaultSources(0)).isEmpty();
    EXPECT_EQ(boxes.Texts()[0], QString(buildable ? str::dictsbuildorloadquestion : str::dictsmissingquestion));
    boxes.SetAnswer(QMessageBox::No);

    // The dictionaries and the main base in place: the synonymizer opens and gets ready.
    QFile table(QStringLiteral(QX_SOURCE_DIR "/texttools/tests/synonymizer/data/ru_words.tsv"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    ASSERT_TRUE(WriteMorphyFixture(path("projects/phpmorphy/dicts"), QString::fromUtf8(table.readAll()), {}));
    // SQLite creates a missing database file but not its folder.
    QDir().mkpath(path("projects/synlib/base"));
    const QString basePath = path("projects/synlib/base/") + TSynonimizer::MainBaseFile();
    {
        // The block ends the test's own database object before the synonymizer is opened on the
        // same base.
        SqliteDatabase db;
        db.Open(basePath, SqliteDatabase::OpenMode::ReadWriteCreate);
        synbase::Create(db);
        synbase::Insert(db, "дом", 1, synbase::SynonymsToText({"изба"}));
        synbase::Insert(db, "кошка", 1, synbase::SynonymsToText({"кот"}));
    }
    auto *window = openFromMenu<TSynonimizerTextForm>(main, "N198", kServiceSynonimizer);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::WaitFor([&] { return !window->Model().Initializing(); }));
    ASSERT_EQ(window->Model().Engine().InitState(), 2) << window->Model().Engine().InitError().toStdString();

    // A Stop: the run is held after its eighth word until it is stopped.
    TSynonimizer &engine = window->Model().Engine();
    // Calls on the main thread are not counted, because the thread test comes before the
    // increment. The eighth call from another thread spins until the engine is no longer running,
    // which keeps the run unfinished until Stop arrives. Later calls pass straight through, as the
    // count is then past 8.
    engine.OnStatus = [&engine, words = 0](const QString &, int32_t) mutable {
        if (QThread::currentThread() != qApp->thread() && ++words == 8) {
            // The time limit lets the worker go on if the Stop never takes effect, so the test
            // fails instead of hanging.
            const auto bound = std::chrono::steady_clock::now() + test::kWaitBound;
            while (engine.Running() && std::chrono::steady_clock::now() < bound)
                std::this_thread::yield();
        }
    };
    // Two words repeated 2000 times make 4000, far more than the eight the hook lets pass before
    // it holds the run.
    window->OriginalSource()->setText(QString("дом кошка ").repeated(2000));
    window->StartAnalizClick();
    // A position above zero shows that the run is under way, so the Stop meets a working engine
    // and not one still starting.
    ASSERT_TRUE(test::WaitFor([&] { return window->Model().Position() > 0; }));
    auto *stop = window->findChild<QToolButton *>("StopAnaliz");
    ASSERT_NE(stop, nullptr);
    stop->click();
    ASSERT_TRUE(test::WaitFor([&] { return !window->Model().Busy() && boxes.Texts().size() == 3; }));
    EXPECT_EQ(boxes.Texts()[2], "Выполнение прервано по принуждению..");
    // The hook is removed once the run is over, so the next run goes without it.
    engine.OnStatus = nullptr;

    // An error: the base loses its table under the running program; the run reports the failure.
    {
        // A second connection drops the table while the program stays open, so the failure comes
        // up during the run and not at the start check.
        SqliteDatabase db;
        db.Open(basePath, SqliteDatabase::OpenMode::ReadWrite);
        db.Exec("DROP TABLE wlist");
    }
    window->OriginalSource()->setText("дом");
    window->StartAnalizClick();
    ASSERT_TRUE(test::WaitFor([&] { return !window->Model().Busy() && boxes.Texts().size() == 4; }));
    // SQLite names the missing table in its error, so finding "wlist" in the box shows that the
    // cause reached the user.
    EXPECT_TRUE(boxes.Texts()[3].contains("wlist")) << boxes.Texts()[3].toStdString();
    closeActiveTab(main);
    EXPECT_EQ(order.faults, QStringList());
}
