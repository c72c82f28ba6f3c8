// The monitor model and its files: values, history tables, packing, the site data file, columns.
#include "foundation/formats/Dbf.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/ini/IniFile.h"
#include "foundation/sitelist/SiteListFiles.h"
#include "foundation/testsupport/DbfMarks.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/Sanitizers.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/MonitorFiles.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/tests/common/HistoryRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

namespace {

// Records what the model reports to the section list. A name not seen before starts at 0 in the
// map, so a decrease without an earlier increase would show as -1.
struct Counters : qx::SiteSectionCounters {
    std::map<QString, int> named;
    int all = 0;
    void IncSectionCount(const QString &name, bool allSites) override { allSites ? ++all : ++named[name]; }
    void DecSectionCount(const QString &name, bool allSites) override { allSites ? --all : --named[name]; }
};

// Column ids of 32 hex digits. The second one also serves as a site id in the test with the
// hand-written file.
const QString kCol = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
const QString kCol2 = QStringLiteral("FEDCBA9876543210FEDCBA9876543210");

class MonitorModel : public ::testing::Test {
protected:
    // Each test gets a new folder, which is removed with its contents when the fixture is
    // destroyed.
    QTemporaryDir dir;
    Counters counters;
    QString folder() const { return dir.path() + QStringLiteral("/"); }

    // Rows straight into a site's history table.
    void writeRows(TURLListElement *site, const std::vector<std::array<QString, 3>> &rows)
    {
        // Going past AddNewParamValue allows rows that method would not produce, such as a value
        // of "abc", and leaves the values held in memory as they were. The table must exist
        // already; AddURL creates it.
        TDBF t;
        t.SetTableName(site->GetDbFileName());
        t.Open();
        for (const auto &r : rows) {
            t.Append();
            // Table fields count from 1 and the array from 0: r[0] is the date in field 1, r[1]
            // the value in field 2, r[2] the column id in field 3.
            for (int f = 0; f < 3; ++f)
                t.SetFieldData(f + 1, r[size_t(f)]);
            t.Post();
        }
        t.Close();
    }
    static std::vector<std::array<QString, 3>> readRows(TURLListElement *site) { return qx::test::HistoryRows(site); }
};

TEST_F(MonitorModel, AddNewParamValueShiftsCurrentToPreviousAndAppendsRows)
{
    TURLListElements sites(folder(), QString(), &counters);
    // An empty id asks for a new one. The history table is created at once, before any value is
    // added.
    TURLListElement *site = sites.AddURL(QStringLiteral("example.com"), QString(), true);
    EXPECT_EQ(counters.all, 1);
    EXPECT_TRUE(qx::IsListItemId(site->SiteID()));
    EXPECT_TRUE(QFileInfo::exists(site->GetDbFileName()));

    // A blank column id or an empty date is refused with nullptr. The count of 2 rows further down
    // shows that neither call wrote to the table.
    EXPECT_EQ(site->AddNewParamValue(QStringLiteral(" "), QStringLiteral("01.02.2024"), 5), nullptr);
    EXPECT_EQ(site->AddNewParamValue(kCol, QString(), 5), nullptr);
    TURLListDataElement *d = site->AddNewParamValue(kCol, QStringLiteral("01.02.2024"), 10);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FPrevElement, nullptr);
    EXPECT_EQ(d->FNowElement->FValue, 10);
    EXPECT_EQ(d->FNowElement->FRecNo, 1);
    // The second value moves 10 to the previous place and becomes the current one. Negative values
    // are stored as they are, as the text "-7" in the table.
    d = site->AddNewParamValue(kCol, QStringLiteral("02.02.2024"), -7);
    EXPECT_EQ(d->FPrevElement->FValue, 10);
    EXPECT_EQ(d->FNowElement->FValue, -7);
    EXPECT_TRUE(site->Modified());
    EXPECT_EQ(site->HistoryList().GetCount(), 2);
    const auto rows = readRows(site);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], QStringLiteral("02.02.2024"));
    EXPECT_EQ(rows[1][1], QStringLiteral("-7"));
    EXPECT_EQ(rows[1][2], kCol);

    // The date is compared with the latest value alone: 01.02.2024 has a value too, but it is now
    // the previous one, so the answer is false. The last argument picks the kind of value: 0 finds
    // the numeric one, 1 the text one, and 2 finds neither here.
    EXPECT_TRUE(site->CheckForDoubleDateAnaliz(kCol, QStringLiteral("02.02.2024"), 0));
    EXPECT_FALSE(site->CheckForDoubleDateAnaliz(kCol, QStringLiteral("01.02.2024"), 0));
    EXPECT_FALSE(site->CheckForDoubleDateAnaliz(kCol, QStringLiteral("02.02.2024"), 2));
    site->AddNewStringParamValue(kCol2, QStringLiteral("03.02.2024"), QStringLiteral("text"));
    EXPECT_TRUE(site->CheckForDoubleDateAnaliz(kCol2, QStringLiteral("03.02.2024"), 1));
    EXPECT_FALSE(site->CheckForDoubleDateAnaliz(kCol2, QStringLiteral("03.02.2024"), 0));
}

TEST_F(MonitorModel, DataFileRoundTripsAndDamagedFilesKeepWhatPrecedes)
{
    QString id;
    {
        TURLListElements sites(folder(), QString(), &counters);
        TURLListElement *site = sites.AddURL(QStringLiteral("example.com"), QString(), true);
        // The id is kept because the data file is named after it, and the later lists open the
        // same site by it.
        id = site->SiteID();
        site->AddNewParamValue(kCol, QStringLiteral("01.02.2024"), 10);
        site->AddNewParamValue(kCol, QStringLiteral("02.02.2024"), 12);
        site->AddNewStringParamValue(kCol2, QStringLiteral("02.02.2024"), QStringLiteral("до 2025"));
        // The length is given because the icon holds zero bytes; without it the array would end at
        // the first one and be empty.
        site->SetIcon(QByteArray("\0\0\1\0icon", 8));
        site->SetFHint(QStringLiteral("<b>note</b>"));
        QString error;
        ASSERT_TRUE(site->SaveData(&error)) << error.toStdString();
        EXPECT_FALSE(site->Modified());
    }
    const QString bin = folder() + QStringLiteral("mUl/") + id + QStringLiteral(".bin");
    QFile f(bin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();

    auto load = [&](TURLListElements &sites) {
        // The "?" is there to be replaced: LoadData must put the saved URL in its place, which the
        // check for example.com shows.
        TURLListElement *site = sites.AddURL(QStringLiteral("?"), id, true);
        site->LoadData();
        return site;
    };
    {
        TURLListElements sites(folder(), QString(), &counters);
        TURLListElement *site = load(sites);
        EXPECT_EQ(site->URL(), QStringLiteral("example.com"));
        TURLListDataElement *d = site->GetParamData(kCol);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->FPrevElement->FValue, 10);
        EXPECT_EQ(d->FNowElement->FValue, 12);
        EXPECT_EQ(d->FNowElement->FDate, QStringLiteral("02.02.2024"));
        ASSERT_NE(site->GetStrParamData(kCol2), nullptr);
        EXPECT_EQ(site->GetStrParamData(kCol2)->FValue, QStringLiteral("до 2025"));
        EXPECT_EQ(site->Icon(), QByteArray("\0\0\1\0icon", 8));
        EXPECT_EQ(site->Hint(), QStringLiteral("<b>note</b>"));
        EXPECT_FALSE(site->Modified());
        // Loaded again without its file, or with a folder in its place: no values, and no fault.
        ASSERT_TRUE(QFile::rename(bin, bin + QStringLiteral(".away")));
        // The element still holds the values of the first load. LoadData must drop them when there
        // is nothing to read, not leave old values standing.
        site->LoadData();
        EXPECT_EQ(site->DataList().GetCount(), 0);
        EXPECT_EQ(site->GetStrParamData(kCol2), nullptr);
        // A folder under the file's name exists but cannot be read as a file, a different failure
        // from a file that is not there.
        ASSERT_TRUE(QDir().mkpath(bin));
        // Gives the next LoadData something to clear, since the list was emptied just above, and
        // sets the modified mark it has to take back.
        site->AddNewParamValue(kCol, QStringLiteral("03.02.2024"), 1);
        site->LoadData();
        EXPECT_EQ(site->DataList().GetCount(), 0);
        EXPECT_FALSE(site->Modified());
        // The folder has to go first, because the rename needs the name to be free.
        ASSERT_TRUE(QDir().rmdir(bin));
        ASSERT_TRUE(QFile::rename(bin + QStringLiteral(".away"), bin));
    }
    // Cut anywhere: loads without fault, never more than the whole file gave.
    for (qsizetype cut = 0; cut < whole.size(); cut += 7) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(whole.left(cut));
        f.close();
        TURLListElements sites(folder(), QString(), &counters);
        TURLListElement *site = load(sites);
        // The whole file has numeric values for one column, kCol, so 1 is the upper limit; the
        // text value of kCol2 is kept in another list. The note stands near the end and may appear
        // only when fewer than 30 bytes are cut off.
        EXPECT_LE(site->DataList().GetCount(), 1);
        EXPECT_TRUE(site->Hint().isEmpty() || cut > whole.size() - 30);
    }
    // A file written before the note existed ends after the text records.
    const qsizetype noteStart = whole.size() - 10 - 4 - 2 * QStringLiteral("<b>note</b>").size() - 10;
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(whole.left(noteStart));
    f.close();
    TURLListElements sites(folder(), QString(), &counters);
    TURLListElement *site = load(sites);
    EXPECT_TRUE(site->Hint().isEmpty());
    ASSERT_NE(site->GetStrParamData(kCol2), nullptr);
}

// A data file laid out by hand (the fuzzer's seed): marker, value records, icon, text records, note.
TEST_F(MonitorModel, HandWrittenDataFileLoads)
{
    TURLListElements sites(folder(), QString(), &counters);
    TURLListElement *site = sites.AddURL(QStringLiteral("a.ru"), kCol2, true);
    // QFile::copy does not create folders, and no save has made this one yet.
    QDir().mkpath(folder() + QStringLiteral("mUl"));
    // The round trip above cannot notice a layout change made in the writer and the reader alike.
    // This fixed file can: it must stay readable.
    ASSERT_TRUE(QFile::copy(QX_SOURCE_DIR "/sitemonitor/fuzz/seeds/fuzz_monitor_site_bin/full.bin", site->GetBinFileName()));
    site->LoadData();
    ASSERT_NE(site->GetParamData(kCol), nullptr);
    EXPECT_EQ(site->GetParamData(kCol)->FPrevElement->FValue, 10);
    EXPECT_EQ(site->GetParamData(kCol)->FNowElement->FValue, 12);
    EXPECT_EQ(site->GetParamData(kCol)->FNowElement->FDate, QStringLiteral("02.02.2024"));
    EXPECT_EQ(site->Icon(), QByteArray("\0\0\1\0", 4));
    ASSERT_NE(site->GetStrParamData(kCol), nullptr);
    EXPECT_EQ(site->GetStrParamData(kCol)->FValue, QStringLiteral("text"));
    EXPECT_EQ(site->Hint(), QStringLiteral("<b>note</b>"));
}

TEST_F(MonitorModel, LoadHistoryRebuildsLastTwoValuesAndSkipsBadRows)
{
    TURLListElements sites(folder(), QString(), &counters);
    TURLListElement *site = sites.AddURL(QStringLiteral("example.com"), QString(), true);
    // Row 2 has no number for a value, and row 5 belongs to a column that is in no column list.
    writeRows(site, {{"01.01.2024", "1", kCol},
                     {"02.01.2024", "abc", kCol},
                     {"03.01.2024", "3", kCol},
                     {"04.01.2024", "4", kCol},
                     {"04.01.2024", "9", QStringLiteral("DELETEDCOLUMN")}});
    std::vector<int> percents;
    site->LoadHistory([&](int p, TURLListHistoryElement *e) {
        EXPECT_NE(e, nullptr);
        percents.push_back(p);
    });
    EXPECT_TRUE(site->HistoryLoaded());
    ASSERT_EQ(site->HistoryList().GetCount(), 4); // newest first, bad row skipped, deleted column kept
    auto *first = static_cast<TURLListHistoryElement *>(site->HistoryList().GetItem(0));
    EXPECT_EQ(first->FColumnID, QStringLiteral("DELETEDCOLUMN"));
    // FRecNo is the row's number in the table, not its place in the list: the first entry shown is
    // the fifth row.
    EXPECT_EQ(first->FRecNo, 5);
    TURLListDataElement *d = site->GetParamData(kCol);
    // Reading runs from the newest row back. For kCol row 4 becomes the current value and row 3
    // the previous one; row 1 comes too late to change either.
    EXPECT_EQ(d->FNowElement->FValue, 4);
    EXPECT_EQ(d->FPrevElement->FValue, 3);
    // The percentage is the share of the five rows already passed: row 5 gives 0, row 4 gives 20,
    // row 3 gives 40 and row 1 gives 80. Row 2 would have been 60, but the callback is not called
    // for a row that is not loaded.
    EXPECT_EQ(percents, (std::vector<int>{0, 20, 40, 80}));

    // A stop request at the first row: what was loaded before stays, as it was.
    site->LoadHistory([&](int, TURLListHistoryElement *) { site->StopLoadHistory(); });
    EXPECT_TRUE(site->HistoryLoaded());
    EXPECT_EQ(site->HistoryList().GetCount(), 4);
    EXPECT_EQ(site->GetParamData(kCol)->FNowElement->FValue, 4);
}

// A pack killed while it marked the duplicates leaves rows marked deleted in the table. The history
// neither shows nor counts them, the values come from the live rows, and deleting a shown row takes that
// row alone from what the user sees.
TEST_F(MonitorModel, RowsMarkedDeletedAreNeitherLoadedNorDeletedAgain)
{
    TURLListElements sites(folder(), QString(), &counters);
    TURLListElement *site = sites.AddURL(QStringLiteral("example.com"), QString(), true);
    // Six days of three measurements each; a pack keeps the largest of a day. It was killed after marking
    // four rows: the smaller two of day 6 (row 18, the newest, among them) and of day 5.
    std::vector<std::array<QString, 3>> rows;
    // The largest value of a day stands in the middle. Day 6 is rows 16 to 18 with 61, 65 and 62;
    // day 5 is rows 13 to 15 with 51, 55 and 52.
    for (int day = 1; day <= 6; ++day)
        for (const int value : {day * 10 + 1, day * 10 + 5, day * 10 + 2})
            rows.push_back({QStringLiteral("0%1.01.2024").arg(day), QString::number(value), kCol});
    writeRows(site, rows);
    const std::set<int> marked = {13, 15, 16, 18};
    qx::test::MarkRowsDeleted(site->GetDbFileName(), marked);
    // Takes dates and values in list order and no record numbers, so two loads can be compared by
    // what the user sees.
    const auto shown = [&] {
        std::vector<std::pair<QString, int64_t>> out;
        for (int32_t i = 0; i < site->HistoryList().GetCount(); ++i) {
            const auto *e = static_cast<TURLListHistoryElement *>(site->HistoryList().GetItem(i));
            out.emplace_back(e->FDate, e->FValue);
        }
        return out;
    };

    ASSERT_TRUE(site->LoadHistory());
    auto before = shown();
    // 18 rows less the 4 marked ones.
    ASSERT_EQ(before.size(), 14u);
    for (int32_t i = 0; i < site->HistoryList().GetCount(); ++i)
        EXPECT_FALSE(marked.count(int(static_cast<TURLListHistoryElement *>(site->HistoryList().GetItem(i))->FRecNo)));
    EXPECT_EQ(before.front(), std::make_pair(QStringLiteral("06.01.2024"), int64_t(65)));
    EXPECT_EQ(before.back(), std::make_pair(QStringLiteral("01.01.2024"), int64_t(11)));
    EXPECT_EQ(site->GetParamData(kCol)->FNowElement->FValue, 65); // row 17: row 18 is marked
    EXPECT_EQ(site->GetParamData(kCol)->FPrevElement->FValue, 55); // row 14: rows 15 and 16 are marked

    // Deleting the shown row of day 4 with 45 takes it and nothing else the user saw.
    const auto *target = static_cast<TURLListHistoryElement *>(site->HistoryList().GetItem(3));
    ASSERT_EQ(target->FValue, 45);
    // The 11 returned is the row's number in the table. Marked rows keep their numbers; if they
    // were not counted, the number would point at another row.
    EXPECT_EQ(site->DeleteHistoryItemElement(target->FRecNo, kCol, target->FDate, target->FValue), 11);
    // Empties the element, so the second list comes from the table and not from memory.
    site->ClearElementMemory();
    ASSERT_TRUE(site->LoadHistory());
    before.erase(before.begin() + 3);
    EXPECT_EQ(shown(), before);
}

TEST_F(MonitorModel, AStoppedLoadOrPackKeepsTheSitesLastValues)
{
    QString id;
    {
        TURLListElements sites(folder(), QString(), &counters);
        TURLListElement *site = sites.AddURL(QStringLiteral("example.com"), QString(), true);
        id = site->SiteID();
        std::vector<std::array<QString, 3>> rows;
        // Ten columns with one value each, the ids being 0 to 9 written as 32 hex digits. A load
        // cut short after three rows would know three of the ten columns, so a loss shows in the
        // count.
        for (int c = 0; c < 10; ++c)
            rows.push_back({QStringLiteral("01.01.2024"), QString::number(c + 1),
                            QStringLiteral("%1").arg(c, 32, 16, QLatin1Char('0'))});
        writeRows(site, rows);
        site->LoadHistory();
        ASSERT_EQ(site->DataList().GetCount(), 10);
        ASSERT_TRUE(site->SaveData());
        ASSERT_FALSE(site->Modified());

        for (const bool pack : {false, true}) {
            SCOPED_TRACE(pack ? "pack" : "load");
            int rowsSeen = 0;
            // The request is made from inside the callback. It must take effect before the next
            // row, so rowsSeen stays at exactly 3.
            const auto stopAtTheThird = [&](int, TURLListHistoryElement *) {
                if (++rowsSeen == 3)
                    site->StopLoadHistory();
            };
            if (pack)
                site->PackHistory(stopAtTheThird);
            else
                EXPECT_FALSE(site->LoadHistory(stopAtTheThird));
            // After the stop the element must be as it was: the ten values, the ten history
            // entries, the loaded mark, and no modified mark that would bring about a save.
            EXPECT_EQ(rowsSeen, 3);
            EXPECT_EQ(site->DataList().GetCount(), 10);
            EXPECT_EQ(site->HistoryList().GetCount(), 10);
            EXPECT_TRUE(site->HistoryLoaded());
            EXPECT_FALSE(site->Modified());
        }
        // With the mark set, the save writes what is in memory now, so a value lost in a stopped
        // run would be absent from the file read below.
        site->SetModified(true);
        ASSERT_TRUE(site->SaveData());
    }
    // What the next start reads.
    Counters fresh;
    TURLListElements sites(folder(), QString(), &fresh);
    TURLListElement *site = sites.AddURL(QString(), id, true);
    site->LoadData();
    EXPECT_EQ(site->DataList().GetCount(), 10);
}

TEST_F(MonitorModel, PackKeepsLargestRowPerDateAndColumn)
{
    TURLListElements sites(folder(), QString(), &counters);
    TURLListElement *site = sites.AddURL(QStringLiteral("example.com"), QString(), true);
    writeRows(site, {{"01.01.2024", "10", kCol},   // dropped: 12 is larger
                     {"01.01.2024", "12", kCol},   // kept
                     {"02.01.2024", "12", kCol},   // kept: first of equals
                     {"02.01.2024", "12", kCol},   // dropped
                     {"02.01.2024", "abc", kCol},  // not a number: stays
                     {"02.01.2024", "5", kCol2},   // other column: stays
                     {"03.01.2024", "1", kCol}});  // other date: stays
    site->PackHistory();
    const auto rows = readRows(site);
    // Rows 1 and 4 of the seven go. The others keep their order, which is why the indexes below
    // can be fixed.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][1], QStringLiteral("12"));
    EXPECT_EQ(rows[1][0], QStringLiteral("02.01.2024"));
    EXPECT_EQ(rows[2][1], QStringLiteral("abc"));
    EXPECT_EQ(rows[3][2], kCol2);
    EXPECT_EQ(rows[4][0], QStringLiteral("03.01.2024"));
    // A pack also leaves the history loaded, so the current value can be read without a separate
    // LoadHistory.
    EXPECT_TRUE(site->HistoryLoaded());
    EXPECT_EQ(site->GetParamData(kCol)->FNowElement->FValue, 1);

    // Unique rows: nothing goes. A stop in pass 1 leaves the table untouched.
    site->PackHistory();
    EXPECT_EQ(readRows(site).size(), 5u);
    // This row shares its date and column with the row valued 1, so a completed pack would bring
    // the table back to 5 rows. The 6 found afterwards shows that the stopped one removed nothing.
    writeRows(site, {{"03.01.2024", "0", kCol}});
    site->PackHistory([&](int, TURLListHistoryElement *) { site->StopLoadHistory(); });
    EXPECT_EQ(readRows(site).size(), 6u);
}

TEST_F(MonitorModel, DamagedTableFailsWithoutBeingReplaced)
{
    TURLListElements sites(folder(), QString(), &counters);
    TURLListElement *site = sites.AddURL(QStringLiteral("example.com"), QString(), true);
    const QString db = site->GetDbFileName();
    QFile f(db);
    // AddURL has already made a proper table; this overwrites it with text that is no table.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("garbage");
    f.close();
    EXPECT_THROW(site->AddNewParamValue(kCol, QStringLiteral("01.01.2024"), 1), ED);
    EXPECT_THROW(site->LoadHistory(), ED);
    // The failed add must not leave a value in memory that the table does not hold.
    EXPECT_EQ(site->GetParamData(kCol), nullptr);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Neither call may put a new empty table in the file's place, because the user's history could
    // still be recovered from the old one.
    EXPECT_EQ(f.readAll(), QByteArray("garbage"));
}

TEST_F(MonitorModel, DeleteURLLeavesNoFileAndLowersCounters)
{
    TURLListElements sites(folder(), QString(), &counters);
    TURLListElement *site = sites.AddURL(QStringLiteral("Example.com"), QString(), true);
    sites.AddURL(QStringLiteral("other.org"), QString(), true);
    site->SetNewSectionList({QStringLiteral("Shop"), QStringLiteral("Blog")});
    site->AddNewParamValue(kCol, QStringLiteral("01.01.2024"), 1);
    ASSERT_TRUE(site->SaveData());
    EXPECT_EQ(counters.all, 2);
    EXPECT_EQ(counters.named[QStringLiteral("Shop")], 1);
    // The search ignores letter case. The second argument is the index of an entry to pass over,
    // and -1 passes over none: with 0 the one matching site is itself left out, so nothing is
    // found.
    EXPECT_EQ(sites.GetURL_2(QStringLiteral("example.COM"), -1), site);
    EXPECT_EQ(sites.GetURL_2(QStringLiteral("example.com"), 0), nullptr);
    // Copied out first, since the checks after DeleteURL can no longer ask the element for them.
    const QString id = site->SiteID(), db = site->GetDbFileName(), bin = site->GetBinFileName();
    ASSERT_TRUE(QFileInfo::exists(bin));

    sites.DeleteURL(0);
    EXPECT_EQ(sites.GetCount(), 1);
    // The remaining site moves from index 1 to 0, and its own Index must follow its place in the
    // list.
    EXPECT_EQ(sites.GetURL(0)->Index, 0);
    EXPECT_FALSE(QFileInfo::exists(db));
    EXPECT_FALSE(QFileInfo::exists(bin));
    // The section in the index has to go along with the files, or the next start would list the
    // site again.
    EXPECT_FALSE(TMemIniFile(folder() + QStringLiteral("mUlList.ini")).SectionExists(id));
    // The deleted site lowers the total by one and each of its two sections by one; other.org
    // stays counted.
    EXPECT_EQ(counters.all, 1);
    EXPECT_EQ(counters.named[QStringLiteral("Shop")], 0);
    EXPECT_EQ(counters.named[QStringLiteral("Blog")], 0);
}

TEST_F(MonitorModel, SectionsRoundTripAsHexAndCountOnLoad)
{
    QString id;
    {
        TURLListElements sites(folder(), QStringLiteral("_en"), &counters);
        TURLListElement *site = sites.AddURL(QStringLiteral("a.com"), QString(), true);
        id = site->SiteID();
        site->SetNewSectionList({QStringLiteral("Раздел"), QStringLiteral("B")});
        // The new name takes the place of the old one, so the stored order stays "Раздел", then
        // "C".
        site->RenameSectionItem(QStringLiteral("B"), QStringLiteral("C"));
        EXPECT_TRUE(site->CheckForSection(QStringLiteral("C")));
        EXPECT_FALSE(site->CheckForSection(QStringLiteral("B")));
    }
    // There was no SaveData call above: a modified element is saved when its list is destroyed.
    // The index can therefore be read only after the block has ended.
    TMemIniFile ini(folder() + QStringLiteral("mUlList_en.ini"));
    const QByteArray hex = ini.ReadString(id, QStringLiteral("Sections"), QString()).toLatin1();
    // The names are stored as UTF-8 in hex, each followed by a line end, the last one too: "C"
    // becomes the bytes 43 0D 0A.
    EXPECT_EQ(QString::fromUtf8(qx::typed::HexToBytes(hex)), QStringLiteral("Раздел\r\nC\r\n"));
    Counters fresh;
    TURLListElements sites(folder(), QStringLiteral("_en"), &fresh);
    TURLListElement *site = sites.AddURL(QString(), id, true);
    site->LoadData();
    // Counting happens on load as well. The fresh counters start at 0, so each 1 below comes from
    // this one site.
    site->LoadSections();
    EXPECT_EQ(site->URL(), QStringLiteral("a.com"));
    EXPECT_EQ(fresh.named[QStringLiteral("Раздел")], 1);
    EXPECT_EQ(fresh.named[QStringLiteral("C")], 1);
}

TEST_F(MonitorModel, ColumnsKeepTheirKeysScriptAndSeparator)
{
    QString id;
    {
        TColumnListElements columns(folder(), QString());
        TColumnListElement *c = columns.AddColumn(QStringLiteral("Index"), 0, true);
        ASSERT_NE(c, nullptr);
        // Titles are compared without the spaces around them, so " Index " is a duplicate and
        // AddColumn returns nullptr.
        EXPECT_EQ(columns.AddColumn(QStringLiteral(" Index "), 1, true), nullptr);
        id = c->ColumnID();
        c->FAction = 9;
        c->FIntFontsSeparationStr = QStringLiteral(" \\ ");
        c->FHg.color = 0x646400;
        c->FHg.style = 1;
        c->FDateDoubleIgnore = true;
        c->SetfScript(QStringLiteral("begin\nend."));
        ASSERT_TRUE(c->SaveElement());
        EXPECT_FALSE(c->FModified);
        for (int i = 1; i <= 3; ++i)
            columns.AddColumn(QStringLiteral("C%1").arg(i), 1, true);
        // Column C3 is itself at index 3. Passing that index leaves it out, so a column does not
        // clash with its own title; -1 searches the whole list.
        EXPECT_EQ(columns.GetColumn(QStringLiteral("C3"), 3), nullptr);
        EXPECT_EQ(columns.GetColumn(QStringLiteral("C3"), -1), columns.GetColumn_2(3));
    }
    TMemIniFile raw(folder() + QStringLiteral("mClList.ini"));
    // The outer spaces are written as [\s], since spaces at the ends of an ini value would
    // otherwise be lost on reading.
    EXPECT_EQ(raw.ReadString(id, QStringLiteral("IntFontsSeparationStr"), QString()), QStringLiteral("[\\s]\\[\\s]"));
    QFile script(folder() + QStringLiteral("mCl/") + id + QStringLiteral(".inc"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // On disk the script has CR LF line ends and one more after the last line. Loading takes both
    // back, so FScript below equals the text that was set.
    EXPECT_EQ(script.readAll(), QByteArray("begin\r\nend.\r\n"));
    script.close();

    TColumnListElements columns(folder(), QString());
    // Built with the saved id so that LoadElement finds its section; AddColumn would have made a
    // new column.
    TColumnListElement *c = new TColumnListElement(&columns, id);
    columns.AddItem(c);
    c->LoadElement();
    EXPECT_EQ(c->Title(), QStringLiteral("Index"));
    EXPECT_EQ(c->FAction, 9);
    EXPECT_EQ(c->FIntFontsSeparationStr, QStringLiteral(" \\ "));
    EXPECT_EQ(c->FHg.color, 0x646400);
    EXPECT_EQ(c->FHg.style, 1);
    // The test sets no width, so 130 is the default a new column gets.
    EXPECT_EQ(c->FWidth, 130);
    EXPECT_TRUE(c->FDateDoubleIgnore);
    EXPECT_EQ(c->FScript, QStringLiteral("begin\nend."));
    EXPECT_EQ(c->GetLinkForHandLook(QStringLiteral("example.com")).isEmpty(), false);

    // Deleting a column removes its script file and its section in the index together.
    columns.DeleteColumn(0);
    EXPECT_FALSE(script.exists());
    EXPECT_FALSE(TMemIniFile(folder() + QStringLiteral("mClList.ini")).SectionExists(id));
}

TEST_F(MonitorModel, AScriptSaveThatRunsOutOfRoomKeepsTheOldScriptAndStaysModified)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    TColumnListElements columns(folder(), QString());
    TColumnListElement *c = columns.AddColumn(QStringLiteral("Index"), 0, true);
    c->SetfScript(QStringLiteral("begin\nend."));
    ASSERT_TRUE(c->SaveElement());
    const QString file = folder() + QStringLiteral("mCl/") + c->ColumnID() + QStringLiteral(".inc");
    QFile script(file);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QByteArray before = script.readAll();
    script.close();

    const int result = qx::test::RunWithFileSizeLimit(4000, [&] {
        // 10240 characters do not fit under the limit of 4000 bytes, while the old script does.
        c->SetfScript(QString(10 * 1024, QLatin1Char('x')));
        QString error;
        const bool saved = c->SaveElement(&error);
        // Checks made in a child process would not reach this one, so the outcome comes back as a
        // number: 1 if the save claimed success, 2 if the modified mark was lost, 4 if there was
        // no message. A result of 6 would mean the save failed silently and would not be tried
        // again.
        return (saved ? 1 : 0) | (c->FScriptModified ? 0 : 2) | (error.isEmpty() ? 4 : 0);
    });
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_EQ(script.readAll(), before);
    // One file means that the failed save left no partly written file beside the old script.
    EXPECT_EQ(QDir(folder() + QStringLiteral("mCl")).entryList(QDir::Files).size(), 1);
}

TEST(MonitorDates, ShortDateTextRoundTrips)
{
    EXPECT_EQ(qx::DateToStr(QDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
    // Reading accepts a day and a month of one digit; writing pads them to two.
    EXPECT_EQ(qx::StrToDate(QStringLiteral("5.3.2024")), QDate(2024, 3, 5));
    // A day the month does not have gives an invalid date and is not carried over into March.
    EXPECT_FALSE(qx::StrToDate(QStringLiteral("31.02.2024")).isValid());
    EXPECT_FALSE(qx::StrToDate(QStringLiteral("abc")).isValid());
    // The replacement holds for the whole process, so the empty function further down must give
    // the real clock back to the tests that follow.
    qx::SetTodayForTests([] { return QDate(2020, 1, 2); });
    EXPECT_EQ(qx::Today(), QDate(2020, 1, 2));
    qx::SetTodayForTests({});
    EXPECT_EQ(qx::Today(), QDate::currentDate());
}

TEST(MonitorFiles, FolderLock)
{
    QTemporaryDir dir;
    QString error;
    auto held = qx::MonitorFolderLock::Acquire(dir.path(), &error);
    ASSERT_NE(held, nullptr) << error.toStdString();
    // The lock refuses a second holder within the same process too, and the caller gets a message
    // naming the folder.
    EXPECT_EQ(qx::MonitorFolderLock::Acquire(dir.path(), &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("Папка монитора сайтов %1 используется другой запущенной копией программы.").arg(dir.path()));
    // Destroying the object releases the folder, after which it can be locked again.
    held.reset();
    EXPECT_NE(qx::MonitorFolderLock::Acquire(dir.path(), &error), nullptr);
}

// A lock that cannot be written (a full disk) is no other copy of the program: the message says what
// stopped it, in the program's language.
TEST(MonitorFiles, AFolderLockThatCannotBeWrittenSaysWhy)
{
    QTemporaryDir dir;
    QString error;
    {
        // With a limit of 0 the first byte written fails with EFBIG. The limit ends with the
        // block, before the message is checked.
        qx::test::ScopedFileSizeLimit full(0);
        EXPECT_EQ(qx::MonitorFolderLock::Acquire(dir.path(), &error), nullptr);
    }
    EXPECT_EQ(error, QStringLiteral("В папку монитора сайтов %1 нельзя записать: %2")
                         .arg(dir.path(), QString::fromLocal8Bit(strerror(EFBIG))));
    // A plain file stands where the folder should be, so no lock file can be made inside it. Just
    // the beginning of the message is compared, as the cause is left to the system.
    QFile(dir.filePath("file")).open(QIODevice::WriteOnly);
    EXPECT_EQ(qx::MonitorFolderLock::Acquire(dir.filePath("file"), &error), nullptr);
    EXPECT_TRUE(error.startsWith(QStringLiteral("В папку монитора сайтов %1 нельзя записать: ").arg(dir.filePath("file"))))
        << error.toStdString();
}

// A new site whose table cannot be written (a full disk) is not added, and the caller learns the file and
// the cause; nothing throws.
TEST_F(MonitorModel, ANewSiteWhoseTableCannotBeWrittenIsNotAdded)
{
    TURLListElements sites(folder(), QString(), &counters);
    QString error;
    TURLListElement *site = nullptr;
    {
        // 16 bytes are too few for a new table, so creating it fails partway.
        qx::test::ScopedFileSizeLimit full(16);
        EXPECT_NO_THROW(site = sites.AddNewURL(QStringLiteral("full.example"), &error));
    }
    EXPECT_EQ(site, nullptr);
    EXPECT_EQ(sites.GetCount(), 0);
    // The file name contains the new site's id, which the test cannot know, so the message is
    // checked at its beginning and its end.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Файл %1mDb/").arg(folder()))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QString::fromLocal8Bit(strerror(EFBIG)))) << error.toStdString();
    // With room again the same address is accepted: the failed attempt left no entry that would
    // count as a duplicate.
    ASSERT_NE(sites.AddNewURL(QStringLiteral("full.example"), &error), nullptr);
    EXPECT_EQ(sites.GetCount(), 1);
}

// A site's save writes its own file before the index that names it: when the site file cannot be
// written (a full disk), the index does not name the site; the message names the file and the
// system's cause.
TEST_F(MonitorModel, TheIndexNamesASiteOnlyOnceItsFileIsWritten)
{
    QString id;
    {
        TURLListElements sites(folder(), QString(), &counters);
        TURLListElement *site = sites.AddURL(QStringLiteral("a.example"), QString(), true);
        id = site->SiteID();
        site->SetNewSectionList({QStringLiteral("Раздел")});
        QString error;
        {
            qx::test::ScopedFileSizeLimit full(16);
            EXPECT_FALSE(site->SaveData(&error));
        }
        EXPECT_EQ(error, QStringLiteral("Файл %1 не сохранён: %2")
                             .arg(site->GetBinFileName(), QString::fromLocal8Bit(strerror(EFBIG))));
        // The failed save leaves the element modified, and a modified element is saved when its
        // list is destroyed. The limit is gone by then, so without this line that save would
        // succeed and put the site into the index.
        site->SetModified(false);
    }
    TMemIniFile index(folder() + QStringLiteral("mUlList.ini"));
    EXPECT_FALSE(index.SectionExists(id));
}

} // namespace
