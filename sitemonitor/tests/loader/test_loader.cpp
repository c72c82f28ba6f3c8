// The monitor loader: default columns per language, the marker section, file order, bad ids, stopping.
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "sitemonitor/loader/FullParamsMonitorLoader.h"
#include "sitemonitor/loader/MonitorSiteSections.h"
#include "sitemonitor/loader/MonitorStrings.h"
#include "shell/sections/SiteSections.h"
#include "settings/SettingsStore.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/updates/EngineUpdatesList.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace {

// Fake section list for the loader. A call with allSites set changes the one total and ignores the
// name; otherwise the count of that name changes.
struct Sections : qx::MonitorSections {
    int loads = 0, all = 0;
    std::map<QString, int> named;
    void LoadList() override { ++loads; }
    void IncSectionCount(const QString &name, bool allSites) override { allSites ? ++all : ++named[name]; }
    void DecSectionCount(const QString &name, bool allSites) override { allSites ? --all : --named[name]; }
};

// Records the GUI-thread steps; a step may block to let a test stop the loader mid-way.
struct View : qx::MonitorLoaderView {
    // Steps in call order. DoStastus is not recorded, so the exact list compared in the first test
    // does not depend on status texts.
    QStringList calls;
    QString result;
    // The condition the tests wait for. FinishedLoad sets it last, so result and calls are filled
    // in by the time it is true.
    bool finished = false;
    // Empty unless a test sets it, and calling an empty std::function throws, hence the check in
    // DoStastus.
    std::function<void(const QString &)> onStatus;
    void PrepereToLoad() override { calls << "PrepereToLoad"; }
    void CreateSectionsList() override { calls << "CreateSectionsList"; }
    void CreateHeaderWorkSpace() override { calls << "CreateHeaderWorkSpace"; }
    void CreateURLList() override { calls << "CreateURLList"; }
    void TreeUpdateBegin() override { calls << "TreeUpdateBegin"; }
    void TreeUpdateEnd() override { calls << "TreeUpdateEnd"; }
    void DoStastus(const QString &text, int) override
    {
        if (onStatus)
            onStatus(text);
    }
    void FinishedLoad(const QString &text) override
    {
        calls << "FinishedLoad";
        result = text;
        finished = true;
    }
};

class Loader : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Sections sections;
    View view;
    // The slash is needed because file names are appended to this text directly, as in folder() +
    // "mClList.ini".
    QString folder() const { return dir.path() + "/"; }

    // Runs one whole load. The loader is local, so it must have finished before this returns. A
    // failed wait leaves just this helper; the calling test goes on to its own checks.
    void load(TURLListElements &sites, TColumnListElements &columns, bool russian)
    {
        TFullParamsMonitorLoader loader(&view, &sections, &sites, &columns, nullptr, nullptr, russian);
        loader.ProcessLoad();
        ASSERT_TRUE(qx::test::WaitFor([&] { return view.finished; }));
    }
    QStringList titles(const TColumnListElements &columns) const
    {
        QStringList out;
        for (int i = 0; i < columns.GetCount(); ++i)
            out << columns.GetColumn_2(i)->Title();
        return out;
    }
};

TEST_F(Loader, FirstStartCreatesTheDefaultColumnsOncePerLanguage)
{
    {
        TURLListElements sites(folder(), "", &sections);
        TColumnListElements columns(folder(), "");
        load(sites, columns, true);
        EXPECT_TRUE(view.result.isEmpty());
        EXPECT_EQ(titles(columns),
                  QStringList({"URL сайта", "Яндекс ТиЦ", "Google PageRank", "В каталоге Яндекс", "В каталоге DMOZ",
                               "Индекс Яндекс", "Индекс Google", "Ссылок с Яндекс", "Ссылок с Google",
                               "Домен продлен до"}));
        EXPECT_EQ(sites.GetCount(), 0);
        EXPECT_EQ(sections.loads, 1);
        EXPECT_EQ(view.calls, QStringList({"PrepereToLoad", "TreeUpdateBegin", "CreateSectionsList",
                                           "CreateHeaderWorkSpace", "CreateURLList", "TreeUpdateEnd",
                                           "FinishedLoad"}));
        // Positions count from 0, so 8 is the ninth title above, "Ссылок с Google", and FPosition
        // holds the same 8.
        TColumnListElement *links = columns.GetColumn_2(8);
        EXPECT_EQ(links->FAction, 10);
        EXPECT_EQ(links->FPosition, 8);
        EXPECT_TRUE(links->FDateDoubleIgnore);
        EXPECT_EQ(columns.GetColumn_2(0)->FBgColor, 0xF3F3F3);
        EXPECT_FALSE(columns.GetColumn_2(0)->FDateDoubleIgnore);
        EXPECT_EQ(columns.GetColumn_2(9)->FStringAction, 3);
        EXPECT_TRUE(columns.GetColumn_2(5)->FActiveInGraphPaint);
    }
    TMemIniFile ini(folder() + "mClList.ini");
    // The marker is written along with the defaults. Later starts find it and do not create them
    // again, even when the user has deleted each column; the next test covers that case.
    EXPECT_EQ(ini.ReadString("HSq", "h", ""), "1");
    // Ten column sections and the marker section make 11.
    EXPECT_EQ(ini.ReadSections().size(), 11);

    // The suffix gives the English lists files of their own, so the marker just written to
    // mClList.ini does not keep the English defaults from being created.
    TURLListElements sites(folder(), "_en", &sections);
    TColumnListElements columns(folder(), "_en");
    // Without a new view, finished would still be true from the first load and the wait would end
    // before the second had run.
    view = View();
    // An English interface's default columns take their sub-captions from the language file.
    qx::str::fm_col_value_caption.SetText("Value");
    // These texts are shared by the whole process. They are reset straight after the load, ahead
    // of the ASSERT below that could leave the test early.
    qx::str::fm_col_days_left_caption.SetText("Days left");
    load(sites, columns, false);
    qx::str::fm_col_value_caption.Reset();
    qx::str::fm_col_days_left_caption.Reset();
    EXPECT_EQ(columns.GetColumn_2(1)->FIntFontsFistrText, "Value");
    EXPECT_EQ(columns.GetColumn_2(9)->FIntFontsSecondText, "Days left");
    const QStringList en = titles(columns);
    ASSERT_EQ(en.size(), 10);
    EXPECT_EQ(en[3], "Alexa Rank");
    EXPECT_EQ(en[5], "Индекс Google"); // the built-in text while no English file is loaded
    EXPECT_EQ(en[6], "Index Yahoo");
    EXPECT_EQ(en[8], "Links from Yahoo");
    EXPECT_EQ(columns.GetColumn_2(3)->FSecondNumbPlus.color, 0x0000FF);
    EXPECT_EQ(columns.GetColumn_2(4)->FBgColor, 0xF9FAF5);
    EXPECT_EQ(columns.GetColumn_2(7)->FPosition, 7);
}

TEST_F(Loader, MarkerOnlyGivesNoColumnsAndFilesLoadInTheirOrder)
{
    const QString a = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", b = "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB";
    {
        QFile f(folder() + "mClList.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[HSq]\nh=1\n");
    }
    {
        QFile f(folder() + "mUlList.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // B stands before A, so sorting by id would put first.ru at index 0 and fail the test. The
        // middle name is not a list id: joined into a table path it would lead out of the monitor
        // folder, so the loader passes over it and reports it in SkippedIds.
        f.write(("[" + b + "]\nURL=second.ru\n[../../x]\nURL=evil\n[" + a + "]\nURL=first.ru\n").toUtf8());
    }
    TURLListElements sites(folder(), "", &sections);
    TColumnListElements columns(folder(), "");
    // Built here and not through load(), because SkippedIds is read from the loader after the run.
    TFullParamsMonitorLoader loader(&view, &sections, &sites, &columns, nullptr, nullptr, true);
    loader.ProcessLoad();
    ASSERT_TRUE(qx::test::WaitFor([&] { return view.finished; }));
    EXPECT_EQ(columns.GetCount(), 0);
    ASSERT_EQ(sites.GetCount(), 2);
    EXPECT_EQ(sites.GetURL(0)->URL(), "second.ru");
    EXPECT_EQ(sites.GetURL(1)->URL(), "first.ru");
    // The index counts loaded sites, so the section passed over between the two leaves no gap: 1,
    // not 2.
    EXPECT_EQ(sites.GetURL(1)->Index, 1);
    EXPECT_EQ(sections.all, 2);
    EXPECT_EQ(loader.SkippedIds(), QStringList({"../../x"}));
    EXPECT_FALSE(QFile::exists(folder() + "mDb/../../x.db"));
}

TEST_F(Loader, StopDuringLoadingGivesTheStopText)
{
    TURLListElements sites(folder(), "", &sections);
    TColumnListElements columns(folder(), "");
    auto loader = std::make_unique<TFullParamsMonitorLoader>(&view, &sections, &sites, &columns, nullptr, nullptr, true);
    // Stops the loader from inside its own status call, when it announces the columns and has not
    // yet reached the site list. The lambda holds the pointer by reference, so loader must be set
    // before ProcessLoad.
    view.onStatus = [&](const QString &text) {
        if (text == qx::str::fm_load_columns.Text())
            loader->Stop(false);
    };
    loader->ProcessLoad();
    ASSERT_TRUE(qx::test::WaitFor([&] { return view.finished; }));
    EXPECT_EQ(view.result, "Выполнение прервано по принуждению..");
    EXPECT_FALSE(view.calls.contains("CreateURLList"));
    // A stopped load still closes the tree update; otherwise the tree would stay in its updating
    // state.
    EXPECT_TRUE(view.calls.contains("TreeUpdateEnd"));

    // A loader that was never started ends at once when destroyed.
    View idle;
    auto never = std::make_unique<TFullParamsMonitorLoader>(&idle, &sections, &sites, &columns, nullptr, nullptr, true);
    never.reset();
    EXPECT_TRUE(idle.calls.isEmpty());
}

TEST_F(Loader, TheShellsSectionListIsLoadedAndCountsTheLoadedSites)
{
    const QString file = folder() + "mr_sectlist.bin";
    {
        TSiteSectionElements list(file);
        list.LoadList();
        ASSERT_NE(list.AddNewItem("Магазины", -1, 0, 0, true), nullptr);
        ASSERT_NE(list.AddNewItem("Блоги", -1, 0, 0, true), nullptr);
        ASSERT_TRUE(list.SaveList());
        // No counters are passed while the files are prepared, so the counts checked below come
        // from the load.
        TURLListElements sites(folder(), "", nullptr);
        for (const char *url : {"a.ru", "b.ru", "c.ru"}) {
            TURLListElement *site = sites.AddURL(url, QString(), true);
            ASSERT_TRUE(site->SaveData());
            // a.ru and b.ru go into the section and c.ru into none, which gives 3 sites in total,
            // 2 in "Магазины" and 0 in "Блоги".
            if (url[0] != 'c')
                site->SetNewSectionList({"Магазины"});
        }
    }
    TSiteSectionElements list(file);
    // Adapts the shell's list to the interface the loader counts through. It hides the fixture's
    // fake of the same name.
    qx::MonitorSiteSections sections(list);
    TURLListElements sites(folder(), "", &sections);
    TColumnListElements columns(folder(), "");
    TFullParamsMonitorLoader loader(&view, &sections, &sites, &columns, nullptr, nullptr, true);
    loader.ProcessLoad();
    ASSERT_TRUE(qx::test::WaitFor([&] { return view.finished; }));
    ASSERT_TRUE(view.result.isEmpty()) << view.result.toStdString();
    ASSERT_EQ(sites.GetCount(), 3);
    ASSERT_NE(list.SpecialItem(), nullptr);
    EXPECT_EQ(list.SpecialItem()->fCount, 3);
    ASSERT_NE(list.GetExistsItem("Магазины", -1), nullptr);
    EXPECT_EQ(list.GetExistsItem("Магазины", -1)->fCount, 2);
    EXPECT_EQ(list.GetExistsItem("Блоги", -1)->fCount, 0);
}

TEST_F(Loader, UpdateDatesAreFetchedWhenTheWindowAsksForThem)
{
    qx::TFakeHttpService server;
    server.routeBody(QStringLiteral("/quorvex/update/updates.php"), "text/xml",
                     "<updates><update name=\"google\">01.03.2024</update><update name=\"yacy\">02.03.2024</update>"
                     "<update name=\"yasearch\">09.03.2024</update><update name=\"yadir\">05.03.2024</update></updates>");
    qx::TSettingsStore store(folder() + "dataparam.ini");
    store.SetEndpoint(QStringLiteral("UpdateServer"), server.url());
    qx::TSettingsStore::SetInstance(&store);
    // The list's today is fixed at 10.03.2024, a day after the newest date in the answer, so the
    // result does not depend on when the test runs.
    TEngineUpdatesList dates(folder() + "updlist.ini", [] { return QDate(2024, 3, 10); });
    TURLListElements sites(folder(), "", &sections);
    TColumnListElements columns(folder(), "");
    // The other tests pass nullptr where this one passes the dates list, which the load then
    // fills.
    TFullParamsMonitorLoader loader(&view, &sections, &sites, &columns, &dates, nullptr, true);
    loader.ProcessLoad();
    const bool finished = qx::test::WaitFor([&] { return view.finished; });
    // The store is a local object, so the global pointer to it is cleared before the first ASSERT
    // that could end the test and leave it dangling.
    qx::TSettingsStore::SetInstance(nullptr);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(view.result.isEmpty()) << view.result.toStdString();
    // One answer carries the dates of the four engines, so one request is enough.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(dates.GP, "01.03.2024");
    EXPECT_EQ(dates.YD, "05.03.2024");
}

TEST(LoaderPos, GetPosX)
{
    // The total comes first, then the position: 3 of 6 is 50 percent and 1 of 3 is 33. A total of
    // 0 gives 100 instead of a division by zero.
    EXPECT_EQ(TFullParamsMonitorLoader::GetPosX(6, 3), 50);
    EXPECT_EQ(TFullParamsMonitorLoader::GetPosX(0, 1), 100);
    EXPECT_EQ(TFullParamsMonitorLoader::GetPosX(3, 1), 33);
}

} // namespace
