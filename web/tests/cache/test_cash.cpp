/*
 * Exercises the on-disk cache and the global error log against real files in a temporary folder.
 * The cache tests repeat one cycle: a cache is started on a chosen day, used and destroyed, then
 * another is started on the same folder, so that what survives is what reached the files. Short
 * values are checked through the table iData.db, long texts through .inc files with sIndex.ini,
 * and option settings through index.ini and index2.ini. Two tests add threads, one while the
 * loader runs and one while a long text is rewritten. The last test needs no folder, but works on
 * static state of the log class that outlives it.
 */
#include "foundation/formats/Dbf.h"
#include "foundation/ini/IniFile.h"
#include "web/cache/CashClass.h"
#include "web/cache/GlobalErrorsLogList.h"
#include "web/cache/VariableListClass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

// The fixed "today" of the tests. The date strings written and expected below, such as 10.03.2024,
// are worked out from it, so moving it means changing them too.
const QDate kDay0(2024, 3, 10);

class CashTest : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    // The trailing slash matters: file names are appended to this path directly.
    QString folder() const { return m_tmp.path() + "/cash/"; }
    // The cache's constructor throws when its folder is missing, so the folder must exist before a
    // test starts one.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder())); }

    // A cache as the program starts it on `day` (days after kDay0): options read, load run to its end.
    std::unique_ptr<TCashClass> start(int day)
    {
        // The clock captures `day` by value, because the cache keeps using it after this function
        // has returned.
        auto cache = std::make_unique<TCashClass>(folder(), [day] { return kDay0.addDays(day); });
        cache->LoadOptList();
        cache->LoadCash();
        // EXPECT rather than ASSERT: the ASSERT macros return without a value, which does not
        // compile in a function that returns one.
        EXPECT_TRUE(cache->WaitLoaded());
        return cache;
    }
    // Records of iData.db as the table holds them, deleted ones included.
    QStringList records(bool withDeleted = false)
    {
        // Opens the table on its own, apart from any cache, so the result shows what is in the
        // file and not what a cache holds in memory.
        TDBF t;
        t.SetTableName(folder() + "iData.db");
        t.Open();
        QStringList out;
        // Records and fields are both numbered from 1.
        for (int r = 1; r <= t.RecordCount(); ++r) {
            t.GoToRecord(r);
            if (t.GetDeleteStatus() && !withDeleted)
                continue;
            out << t.GetFieldData(1) + "|" + t.GetFieldData(2) + "|" + t.GetFieldData(3) + "|" + t.GetFieldData(4);
        }
        t.Close();
        return out;
    }
    // Puts a record into the table past the cache's own checks, so that a test can plant dates and
    // options that WriteToCash would not produce. The tests call it while no cache is alive and
    // let the next start judge the record.
    void appendRecord(const QString &id, const QString &key, const QString &value, const QString &date)
    {
        TDBF t;
        t.SetTableName(folder() + "iData.db");
        t.Open();
        t.Append();
        t.SetFieldData(1, id);
        t.SetFieldData(2, key);
        t.SetFieldData(3, value);
        t.SetFieldData(4, date);
        t.Post();
        t.Close();
    }
};

TEST_F(CashTest, MissingFolderIsFatal)
{
    try {
        TCashClass cache(m_tmp.path() + "/nowhere/");
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Критическая ошибка! Путь к папке проекта неверен!");
        EXPECT_EQ(QString::fromUtf8(e.what()), TCashClass::FatalPathMessage());
    }
}

// Writes on day 0, then restarts the cache on each of the days 0 to 6. A value is found up to and
// including day `keepDays` and missed from the next one: sites_count_ip, kept 1 day, is a hit on
// days 0 and 1 and a miss on day 2.
TEST_F(CashTest, ValuesOverRestartsFromDayDToDPlus3)
{
    const QString userId = "9F86D081884C7D659A2FEAA0C55AD015"; // upper case, table-level values
    {
        auto cache = start(0);
        // SaveOptList is not called in this test, yet the later starts must still know the option,
        // or its value would be dropped as belonging to none.
        ASSERT_TRUE(cache->AddNewOptionUser("Script value", userId, 2));
        cache->WriteToCash("HOSTMD5", "yandex_cy", "120", false);
        cache->WriteToCash("HOSTMD5", "sites_count_ip", "7", false);
        cache->WriteToCash("HOSTMD5", userId, "42", false);
        cache->WriteToCash("HOSTMD5", "whois_domain", "  Domain: example\r\n", true);
        cache->WriteToCash("HOSTMD5", "geo_pos_server", "RU", true);
    }
    struct Case {
        const char *identifier;
        bool longText;
        const char *value;
        int keepDays;
    };
    const Case cases[] = {
        {"yandex_cy", false, "120", 2},
        {"sites_count_ip", false, "7", 1},
        {"9F86D081884C7D659A2FEAA0C55AD015", false, "42", 2},
        {"whois_domain", true, "  Domain: example\r\n", 5}, // long texts come back as written
        {"geo_pos_server", true, "RU", 3},
    };
    // The longest keeping time is 5 days, so day 6 is the first start at which nothing is left.
    // The checks after the loop depend on it.
    for (int day = 0; day <= 6; ++day) {
        auto cache = start(day);
        for (const Case &c : cases) {
            QString value;
            const bool found = cache->GetFromCash("HOSTMD5", c.identifier, value, c.longText);
            EXPECT_EQ(found, day <= c.keepDays) << c.identifier << " day " << day;
            if (found)
                EXPECT_EQ(value, c.value) << c.identifier;
        }
    }
    EXPECT_TRUE(records(true).isEmpty()); // packed away at the end of the run that marked them
    EXPECT_FALSE(QFile::exists(folder() + TCashClass::BuildHash("whois_domain", "HOSTMD5") + ".inc"));
    TMemIniFile sIndex(folder() + "sIndex.ini");
    EXPECT_TRUE(sIndex.ReadSections().isEmpty());
}

TEST_F(CashTest, LoadKeepsOrDropsRecordsByTheirState)
{
    { start(0); } // creates iData.db
    appendRecord("yandex_cy", "FUTURE", "1", "12.03.2024");   // after today: dropped
    appendRecord("no_such_option", "K", "2", "10.03.2024");  // option gone: dropped
    appendRecord("yandex_cy", "BADDATE", "3", "32/13/24");   // unreadable: stays, not loaded
    appendRecord("YANDEX_CY", "ISO", "4", "2024-03-09");      // ISO date, any case: loaded
    appendRecord("google_pr", "OFF", "5", "10.03.2024");     // option switched off: dropped
    // Neighbours sharing a kind or a date are each judged by their own kind and date.
    appendRecord("yandex_cy", "OLD1", "6", "01.03.2024");       // too old: dropped
    appendRecord("yandex_cy", "NEW", "7", "10.03.2024");        // loaded
    appendRecord("yandex_cy", "OLD2", "8", "01.03.2024");       // dropped
    appendRecord("sites_count_ip", "SAME", "9", "09.03.2024");  // kept a day: dropped
    appendRecord("yandex_cy", "SAME", "10", "09.03.2024");      // kept two days: loaded
    {
        // Options are read at the start, so google_pr has to be switched off in the file before
        // the next cache is made.
        TMemIniFile index(folder() + "index.ini");
        index.WriteBool("google_pr", "Use", false);
        ASSERT_TRUE(index.UpdateFile());
        TMemIniFile sIndex(folder() + "sIndex.ini");
        sIndex.WriteString("ABC", "Iden", "deleted_user_option"); // no option: kept
        sIndex.WriteString("DEF", "Iden", "whois_domain");        // no date: kept
        ASSERT_TRUE(sIndex.UpdateFile());
        QFile f(folder() + "ABC.inc");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        // Today is now 11.03.2024. A record of 09.03.2024 is two days old: within the two days of
        // yandex_cy, past the one day of sites_count_ip.
        auto cache = start(1);
        QString v;
        EXPECT_FALSE(cache->GetFromCash("FUTURE", "yandex_cy", v, false));
        EXPECT_FALSE(cache->GetFromCash("BADDATE", "yandex_cy", v, false));
        EXPECT_TRUE(cache->GetFromCash("ISO", "yandex_cy", v, false));
        EXPECT_EQ(v, "4");
        EXPECT_FALSE(cache->GetFromCash("OFF", "google_pr", v, false));
        for (const char *key : {"OLD1", "OLD2"})
            EXPECT_FALSE(cache->GetFromCash(key, "yandex_cy", v, false)) << key;
        EXPECT_FALSE(cache->GetFromCash("SAME", "sites_count_ip", v, false));
        EXPECT_TRUE(cache->GetFromCash("SAME", "yandex_cy", v, false));
        EXPECT_EQ(v, "10");
        // The rows in memory are ISO, NEW and the yandex_cy one of SAME. BADDATE stays in the file
        // without being loaded, which is why the table below has four records.
        EXPECT_EQ(cache->RowCount(), 3);
    }
    // Deleted records are asked for as well, so this proves that the dropped ones are gone from
    // the file and not just marked.
    EXPECT_EQ(records(true), QStringList({"yandex_cy|BADDATE|3|32/13/24", "YANDEX_CY|ISO|4|2024-03-09",
                                          "yandex_cy|NEW|7|10.03.2024", "yandex_cy|SAME|10|09.03.2024"}));
    TMemIniFile sIndex(folder() + "sIndex.ini");
    EXPECT_EQ(sIndex.ReadSections(), QStringList({"ABC", "DEF"}));
    EXPECT_TRUE(QFile::exists(folder() + "ABC.inc"));
}

// A long-text entry of the index names its file by its hash: an entry whose name is no hash (an edited
// index) that expires takes no file with it, least of all one outside the cache folder.
TEST_F(CashTest, AnExpiredLongTextEntryRemovesOnlyAFileNamedByItsHash)
{
    { start(0); }
    // The file that the section name "../outside" would lead to: the cache folder is cash/ inside
    // the temporary folder, so cash/../outside.inc is this one.
    const QString outside = m_tmp.path() + "/outside.inc";
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    const QString hash = TCashClass::BuildHash("whois_domain", "HOSTMD5");
    {
        QFile f(folder() + hash + ".inc");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        TMemIniFile sIndex(folder() + "sIndex.ini");
        for (const QString &section : {QString("../outside"), hash}) {
            sIndex.WriteString(section, "Iden", "whois_domain");
            // 69 days before kDay0, far beyond the 5 days of whois_domain, so both entries expire
            // at the next start.
            sIndex.WriteString(section, "Date", "01.01.2024");
        }
        ASSERT_TRUE(sIndex.UpdateFile());
    }
    { start(0); }
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists(folder() + hash + ".inc"));
    // Both entries leave the index, the one with the odd name too; the difference lies only in
    // which file is removed.
    EXPECT_TRUE(TMemIniFile(folder() + "sIndex.ini").ReadSections().isEmpty());
}

TEST_F(CashTest, LookupAndWriteRules)
{
    auto cache = start(0);
    EXPECT_TRUE(cache->TableOpen());
    QString v = "stale";
    cache->WriteToCash("K", "yandex_cy", "1", false);
    cache->WriteToCash("K", "Yandex_CY", "2", false); // appended, the first still wins
    EXPECT_TRUE(cache->GetFromCash("K", "YANDEX_cy", v, false));
    EXPECT_EQ(v, "1");
    EXPECT_FALSE(cache->GetFromCash("k", "yandex_cy", v, false)); // keys compare with case
    // A miss clears the output argument: the "1" of the hit before it must not remain.
    EXPECT_TRUE(v.isEmpty());
    cache->WriteToCash("  ", "yandex_cy", "3", false);
    cache->WriteToCash("K2", " ", "3", false);
    EXPECT_FALSE(cache->GetFromCash(" ", "yandex_cy", v, false));
    // Too wide for its column: kept in memory, never written as a half-filled record.
    const QString wide(66, 'x');
    cache->WriteToCash("WIDE", "yandex_cy", wide, false);
    EXPECT_TRUE(cache->GetFromCash("WIDE", "yandex_cy", v, false));
    EXPECT_EQ(v, wide);
    // The two rows of K and the wide one. The writes with a blank key or a blank identifier added
    // nothing.
    EXPECT_EQ(cache->RowCount(), 3);
    // Read while the cache is still open, so the records must already be in the file by now.
    EXPECT_EQ(records(), QStringList({"yandex_cy|K|1|10.03.2024", "yandex_cy|K|2|10.03.2024"}));

    // Switching the cache off makes lookups miss and writes do nothing, but the rows already in
    // memory stay, as the unchanged count of 3 shows.
    cache->SetfUseCash(false);
    cache->WriteToCash("OFF", "yandex_cy", "9", false);
    cache->WriteToCash("OFF", "whois_domain", "9", true);
    EXPECT_FALSE(cache->GetFromCash("K", "yandex_cy", v, false));
    EXPECT_EQ(cache->RowCount(), 3);
    EXPECT_FALSE(QFile::exists(folder() + TCashClass::BuildHash("whois_domain", "OFF") + ".inc"));
    cache->SaveOptList();
    TMemIniFile index(folder() + "index.ini");
    // The default is true, so a key that was never written fails the check as well.
    EXPECT_FALSE(index.ReadBool("host", "use", true));
}

TEST_F(CashTest, OptionsAddDeleteAndSave)
{
    {
        auto cache = start(0);
        // The built-in options take the indexes 0 to 25; the first index past them gives null
        // instead of failing.
        EXPECT_EQ(cache->GetOptionsCount(), 26);
        EXPECT_EQ(cache->GetItemOptions(25)->Identifier(), "geo_pos_server");
        EXPECT_EQ(cache->GetItemOptions(25)->DaySave(), 3);
        EXPECT_EQ(cache->GetItemOptions(26), nullptr);
        EXPECT_EQ(cache->AddNewOptionUser("dup", "yandex_cy", 3), nullptr);
        TCashOptItem *user = cache->AddNewOptionUser("Mine", "MINE", 0);
        ASSERT_NE(user, nullptr);
        // A keeping time of 0 is raised to 1 for a new option, whereas SetCashParamOpt below
        // ignores such a call whole, its `use` argument included.
        EXPECT_EQ(user->DaySave(), 1);
        EXPECT_FALSE(cache->DeleteOptionUser("yandex_cy"));
        cache->SetCashParamOpt("yandex_cy", 0, false); // below 1: ignored
        EXPECT_TRUE(cache->GetOptItemByIdentify("yandex_cy")->Use());
        cache->SetCashParamOpt("yandex_cy", 4, false);
        cache->GetOptItemByIdentify("yandex_cy")->SetFName("renamed"); // built-in: keeps its caption
        user->SetFName("Mine 2");
        cache->SaveOptList();
    }
    {
        auto cache = start(0);
        ASSERT_EQ(cache->GetOptionsCount(), 27);
        TCashOptItem *cy = cache->GetOptItemByIdentify("yandex_cy");
        EXPECT_EQ(cy->DaySave(), 4);
        EXPECT_FALSE(cy->Use());
        EXPECT_NE(cy->Caption(), "renamed");
        EXPECT_EQ(cache->GetOptItemByIdentify("MINE")->Caption(), "Mine 2");
        EXPECT_TRUE(cache->DeleteOptionUser("MINE"));
        EXPECT_EQ(cache->GetOptItemByIdentify("MINE"), nullptr);
    }
    TMemIniFile index2(folder() + "index2.ini");
    // SaveOptList is not called after the deletion, so the section must have left the file without
    // it.
    EXPECT_FALSE(index2.SectionExists("MINE"));
}

TEST_F(CashTest, DamagedTableRunsInMemoryAndStaysAsItWas)
{
    // The length is given because the second byte is zero, where a plain C string would end: 2
    // bytes and 18 characters of text make 20.
    const QByteArray junk("\x03\x00not a table at all", 20);
    {
        QFile f(folder() + "iData.db");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    {
        auto cache = start(0);
        EXPECT_FALSE(cache->TableOpen());
        cache->WriteToCash("K", "yandex_cy", "5", false);
        QString v;
        EXPECT_TRUE(cache->GetFromCash("K", "yandex_cy", v, false));
    }
    QFile f(folder() + "iData.db");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), junk);
}

TEST_F(CashTest, WritersAndReadersWhileTheLoaderRuns)
{
    {
        auto cache = start(0);
        for (int i = 0; i < 3000; ++i)
            cache->WriteToCash(QString("OLD%1").arg(i), "yandex_index", QString::number(i), false);
    }
    // Made by hand instead of with start(), which would wait for the load to end and leave nothing
    // for the threads to run against.
    TCashClass cache(folder(), [] { return kDay0; });
    cache.LoadOptList();
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Holds the threads until LoadCash has been called, so that their work falls together
            // with the load as far as possible.
            while (!go.load()) {
            }
            for (int i = 0; i < 200; ++i) {
                const QString key = QString("T%1_%2").arg(t).arg(i);
                cache.WriteToCash(key, "yandex_back", QString::number(i), false);
                QString v;
                EXPECT_TRUE(cache.GetFromCash(key, "yandex_back", v, false));
                EXPECT_EQ(v, QString::number(i));
                // The result is not checked: the loader may not have reached this record yet.
                cache.GetFromCash(QString("OLD%1").arg(i), "yandex_index", v, false);
                if (i % 50 == 0)
                    cache.WriteToCash(key, "whois_domain", "text " + key, true);
            }
        });
    cache.LoadCash();
    go.store(true);
    for (auto &th : threads)
        th.join();
    ASSERT_TRUE(cache.WaitLoaded());
    // 3000 loaded rows and 1600 from the threads. The 32 long texts, four from each thread, do not
    // count as rows.
    EXPECT_EQ(cache.RowCount(), 3000 + 8 * 200);
    QString v;
    EXPECT_TRUE(cache.GetFromCash("OLD2999", "yandex_index", v, false));
    EXPECT_EQ(v, "2999");
}

TEST_F(CashTest, ALongTextReadWhileItIsRewrittenIsWholeOrAMiss)
{
    auto cache = start(0);
    // The two texts differ in letter and in length, so a mixture of both or a shortened one equals
    // neither and is counted as cut.
    const QString a = QString(200 * 1024, QLatin1Char('a')), b = QString(150 * 1024, QLatin1Char('b'));
    cache->WriteToCash("example.com", "whois_domain", a, true);
    std::atomic<bool> done{false};
    std::atomic<int> cut{0}, hits{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!done.load()) {
                QString v;
                // A miss during a rewrite is allowed; only a hit with a damaged text is an error.
                if (!cache->GetFromCash("example.com", "whois_domain", v, true))
                    continue;
                ++hits;
                if (v != a && v != b)
                    ++cut;
            }
        });
    for (int i = 0; i < 300; ++i)
        cache->WriteToCash("example.com", "whois_domain", i % 2 ? a : b, true);
    done.store(true);
    for (auto &th : readers)
        th.join();
    EXPECT_EQ(cut.load(), 0) << "of " << hits.load() << " hits";

    // An empty file (a write cut short before the program kept its files whole) is a miss.
    const QStringList texts = QDir(folder()).entryList({"*.inc"}, QDir::Files);
    // The 301 writes went to one key and option, so they share one file, and no other .inc may be
    // left beside it. The check also guards texts[0] below.
    ASSERT_EQ(texts.size(), 1);
    QFile(folder() + texts[0]).resize(0);
    QString v;
    EXPECT_FALSE(cache->GetFromCash("example.com", "whois_domain", v, true));
}

TEST(GlobalErrors, TwoThreadsAddAndTheFlagIsTakenOnce)
{
    TGlobalErrorsLogList list;
    std::atomic<int> beeps{0};
    TGlobalErrorsLogList::SetBeepHook([&] { ++beeps; });
    // The flag is static, so an error logged earlier in the same process could have left it set.
    TGlobalErrorsLogList::SetNewErrorFlag(false);
    std::thread a([&] { list.Add("first"); });
    std::thread b([&] { list.Add("second"); });
    a.join();
    b.join();
    // The hook is static and refers to the local `beeps`, so it has to be removed before the test
    // returns.
    TGlobalErrorsLogList::SetBeepHook({});
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(beeps.load(), 2);
    // Either thread may have come first, so only the part common to both entries is checked.
    EXPECT_TRUE(list.GetItem(0).contains(", Data: "));
    // Taking the flag also resets it: two errors raise it, one call gets true and the next gets
    // false.
    EXPECT_TRUE(TGlobalErrorsLogList::TakeNewErrorFlag());
    EXPECT_FALSE(TGlobalErrorsLogList::TakeNewErrorFlag());
}

} // namespace
