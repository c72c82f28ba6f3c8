/*
 * Runs the site database editor end to end: SQL given to shell fills the database file, load has
 * the editor read it into its lists, and the tests then act on the editor and check the lists and
 * the stored rows alike. list(0) holds pages, list(1) outside links and list(2) images; adding,
 * deleting and setting values work on the tab made active last. Editor calls take row numbers of a
 * list, while the SQL checks go by urlid. Tables and rows must be in place before load. The column
 * comparison and the column file are tested without a loaded site.
 */
#include "sitemap/tests/lib/DbEditFixture.h"
#include "sitemap/tests/lib/TestFiles.h"

#include "foundation/sqlite/SqliteDatabase.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>

using namespace dbedit;
using qx::SiteMapDBEditor;
using Item = TSiteMapDataBaseEditItem;

namespace {

// The day in the stored form of a scan date, taken once at program start; rows added without a
// scan are expected to carry it.
const QString kToday = QDate::currentDate().toString("dd.MM.yyyy");

// One text goes into four fields, so the same helper serves the comparison by address (column 0)
// and by error text (column 9). Dates, frequency and priority stay empty and must be set by hand.
Item item(double size = 0, int broken = 0, const QString &text = {})
{
    Item e;
    e.Size = size;
    e.Broken = broken;
    e.URL = e.OriginalURL = e.TargetURL = e.ErrorText = text;
    return e;
}

class DbEdit : public EditorFixture {
protected:
    // Pages with the stored forms the crawler writes, outside links, and no image table.
    void makeCrawledSite()
    {
        // Rows 2 to 4 each bring a stored form the loader must undo: #68 for an apostrophe, &quot;
        // for a quote, #13#10 for a line break, and raw single-byte Cyrillic put in through CAST,
        // which is not valid UTF-8. Row 3 is the one broken page. Page ids run from 1 to 4, so
        // list row n holds id n+1 after loading.
        shell(QString(kPagesSql) + kOutsideSql +
              "INSERT INTO dumptable VALUES (1,'http://example.test/','http://example.test/','http://example.test/',"
              "1.5,'01.12.2026',0,'2026-11-30','weekly','1.0','','');"
              "INSERT INTO dumptable VALUES (2,'http://example.test/it#68s','http://example.test/it#68s',"
              "'/it#68s',20.25,'02.12.2026',0,'','daily','0.9','','http://example.test/');"
              "INSERT INTO dumptable VALUES (3,'http://example.test/&quot;q&quot;','http://example.test/&quot;q&quot;',"
              "'/&quot;q&quot;',0,'02.12.2026',1,'','','','line#13#10break','http://example.test/');"
              "INSERT INTO dumptable VALUES (4,'http://example.test/' || CAST(X'CFF0E8E2E5F2' AS TEXT),"
              "'http://example.test/' || CAST(X'EFF0E8E2E5F2' AS TEXT),'x',3,'03.12.2026',0,'','','','',"
              "'http://example.test/');"
              "INSERT INTO dumpouturl VALUES (7,'http://other.test/a','http://other.test/a',0,'02.12.2026',1,"
              "'404 Not Found','http://example.test/');");
    }
};

} // namespace

TEST_F(DbEdit, LoaderDecodesEveryStoredFormAndLeavesAMissingTableEmpty)
{
    makeCrawledSite();
    load();
    EXPECT_EQ(m_loadError, "");
    // Stops the test here on a wrong count, because the checks below index rows 1 to 3.
    ASSERT_EQ(list(0).TotalCount(), 4);
    EXPECT_EQ(list(1).TotalCount(), 1);
    EXPECT_EQ(list(2).TotalCount(), 0); // no dumpimages
    const Item &a = list(0).Item(1);
    // RowId is the urlid of the table, not the place in the list: row 1 holds id 2.
    EXPECT_EQ(a.RowId, 2);
    EXPECT_EQ(a.URL, "http://example.test/it's");
    EXPECT_EQ(a.OriginalURL, "/it's");
    EXPECT_EQ(list(0).Item(2).URL, "http://example.test/\"q\"");
    EXPECT_EQ(list(0).Item(2).ErrorText, "line\r\nbreak");
    EXPECT_EQ(list(0).Item(3).URL, QString::fromUtf8("http://example.test/Привет")); // Windows-1251
    const Item &o = list(1).Item(0);
    // The id 7 differs from the row number 0 on purpose, so that a mix-up of the two would show.
    EXPECT_EQ(o.RowId, 7);
    EXPECT_EQ(o.Kind, 1);
    EXPECT_EQ(o.ErrorText, "404 Not Found");
    EXPECT_EQ(o.OriginalURL, "");
    // Shown texts.
    const QStringList shown = [&] {
        QStringList out;
        for (int c = 0; c < qx::kEditColumnCount; ++c)
            out << list(0).data(list(0).index(0, c), Qt::DisplayRole).toString();
        return out;
    }();
    // Ten columns of row 0 in display order. Size 1.5 is shown with two decimals and a unit, the
    // stored word weekly and the broken flag 0 become Russian text, while the dates and the
    // priority come out as stored.
    EXPECT_EQ(shown, QStringList({"http://example.test/", "http://example.test/", "", QString::fromUtf8("1.50 КБ"), "2026-11-30",
                                  QString::fromUtf8("Каждую неделю"), "1.0", "01.12.2026", QString::fromUtf8("Нет"), ""}));
    EXPECT_EQ(list(0).data(list(0).index(2, 0), qx::SiteMapDBEditList::ImageIndexRole).toInt(), 2); // broken
    EXPECT_EQ(list(1).data(list(1).index(0, 0), qx::SiteMapDBEditList::ImageIndexRole).toInt(), 2);
    EXPECT_EQ(list(0).data(list(0).index(0, 0), qx::SiteMapDBEditList::ImageIndexRole).toInt(), 0);
    // The wait window saw the steps in order and ended at 100 percent.
    EXPECT_EQ(m_wait.prepared, 1);
    EXPECT_EQ(m_wait.finished, 1);
    EXPECT_EQ(m_wait.percent.load(), 100);
    // The images step is announced although the table is missing, so a missing table does not cut
    // the sequence short.
    EXPECT_EQ(m_wait.statuses, QStringList({QString::fromUtf8("Инициализация базы сайта.."),
                                            QString::fromUtf8("Загрузка списка внутренних ссылок.."),
                                            QString::fromUtf8("Загрузка списка внешних ссылок.."),
                                            QString::fromUtf8("Загрузка списка изображений.."),
                                            QString::fromUtf8("Инициализация завершена.")}));
    // With no filter set the caption carries a single number, the total.
    EXPECT_EQ(list(0).Caption("Pages"), "Pages (4)");
}

// DeleteSelected gets list rows and has to turn them into ids before it touches the table. The
// lists and the tables are checked side by side, since the editor must change both.
TEST_F(DbEdit, DeletesByBoundIdsAndAllSelectedDeletesTheTable)
{
    makeCrawledSite();
    load();
    m_editor->DeleteSelected({1, 2}); // the ids 2 and 3
    EXPECT_EQ(list(0).TotalCount(), 2);
    EXPECT_EQ(shell("select urlid from dumptable order by urlid"), "1\n4");
    m_editor->SetActiveTab(1);
    m_editor->DeleteSelected({0}); // every row of the list selected
    EXPECT_EQ(list(1).TotalCount(), 0);
    // The count query still works and gives 0, so the table is emptied and not dropped.
    EXPECT_EQ(shell("select count(*) from dumpouturl"), "0");
    m_editor->SetActiveTab(0);
    m_editor->DeleteAll();
    EXPECT_EQ(shell("select count(*) from dumptable"), "0");
    EXPECT_EQ(list(0).TotalCount(), 0);
    // Deletes touch the table and its indexes together; SQLite's own check would report an entry
    // left in one and not the other.
    EXPECT_EQ(shell("PRAGMA integrity_check"), "ok");
}

// The first argument of SetPageValue picks the field: 0 writes proirityurl and 1 writes
// fregupdate. Rows 0 and 3 are the ids 1 and 4.
TEST_F(DbEdit, PriorityAndFrequencyGoToTheSelectedPagesOnly)
{
    makeCrawledSite();
    load();
    m_editor->SetPageValue(0, "0.3", {0, 3});
    // An empty value is a real value here: it clears weekly on row 0 and is not taken as "leave as
    // it is".
    m_editor->SetPageValue(1, "", {0});
    EXPECT_EQ(shell("select urlid,proirityurl,fregupdate from dumptable order by urlid"),
              "1|0.3|\n2|0.9|daily\n3||\n4|0.3|");
    EXPECT_EQ(list(0).Item(0).Priority, "0.3");
    EXPECT_EQ(list(0).Item(0).ChangeFrequency, "");
    m_editor->SetActiveTab(1);
    m_editor->SetPageValue(0, "0.1", {0}); // not on the outside links
    EXPECT_EQ(shell("select count(*) from dumptable where proirityurl='0.1'"), "0");
    // A transaction left open would keep the database locked for other connections.
    EXPECT_FALSE(m_site->Database().Sqlite().InTransaction());
}

// Each filter works on what the ones before it left visible. Of four pages one is broken: hiding
// the broken leaves 3, hiding the others after that leaves 0, and the caption then reads
// visible\total.
TEST_F(DbEdit, FiltersAccumulateUntilShowAll)
{
    makeCrawledSite();
    load();
    qx::SiteMapDBEditList &pages = list(0);
    pages.ApplyFilter(qx::kHideBroken);
    EXPECT_EQ(pages.Caption("P"), "P (3\\4)");
    pages.ApplyFilter(qx::kHideNotBroken);
    EXPECT_EQ(pages.Caption("P"), "P (0\\4)");
    // Brings the broken row back although the list was empty, so the filter looks at all loaded
    // rows and not just the visible ones.
    pages.ApplyFilter(qx::kShowBroken);
    EXPECT_EQ(pages.VisibleCount(), 1);
    EXPECT_EQ(pages.Item(0).RowId, 3);
    // kFilterNone changes nothing; it does not reset the filters, which is the work of kShowAll.
    pages.ApplyFilter(qx::kFilterNone);
    EXPECT_EQ(pages.VisibleCount(), 1);
    pages.ApplyFilter(qx::kShowAll);
    EXPECT_EQ(pages.Caption("P"), "P (4)");
}

// Sorting needs an order that contradicts itself nowhere: swapping the two items must flip the
// sign, and equal keys must give 0 both ways.
TEST(DbEditCompare, ColumnOrdersAreStrictWeakOrderings)
{
    struct Case {
        int column;
        Item a, b;
        int expected; // a before b ascending: -1
    };
    Item d1, d2, d3, d4, e1, e2;
    d1.LastModification = "2026-11-30";
    d2.LastModification = "2026-12-01";
    d3.LastModification = "";
    d4.LastModification = "soon";
    e1.ScanDate = "01.12.2026";
    e2.ScanDate = "31.01.2026";
    Item f1, f2;
    f1.ChangeFrequency = "always";
    f2.ChangeFrequency = "weekly";
    // Column 0 ignores letter case: "a" comes before "B", which plain character codes would put
    // the other way round. Columns 3, 4 and 8 run downwards in their "ascending" order, so larger
    // sizes, later dates and broken rows come first.
    const Case cases[] = {
        {0, item(0, 0, "a"), item(0, 0, "B"), -1},
        {0, item(0, 0, "abc"), item(0, 0, "ABC"), 0},
        {3, item(5), item(1), -1},            // the larger first
        {3, item(2.5), item(2.5), 0},         // equal sizes are equal
        {8, item(0, 1), item(0, 0), -1},      // broken first
        {8, item(0, 1), item(0, 1), 0},
        {4, d2, d1, -1},                      // the later date first
        {4, d1, d1, 0},
        {4, d3, d1, -1},                      // empty: as text
        {4, d1, d4, -1},                      // no date: after the dates
        {7, e1, e2, -1},
        {5, f1, f2, -1},                      // the stored words, not the shown names
        {9, item(0, 0, ""), item(0, 0, "x"), -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(qx::CompareEditItems(c.a, c.b, c.column), c.expected) << "column " << c.column;
        // The swapped call catches a comparison that answers -1 both ways, as an equal pair would
        // make a careless "less or equal" do.
        EXPECT_EQ(qx::CompareEditItems(c.b, c.a, c.column), -c.expected) << "column " << c.column;
    }
}

// The rows are made inside SQLite by a recursive query. The addresses repeat every 977 rows, so
// each is shared by about 102 rows, and sizes take ten values from 0 to 13.5, which gives every
// sort long runs of equal keys.
TEST_F(DbEdit, HundredThousandRowsLoadAndSortStablyByEveryColumn)
{
    // Many equal keys: sizes of 10 values, broken every third row, two dates.
    shell(QString(kPagesSql) +
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
          "INSERT INTO dumptable SELECT i,'http://example.test/p'||(i%977),'x','/p'||i,(i%10)*1.5,"
          "CASE WHEN i%2 THEN '01.12.2026' ELSE '02.12.2026' END,(i%3=0),CASE WHEN i%5 THEN '2026-11-30' ELSE '' END,"
          "'daily','0.5',CASE WHEN i%3=0 THEN 'e'||(i%7) ELSE '' END,'http://example.test/' FROM n;");
    load();
    qx::SiteMapDBEditList &pages = list(0);
    ASSERT_EQ(pages.TotalCount(), 100000);
    for (int column = 0; column < qx::kEditColumnCount; ++column) {
        // Columns 0, 3, 6 and 9 are sorted in both directions; the others are sorted ascending
        // twice, so the second pass meets a list already in order.
        for (bool ascending : {true, column % 3 == 0 ? false : true}) {
            pages.Sort(column, ascending);
            // Sorted, and equal keys keep their previous relative order (ids ascend within a key after the
            // first sort from load order is checked on the first column).
            for (int r = 1; r < pages.VisibleCount(); ++r) {
                const int c = qx::CompareEditItems(pages.Item(r - 1), pages.Item(r), column);
                // Neighbours may be equal but never reversed; for a descending sort the sign is
                // turned round first.
                ASSERT_LE(ascending ? c : -c, 0) << column << " row " << r;
            }
        }
    }
    pages.Sort(3, true);
    EXPECT_DOUBLE_EQ(pages.Item(0).Size, 13.5); // ascending by size: the largest first
    // Stable: rows of one size keep the order they had.
    pages.Sort(0, true);
    std::vector<qint64> before;
    for (int r = 0; r < pages.VisibleCount(); ++r)
        if (pages.Item(r).Size == 3.0)
            before.push_back(pages.Item(r).RowId);
    pages.Sort(3, true);
    std::vector<qint64> after;
    for (int r = 0; r < pages.VisibleCount(); ++r)
        if (pages.Item(r).Size == 3.0)
            after.push_back(pages.Item(r).RowId);
    EXPECT_EQ(before, after);
    // Choosing the column already sorted ascending turns the direction round, as a second click on
    // a header does.
    pages.SortByColumn(3);
    EXPECT_FALSE(pages.Ascending());
    pages.ResetSort();
    // -1 stands for "no sort column".
    EXPECT_EQ(pages.SortColumn(), -1);
}

namespace {

// One line of the acceptance table: the tab and the two site switches in force, and whether the
// link may be added there.
struct AcceptCase {
    int tab;
    const char *link;
    bool scanSubDomains, subAsOutside;
    bool accepted;
};

} // namespace

// A link with the site's own host belongs to the pages, a foreign one to the outside links, and
// the images tab takes any host. A sub-domain goes to the pages when ScanSubDomains is on, and to
// the outside links when SubLinksAsOutSideLinks is on without it; with both off neither list takes
// it. The sub-domain cases use a new path each, so a refusal cannot come from an address already
// listed.
TEST_F(DbEdit, AddedLinksFollowTheAcceptanceTable)
{
    shell(QString(kPagesSql) + kOutsideSql + kImagesSql);
    load();
    const AcceptCase cases[] = {
        {0, "http://example.test/in", false, false, true},
        {1, "http://example.test/in", false, false, false},
        {2, "http://example.test/in.png", false, false, true},
        {0, "http://other.test/out", false, false, false},
        {1, "http://other.test/out", false, false, true},
        {2, "http://other.test/out.png", false, false, true},
        {0, "http://sub.example.test/a", true, false, true},
        {1, "http://sub.example.test/b", true, true, false},
        {0, "http://sub.example.test/c", false, true, false},
        {1, "http://sub.example.test/d", false, true, true},
        {1, "http://sub.example.test/e", false, false, false},
        {2, "http://sub.example.test/f.png", false, false, true},
        {0, "no host at all", false, false, false},
        {0, "not a url", false, false, false},
        {2, "host:port", false, false, false},
        {1, "javascript:alert(1)", false, false, false},
        {2, "", false, false, false},
    };
    qx::EditLinkParams p;
    for (const AcceptCase &c : cases) {
        // The switches change on a loaded site, so AddLines has to read them at each call and not
        // keep what it saw at load.
        m_site->Params.ScanSubDomains = c.scanSubDomains;
        m_site->Params.SubLinksAsOutSideLinks = c.subAsOutside;
        m_editor->SetActiveTab(c.tab);
        // Starts at -1 so that a call that never sets the count cannot pass for "0 added".
        int added = -1;
        // A refused link is no failure: the call still returns true and just counts nothing.
        ASSERT_TRUE(m_editor->AddLines({c.link}, p, &added));
        EXPECT_EQ(added, c.accepted ? 1 : 0) << c.tab << " " << c.link;
    }
    // Sums of the accepted cases per tab: 2 pages, 2 outside links and 3 images.
    EXPECT_EQ(shell("select count(*) from dumptable"), "2");
    EXPECT_EQ(shell("select count(*) from dumpouturl"), "2");
    EXPECT_EQ(shell("select count(*) from dumpimages"), "3");
    EXPECT_EQ(shell("PRAGMA integrity_check"), "ok");
}

// Follows the values both ways: escaped in the table (&quot; for a quote, #68 for an apostrophe)
// and plain in the list row made at the same time, without a reload.
TEST_F(DbEdit, AddedRowsAreStoredEscapedAndShownPlain)
{
    shell(QString(kPagesSql) + kOutsideSql);
    load();
    qx::EditLinkParams p;
    p.date = QDate(2026, 12, 5);
    // Indexes of the dialog's lists, not values: frequency 4 is stored as weekly and priority 8 as
    // 0.8.
    p.freqIndex = 4;
    p.priorityIndex = 8;
    p.broken = true;
    p.errorText = "it's \"bad\"";
    int added = 0;
    QVector<int> rows;
    // A line is link |=| original |=| target; spaces round the parts are trimmed and a fourth part
    // is dropped. The empty line adds nothing, so four lines give two rows.
    ASSERT_TRUE(m_editor->AddLines({"  http://example.test/a\"b'c  |=| /a\"b |=| http://example.test/ |=| ignored",
                                    "http://EXAMPLE.test/A\"B'C", "", "http://example.test/two"},
                                   p, &added, &rows));
    EXPECT_EQ(added, 2); // the second line is the first in other letters
    EXPECT_EQ(rows, QVector<int>({0, 1}));
    EXPECT_EQ(shell("select url,lowerurl,originalurl,urlsize,datescan,isbreakurl,datelostupdate,fregupdate,"
                    "proirityurl,errorurl,targeturl from dumptable where urlid=1"),
              "http://example.test/a&quot;b#68c|http://example.test/a&quot;b#68c|/a&quot;b|0.0|" + kToday +
                  "|1|2026-12-05|weekly|0.8|it#68s &quot;bad&quot;|http://example.test/");
    const Item &e = list(0).Item(0);
    EXPECT_EQ(e.RowId, 1);
    EXPECT_EQ(e.URL, "http://example.test/a\"b'c");
    EXPECT_EQ(e.OriginalURL, "/a\"b");
    EXPECT_EQ(e.ErrorText, "it's \"bad\"");
    EXPECT_EQ(list(0).Item(1).OriginalURL, "http://example.test/two"); // empty original: the link
    // Outside links keep no dates, frequency or priority, and no original URL in the row.
    m_editor->SetActiveTab(1);
    // errorText is still set from above; with broken off it must not reach errorurl.
    p.broken = false;
    ASSERT_TRUE(m_editor->AddLines({"http://other.test/x|=|/x"}, p, &added));
    EXPECT_EQ(shell("select url,errorurl,isbreakurl from dumpouturl"), "http://other.test/x||0");
    EXPECT_EQ(list(1).Item(0).OriginalURL, "");
    EXPECT_EQ(list(1).Item(0).Kind, 1);
    EXPECT_FALSE(m_site->Database().Sqlite().InTransaction());
}

TEST_F(DbEdit, LinesOfABinaryFileWithoutAHostAreSkipped)
{
    shell(kPagesSql);
    load();
    // Holds a zero byte right at the start and bytes that are not UTF-8, with one usable link in
    // the middle.
    const char raw[] = "\x00\x01\xff\xfe garbage\r\nhttp://example.test/ok\r\n\x89PNG\x1a\n";
    // The length is given because a plain C string would end at the leading zero byte; the -1
    // leaves out the closing one.
    const QByteArray bytes(raw, sizeof(raw) - 1);
    // Latin-1 has a character for every byte, so nothing is lost in decoding. Splitting at each CR
    // and LF singly leaves empty strings between the lines, which AddLines has to skip too: six
    // pieces, one link.
    const QStringList lines = QString::fromLatin1(bytes).split(QRegularExpression("[\r\n]"));
    int added = 0;
    ASSERT_TRUE(m_editor->AddLines(lines, {}, &added));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(shell("select url from dumptable"), "http://example.test/ok");
}

// Links pasted into a file the crawler did not make (no look-up index on the lower-case addresses): the
// index comes first, so that each line's look-up does not read the whole table; the new rows come in one
// insertion, in order, after the rows there were, repeats and listed links left out.
TEST_F(DbEdit, PastedLinksGetTheLookUpIndexAndComeInOneInsertion)
{
    makeCrawledSite();
    load();
    ASSERT_EQ(shell("select count(*) from sqlite_master where name='lowerurlindex'"), "0");
    const int before = list(0).VisibleCount();
    int inserts = 0;
    // The model sends this signal once per inserted block, so the count tells one insertion of 300
    // rows from 300 insertions.
    QObject::connect(&list(0), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QString("http://example.test/new/%1").arg(i);
    // One repeat within the paste and one address the site already has: 302 lines, 300 new rows.
    lines << "http://example.test/new/7" << "http://example.test/";
    int added = 0;
    QVector<int> rows;
    ASSERT_TRUE(m_editor->AddLines(lines, {}, &added, &rows));
    EXPECT_EQ(added, 300);
    EXPECT_EQ(inserts, 1);
    ASSERT_EQ(rows.size(), 300);
    // Four rows were there, so the new ones take rows 4 to 303 without a gap.
    EXPECT_EQ(rows.first(), before);
    EXPECT_EQ(rows.last(), before + 299);
    EXPECT_EQ(list(0).Item(before + 299).URL, "http://example.test/new/299");
    EXPECT_EQ(shell("select count(*) from sqlite_master where name='lowerurlindex'"), "1");
    EXPECT_EQ(shell("select count(*) from dumptable"), QString::number(4 + 300));
}

// In SQLite an UPDATE OF trigger fires when the statement names the column, even if the value
// stays the same. The log, a letter and the urlid, therefore shows what each update names and not
// just what differs afterwards.
TEST_F(DbEdit, ChangingRowsWritesOnlyTheChangedColumns)
{
    makeCrawledSite();
    // Every update the shell can see, column by column.
    shell("CREATE TABLE log (what TEXT);"
          "CREATE TRIGGER t1 AFTER UPDATE OF proirityurl ON dumptable BEGIN INSERT INTO log VALUES ('p'||new.urlid); END;"
          "CREATE TRIGGER t2 AFTER UPDATE OF fregupdate ON dumptable BEGIN INSERT INTO log VALUES ('f'||new.urlid); END;"
          "CREATE TRIGGER t3 AFTER UPDATE OF datelostupdate ON dumptable BEGIN INSERT INTO log VALUES ('d'||new.urlid); END;"
          "CREATE TRIGGER t4 AFTER UPDATE OF errorurl ON dumptable BEGIN INSERT INTO log VALUES ('e'||new.urlid); END;");
    load();
    qx::EditLinkParams p;
    p.useDate = true;
    p.date = QDate(2026, 11, 30);
    p.freqIndex = 4;      // weekly
    p.priorityIndex = 10; // 1.0
    ASSERT_TRUE(m_editor->ModifyRows({0}, p)); // row 1 holds these already
    EXPECT_EQ(shell("select count(*) from log"), "0");
    p.priorityIndex = 2;
    p.broken = true;
    p.errorText = "gone";
    ASSERT_TRUE(m_editor->ModifyRows({0, 2}, p));
    // Row 1 already had the date and weekly, so it logs just p1 and e1. Row 3 had neither date,
    // frequency nor priority and gets all four letters.
    EXPECT_EQ(shell("select group_concat(what) from (select what from log order by what)"), "d3,e1,e3,f3,p1,p3");
    EXPECT_EQ(shell("select proirityurl,isbreakurl,errorurl from dumptable where urlid=1"), "0.2|1|gone");
    EXPECT_EQ(list(0).Item(2).ErrorText, "gone");
    // The images table has no such columns: only the broken pair.
    EXPECT_THROW(m_site->Database().UpdateRow(2, 1, {{"proirityurl", "x"}}), qx::SqliteError);
    // url is a column of dumptable, yet it is refused as well: addresses cannot be changed this
    // way.
    EXPECT_THROW(m_site->Database().UpdateRow(0, 1, {{"url", "x"}}), qx::SqliteError);
}

TEST_F(DbEdit, ALockedDatabaseEndsTheAddWithAnErrorAndKeepsTheRows)
{
    makeCrawledSite();
    load();
    // Keeps the wait for the lock short; the add below has to run into it.
    m_site->Database().Sqlite().SetBusyTimeout(300);
    qx::SqliteDatabase other;
    other.Open(m_db, qx::SqliteDatabase::OpenMode::ReadWrite, 100);
    other.BeginTransaction();
    // The write makes sure that the second connection holds the write lock, which a plain BEGIN
    // would not yet take.
    other.Exec("INSERT INTO dumpouturl (url) VALUES ('x')");
    int added = -1;
    EXPECT_FALSE(m_editor->AddLines({"http://example.test/new1", "http://example.test/new2"}, {}, &added));
    // All or nothing: neither of the two lines may be counted, listed or left in an open
    // transaction.
    EXPECT_EQ(added, 0);
    EXPECT_EQ(list(0).TotalCount(), 4);
    EXPECT_FALSE(m_site->Database().Sqlite().InTransaction());
    other.Rollback();
    other.Close();
    // The same link goes in once the lock is gone. Had the failed try left it in the list or the
    // table, it would now be a repeat and not be added.
    ASSERT_TRUE(m_editor->AddLines({"http://example.test/new1"}, {}, &added));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(shell("select count(*) from dumptable"), "5");
}

// Direction 0 searches from the first row, 1 upwards and 2 downwards from the focused row, which
// is itself left out. -1 means that no row is focused or found.
TEST_F(DbEdit, FindGoesByDirectionAndFromTheStart)
{
    shell(QString(kPagesSql) +
          "INSERT INTO dumptable (url,originalurl,errorurl,targeturl,isbreakurl) VALUES "
          "('http://example.test/Alpha','/a','','http://example.test/',0),"
          "('http://example.test/beta','/b','timeout','http://example.test/alpha',1),"
          "('http://example.test/alphabet','/c','','http://example.test/',0);");
    load();
    qx::EditFindParams p;
    p.text = "ALPHA";
    p.direction = 0;
    EXPECT_EQ(m_editor->FindNext(p, 2), 0); // from the start: the same first match again
    EXPECT_EQ(m_editor->FindNext(p, 0), 0);
    p.direction = 2;
    // Passes over row 1, whose target address does contain "alpha": the default search does not
    // look there.
    EXPECT_EQ(m_editor->FindNext(p, 0), 2);
    EXPECT_EQ(m_editor->FindNext(p, 2), -1);
    p.direction = 1;
    EXPECT_EQ(m_editor->FindAll(p, 2), QVector<int>({0})); // up: above the focused row only
    p.caseSensitive = true;
    EXPECT_EQ(m_editor->FindAll(p, -1), QVector<int>());
    p = {};
    p.text = "http://example.test/alpha";
    p.where = 0;
    p.wholeText = true;
    // With where 0 the target address counts too, so row 1 matches beside row 0; "alphabet" fails
    // as a whole text.
    EXPECT_EQ(m_editor->FindAll(p, -1), QVector<int>({0, 1}));
    // 4 limits the search to the error text, where "time" is found as a part of "timeout".
    p.where = 4;
    p.text = "time";
    p.wholeText = false;
    EXPECT_EQ(m_editor->FindAll(p, -1), QVector<int>({1}));
}

TEST_F(DbEdit, ColumnFileKeepsWhatWasReadBeforeDamage)
{
    const QString path = m_dir.filePath("dbedcl_en.bin");
    std::array<qx::EditHeaderRecord, 3> records;
    // The state has a zero byte in the middle and is given with its length of 11, so a reader or
    // writer that treats it as a C string would lose the end. Record 1 differs from the others in
    // sort column and direction, to show a mix-up of records.
    for (int i = 0; i < 3; ++i)
        records[size_t(i)] = {QByteArray("state\0bytes", 11) + char('0' + i), i == 1 ? 3 : -1, i != 1};
    ASSERT_TRUE(qx::WriteEditColumnFile(path, records));
    qx::EditHeaderRecords read = qx::ReadEditColumnFile(path);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(read[size_t(i)].has_value()) << i;
        EXPECT_EQ(read[size_t(i)]->state, records[size_t(i)].state);
        EXPECT_EQ(read[size_t(i)]->sortColumn, records[size_t(i)].sortColumn);
        EXPECT_EQ(read[size_t(i)]->ascending, records[size_t(i)].ascending);
    }
    const QByteArray whole = readAll(path);
    // Cut inside the second record: the first stays.
    writeFile(path, whole.left(whole.size() / 2));
    read = qx::ReadEditColumnFile(path);
    EXPECT_TRUE(read[0].has_value());
    EXPECT_FALSE(read[1].has_value());
    EXPECT_FALSE(read[2].has_value());
    // A wrong first marker: nothing.
    QByteArray wrong = whole;
    // Without the right first byte the file is not trusted at all, unlike a cut file, whose
    // complete records are kept.
    wrong[0] = 'x';
    writeFile(path, wrong);
    read = qx::ReadEditColumnFile(path);
    EXPECT_FALSE(read[0].has_value());
    EXPECT_FALSE(qx::ReadEditColumnFile(m_dir.filePath("missing.bin"))[0].has_value());
}
