// The rules of the position monitor's column, site and region dialogs: control states per type, the
// font and sub-text mapping, type changes that cost history, the typed address and query lines, and
// the region settings the rows give queries.
#include "positions/dialogs/PositionDialogRules.h"
#include "positions/model/PositionSites.h"

#include "foundation/testsupport/ChildProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// One row of the controls table: the five arguments of ColumnDialogControls, then the ten expected
// states. The rows are filled by position, so a bool added or moved here shifts the meaning of the
// rest without a compile error.
struct ControlsCase {
    int type, operation;
    const char *name;
    bool scriptSet;
    const char *offset;
    // expected
    bool ok, operations, script, inMonitor, charts, skip, regions, valueView, diffFonts, pageLooks;
};

} // namespace

// Gives each test its own temporary home with an empty engines folder. The column and site lists
// are opened on folder(), so their files stay inside it.
class DialogRules : public ::testing::Test {
protected:
    QTemporaryDir home;
    QString folder() const { return home.path() + "/projects/engines/"; }
    void SetUp() override
    {
        // Set anew before each test, as the temporary path differs every time. The trailing slash
        // is part of the value.
        qputenv("QUORVEX_HOME", (home.path() + "/").toUtf8());
        QDir().mkpath(folder());
    }
};

TEST(ColumnDialogControls, FollowTypeOperationNameScriptAndOffset)
{
    // The rows go by type and change one input at a time, so neighbours show what that input
    // decides. Engine with operation 1 is refused until scriptSet is true; the offset "x" refuses
    // an engine column but not a number column.
    const ControlsCase cases[] = {
        // query: only the name matters; everything of values is off
        {pctQuery, 0, "Запрос", false, "8", true, false, false, false, false, false, false, false, false, false},
        {pctQuery, 0, "  ", false, "8", false, false, false, false, false, false, false, false, false, false},
        // engine: everything on; no operation, a script operation without script, a bad offset refuse OK
        {pctEngine, 3, "Google", false, "8", true, true, false, true, true, true, true, false, true, true},
        {pctEngine, 0, "Google", false, "8", false, true, false, true, true, true, true, false, true, true},
        {pctEngine, 1, "Google", false, "8", false, true, true, true, true, true, true, false, true, true},
        {pctEngine, 1, "Google", true, "8", true, true, true, true, true, true, true, false, true, true},
        {pctEngine, 3, "Google", false, "x", false, true, false, true, true, true, true, false, true, true},
        // number: no charts flag, no regions, no page looks; the offset is not asked
        {pctNumber, 2, "ТИЦ", false, "x", true, true, false, true, false, true, false, true, false, false},
        {pctNumber, 1, "ТИЦ", false, "8", false, true, true, true, false, true, false, true, false, false},
        // text: difference fonts only for the domain's expiry
        {pctText, 3, "Домен", false, "8", true, true, false, true, false, true, false, true, true, false},
        {pctText, 2, "Домен", false, "8", true, true, false, true, false, true, false, true, false, false},
        {pctText, 1, "Домен", true, "8", true, true, true, true, false, true, false, true, false, false},
    };
    for (const ControlsCase &c : cases) {
        // The checks below print only the field that differs; this adds the inputs of the row to
        // the failure text.
        SCOPED_TRACE(testing::Message() << "type " << c.type << " operation " << c.operation << " name '" << c.name
                                        << "' offset " << c.offset);
        const ColumnControls s = ColumnDialogControls(c.type, c.operation, QString::fromUtf8(c.name), c.scriptSet,
                                                      QString::fromUtf8(c.offset));
        EXPECT_EQ(s.ok, c.ok);
        EXPECT_EQ(s.operations, c.operations);
        EXPECT_EQ(s.scriptButton, c.script);
        EXPECT_EQ(s.inMonitor, c.inMonitor);
        EXPECT_EQ(s.drawInCharts, c.charts);
        EXPECT_EQ(s.skipToday, c.skip);
        EXPECT_EQ(s.regionsPage, c.regions);
        EXPECT_EQ(s.valueView, c.valueView);
        EXPECT_EQ(s.differenceFonts, c.diffFonts);
        EXPECT_EQ(s.pageLooks, c.pageLooks);
    }
    // The header sample shows the trimmed name, and "Test" when nothing but spaces was typed, so
    // the look can be judged before a name exists.
    EXPECT_EQ(ColumnDialogControls(pctEngine, 3, "  Yandex ", false, "8").headerSample, "Yandex");
    EXPECT_EQ(ColumnDialogControls(pctEngine, 3, " ", false, "8").headerSample, "Test");
}

// The question comes up when the old column was not a query column and its type or operation
// changes. Engine 3 to engine 4 asks; query to engine does not, and neither does saving with the
// same type and operation.
TEST(ColumnDialogControls, AskOnlyWhenAMeasuredColumnChangesWhatItMeasures)
{
    struct {
        int oldType, oldOp, newType, newOp;
        bool asks;
    } cases[] = {
        {pctEngine, 3, pctEngine, 3, false}, {pctEngine, 3, pctEngine, 4, true}, {pctEngine, 3, pctNumber, 3, true},
        {pctQuery, 0, pctEngine, 3, false},  {pctQuery, 0, pctText, 1, false},   {pctQuery, 0, pctQuery, 0, false},
        {pctNumber, 2, pctNumber, 2, false}, {pctNumber, 2, pctText, 2, true},   {pctText, 3, pctQuery, 0, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColumnChangeAsks(c.oldType, c.oldOp, c.newType, c.newOp), c.asks)
            << c.oldType << "/" << c.oldOp << " -> " << c.newType << "/" << c.newOp;
}

// Takes one column through a chain of type changes. The same values object is edited and assigned
// again each time, so whatever a type does not accept must be held back by AssignColumnValues, and
// each step builds on what the last one left in the column.
TEST_F(DialogRules, ColumnValuesMapOntoFontsAndSubTextsAndBack)
{
    TPositionColumnListElements columns(folder(), "");
    TPositionColumnListElement *c = columns.AddColumn("Google", true);
    // A null column gives the starting values of the dialog for a new column.
    ColumnDialogValues v = ColumnDialogValuesOf(nullptr);
    v.name = "  Яндекс ";
    v.type = pctEngine;
    v.operation = 2;
    // Each font gets its own name, colour, size and style, so a font that lands in the wrong slot
    // is noticed.
    for (int i = 0; i < 10; ++i)
        v.fonts[size_t(i)] = PositionFont{QStringLiteral("F%1").arg(i), TColor(i), 8 + i, i % 4};
    // The last sub-text has spaces at both ends and must keep them, unlike the name, which is
    // trimmed.
    v.subTexts = {"a", "b", "c", "d", " | "};
    v.offset = "12";
    v.regions = {{"Москва", "213", false}, {"Киев", "143", true}, {"Москва", "213", false}};
    ASSERT_TRUE(AssignColumnValues(*c, v));
    EXPECT_EQ(c->Text, "Яндекс");
    // For an engine column the operation is stored in EngineType; for a number column, further
    // down, it is stored in Action.
    EXPECT_EQ(c->EngineType, 2);
    // The offset is text in the dialog and a number in the column, and it comes back as "12" when
    // the values are read again.
    EXPECT_EQ(c->DeffirenceMargin, 12);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(c->Fonts[size_t(i)].name, QStringLiteral("F%1").arg(i));
    EXPECT_EQ(c->GetSubText(4), " | ");
    // Every offered region is kept, repeats too; the checked one is current.
    ASSERT_EQ(c->Regions.GetCount(), 3);
    ASSERT_NE(c->CurrentRegion, nullptr);
    EXPECT_EQ(c->CurrentRegion->Text, "Киев");
    ASSERT_TRUE(c->SaveElement());

    const ColumnDialogValues back = ColumnDialogValuesOf(c);
    EXPECT_EQ(back.name, "Яндекс");
    EXPECT_EQ(back.operation, 2);
    EXPECT_EQ(back.offset, "12");
    EXPECT_EQ(back.regions.size(), 3u);
    EXPECT_TRUE(back.regions[1].checked);
    EXPECT_FALSE(back.regions[0].checked);

    // The number type keeps only the header look and value caption, and clears the regions.
    v.type = pctNumber;
    v.operation = 2;
    v.fonts[2].name = "changed";
    ASSERT_TRUE(AssignColumnValues(*c, v));
    // The current region has to go together with the list, or the column would still name a region
    // that it no longer has.
    EXPECT_EQ(c->Regions.GetCount(), 0);
    EXPECT_EQ(c->CurrentRegion, nullptr);
    EXPECT_EQ(c->Action, 2);
    // The edited font 2 is one of the difference fonts, which this number column does not take, so
    // the earlier name stays.
    EXPECT_EQ(c->Fonts[2].name, "F2");
    // The domain's expiry takes the difference fonts too.
    v.type = pctText;
    v.operation = 3;
    ASSERT_TRUE(AssignColumnValues(*c, v));
    EXPECT_EQ(c->Fonts[2].name, "changed");
    // A script is kept only for the script operation.
    v.operation = 1;
    v.script = "begin end.";
    v.scriptSet = true;
    ASSERT_TRUE(AssignColumnValues(*c, v));
    EXPECT_EQ(c->Script, "begin end.");
    // The values still carry the script and scriptSet, so it is the operation alone that empties
    // the stored script.
    v.operation = 2;
    ASSERT_TRUE(AssignColumnValues(*c, v));
    EXPECT_TRUE(c->Script.isEmpty());
}

// The host is trimmed, lower-cased, decoded from punycode and stripped of its port. The url keeps
// the typed scheme and port, drops path and query, and leaves the host in ASCII form. Without a
// scheme http is taken, and a scheme with nothing behind it gives two empty strings.
TEST(SiteDialogInput, AddressKeepsTheHostAndAsksTheTypedSchemeAndPort)
{
    struct {
        const char *typed, *host, *url;
    } cases[] = {
        {"  Example.COM ", "example.com", "http://example.com/"},
        {"https://www.Shop.ru/catalog/page?x=1", "www.shop.ru", "https://www.shop.ru/"},
        {"127.0.0.1:8123/path", "127.0.0.1", "http://127.0.0.1:8123/"},
        {"xn--d1acufc.xn--p1ai", "домен.рф", "http://xn--d1acufc.xn--p1ai/"},
        {"http://", "", ""},
        {"   ", "", ""},
    };
    for (const auto &c : cases) {
        const SiteAddress a = ParseSiteAddress(QString::fromUtf8(c.typed));
        EXPECT_EQ(a.host, QString::fromUtf8(c.host)) << c.typed;
        EXPECT_EQ(a.url, QString::fromUtf8(c.url)) << c.typed;
    }
    EXPECT_FALSE(SiteHostAccepted("localhost"));
    EXPECT_FALSE(SiteHostAccepted(""));
    EXPECT_TRUE(SiteHostAccepted("a.ru"));
}

// The expected host comes from the idn2 program, which must be installed for the test to pass.
// Upper case and a port are added to the typed address to show that neither disturbs the decoding.
TEST(SiteDialogInput, PunycodeHostDecodesAsIdn2Does)
{
    const qx::test::ChildResult idn = qx::test::RunChild("idn2", {"--decode", "xn--80ak6aa92e.com"});
    ASSERT_EQ(idn.exitCode, 0) << idn.err.toStdString();
    // The program ends its output with a line break, hence the trim.
    EXPECT_EQ(ParseSiteAddress("HTTP://XN--80AK6AA92E.COM:81/x").host, QString::fromUtf8(idn.out).trimmed());
}

TEST(SiteDialogInput, QueryLinesCutTrimAndSkipShortOnes)
{
    const QString longLine = QString(300, QLatin1Char('q'));
    // The cut at 250 leaves 248 letters and two of the three spaces, and the trim then removes
    // those. Trimming before the cut would leave the two spaces at the end.
    const QString spaced = QString(248, QLatin1Char('w')) + "   tail";
    const QStringList lines =
        SiteQueryLines("  окна \r\nab\n\n   \n" + longLine + "\n" + spaced + "\nabc\nокна");
    // Of the typed lines "ab", the empty one and the blank one are skipped, while "abc" with three
    // characters stays. The carriage return behind the first line goes with the trim.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "окна");
    EXPECT_EQ(lines[1], QString(250, QLatin1Char('q')));
    // Cut to 250 first, then trimmed: the spaces at the cut go.
    EXPECT_EQ(lines[2], QString(248, QLatin1Char('w')));
    EXPECT_EQ(lines[3], "abc");
    EXPECT_EQ(lines[4], "окна"); // the site skips the repeat
}

// Runs from the rows of the site dialog, through queries added with them, to the region dialog
// that changes those queries, and ends with a save that fails. The steps share the two sites, so
// their order matters.
TEST_F(DialogRules, RowsGiveQueriesTheirSettingsAndTheRegionChangeSavesModifiedSites)
{
    TPositionColumnListElements columns(folder(), "");
    columns.AddColumn("Запрос", true)->ColumnType = pctQuery;
    TPositionColumnListElement *g = columns.AddColumn("Google", true);
    g->AddNewRegion("Москва", "213", true);
    TPositionColumnListElement *y = columns.AddColumn("Yandex", true);
    columns.AddColumn("ТИЦ", true)->ColumnType = pctNumber;

    std::vector<QueryRegionRow> rows = SiteDialogRows(columns);
    // Four columns give two rows: the query column and the number column have no region settings
    // to offer.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Москва");
    // A search depth of 30 is offered when no query has set one yet.
    EXPECT_EQ(rows[0].depth, 30);
    EXPECT_TRUE(rows[1].name.isEmpty()); // shown as "Нет"
    EXPECT_TRUE(rows[1].code.isEmpty());

    TPositionURLListElements sites(folder(), "");
    TPositionURLListElement *a = sites.AddURL("a.ru", QString(), true);
    TPositionURLListElement *b = sites.AddURL("b.ru", QString(), true);
    rows[0].depth = 50;
    // The repeated query is left out, so three texts give two new queries. Settings are looked up
    // by the column's ID, not by its name.
    auto added = AddSiteQueries(*a, {"окна", "двери", "окна"}, rows);
    ASSERT_EQ(added.size(), 2u);
    ASSERT_NE(added[0]->GetQueryData(g->ID), nullptr);
    EXPECT_EQ(added[0]->GetQueryData(g->ID)->Depth, 50);
    // "Нет" gives an empty setting; an unchecked row none.
    ASSERT_NE(added[0]->GetQueryData(y->ID), nullptr);
    EXPECT_TRUE(added[0]->GetQueryData(y->ID)->Text.isEmpty());
    rows[1].checked = false;
    added = AddSiteQueries(*b, {"слон"}, rows);
    EXPECT_EQ(added[0]->GetQueryData(y->ID), nullptr);
    // Both sites are saved here so that the region change below starts from files on disk and
    // unmodified sites.
    ASSERT_TRUE(a->SaveData());
    ASSERT_TRUE(b->SaveData());

    // The region dialog starts from the first query's settings and saves only the sites it changed.
    std::vector<QueryRegionRow> change = RegionDialogRows(columns, a->Queries[0].get());
    ASSERT_EQ(change.size(), 2u);
    EXPECT_EQ(change[0].depth, 50);
    // An unchecked row in the region dialog leaves the setting as it is: the depth of 50 in the
    // Google column is still there after the change. When queries are added, an unchecked row
    // gives no setting at all.
    change[0].checked = false;
    change[1].name = "Киев";
    change[1].code = "143";
    change[1].depth = 10;
    const QString bFile = b->GetSiteFileName();
    // No query of b.ru is passed to the change, so its file must keep this time.
    const QDateTime before = QFileInfo(bFile).lastModified();
    QString error;
    ASSERT_TRUE(ChangeQueryRegions({a->Queries[0].get(), a->Queries[1].get()}, change, &error)) << error.toStdString();
    EXPECT_EQ(a->Queries[1]->GetQueryData(y->ID)->RegionCode, "143");
    EXPECT_EQ(a->Queries[1]->GetQueryData(g->ID)->Depth, 50);
    // A cleared flag shows that the change was also saved and not only made in memory.
    EXPECT_FALSE(a->Modified);
    EXPECT_EQ(QFileInfo(bFile).lastModified(), before);

    // A site whose file cannot be written is named, and stays modified.
    // (A folder where its file belongs: the save fails even for root.)
    ASSERT_TRUE(QFile::remove(a->GetSiteFileName()));
    ASSERT_TRUE(QDir().mkpath(a->GetSiteFileName()));
    // Only changed sites are saved, so a new depth is needed to make the call try to write the
    // file.
    change[1].depth = 11;
    EXPECT_FALSE(ChangeQueryRegions({a->Queries[0].get()}, change, &error));
    EXPECT_TRUE(error.startsWith("a.ru: ")) << error.toStdString();
    EXPECT_TRUE(a->Modified);
}
