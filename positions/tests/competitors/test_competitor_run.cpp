// The list loader and the search run against a loopback engine and the fake services.
#include "CompetitorFixture.h"
#include "foundation/formats/BinObjFile.h"
#include "foundation/ini/IniFile.h"
#include "foundation/secrets/SecretStrings.h"
#include "foundation/testsupport/ClosedPort.h"
#include "positions/competitors/CompetitorStrings.h"
#include "shell/services/ShellServices.h"

using namespace qx;
using namespace qx::test;

namespace {

// Runs the engine list loader and the search run end to end, with engine files in the fixture's
// folder and a loopback HTTP server as the search engine. A test routes canned pages and saves
// engine records first, then loads the model from those files, then runs a search, and at the end
// compares the model's rows, the view's recorded statuses and the server's request log. That order
// matters, because an engine changed after the load or a page routed after the run would have no
// part in the result. The loader and the run work in the background, so tests that drive them
// directly wait for a condition instead of reading results at once.
class CompetitorRun : public CompetitorFixture {
protected:
    void page(const QString &path, const QByteArray &lines)
    {
        m_engine.routeBody(path, "text/plain", lines);
    }
    // The request log grows through the whole test, so a test with several runs has to compare
    // counts before and after each one. Only paths starting with /search or /s2 count, which keeps
    // requests for icons and the like out of the number.
    int searches() const
    {
        int n = 0;
        for (const auto &r : m_engine.requests())
            if (r.path.startsWith("/search") || r.path.startsWith("/s2"))
                ++n;
        return n;
    }
};

TEST_F(CompetitorRun, LoaderTakesIncomingEnginesTheUserDoesNotHave)
{
    addEngine("Mine", "begin end.");
    QJsonObject theirs{{"host", "theirs.ru"}, {"script", "theirs"}};
    // Four incoming sections, each a different case: a name the user has in another letter case, a
    // new name, a new name with a damaged record, and a name of spaces only.
    ASSERT_TRUE(WriteWithStruct(folder() + "i_fposengines.bin",
                                {EngineSection("MINE", theirs), EngineSection("New", theirs),
                                 EngineSection("Broken", QJsonObject{{"bad_marker", 2}}), EngineSection("  ", theirs)}));
    TMemIniFile index(EngineIndexPath(enginesFile()));
    // The mark is made for exactly the script the incoming engine carries. If the loader left it
    // in place, the newly copied script would count as agreed to without the user being asked.
    SetEngineTrusted(index, "New", "theirs"); // left over from an engine of that name the user deleted
    ASSERT_TRUE(index.UpdateFile());
    ASSERT_TRUE(SaveFileAtomic(EngineIconPath("theirs.ru", folder()), IcoBytes()));
    load();
    // The four incoming sections and the user's own engine: 4 + 1 = 5.
    EXPECT_EQ(m_view.loadTotal, 5);
    // MINE gives way to the user's Mine, Broken has no readable record and the blank name is
    // dropped, so New and Mine are left, with the incoming engine first.
    ASSERT_EQ(m_model.EngineCount(), 2);
    EXPECT_EQ(m_model.Engine(0)->fName, "New");
    EXPECT_EQ(m_model.EngineRow(0)->ImageIndex, 1);
    EXPECT_EQ(m_model.Engine(1)->fName, "Mine");
    EXPECT_EQ(m_model.Engine(1)->fSourceData.fScript, "begin end."); // the user's version
    TbinObjFile user(enginesFile(), fmOpenRead);
    EXPECT_TRUE(user.SectionExists("New"));
    EXPECT_TRUE(user.SectionExists("Broken")); // copied, recorded, no row
    // Mine, New and Broken. The section with the blank name is not copied.
    EXPECT_EQ(user.GetSectionCount(), 3);
    EXPECT_FALSE(EngineTrusted(TMemIniFile(EngineIndexPath(enginesFile())), "New", "theirs"));

    // A second load brings the same rows and copies nothing more.
    EngineTreeModel again;
    // A fresh model and view, so that the rows counted below can come only from the files and not
    // from the first load.
    RecordingView view(again);
    TEnginesListLoader loader(&again, nullptr, &view, folder());
    loader.ProcessLoad();
    ASSERT_TRUE(WaitFor([&] { return loader.Finished(); }));
    EXPECT_EQ(again.EngineCount(), 2);
    EXPECT_EQ(TbinObjFile(enginesFile(), fmOpenRead).GetSectionCount(), 3);
}

TEST_F(CompetitorRun, LoaderDrivesTheMainWindowStatusStrip)
{
    // Writes each call down as one line of text, so that a single list comparison checks the
    // texts, the numbers and the order of the calls together.
    struct Sink : TLoadStatusSink {
        void Begin(const QString &text, int max, std::function<void()> stop) override
        {
            lines << QString("begin %1 %2").arg(text).arg(max);
            // The callback is not called here; it is only noted whether there is one. The empty
            // lambda given to the status object below is enough to make this true.
            bound = bool(stop);
        }
        void Progress(const QString &text, int position) override { lines << QString("%1 %2").arg(text).arg(position); }
        void End(const QString &text) override { lines << "end " + text; }
        QStringList lines;
        bool bound = false;
    } sink;
    addEngine("A", "begin end.");
    addEngine("B", "begin end.");
    EnginesLoadStatus status(&sink, [] {});
    TEnginesListLoader loader(&m_model, nullptr, &status, folder());
    loader.ProcessLoad();
    ASSERT_TRUE(WaitFor([&] { return loader.Finished(); }));
    // The maximum is 2 for two engines. Both list stages report position 0, and the engines then
    // count from 1, so the last position equals the maximum.
    EXPECT_EQ(sink.lines, (QStringList{"begin Подготовка к загрузке поисковиков.. 2",
                                       "Загрузка временного списка поисковиков.. 0",
                                       "Загрузка основного списка поисковиков.. 0", "Подготовка поисковика: A 1",
                                       "Подготовка поисковика: B 2", "end Загрузка завершена.."}));
    EXPECT_TRUE(sink.bound);
}

TEST_F(CompetitorRun, RowsWithUrlFormsValuesIconsAndMessages)
{
    // A result address on the loopback server itself, so that the site's icon can be fetched from
    // the /favicon.ico route below.
    const QString local = m_engine.url("/p");
    m_engine.routeBytes("GET", "/favicon.ico",
                        TFakeHttpService::response(200, "Content-Type: image/x-icon\r\n", IcoBytes()));
    // The route has the query as UTF-8 percent codes. The & inside the query must arrive as %26,
    // since a bare & would end the q parameter and the page would not be found.
    page("/search?q=%D0%BE%D0%BA%D0%BD%D0%B0%20%26%20%D0%B4%D0%B2%D0%B5%D1%80%D0%B8",
         "1|http://www.example.ru/|  Example  |0|0\n"
         "2|//Mysite.ru/a|Mine|0|1\n"
         "3|no-scheme.ru/x|Plain|0|0\n"
         "4|" + local.toUtf8() + "|Local|1|0\n"
         "3||nothing found|0|0\n");
    addEngine("Loop", kLinesScript);
    addEngine("Off", kLinesScript, "/never");
    setChecked("Off", false);
    load();
    runSearch("MySite.ru", "окна & двери");
    EXPECT_EQ(m_view.finalStatus, str::fc_run_done.Text());
    EXPECT_EQ(rows(0), (QStringList{"1 http://www.example.ru/ example cy120 pr4",
                                    "2 http://mysite.ru/a mine cy0 pr0 my",
                                    "3 http://no-scheme.ru/x plain cy0 pr0",
                                    "4 " + local + " local cy0 pr0",
                                    "message nothing found 3 img3"}));
    EXPECT_EQ(m_model.Result(0, 3)->ImageIndex, 1); // the site's icon
    // The icon's file name is the uppercase MD5 of the site address, port included, with a fixed
    // suffix. The extension is added after the uppercasing and stays lowercase.
    EXPECT_TRUE(QFile::exists(m_tmp.path() + "/projects/freeTemp/" +
                              MD5(QString("http://127.0.0.1:%1_testedfree").arg(m_engine.port())).toUpper() + ".ico"));
    // The site was entered as MySite.ru and reaches the script in lower case.
    EXPECT_TRUE(m_view.statuses.contains("q=%D0%BE%D0%BA%D0%BD%D0%B0%20%26%20%D0%B4%D0%B2%D0%B5%D1%80%D0%B8 site=mysite.ru"));
    EXPECT_TRUE(m_view.statuses.contains("Обработка URL: (ТиЦ) http://www.example.ru..."));
    ASSERT_EQ(m_view.links.size(), 1);
    EXPECT_EQ(m_model.Engine(0)->fCurrentQueryLink, m_view.links[0]);
    EXPECT_TRUE(m_view.links[0].endsWith("&seen"));
    EXPECT_EQ(m_model.ResultCount(1), 0);
    EXPECT_EQ(searches(), 1); // the unchecked engine was not asked

    // The next run starts with no rows of the last.
    page("/search?q=x", "1|http://a.ru/|A|0|0\n");
    runSearch("mysite.ru", "x");
    EXPECT_EQ(rows(0), QStringList{"1 http://a.ru/ a cy0 pr0"});
}

TEST_F(CompetitorRun, NoCheckedEngineEndsAtOnce)
{
    addEngine("A", kLinesScript);
    setChecked("A", false);
    load();
    runSearch();
    // Having nothing to do counts as a normal end, with the finished text and not the one for a
    // stopped run.
    EXPECT_EQ(m_view.finalStatus, "Анализ завершен..");
    EXPECT_EQ(searches(), 0);
}

TEST_F(CompetitorRun, FailuresEndTheRunAndKeepEarlierRows)
{
    page("/search?q=x", "1|http://a.ru/|A|0|0\n");
    addEngine("First", kLinesScript);
    // a port nothing listens on, held for the test
    const qx::test::ClosedPort closed;
    TEngineElementItem *dead = addEngine("Dead", kLinesScript);
    // The model is built from the files, so the changed link takes effect only once the engine is
    // saved, and before load().
    dead->fSourceData.fQueryLink = QStringLiteral("http://127.0.0.1:%1/s").arg(closed.Port());
    ASSERT_TRUE(dead->SaveEngine());
    load();
    runSearch("s.ru", "x");
    EXPECT_TRUE(m_view.finalStatus.startsWith("Ошибка: ")) << m_view.finalStatus.toStdString();
    EXPECT_EQ(rows(0), QStringList{"1 http://a.ru/ a cy0 pr0"});
}

// An engine whose own proxy password cannot be read back ends the run at that engine, naming it, the
// proxy and the cause; its page is never asked for, so no login goes out without its password.
TEST_F(CompetitorRun, AnEngineProxyPasswordThatCannotBeReadEndsTheRunNamingTheEngine)
{
    page("/search?q=x", "1|http://a.ru/|A|0|0\n");
    addEngine("First", kLinesScript);
    // The separate /s2 path tells this engine's requests apart from those of First in the check at
    // the end.
    TEngineElementItem *proxied = addEngine("Proxied", kLinesScript, "/s2?q=[query_text]");
    proxied->fSourceData.SetProxy({"127.0.0.1", "3128", "u", ""});
    // SetProxy takes a password of its own, so the damaged stored value is put in after it.
    proxied->fSourceData.SetStoredProxyPass("qxp1:AAAAdamaged");
    ASSERT_TRUE(proxied->SaveEngine());
    load();
    runSearch("s.ru", "x");
    const QString status = m_view.finalStatus;
    EXPECT_TRUE(status.startsWith("Ошибка: [Proxied] ") && status.contains("127.0.0.1:3128")
                && status.contains(qx::str::secret_value_damaged.Text()))
        << status.toStdString();
    EXPECT_EQ(rows(0), QStringList{"1 http://a.ru/ a cy0 pr0"});
    for (const auto &r : m_engine.requests())
        EXPECT_FALSE(r.path.startsWith("/s2")) << r.path.toStdString();
}

TEST_F(CompetitorRun, AScriptThatDoesNotCompileEndsTheRunWithItsText)
{
    page("/search?q=x", "1|http://a.ru/|A|0|0\n");
    addEngine("First", kLinesScript);
    addEngine("Broken", "uses POSINGINES; begin AddURLElement(; end.");
    addEngine("Later", kLinesScript);
    load();
    runSearch("s.ru", "x");
    EXPECT_FALSE(m_view.finalStatus.isEmpty());
    EXPECT_NE(m_view.finalStatus, str::fc_run_done.Text());
    EXPECT_TRUE(m_view.finalStatus.contains("Syntax error")) << m_view.finalStatus.toStdString();
    EXPECT_EQ(rows(0), QStringList{"1 http://a.ru/ a cy0 pr0"});
    // Index 2 is Later, which stands after the broken engine: the run ends there and does not go
    // on to the next engine.
    EXPECT_EQ(m_model.ResultCount(2), 0);
}

TEST_F(CompetitorRun, StopEndsAScriptThatNeverEnds)
{
    page("/search?q=x", "1|http://a.ru/|A|0|0\n");
    // The script adds its row before it starts to loop, so the row shows from outside that the
    // script is running.
    addEngine("Loop", "uses POSINGINES; begin AddURLElement(1, 'http://a.ru/', 'A', False, False); while True do ; end.");
    load();
    m_view.inputs = {"s.ru", "x", false};
    {
        TEnginePosterClass poster(&m_model, nullptr, &m_view, folder());
        poster.ProcessPost();
        // Stopping only after the row has appeared makes sure that a running script is
        // interrupted, not a run that has yet to reach it.
        ASSERT_TRUE(WaitFor([&] { return m_model.ResultCount(0) == 1; }));
        poster.ActionStop();
        ASSERT_TRUE(WaitFor([&] { return m_view.finished; }));
    }
    EXPECT_EQ(m_view.finalStatus, "Анализ прерван по принуждению..");
    // The row added before the stop is kept.
    EXPECT_EQ(m_model.ResultCount(0), 1);
}

TEST_F(CompetitorRun, StopDuringASlowResultPage)
{
    m_engine.addRoute({"GET", "/search?q=x", [](const auto &, const auto &send) {
                           send(TFakeHttpService::response(200, "", "1|http://a.ru/|A|0|0\n"));
                       }, 60000});
    addEngine("Slow", kLinesScript);
    load();
    m_view.inputs = {"s.ru", "x", false};
    {
        TEnginePosterClass poster(&m_model, nullptr, &m_view, folder());
        poster.ProcessPost();
        // Once the request has arrived the run is waiting for the page, which is the state the
        // stop has to break.
        ASSERT_TRUE(WaitFor([&] { return m_engine.requestCount() == 1; }));
        poster.Stop();
        ASSERT_TRUE(WaitFor([&] { return m_view.finished; }));
    }
    EXPECT_EQ(m_view.finalStatus, "Анализ прерван по принуждению..");
    EXPECT_EQ(m_model.ResultCount(0), 0);
}

TEST_F(CompetitorRun, UnreviewedScriptsRunOnlyWhenTheUserAgrees)
{
    page("/search?q=x", "1|http://a.ru/|A|0|0\n");
    addEngine("Known", kLinesScript);
    addEngine("Outside", kLinesScript, "/search?q=[query_text]", false);
    TEngineElementItem *changed = addEngine("Changed", kLinesScript);
    // One added space is enough: agreement holds for the exact script text, so the engine has to
    // be asked about again.
    changed->fSourceData.fScript = kLinesScript + " ";
    ASSERT_TRUE(changed->SaveEngine()); // changed since it was agreed to
    load();

    // The order of the cases matters. Cancel and No must leave both engines not agreed to, so that
    // the next case asks again; Yes records the agreement and so comes last. The searches are 0
    // for Cancel, 1 for No (Known alone) and 3 for Yes.
    struct Case {
        TrustAnswer answer;
        QStringList skipped;
        int searches;
        const char *status;
    } cases[] = {
        {TrustAnswer::Cancel, {}, 0, "Анализ прерван по принуждению.."},
        {TrustAnswer::No, {"Outside", "Changed"}, 1, "Анализ завершен.."},
        {TrustAnswer::Yes, {}, 3, "Анализ завершен.."},
    };
    for (const Case &c : cases) {
        m_view.answer = c.answer;
        m_view.asked.clear();
        m_view.skipped.clear();
        const int before = searches();
        runSearch("s.ru", "x");
        EXPECT_EQ(m_view.asked, (QStringList{"Outside", "Changed"}));
        EXPECT_TRUE(m_view.questions.last().contains("[Outside, Changed]"));
        EXPECT_EQ(m_view.skipped, c.skipped);
        EXPECT_EQ(searches() - before, c.searches);
        EXPECT_EQ(m_view.finalStatus, c.status);
        EXPECT_EQ(m_model.ResultCount(0), c.searches ? 1 : 0);
        EXPECT_EQ(m_model.ResultCount(2), c.answer == TrustAnswer::Yes ? 1 : 0);
    }
    // Agreed to once: the next run asks nothing.
    m_view.asked.clear();
    runSearch("s.ru", "x");
    EXPECT_TRUE(m_view.asked.isEmpty());
    TMemIniFile index(EngineIndexPath(enginesFile()));
    EXPECT_TRUE(EngineTrusted(index, "Changed", kLinesScript + " "));
}

// A hundred imported engines (or fifty thousand): the question names the first twenty and counts the rest, so it is
// read on one screen (it named every engine: a box taller than any screen).
TEST_F(CompetitorRun, TheTrustQuestionNamesAScreenfulOfEngines)
{
    QStringList names;
    for (int i = 0; i < 100; ++i) {
        names << QString("Engine%1").arg(i);
        addEngine(names.last(), kLinesScript, "/search?q=[query_text]", false);
    }
    load();
    m_view.answer = TrustAnswer::Cancel;
    runSearch("s.ru", "x");
    ASSERT_EQ(m_view.questions.size(), 1);
    const QString question = m_view.questions.last();
    EXPECT_EQ(m_view.asked, names) << "the run still knows every engine it asks about";
    // Engine0 to Engine19 are named, and the other 100 - 20 = 80 are given as a number.
    EXPECT_TRUE(question.contains("[" + names.mid(0, 20).join(", ") + ", ... и ещё 80]")) << question.toStdString();
    EXPECT_FALSE(question.contains("Engine20,"));
    EXPECT_LT(question.size(), 1000);
    EXPECT_EQ(m_view.finalStatus, "Анализ прерван по принуждению..");
}

} // namespace
