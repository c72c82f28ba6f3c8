// The position monitor's model and files: recording checks, the site file round trip, the history
// table after record, pack and delete, long queries, cut files and the column files.
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"

#include "foundation/formats/Dbf.h"
#include "foundation/formats/Md5.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/DbfMarks.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/Sanitizers.h"
#include "shell/sections/SiteSections.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

namespace {

// One live record of the history table as text. tableRows fills it by position, so the members
// must stay in the order of table fields 1 to 8; swapping two of them here would silently swap
// what the tests compare.
struct Row {
    QString date, pos, page, region, column, query, code, count;
};

// Reads the table through TDBF instead of the model, so a test sees what reached the disk. Records
// count from 1 and rows marked deleted are left out, so once rows are marked an index in the
// result is no longer a record number minus one.
std::vector<Row> tableRows(const QString &file)
{
    std::vector<Row> rows;
    TDBF db;
    db.SetTableName(file);
    db.Open();
    for (int32_t r = 1; r <= db.RecordCount(); ++r) {
        db.GoToRecord(r);
        // The delete status belongs to the current record, so GoToRecord has to come first.
        if (db.GetDeleteStatus())
            continue;
        rows.push_back({db.GetFieldData(1), db.GetFieldData(2), db.GetFieldData(3), db.GetFieldData(4),
                        db.GetFieldData(5), db.GetFieldData(6), db.GetFieldData(7), db.GetFieldData(8)});
    }
    db.Close();
    return rows;
}

// googletest builds a new fixture for each test, so each one starts with an empty temporary
// folder, which goes when the fixture does. The model puts its files under engines/ inside it.
class PositionModel : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Ends in a slash because the tests append file and folder names straight to it. The folder
    // does not exist yet when a test starts; tests that plant files before the model has written
    // any make it themselves.
    QString folder() const { return dir.path() + QStringLiteral("/engines/"); }
};

// Runs in two halves: the first list records and saves inside its own scope, so it is gone before
// the second list reads the same folder. Whatever the second half finds must therefore have come
// from the files.
TEST_F(PositionModel, RecordedCheckReachesTableAndSiteFileReloadsEqual)
{
    QString id;
    {
        TPositionURLListElements sites(folder(), QString());
        TPositionURLListElement *site = sites.AddURL(QStringLiteral("Example.org"), QString(), true);
        id = site->ID;
        TPositionQueryElement *q = site->AddNewQuery(QStringLiteral("купить слона"));
        ASSERT_NE(q, nullptr);
        // Adding a text the site already has gives null and no second query.
        EXPECT_EQ(site->AddNewQuery(QStringLiteral("купить слона")), nullptr);
        TPositionQueryRegionElement *r = q->AddRegion(QStringLiteral("COL"), QStringLiteral("Москва"), 30,
                                                      QStringLiteral("213"));
        ASSERT_NE(r, nullptr);
        // The column and the code 213 are the ones just added; another name and another depth do
        // not make it a new region, so the answer is null.
        EXPECT_EQ(q->AddRegion(QStringLiteral("COL"), QStringLiteral("x"), 10, QStringLiteral("213")), nullptr);
        // The address holds a question mark, an ampersand and equals signs, characters a text
        // format could split on; it must come back unchanged after the reload.
        r->LastUrl = QStringLiteral("http://e/search?q=1&start=10");
        site->AddNewEngineData(QStringLiteral("COL"), q->Text, r, 7, 1, 500, QStringLiteral("01.12.2026"));
        site->AddNewEngineData(QStringLiteral("COL"), q->Text, r, 13, 2, 600, QStringLiteral("02.12.2026"));
        site->AddIntData(QStringLiteral("NUM"), QStringLiteral("02.12.2026"), 42);
        site->AddStringData(QStringLiteral("TXT"), QStringLiteral("2027-01-01"), QStringLiteral("02.12.2026"));
        // The length is given because the bytes begin with a zero: built from the bare literal,
        // the array would end there and be empty. Four leading bytes and the four letters make 8.
        site->Icon = QByteArray("\0\0\1\0icon", 8);
        site->Sections = {QStringLiteral("Мои"), QStringLiteral("Work")};
        // Sections is assigned directly as a field here, so its flag is set by hand before the
        // save.
        site->SectionsModified = true;
        EXPECT_TRUE(site->SaveData());
    }
    // The table is named after the site's ID. Four values were recorded above but two rows are
    // expected: the number and the text value add none, the engine checks add one each, in the
    // order they were recorded.
    const auto rows = tableRows(folder() + QStringLiteral("mDb/") + id + QStringLiteral(".db"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].pos, QStringLiteral("13"));
    EXPECT_EQ(rows[1].page, QStringLiteral("2"));
    EXPECT_EQ(rows[1].query, QStringLiteral("купить слона"));
    EXPECT_EQ(rows[1].code, QStringLiteral("213"));
    EXPECT_EQ(rows[1].count, QStringLiteral("600"));
    EXPECT_EQ(rows[1].region, QStringLiteral("Москва"));

    TPositionURLListElements sites(folder(), QString());
    sites.LoadList();
    ASSERT_EQ(sites.GetCount(), 1);
    // The lookup ignores letter case, while Text keeps the spelling the site was added with.
    TPositionURLListElement *site = sites.GetURL(QStringLiteral("example.ORG"), -1);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->Text, QStringLiteral("Example.org"));
    EXPECT_EQ(site->Sections, (QStringList{QStringLiteral("Мои"), QStringLiteral("Work")}));
    EXPECT_EQ(site->Icon, QByteArray("\0\0\1\0icon", 8));
    ASSERT_EQ(site->Queries.size(), 1u);
    TPositionQueryRegionElement *r = site->Queries[0]->GetQueryData(QStringLiteral("COL"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->LastUrl, QStringLiteral("http://e/search?q=1&start=10"));
    EXPECT_EQ(r->RegionCode, QStringLiteral("213"));
    // An engine value is found by column, kind and query text together. The number and text values
    // further down belong to no query, so they are asked for with an empty one.
    auto *d = site->GetData(QStringLiteral("COL"), {TPositionURLListDataElement::kEngine}, QStringLiteral("купить слона"));
    ASSERT_NE(d, nullptr);
    // Both halves of the pair must be there before the history is loaded: the last check, 13, as
    // Current and the one before it, 7, as Previous. The date is that of the last check.
    ASSERT_TRUE(d->Current && d->Previous);
    EXPECT_EQ(d->Current->Position, 13);
    EXPECT_EQ(d->Previous->Position, 7);
    EXPECT_EQ(d->Date, QStringLiteral("02.12.2026"));
    EXPECT_EQ(site->GetData(QStringLiteral("NUM"), {TPositionURLListDataElement::kNumber}, QString())->IntValue, 42);
    EXPECT_EQ(site->GetData(QStringLiteral("TXT"), {TPositionURLListDataElement::kText}, QString())->StringValue,
              QStringLiteral("2027-01-01"));

    // The history rebuilds the same latest pair, newest first.
    site->LoadHistory({}, nullptr);
    EXPECT_TRUE(site->HistoryLoaded);
    ASSERT_EQ(site->History.size(), 2);
    EXPECT_EQ(site->History[0]->Position, 13);
    // RecNo is the 1-based record in the table, so the newest entry, at index 0, is the second
    // record written.
    EXPECT_EQ(site->History[0]->RecNo, 2);
    d = site->GetData(QStringLiteral("COL"), {TPositionURLListDataElement::kEngine}, QStringLiteral("купить слона"));
    ASSERT_TRUE(d && d->Current && d->Previous);
    EXPECT_EQ(d->Current->Position, 13);
    EXPECT_EQ(d->Previous->Position, 7);

    // A check recorded into the loaded history is its newest.
    site->AddNewEngineData(QStringLiteral("COL"), QStringLiteral("купить слона"), r, 4, 1, 700,
                           QStringLiteral("03.12.2026"));
    // The new check goes in at the front, so the positions now read 4, 13, 7.
    ASSERT_EQ(site->History.size(), 3);
    EXPECT_EQ(site->History[0]->Position, 4);
}

// Stops a load, and then a pack, from inside its own progress callback. A run cut short must not
// leave the site with values worked out from the few rows it had reached, nor mark it as changed.
TEST_F(PositionModel, AStoppedLoadOrPackKeepsTheSitesLastValues)
{
    // Counts the engine entries that still have a Current check, so an entry that stays in Datas
    // but loses its value lowers the number too.
    const auto engineValues = [](TPositionURLListElement *site) {
        int n = 0;
        for (const auto &d : site->Datas)
            n += d->DataKind == TPositionURLListDataElement::kEngine && d->Current ? 1 : 0;
        return n;
    };
    QString id;
    {
        TPositionURLListElements sites(folder(), QString());
        TPositionURLListElement *site = sites.AddURL(QStringLiteral("example.org"), QString(), true);
        id = site->ID;
        for (int i = 0; i < 10; ++i) {
            TPositionQueryElement *q = site->AddNewQuery(QStringLiteral("query %1").arg(i));
            TPositionQueryRegionElement *r = q->AddRegion(QStringLiteral("C"), QStringLiteral("Any"), 10, QString());
            site->AddNewEngineData(QStringLiteral("C"), q->Text, r, i + 1, 1, 100, QStringLiteral("01.01.2026"));
        }
        EXPECT_TRUE(site->SaveData());
        ASSERT_EQ(engineValues(site), 10);
        // The flag has to be clear here, or the check inside the loop could not tell whether a
        // stopped run had set it.
        ASSERT_FALSE(site->Modified);

        // Both passes use the same site, load first, so the pack starts from whatever the stopped
        // load left behind.
        for (const bool pack : {false, true}) {
            SCOPED_TRACE(pack ? "pack" : "load");
            int calls = 0;
            // The stop is asked for in the third call and no fourth may follow, so calls ends at 3
            // although there are ten rows. The counter is local to the pass and starts again at 0
            // for the pack.
            const auto stopAtTheThird = [&](QObject *, int, TPositionURLListHistoryElement *) {
                if (++calls == 3)
                    site->StopLoadHistory();
            };
            if (pack)
                site->PackHistory(stopAtTheThird, nullptr);
            else
                site->LoadHistory(stopAtTheThird, nullptr);
            EXPECT_EQ(calls, 3);
            EXPECT_EQ(engineValues(site), 10);
            // The history keeps all ten entries and is not cut down to the three that were
            // visited.
            EXPECT_EQ(site->History.size(), 10);
            EXPECT_FALSE(site->Modified);
        }
        // The stopped runs left the flag clear, so it is set by hand to have this state saved. The
        // reload below then shows that the file as well as the memory holds all ten values.
        site->Modified = true;
        EXPECT_TRUE(site->SaveData());
    }
    TPositionURLListElements sites(folder(), QString());
    sites.LoadList();
    ASSERT_EQ(sites.GetCount(), 1);
    EXPECT_EQ(engineValues(sites.GetURL(0)), 10);
}

// Packing leaves one row for each date and query. The best is the lowest position above 0; a 0
// loses to any other position and stays only when the day has nothing else.
TEST_F(PositionModel, PackKeepsTheBestRowOfEachDayAndSeries)
{
    TPositionURLListElements sites(folder(), QString());
    TPositionURLListElement *site = sites.AddURL(QStringLiteral("example.org"), QString(), true);
    TPositionQueryElement *q = site->AddNewQuery(QStringLiteral("a"));
    site->AddNewQuery(QStringLiteral("b"));
    TPositionQueryRegionElement *r = q->AddRegion(QStringLiteral("C"), QString(), 30, QString());
    // Day by day for query a: 0, 7, 3, 3 leaves 3; 5, 0 and 0, 5 both leave 5, so the order does
    // not matter; 0, 0 leaves a single 0. Query b has 9 and 4 on the first date and keeps its own
    // 4. Twelve rows become five.
    const struct {
        const char *date, *query;
        int pos;
    } rows[] = {{"01.01.2026", "a", 0}, {"01.01.2026", "a", 7}, {"01.01.2026", "a", 3}, {"01.01.2026", "a", 3},
                {"02.01.2026", "a", 5}, {"02.01.2026", "a", 0}, {"03.01.2026", "a", 0}, {"03.01.2026", "a", 5},
                {"04.01.2026", "a", 0}, {"04.01.2026", "a", 0}, {"01.01.2026", "b", 9}, {"01.01.2026", "b", 4}};
    for (const auto &row : rows)
        site->AddNewEngineData(QStringLiteral("C"), QString::fromUtf8(row.query), r, row.pos, row.pos ? 1 : 0, 10,
                               QString::fromUtf8(row.date));
    site->PackHistory({}, nullptr);
    // Read back from the file, where tableRows passes over rows marked deleted, so the comparison
    // is of the live rows in table order.
    const auto kept = tableRows(site->GetDbFileName());
    std::vector<std::pair<QString, QString>> got;
    for (const Row &k : kept)
        got.emplace_back(k.date + u' ' + k.query, k.pos);
    const std::vector<std::pair<QString, QString>> want = {
        {QStringLiteral("01.01.2026 a"), QStringLiteral("3")}, {QStringLiteral("02.01.2026 a"), QStringLiteral("5")},
        {QStringLiteral("03.01.2026 a"), QStringLiteral("5")}, {QStringLiteral("04.01.2026 a"), QStringLiteral("0")},
        {QStringLiteral("01.01.2026 b"), QStringLiteral("4")}};
    EXPECT_EQ(got, want);
    // The 3 that was kept is the first one (row 3 of 4 on that day): its count and order stay.
    EXPECT_TRUE(site->HistoryLoaded);
    EXPECT_EQ(site->History.size(), 5);
}

// A pack killed while it marked the duplicates leaves rows marked deleted in the table: the history
// neither shows nor counts them, and deleting a shown check takes that check alone from what the user sees.
TEST_F(PositionModel, RowsMarkedDeletedAreNeitherLoadedNorDeletedAgain)
{
    TPositionURLListElements sites(folder(), QString());
    TPositionURLListElement *site = sites.AddURL(QStringLiteral("example.org"), QString(), true);
    TPositionQueryElement *q = site->AddNewQuery(QStringLiteral("a"));
    TPositionQueryRegionElement *r = q->AddRegion(QStringLiteral("C"), QString(), 30, QString());
    // Each day writes three rows, the best in the middle: day d fills records 3d-2 to 3d with
    // positions d+20, d and d+10. Day 5 is records 13 to 15 and day 6 is 16 to 18.
    for (int day = 1; day <= 6; ++day)
        for (const int pos : {day + 20, day, day + 10})
            site->AddNewEngineData(QStringLiteral("C"), QStringLiteral("a"), r, pos, 1, 10,
                                   QStringLiteral("0%1.01.2026").arg(day));
    // The duplicates of days 5 and 6, on both sides of the best rows 14 and 17. Four of the 18
    // rows are marked, which leaves the 14 expected below.
    const std::set<int> marked = {13, 15, 16, 18};
    // The site lets go of its table before the marks are written to the file from outside the
    // model; the load that follows opens it again.
    site->CloseDb();
    qx::test::MarkRowsDeleted(site->GetDbFileName(), marked);
    // Copies dates and positions out of the history, so a list taken earlier can still be compared
    // after the elements have been cleared and loaded again.
    const auto shown = [&] {
        std::vector<std::pair<QString, int64_t>> out;
        for (const TPositionURLListHistoryElement *c : site->History)
            out.emplace_back(c->Date, c->Position);
        return out;
    };

    ASSERT_TRUE(site->LoadHistory({}, nullptr));
    auto before = shown();
    ASSERT_EQ(before.size(), 14u);
    for (const TPositionURLListHistoryElement *c : site->History)
        EXPECT_FALSE(marked.count(int(c->RecNo))) << c->RecNo;
    EXPECT_EQ(before.front(), std::make_pair(QStringLiteral("06.01.2026"), int64_t(6)));
    const TPositionURLListDataElement *d =
        site->GetData(QStringLiteral("C"), {TPositionURLListDataElement::kEngine}, QStringLiteral("a"));
    ASSERT_TRUE(d && d->Current && d->Previous);
    EXPECT_EQ(d->Current->Position, 6);  // row 17: row 18 is marked
    EXPECT_EQ(d->Previous->Position, 5); // row 14: rows 15 and 16 are marked

    // Newest first, the history begins with record 17 (position 6), 14 (5), 12 (14) and 11 (4), so
    // index 3 is record 11. It is copied by value because the delete is free to destroy the
    // element it came from.
    const TPositionURLListHistoryElement target = *site->History[3];
    ASSERT_EQ(target.Position, 4);
    QString error;
    // The result is the record number of the deleted check, 11, the same number that was passed
    // in. Rows marked deleted still count in that numbering, though the history does not show
    // them.
    EXPECT_EQ(site->DeleteHistoryItemElement(target.RecNo, target, &error), 11) << error.toStdString();
    // Memory is emptied first, so the history compared next is built from the table and not from
    // what the delete left in place. It must equal the earlier list with entry 3 alone taken out.
    site->ClearEngineMemory();
    ASSERT_TRUE(site->LoadHistory({}, nullptr));
    before.erase(before.begin() + 3);
    EXPECT_EQ(shown(), before);
}

// Two queries in two columns make four rows. Deleting the first query leaves two, and deleting
// column C1 then leaves the single C2 row of the other query.
TEST_F(PositionModel, DeletingQueryOrColumnRemovesRowsFilesAndSettings)
{
    TPositionURLListElements sites(folder(), QString());
    TPositionURLListElement *site = sites.AddURL(QStringLiteral("example.org"), QString(), true);
    // Each of these letters takes two bytes in UTF-8, so the text is 600 bytes long and cannot fit
    // the 250 bytes checked below.
    const QString longQuery = QString(300, QChar(u'ж'));
    TPositionQueryElement *q1 = site->AddNewQuery(longQuery);
    TPositionQueryElement *q2 = site->AddNewQuery(QStringLiteral("other"));
    for (TPositionQueryElement *q : {q1, q2}) {
        for (const char *col : {"C1", "C2"}) {
            auto *r = q->AddRegion(QString::fromLatin1(col), QString(), 30, QString());
            site->AddNewEngineData(QString::fromLatin1(col), q->Text, r, 1, 1, 1, QStringLiteral("01.01.2026"));
        }
    }
    // Writes a graph file so that the query has one to lose.
    q1->WriteGraphData(QStringLiteral("C1"), {});
    ASSERT_TRUE(QFile::exists(q1->GetFileNamed()));
    // A long query is stored as its prefix and still maps back to the query after a reload.
    EXPECT_LE(tableRows(site->GetDbFileName())[0].query.toUtf8().size(), 250);
    site->LoadHistory({}, nullptr);
    EXPECT_NE(site->GetData(QStringLiteral("C1"), {TPositionURLListDataElement::kEngine}, longQuery), nullptr);

    // The path is taken now because q1 must not be used once DeleteQuery has removed the query.
    const QString graph = q1->GetFileNamed();
    site->DeleteQuery(0);
    EXPECT_FALSE(QFile::exists(graph));
    auto rows = tableRows(site->GetDbFileName());
    ASSERT_EQ(rows.size(), 2u);
    for (const Row &row : rows)
        EXPECT_EQ(row.query, QStringLiteral("other"));
    EXPECT_EQ(site->GetData(QStringLiteral("C1"), {TPositionURLListDataElement::kEngine}, longQuery), nullptr);

    // Called on the list, not on one site. Besides the table rows it takes the column's region
    // settings out of the queries and leaves those of C2 alone. Index 0 is the query "other" by
    // now, since the first one is gone.
    sites.DeleteHistory(QStringLiteral("C1"));
    rows = tableRows(site->GetDbFileName());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].column, QStringLiteral("C2"));
    EXPECT_EQ(site->Queries[0]->GetQueryData(QStringLiteral("C1")), nullptr);
    EXPECT_NE(site->Queries[0]->GetQueryData(QStringLiteral("C2")), nullptr);
}

// Many queries deleted at once leave the site, its table and its graph files as deleting them one at a
// time does.
TEST_F(PositionModel, DeletingManyQueriesAtOnceEndsAsOneAtATime)
{
    TPositionURLListElements sites(folder(), QString());
    // Gives a site twelve queries with one check and one graph file each; number 3 is long enough
    // to be cut in the table. Graph file names depend on the site's text as well as the query's,
    // so the two sites do not share files.
    const auto seeded = [&](const QString &host) {
        TPositionURLListElement *site = sites.AddURL(host, QString(), true);
        for (int i = 0; i < 12; ++i) {
            TPositionQueryElement *q = site->AddNewQuery(i == 3 ? QString(300, QChar(u'ж')) : QStringLiteral("query %1").arg(i));
            auto *r = q->AddRegion(QStringLiteral("C1"), QString(), 30, QString());
            site->AddNewEngineData(QStringLiteral("C1"), q->Text, r, i + 1, 1, 1, QStringLiteral("01.01.2026"));
            q->WriteGraphData(QStringLiteral("C1"), {});
        }
        return site;
    };
    TPositionURLListElement *one = seeded(QStringLiteral("one.example")), *many = seeded(QStringLiteral("many.example"));
    // Out of order, with 3 given twice and 40 beyond the twelve queries. The repeat and the stray
    // index must do nothing, so five queries go and seven stay.
    const QList<int32_t> gone = {9, 3, 0, 4, 3, 11, 40};
    // The graph paths are collected while the queries still exist.
    QStringList graphs;
    for (int32_t i : {0, 3, 4, 9, 11})
        graphs << many->Queries[size_t(i)]->GetFileNamed();
    // From the highest index down, so that a removal does not shift the ones still to come.
    for (int32_t i : {11, 9, 4, 3, 0})
        one->DeleteQuery(i);
    many->DeleteQueries(gone);
    const auto texts = [](const TPositionURLListElement *site) {
        QStringList out;
        for (size_t i = 0; i < site->Queries.size(); ++i) {
            // Index must match the query's place again after the gaps have closed.
            EXPECT_EQ(site->Queries[i]->Index, int32_t(i));
            out << site->Queries[i]->Text;
        }
        return out;
    };
    EXPECT_EQ(texts(many), texts(one));
    EXPECT_EQ(texts(many).size(), 7);
    EXPECT_EQ(many->Datas.size(), one->Datas.size());
    for (const QString &graph : graphs)
        EXPECT_FALSE(QFile::exists(graph)) << graph.toStdString();
    QStringList left;
    for (const Row &row : tableRows(many->GetDbFileName()))
        left << row.query;
    QStringList leftOne;
    for (const Row &row : tableRows(one->GetDbFileName()))
        leftOne << row.query;
    EXPECT_EQ(left, leftOne);
    EXPECT_EQ(left.size(), 7);
}

// The file is cut in the middle of the second query. Loading must keep what was read whole, the
// data of both checks and the first query, and drop the broken query instead of showing it half
// filled.
TEST_F(PositionModel, CutSiteFileKeepsDataAndWholeQueries)
{
    QString file;
    {
        TPositionURLListElements sites(folder(), QString());
        // The same S1 is given again when the site is added to the second list below, which is how
        // that site finds the file cut here.
        TPositionURLListElement *site = sites.AddURL(QStringLiteral("example.org"), QStringLiteral("S1"), true);
        for (const char *text : {"one", "two"}) {
            auto *q = site->AddNewQuery(QString::fromLatin1(text));
            auto *r = q->AddRegion(QStringLiteral("C"), QStringLiteral("R"), 30, QStringLiteral("1"));
            site->AddNewEngineData(QStringLiteral("C"), q->Text, r, 2, 1, 5, QStringLiteral("01.01.2026"));
        }
        EXPECT_TRUE(site->SaveData());
        file = site->GetSiteFileName();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    // Cut inside the second query's region setting, after its fields.
    const qsizetype at = whole.lastIndexOf(QByteArray("R"));
    ASSERT_GT(at, 0);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(whole.left(at + 1 + 4 + 4));
    f.close();

    TPositionURLListElements sites(folder(), QString());
    TPositionURLListElement *site = sites.AddURL(QStringLiteral("example.org"), QStringLiteral("S1"), true);
    site->LoadData();
    // Both checks survive, even the one whose query was lost in the cut.
    EXPECT_EQ(site->Datas.size(), 2u);
    ASSERT_EQ(site->Queries.size(), 1u);
    EXPECT_EQ(site->Queries[0]->Text, QStringLiteral("one"));
    EXPECT_EQ(site->Queries[0]->Regions.GetCount(), 1);
    // Cleared so that the list does not save the shortened site when it is destroyed.
    site->Modified = false;
}

// Fills a column in one list and reads it back in another. The first scope calls no save by name,
// so the changes have to be on disk by the time that list is gone.
TEST_F(PositionModel, ColumnsRoundTripWithRegionsScriptAndSubTexts)
{
    QString id;
    {
        TPositionColumnListElements columns(folder(), QStringLiteral("_en"));
        // False in a folder with no column list yet. After MarkDefaultsMade below, the next list's
        // load returns true.
        EXPECT_FALSE(columns.LoadList());
        TPositionColumnListElement *c = columns.AddColumn(QStringLiteral("Google"), true);
        ASSERT_NE(c, nullptr);
        // Spaces around a name do not make it a new one: this is Google again, so it is refused.
        EXPECT_EQ(columns.AddColumn(QStringLiteral(" Google "), true), nullptr);
        id = c->ID;
        c->EngineType = 3;
        c->Visible = false;
        // The spaces around the bar are part of the text and must survive the list file.
        c->SetSubText(4, QStringLiteral(" | "));
        c->SetSubText(5, QString());
        c->SetfScript(QStringLiteral("begin end."));
        c->AddNewRegion(QStringLiteral("Any"), QString(), false);
        // The last argument makes the region the current one; after the reload CurrentRegion is
        // this one and not the first that was added.
        c->AddNewRegion(QStringLiteral("Russia"), QStringLiteral("countryRU"), true);
        // A name of nothing but spaces is refused, so two regions remain, not three.
        EXPECT_EQ(c->AddNewRegion(QStringLiteral("  "), QStringLiteral("x"), false), nullptr);
        qx::PositionFont bold;
        bold.style = 1;
        c->SetFont(1, bold);
        columns.MarkDefaultsMade();
    }
    // The suffix given to the constructor becomes part of the list's file name.
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("mClList_en.ini")));
    TPositionColumnListElements columns(folder(), QStringLiteral("_en"));
    EXPECT_TRUE(columns.LoadList());
    ASSERT_EQ(columns.GetCount(), 1);
    TPositionColumnListElement *c = columns.GetColumn(0);
    EXPECT_EQ(c->ID, id);
    EXPECT_EQ(c->Text, QStringLiteral("Google"));
    EXPECT_EQ(c->EngineType, 3);
    EXPECT_FALSE(c->Visible);
    EXPECT_EQ(c->GetSubText(4), QStringLiteral(" | "));
    // Sub text 0 was not set above, so its built-in default comes back.
    EXPECT_EQ(c->GetSubText(0), QStringLiteral("Позиция"));
    EXPECT_EQ(c->Script, QStringLiteral("begin end."));
    EXPECT_EQ(c->Regions.GetCount(), 2);
    ASSERT_NE(c->CurrentRegion, nullptr);
    EXPECT_EQ(c->CurrentRegion->Code, QStringLiteral("countryRU"));
    EXPECT_EQ(c->GetFont(1)->style, 1);
    // A number that has no font gives null.
    EXPECT_EQ(c->GetFont(10), nullptr);
    columns.DeleteColumn(0);
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("mCl/") + id + QStringLiteral(".bin")));
    // Opened after the delete so that it reads the list as it is now. The column's own section is
    // gone with its file, while the HSq section outlives the last column.
    TMemIniFile ini(folder() + QStringLiteral("mClList_en.ini"));
    EXPECT_FALSE(ini.SectionExists(id));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("HSq")));
}

// A file that cannot be opened gives a marker text, so that it does not compare equal to an empty
// one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST_F(PositionModel, AColumnSaveThatRunsOutOfRoomKeepsTheOldFilesAndStaysModified)
{
    // The saves below run in child processes, so the test is skipped under ThreadSanitizer before
    // anything is set up.
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    TPositionColumnListElements columns(folder(), QString());
    TPositionColumnListElement *c = columns.AddColumn(QStringLiteral("Google"), true);
    c->SetfScript(QStringLiteral("begin end."));
    c->AddNewRegion(QStringLiteral("Any"), QString(), true);
    ASSERT_TRUE(c->SaveElement());
    const QByteArray script = readAll(c->ScriptFileName()), regions = readAll(c->RegionsFileName());
    ASSERT_EQ(script, "begin end.");

    // Each part alone fails; the element and the part stay modified for the next save.
    enum { kSaved = 1, kCleared = 2 };
    // Both the change and the save happen in the child, so the column here stays as it was and the
    // second case does not inherit the first. The outcome comes back as bits: 0 means that the
    // save failed and both flags are still set, 1 that it succeeded, 2 that a flag was lost.
    const auto saveInChild = [&](const std::function<void()> &change, const bool *partFlag) {
        return qx::test::RunWithFileSizeLimit(4000, [&] {
            change();
            const bool saved = c->SaveElement();
            return (saved ? kSaved : 0) | (!c->Modified || !*partFlag ? kCleared : 0);
        });
    };
    // 10240 characters against a limit of 4000 bytes.
    EXPECT_EQ(saveInChild([&] { c->SetfScript(QString(10 * 1024, QLatin1Char('x'))); }, &c->ScriptModified), 0);
    EXPECT_EQ(saveInChild(
                  [&] {
                      // The names and codes alone come to 4880 characters, past the same limit,
                      // while the script stays small, so it is the regions part that fails.
                      for (int i = 0; i < 300; ++i)
                          c->AddNewRegion(QStringLiteral("Region %1").arg(i), QStringLiteral("code%1").arg(i), false);
                  },
                  &c->RegionsModified),
              0);
    EXPECT_EQ(readAll(c->ScriptFileName()), script);
    EXPECT_EQ(readAll(c->RegionsFileName()), regions);
    // Just the script and the regions file: the failed saves leave no half-written extra behind.
    EXPECT_EQ(QDir(folder() + QStringLiteral("mCl")).entryList(QDir::Files).size(), 2);
}

TEST_F(PositionModel, ColumnSectionsThatAreNoIdsNeverReachAPath)
{
    QString id;
    {
        TPositionColumnListElements columns(folder(), QString());
        TPositionColumnListElement *c = columns.AddColumn(QStringLiteral("Google"), true);
        c->SetfScript(QStringLiteral("mine"));
        id = c->ID;
    }
    // A planted section whose name walks out of the folder, and the files it would name.
    const QString victim = dir.path() + QStringLiteral("/elsewhere/victim");
    QDir().mkpath(dir.path() + QStringLiteral("/elsewhere"));
    for (const QString &ext : {QStringLiteral(".inc"), QStringLiteral(".bin")}) {
        QFile f(victim + ext);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("victim");
    }
    {
        TMemIniFile ini(folder() + QStringLiteral("mClList.ini"));
        ini.WriteString(QStringLiteral("../../elsewhere/victim"), QStringLiteral("Name"), QStringLiteral("Evil"));
        ini.WriteString(QStringLiteral("../../elsewhere/victim"), QStringLiteral("Type"), QStringLiteral("1"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    TPositionColumnListElements columns(folder(), QString());
    columns.LoadList();
    ASSERT_EQ(columns.GetCount(), 1);
    EXPECT_EQ(columns.GetColumn(0)->ID, id);
    // The skipped name is reported, not dropped in silence.
    EXPECT_EQ(columns.SkippedIds(), QStringList{QStringLiteral("../../elsewhere/victim")});
    // A changed script, a save of the whole list and a delete are the steps that write or remove
    // column files; the victim files must come through all of them untouched.
    columns.GetColumn(0)->SetfScript(QStringLiteral("changed"));
    EXPECT_TRUE(columns.SaveList());
    columns.DeleteColumn(0);
    EXPECT_EQ(readAll(victim + QStringLiteral(".inc")), "victim");
    EXPECT_EQ(readAll(victim + QStringLiteral(".bin")), "victim");
}

TEST_F(PositionModel, GraphLinesDefaultAndRoundTrip)
{
    TPositionURLListElements sites(folder(), QString());
    TPositionURLListElement *site = sites.AddURL(QStringLiteral("example.org"), QString(), true);
    TPositionQueryElement *q = site->AddNewQuery(QStringLiteral("q"));
    qx::PositionGraphLine line;
    // Set to something other than the default, to show that reading a column with nothing stored
    // overwrites the line passed in: 9 becomes 1.
    line.width = 9;
    q->ReadGraphData(QStringLiteral("C"), line);
    EXPECT_EQ(line.width, 1);
    EXPECT_TRUE(line.showPointTexts);
    line.lineColor = 77;
    line.visible = false;
    q->WriteGraphData(QStringLiteral("C"), line);
    qx::PositionGraphLine back;
    q->ReadGraphData(QStringLiteral("C"), back);
    EXPECT_EQ(back.lineColor, 77);
    EXPECT_FALSE(back.visible);
    // The file name is the upper-case MD5 of the site's text followed directly by the query's, so
    // changing either text leads to another file.
    EXPECT_TRUE(q->GetFileNamed().endsWith(MD5(site->Text + q->Text).toUpper() + QStringLiteral(".qur")));
}

TEST_F(PositionModel, SitesAreCountedInTheirSections)
{
    // Declared before the list that is given its address, and so destroyed after it.
    TPositionMonitorSections sections(dir.path() + QStringLiteral("/mr_sectlist.bin"));
    sections.LoadList();
    sections.AddNewItem(QStringLiteral("Work"), -1, 0, 0, true);
    sections.AddNewItem(QStringLiteral("Home"), -1, 0, 0, true);
    // An empty name stands for the special item, which counts every site whatever its section: it
    // shows 2 while Work shows 1.
    const auto count = [&](const QString &name) {
        return name.isEmpty() ? sections.SpecialItem()->fCount : sections.GetExistsItem(name, -1)->fCount;
    };
    {
        TPositionURLListElements sites(folder(), QString(), &sections);
        TPositionURLListElement *a = sites.AddURL(QStringLiteral("a.example"), QString(), true);
        sites.AddURL(QStringLiteral("b.example"), QString(), true);
        a->SetNewSectionList({QStringLiteral("Work")});
        EXPECT_EQ(count(QString()), 2);
        EXPECT_EQ(count(QStringLiteral("Work")), 1);
        // The new list replaces the old one, so the site is taken off Work's count as it is added
        // to Home's.
        a->SetNewSectionList({QStringLiteral("Home")});
        EXPECT_EQ(count(QStringLiteral("Work")), 0);
        EXPECT_EQ(count(QStringLiteral("Home")), 1);
        // Renames the section in the sites that carry it. The second half relies on this being
        // saved, as it knows the section by the new name alone.
        sites.RenameSection(QStringLiteral("Home"), QStringLiteral("Дом"));
        EXPECT_TRUE(sites.CheckForSection(QStringLiteral("Дом")));
        sites.DeleteURL(1);
        EXPECT_EQ(count(QString()), 1);
    }
    // A second section list with its own file, which took no part in the changes above; its counts
    // of 1 can come only from loading the sites.
    TPositionMonitorSections fresh(dir.path() + QStringLiteral("/mr_sectlist2.bin"));
    fresh.LoadList();
    fresh.AddNewItem(QStringLiteral("Дом"), -1, 0, 0, true);
    TPositionURLListElements sites(folder(), QString(), &fresh);
    sites.LoadList();
    ASSERT_EQ(sites.GetCount(), 1);
    EXPECT_EQ(fresh.GetExistsItem(QStringLiteral("Дом"), -1)->fCount, 1);
    EXPECT_EQ(fresh.SpecialItem()->fCount, 1);
}

} // namespace

namespace {

// The site file's folder and the column list replaced by things no file can be written as: every save
// says so and keeps its modified flag; once the way is clear the next save writes it all.
TEST_F(PositionModel, FailedSavesSayNoAndStayModified)
{
    TPositionURLListElements sites(folder(), QString());
    TPositionColumnListElements columns(folder(), QString());
    // QFile does not create folders, so the parent must exist before the blocking file can.
    QDir().mkpath(folder());
    {
        QFile blocker(folder() + QStringLiteral("mUl"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    TPositionURLListElement *site = sites.AddURL(QStringLiteral("example.org"), QString(), true);
    site->AddNewQuery(QStringLiteral("слон"));
    QString error;
    EXPECT_FALSE(site->SaveData(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(site->Modified);
    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("mUl")));
    // Nothing about the site has changed since the failed save; the flag that stayed set is what
    // gets it written now.
    EXPECT_TRUE(site->SaveData());
    EXPECT_FALSE(site->Modified);

    TPositionColumnListElement *c = columns.AddColumn(QStringLiteral("Google"), true);
    ASSERT_TRUE(c->SaveElement());
    const QString list = folder() + QStringLiteral("mClList.ini");
    // The list file has to go first, since a folder cannot be made under a name that is taken.
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QDir().mkpath(list)); // a folder where the list should be
    // Set as a plain field; SavePosWidth is the call that has to carry it to the list. After its
    // failure the later SaveElement writes the width, and the 321 read back proves it was not
    // lost.
    c->Width = 321;
    EXPECT_FALSE(c->SavePosWidth());
    EXPECT_TRUE(c->Modified);
    ASSERT_TRUE(QDir(list).removeRecursively());
    EXPECT_TRUE(c->SaveElement());
    TPositionColumnListElements again(folder(), QString());
    (void)again.LoadList();
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetColumn(0)->Width, 321);
}

} // namespace

namespace {

// A file in place of the folder `name` under `parent`: nothing can be written inside it (ENOTDIR).
void blockFolder(const QString &parent, const QString &name)
{
    QDir().mkpath(parent);
    QFile f(parent + name);
    // A failed ASSERT here leaves only this helper, not the test that called it. The macro also
    // needs the function to return void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

// A new site whose history table cannot be written (a full disk, a folder that takes no files) is not
// added: the caller learns the file and the cause, and the list is as it was. Nothing throws.
TEST_F(PositionModel, ANewSiteWhoseTableCannotBeWrittenIsNotAdded)
{
    struct Case {
        const char *what;
        bool fileLimit; // else mDb is a file
    };
    for (const Case c : {Case{"disk full", true}, Case{"folder refused", false}}) {
        SCOPED_TRACE(c.what);
        // Clears what the previous pass left, so that each case starts without a list or a table.
        QDir(folder()).removeRecursively();
        if (!c.fileLimit)
            blockFolder(folder(), QStringLiteral("mDb"));
        TPositionURLListElements sites(folder(), QString());
        QString error;
        TPositionURLListElement *site = nullptr;
        {
            // Held by pointer because only one case needs the limit. It ends with this block,
            // before the results are checked.
            std::unique_ptr<qx::test::ScopedFileSizeLimit> full;
            // A DBF header alone takes 32 bytes, so 16 stops the table at its very start.
            if (c.fileLimit)
                full = std::make_unique<qx::test::ScopedFileSizeLimit>(16);
            EXPECT_NO_THROW(site = sites.AddURL(QStringLiteral("full.example"), QString(), true, &error));
        }
        EXPECT_EQ(site, nullptr);
        EXPECT_EQ(sites.GetCount(), 0);
        EXPECT_TRUE(error.contains(folder() + QStringLiteral("mDb/"))) << error.toStdString();
        // Writing past the size limit gives EFBIG, and a path that runs through a plain file gives
        // ENOTDIR; the message must carry the system's own text for that cause.
        EXPECT_TRUE(error.contains(QString::fromLocal8Bit(strerror(c.fileLimit ? EFBIG : ENOTDIR))))
            << error.toStdString();
        // No list file at all may appear, since it would name a site that was not added.
        EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("mUlList.ini")));
    }
}

// A site's save writes its own file before the list that names it: when the site file cannot be
// written, the list does not name the site, so no later load finds a listed site without its queries.
TEST_F(PositionModel, TheListNamesASiteOnlyOnceItsFileIsWritten)
{
    blockFolder(folder(), QStringLiteral("mUl"));
    QString id;
    {
        TPositionURLListElements sites(folder(), QString());
        TPositionURLListElement *site = sites.AddURL(QStringLiteral("a.example"), QString(), true);
        // Adding works here because the history table lies in mDb; what is blocked is mUl, which
        // the site file needs.
        ASSERT_NE(site, nullptr);
        id = site->ID;
        ASSERT_NE(site->AddNewQuery(QStringLiteral("слон")), nullptr);
        site->SetModified();
        QString error;
        EXPECT_FALSE(site->SaveData(&error));
        EXPECT_TRUE(error.contains(site->GetSiteFileName())) << error.toStdString();
        site->Modified = false; // not tried again when the list goes
    }
    TPositionURLListElements again(folder(), QString());
    again.LoadList();
    EXPECT_EQ(again.GetCount(), 0);
    TMemIniFile list(folder() + QStringLiteral("mUlList.ini"));
    // Looked up by ID in the raw file too, so the empty count above cannot come from a load that
    // merely skipped the entry.
    EXPECT_FALSE(list.SectionExists(id));

    // Once the file can be written, the site is saved whole and listed.
    QFile::remove(folder() + QStringLiteral("mUl"));
    {
        TPositionURLListElements sites(folder(), QString());
        TPositionURLListElement *site = sites.AddURL(QStringLiteral("a.example"), QString(), true);
        ASSERT_NE(site->AddNewQuery(QStringLiteral("слон")), nullptr);
        site->SetModified();
        QString error;
        EXPECT_TRUE(site->SaveData(&error)) << error.toStdString();
    }
    TPositionURLListElements saved(folder(), QString());
    saved.LoadList();
    ASSERT_EQ(saved.GetCount(), 1);
    EXPECT_EQ(saved.GetURL(0)->Queries.size(), 1u);
}
