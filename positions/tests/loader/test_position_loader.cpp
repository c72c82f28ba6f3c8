// The position monitor's loader over a data folder and the fake region sources: the default columns in
// both languages, an existing column list, a stop during the Yandex region list, the sites with their
// queries, bad sections, closing during a load; and the section tab rules.
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "positions/loader/PositionMonitorLoader.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/regions/YandexRegionImporter.h"
#include "settings/SettingsStore.h"
#include "shell/sections/SiteSections.h"
#include "web/tests/fakes/FakeServices.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stands in for the window and writes down the loader's calls in the order they arrive, so that a
// test can compare the whole sequence.
struct RecordingView : qx::PositionLoaderView {
    QStringList steps;
    QStringList statuses;
    QString error;
    bool finished = false;
    void PrepereToAction() override { steps << "prepare"; }
    void CreateSectionsList() override { steps << "sections"; }
    void CreateHeaderWorkSpace() override { steps << "header"; }
    void CreateURLsList() override { steps << "urls"; }
    void TreeUpdateBegin() override { steps << "begin"; }
    // A stopped load is told apart by its last step, "end stopped" in place of "end".
    void TreeUpdateEnd(bool running) override { steps << (running ? "end" : "end stopped"); }
    void DoURLStatus(const QString &text, int percent) override { statuses << QStringLiteral("%1 %2").arg(text).arg(percent); }
    void FinishedAction(const QString &e) override
    {
        // The error is stored before finished is raised, because the tests wait for finished and
        // then read the error.
        error = e;
        finished = true;
    }
};

class PositionLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        qputenv("QUORVEX_HOME", m_tmp.path().toUtf8());
        m_store = std::make_unique<qx::TSettingsStore>(m_tmp.path() + "/dataparam.ini");
        qx::TSettingsStore::SetInstance(m_store.get());
        // The region endpoints are registered before the fakes are applied to the same store.
        qx::RegisterRegionEndpoints(*m_store);
        QString error;
        ASSERT_TRUE(m_fakes.LoadFixtures(QX_SOURCE_DIR "/web/tests/fakes/fixtures", &error)) << error.toStdString();
        m_fakes.Apply(*m_store);
        // Made here because one test writes a list file before any loader has run, and opening a
        // file does not create its folder.
        QDir().mkpath(folder());
    }
    // The loader goes first, since it works on the lists through plain pointers. The sites go
    // before the sections they were given, and the global settings pointer is cleared before the
    // store itself is destroyed.
    void TearDown() override
    {
        m_loader.reset();
        m_sites.reset();
        m_columns.reset();
        m_sections.reset();
        qx::TSettingsStore::SetInstance(nullptr);
    }
    QString folder() const { return m_tmp.path() + "/projects/engines/"; }
    // Part of the list file names, so both languages can keep their own lists in one folder:
    // mr_sectlist.bin and mr_sectlist_en.bin.
    QString suffix() const { return m_english ? QStringLiteral("_en") : QString(); }
    // Replaces all lists with new, unloaded ones over the same folder, in the order of TearDown.
    // What a test sees after a following load can then come only from the files. Pointers to
    // columns or sites taken earlier are dead after this call.
    void open()
    {
        m_loader.reset();
        m_sites.reset();
        m_columns.reset();
        m_sections = std::make_unique<TPositionMonitorSections>(folder() + "mr_sectlist" + suffix() + ".bin");
        m_columns = std::make_unique<TPositionColumnListElements>(folder(), suffix());
        m_sites = std::make_unique<TPositionURLListElements>(folder(), suffix(), m_sections.get());
    }
    void start()
    {
        open();
        // Cleared only after open() has ended the previous loader, which reports to the same view.
        m_view = RecordingView();
        m_loader = qx::MakeWorker<TPositionMonitorLoader>(&m_view, nullptr, m_sites.get(), m_columns.get(), nullptr,
                                                          m_sections.get(), m_english);
        m_loader->ProcessAction();
    }
    // Starts the loader on a first start whose Yandex region list never answers; returns once it is asked.
    void startWithTheYandexListStalled()
    {
        qx::TFakeHttpService::Route r;
        r.target = "/geoselectorData.xml";
        // The request is accepted but gets no answer, which holds the loader inside the Yandex
        // step for as long as the test needs.
        r.stall = true;
        m_slow.addRoute(r);
        // Set before the start, so that the loader's request goes to the stalled service instead
        // of the fake one.
        m_store->SetEndpoint("regions.yandex", m_slow.address());
        start();
        // Without this wait a stop could come before the request, and the columns made up to then
        // would depend on timing.
        ASSERT_TRUE(qx::test::WaitFor([&] { return m_slow.requestCount() > 0; }));
    }
    // Runs a whole load and joins the thread after the view has been told, so the lists can be
    // read without the loader still working on them.
    void load()
    {
        start();
        ASSERT_TRUE(qx::test::WaitFor([&] { return m_view.finished; }));
        m_loader->WaitFor();
    }
    struct Col {
        QString name;
        int type, engine, position;
        bool visible;
        int width, regions;
        bool operator==(const Col &) const = default;
    };
    // Flattens the columns in list order, with the regions reduced to their number; regionNames()
    // gives the names where they matter.
    std::vector<Col> columns() const
    {
        std::vector<Col> list;
        for (int i = 0; i < m_columns->GetCount(); ++i) {
            const TPositionColumnListElement *c = m_columns->GetColumn(i);
            list.push_back({c->Text, c->ColumnType, c->EngineType, c->Position, c->Visible, c->Width,
                            int(c->Regions.GetCount())});
        }
        return list;
    }
    // An unknown column gives an empty list, because the loop tests the pointer before it asks for
    // the count.
    QStringList regionNames(const QString &column) const
    {
        QStringList names;
        const TPositionColumnListElement *c = m_columns->GetColumn(column, -1);
        for (int i = 0; c && i < c->Regions.GetCount(); ++i)
            names << static_cast<TPositionRegionItem *>(c->Regions.GetItem(i))->Text;
        return names;
    }

    // The folder is declared first and the loader last, so even without TearDown the loader would
    // be destroyed before the lists, view, services and folder it may use.
    QTemporaryDir m_tmp;
    std::unique_ptr<qx::TSettingsStore> m_store;
    qx::TFakeServices m_fakes;
    qx::TFakeHttpService m_slow;
    bool m_english = false;
    std::unique_ptr<TPositionMonitorSections> m_sections;
    std::unique_ptr<TPositionColumnListElements> m_columns;
    std::unique_ptr<TPositionURLListElements> m_sites;
    RecordingView m_view;
    qx::WorkerPtr<TPositionMonitorLoader> m_loader;
};


TEST_F(PositionLoader, FirstStartMakesTheDefaultColumnsOfTheLanguageAndKeepsThem)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // python3 reads the files back as a child process
    using C = std::vector<std::tuple<QString, int, int, int, bool, int, int>>;
    // The fields are name, type, engine, position, visible, width and number of regions. Both
    // languages give six columns with the same captions for the shared ones. In English there is
    // no Yandex column, Google moves from position 4 to 3 with five regions, and Yahoo takes
    // position 4 with three.
    const struct {
        bool english;
        C expected;
    } cases[] = {
        {false,
         {{"Поисковый запрос", 0, 0, 0, true, 220, 0},
          {"Яндекс ТиЦ", 2, 0, 1, false, 73, 0},
          {"Google PageRank", 2, 0, 2, false, 80, 0},
          {"Яндекс", 1, 2, 3, true, 230, 4}, // any region and the three named ones
          {"Google", 1, 3, 4, true, 230, 4},
          {"Домен продлен до", 3, 0, 5, true, 130, 0}}},
        {true,
         {{"Поисковый запрос", 0, 0, 0, true, 220, 0},
          {"Яндекс ТиЦ", 2, 0, 1, false, 73, 0},
          {"Google PageRank", 2, 0, 2, false, 80, 0},
          {"Google", 1, 3, 3, true, 230, 5}, // any region first, then the English list
          {"Yahoo", 1, 5, 4, true, 230, 3},
          {"Домен продлен до", 3, 0, 5, true, 130, 0}}},
    };
    for (const auto &c : cases) {
        // Selects the file suffix as well, so the English pass does not find the columns the first
        // pass stored.
        m_english = c.english;
        for (int pass = 0; pass < 2; ++pass) { // made, then read back from the files
            load();
            EXPECT_TRUE(m_view.error.isEmpty()) << m_view.error.toStdString();
            C got;
            for (const Col &col : columns())
                got.emplace_back(col.name, col.type, col.engine, col.position, col.visible, col.width, col.regions);
            EXPECT_EQ(got, c.expected) << "english " << c.english << " pass " << pass;
        }
    }
    m_english = false;
    // Opens the lists again without a loader, so the checks below see the stored values and not
    // something completed during a load.
    open();
    (void)m_columns->LoadList();
    EXPECT_EQ(regionNames("Яндекс"),
              QStringList({"Любой регион", "Москва", "Санкт-Петербург", "Екатеринбург"}));
    const TPositionColumnListElement *yandex = m_columns->GetColumn("Яндекс", -1);
    EXPECT_EQ(yandex->Fonts[0].color, 0x0454BF);
    // Tests only the lowest style bit, so other bits may be set without failing.
    EXPECT_EQ(yandex->Fonts[1].style & 1, 1);
    EXPECT_TRUE(yandex->ActiveInGraphPaint);
    EXPECT_EQ(m_columns->GetColumn("Поисковый запрос", -1)->SubTexts[0], "Ключевые слова запроса");
    EXPECT_EQ(m_columns->GetColumn("Домен продлен до", -1)->BorderLine, 1);
    TMemIniFile ini(folder() + "mClList.ini");
    // The marker that the list has been set up. The next test shows its effect: with it, an empty
    // list gets no default columns.
    EXPECT_EQ(ini.ReadString("HSq", "h", ""), "1");
    // A column's values are stored under its id as the section name. The default of -1 would stand
    // out if the key were missing.
    EXPECT_EQ(ini.ReadInteger(yandex->ID, "GraphColor", -1), yandex->GraphColor);
    // A reader of the typed values written apart from ours reads the Yandex column's regions file.
    QProcess py;
    // The script expects a marker and two texts, then a region count, then for each region a
    // marker, a name and a code. A text is a little-endian 32-bit length followed by that many
    // bytes of UTF-8. The closing assert demands that the file ends there, so extra bytes fail as
    // well as missing ones.
    py.start("/usr/bin/python3",
             {"-c",
              "import struct, sys\n"
              "MARK = bytes([0x08,0xAC,0x1C,0x5A,0x64,0x3B,0xDF,0xC7,0x00,0x40])\n"
              "d = open(sys.argv[1], 'rb').read(); p = 0\n"
              "def mark():\n"
              "    global p; assert d[p:p+10] == MARK; p += 10\n"
              "def num(f):\n"
              "    global p; v = struct.unpack_from('<' + f, d, p)[0]; p += struct.calcsize(f); return v\n"
              "def text():\n"
              "    global p; n = num('i'); v = d[p:p+n].decode('utf-8'); p += n; return v\n"
              "mark(); text(); text()\n"
              "for i in range(num('I')):\n"
              "    mark(); name = text(); code = text(); print(name + '=' + code)\n"
              "assert p == len(d)\n",
              yandex->RegionsFileName()});
    ASSERT_TRUE(py.waitForFinished(60000));
    // A failed assert in the script ends python3 with a non-zero code, and its error output
    // becomes the message here.
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // The entry for any region has no code, so its line ends at the equals sign. Empty parts are
    // skipped because the output ends with a line break.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({"Любой регион=", "Москва=213", "Санкт-Петербург=2", "Екатеринбург=54"}));
}

TEST_F(PositionLoader, AListOfOnlyTheMarkerStaysEmpty)
{
    QFile f(folder() + "mClList.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The marker alone, without any column section: the list counts as set up and empty, not as a
    // first start.
    f.write("[HSq]\nh=1\n");
    f.close();
    load();
    EXPECT_TRUE(m_view.error.isEmpty());
    EXPECT_EQ(m_columns->GetCount(), 0);
    // The full sequence of a load that ran to its end; the lists are built between the begin and
    // end of the tree update.
    EXPECT_EQ(m_view.steps, QStringList({"prepare", "begin", "sections", "header", "urls", "end"}));
}

TEST_F(PositionLoader, AStopDuringTheYandexListEndsTheDefaultsThere)
{
    startWithTheYandexListStalled();
    m_loader->Stop(false);
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_view.finished; }));
    m_loader->WaitFor();
    // A stop is reported with an error text, so it cannot be taken for a complete load.
    EXPECT_FALSE(m_view.error.isEmpty());
    EXPECT_EQ(m_view.steps.last(), "end stopped");
    open();
    (void)m_columns->LoadList();
    QStringList names;
    for (const Col &c : columns())
        names << c.name;
    // What was made before the stop stays stored. The Yandex column was already there when its
    // region list was requested, while Google and the domain column, which come later, are
    // missing.
    EXPECT_EQ(names, QStringList({"Поисковый запрос", "Яндекс ТиЦ", "Google PageRank", "Яндекс"}));
    // Any region is added without the download; the three named regions depended on the answer
    // that never came.
    EXPECT_EQ(regionNames("Яндекс"), QStringList({"Любой регион"}));
}

TEST_F(PositionLoader, SitesComeWithTheirQueriesAndBadSectionsAreSkippedAndListed)
{
    load(); // the defaults
    // A copy of the id, because the site object goes away with its list before the second load.
    QString id;
    {
        TPositionURLListElement *site = m_sites->AddURL("example.ru", QString(), true);
        id = site->ID;
        site->AddNewQuery("купить слона");
        site->AddNewQuery("слон");
        EXPECT_TRUE(site->SaveData());
    }
    // The loader and lists are dropped before the files are edited, so none of them is still open
    // on the old content.
    m_loader.reset();
    m_sites.reset();
    m_columns.reset();
    for (const char *file : {"mClList.ini", "mUlList.ini"}) {
        QFile f(folder() + file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // The same section goes into both the column list and the site list. Its name serves as
        // the id, and one holding a path is skipped.
        f.write("\n[../x]\nName=evil\n");
    }
    load();
    EXPECT_TRUE(m_view.error.isEmpty());
    ASSERT_EQ(m_sites->GetCount(), 1);
    EXPECT_EQ(m_sites->GetURL(0)->ID, id);
    EXPECT_EQ(m_sites->GetURL(0)->Queries.size(), 2u);
    EXPECT_EQ(m_columns->GetCount(), 6);
    // One entry from each of the two lists. The six columns and the one site are still loaded, so
    // a bad section does not end the reading.
    EXPECT_EQ(m_loader->SkippedIds(), QStringList({"../x", "../x"}));
    EXPECT_TRUE(m_view.statuses.contains("Загрузка завершена 100"));
}

TEST_F(PositionLoader, ClosingDuringALoadStopsAndWaits)
{
    startWithTheYandexListStalled();
    m_loader.reset(); // the window's close: the loader ends before the lists go
    m_sites.reset();
    m_columns.reset();
    // Checked without any wait: destroying the loader must stop the stalled request, join the
    // thread and deliver the final report before it returns.
    EXPECT_TRUE(m_view.finished);
    EXPECT_FALSE(m_view.error.isEmpty()); // never reported as loaded
}

TEST(PositionSectionTabs, InsertionAndActiveTab)
{
    // A stored index from 0 up to the tab count is used as it is, so 3 of 3 inserts at the end.
    // Anything outside that range, such as 7 or -1 with three tabs, also goes to the end.
    const struct {
        int stored, count, expected;
    } inserts[] = {{0, 0, 0}, {0, 3, 0}, {2, 3, 2}, {3, 3, 3}, {7, 3, 3}, {-1, 3, 3}};
    for (const auto &c : inserts)
        EXPECT_EQ(qx::SectionTabInsertIndex(c.stored, c.count), c.expected) << c.stored << " of " << c.count;
    // No tabs give -1, and a single tab is active whatever was saved. With three tabs the valid
    // indexes are 0 to 2, so 3 and 5 fall back to the first tab, while a saved -1 stays -1 and
    // leaves none active.
    const struct {
        int count, saved, expected;
    } actives[] = {{0, 0, -1}, {1, 5, 0}, {1, -1, 0}, {3, 5, 0}, {3, 3, 0}, {3, 2, 2}, {3, -1, -1}};
    for (const auto &c : actives)
        EXPECT_EQ(qx::SectionActiveTab(c.count, c.saved), c.expected) << c.saved << " of " << c.count;
}

} // namespace
