// The checker window's page list model, its enabling function, comparator, add, save-list, rule-list
// editing and template helpers.
#include "audits/backlink/BackLinkPageModel.h"
#include "audits/backlink/BackLinkStrings.h"
#include "foundation/locale/CommonStrings.h"

#include <QColor>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// Exercises the page list model and its helper functions without opening a window or making a
// request. The model tests add addresses with AddPages, set results straight on the page items,
// and read the cells back through column() and the item data roles, as a view would. The helpers
// for comparing, enabling, saving and validating take plain values, so they run from tables of
// cases. Tests that write files use a temporary folder that goes away with the test.
std::vector<const TBackLinkCheckListRule *> noRules() { return {}; }

// Reads one column from top to bottom as display text, so a single comparison with a list checks
// both the row order and the wording.
QStringList column(const BackLinkPageModel &m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, c).data().toString();
    return out;
}

} // namespace

// Feeds one list with a sample of each kind of line that AddPages drops. Of the eleven lines two
// become pages.
TEST(BackLinkPageModel, AddPagesSkipsBlanksLocalhostDuplicatesNulAndNonAddressesAndLowerCases)
{
    BackLinkPageModel m;
    TBackLinkCheckListRule rule;
    BackLinkRuleValues v;
    v.type = blrPosition;
    v.posFrom = "10";
    v.posTo = "90";
    v.ApplyTo(rule);
    const QStringList lines = {"  Example.COM/Page ", "", "example.com/page", "http://localhost/x", "localhost",
                               QStringLiteral("bad") + QChar(0) + QStringLiteral(".com"), "https://b.org/", "  ",
                               "not a url", "host:port", "ftp://files.example.com/"};
    // The result is not the number of pages added: two go in here and it is 0. When nothing is
    // added it is -1, as the last call shows.
    EXPECT_EQ(m.AddPages(lines, {&rule}), 0);
    EXPECT_EQ(column(m, 0), QStringList({"http://example.com/page", "https://b.org/"}));
    EXPECT_EQ(m.Page(0)->RuleCount(), 1);
    // The caption table is indexed by rule type, 6 being blrPosition, and the name carries the
    // band the rule was filled with.
    EXPECT_EQ(m.Page(0)->RuleName(0), QString(str::blRuleCaption[6]) + " [from: 10%, to: 90%]");
    // Everything already listed: nothing added.
    EXPECT_EQ(m.AddPages({"EXAMPLE.com/page"}, noRules()), -1);
    EXPECT_EQ(m.rowCount(), 2);
}

// Puts one page in each of the states found, not found and error, and leaves d.com not checked,
// then reads the cells, colours, fonts, icons and counts of all four.
TEST(BackLinkPageModel, ColumnsColoursBoldAndCounts)
{
    BackLinkPageModel m;
    m.AddPages({"a.com", "b.com", "c.com", "d.com"}, noRules());
    // The second argument is the load time in seconds. It is shown with three decimals, so 1.23456
    // reads 1.235; the link position gets two, so 12.345 reads 12.35.
    m.Page(0)->SetPageText("x", 1.23456);
    m.Page(0)->SetLinkPosition(12.345);
    m.Page(0)->SetResult(bcsFound, "ok");
    m.Page(1)->SetPageText("x", 2);
    m.Page(1)->SetResult(bcsNotFound, "no");
    m.Page(2)->SetResult(bcsError, "err");
    // The results were set on the pages themselves and not through the model, so the model is told
    // to refresh before its cells are read.
    m.RefreshAll();
    // A page with an error has an empty presence cell, the same as a page not checked yet. Its
    // colour and its icon are what tell the two apart.
    EXPECT_EQ(column(m, 1), QStringList({str::blStatusYes, str::blStatusNo, "", ""}));
    // Seconds in the interface's language (they were " s" in Russian too).
    EXPECT_EQ(column(m, 2), QStringList({"1.235 " + str::time_unit_sec.Text(), "2.000 " + str::time_unit_sec.Text(), "", ""}));
    EXPECT_EQ(column(m, 3), QStringList({"12.35 %", "", "", ""}));
    // The colour follows the status of the row and not the column: green for found, dark red for
    // not found, bright red for an error. A different column is sampled for each.
    EXPECT_EQ(m.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    EXPECT_EQ(m.index(1, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0));
    EXPECT_EQ(m.index(2, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    // The error row is bold even in the position column, which neither of the two bold switches
    // below covers.
    EXPECT_TRUE(m.index(2, 3).data(BackLinkPageModel::BoldRole).toBool());
    EXPECT_TRUE(m.index(1, 1).data(BackLinkPageModel::BoldRole).toBool()); // presence bold by default
    EXPECT_FALSE(m.index(1, 0).data(BackLinkPageModel::BoldRole).toBool());
    m.SetUrlBold(true);
    m.SetPresenceBold(false);
    EXPECT_TRUE(m.index(3, 0).data(BackLinkPageModel::BoldRole).toBool());
    EXPECT_FALSE(m.index(0, 1).data(BackLinkPageModel::BoldRole).toBool());
    // Status icons in the address column: found, not found and error share one, not checked its own.
    auto icon = [&](int row) { return m.index(row, 0).data(Qt::DecorationRole).value<QImage>(); };
    // The found page and the page not checked have icons of their own, while the missing page and
    // the one with an error share theirs.
    EXPECT_EQ(icon(0).size(), QSize(16, 16));
    EXPECT_EQ(icon(1), icon(2));
    EXPECT_NE(icon(0), icon(1));
    EXPECT_NE(icon(0), icon(3));
    EXPECT_NE(icon(1), icon(3));
    // One pixel near the left edge at mid-height stands for the icon's colour: it must hold more
    // green than red for a found page.
    EXPECT_GT(QColor(icon(0).pixel(3, 8)).green(), QColor(icon(0).pixel(3, 8)).red());
    EXPECT_FALSE(m.index(0, 1).data(Qt::DecorationRole).isValid());
    const auto c = m.CountStatuses();
    // The total includes the page not checked, so found, missing and errors add up to 3 here and
    // not to 4.
    EXPECT_EQ(c.total, 4);
    EXPECT_EQ(c.found, 1);
    EXPECT_EQ(c.missing, 1);
    EXPECT_EQ(c.errors, 1);
}

// Sorting moves the pages in the workspace itself, so a row number and an index into the
// workspace's pages go on meaning the same page.
TEST(BackLinkPageModel, SortingReordersTheWorkspaceAndGreysTheSortColumn)
{
    BackLinkPageModel m;
    m.AddPages({"b.com", "A.com", "c.com"}, noRules());
    // Load times: b 1 s, a 3 s, c 2 s.
    const double times[] = {1, 3, 2};
    for (int r = 0; r < 3; ++r) {
        m.Page(r)->SetPageText("x", times[r]);
        m.Page(r)->SetResult(bcsFound, "");
    }
    // The first click on a header sorts ascending and a second click on the same one reverses it.
    // Clicking another header starts from ascending again, whatever the order was before.
    m.ClickHeader(0);
    EXPECT_EQ(column(m, 0), QStringList({"http://a.com", "http://b.com", "http://c.com"}));
    EXPECT_EQ(m.Workspace().pages[0]->Url(), "http://a.com");
    EXPECT_EQ(m.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(243, 243, 243));
    EXPECT_EQ(m.index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    m.ClickHeader(0);
    EXPECT_EQ(m.SortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(column(m, 0).first(), "http://c.com");
    // Ascending load time shows the slowest first.
    m.ClickHeader(2);
    const QString sec = " " + str::time_unit_sec.Text();
    EXPECT_EQ(column(m, 2), QStringList({"3.000" + sec, "2.000" + sec, "1.000" + sec}));
}

// Column 0 compares addresses without regard to case. Columns 2 and 3 put the larger number first,
// so their ascending order runs from large to small.
TEST(BackLinkPageModel, ComparatorTable)
{
    struct Case {
        QString a, b;
        double ta, tb;
        int column, sign;
    } cases[] = {
        {"http://a.com", "http://B.com", 0, 0, 0, -1},
        {"http://b.com", "http://A.com", 0, 0, 0, 1},
        {"http://a.com", "http://A.COM", 0, 0, 0, 0},
        {"x", "y", 5, 1, 2, -1}, // larger time first
        {"x", "y", 1, 5, 2, 1},
        {"x", "y", 2, 2, 2, 0},
        {"x", "y", 50, 10, 3, -1}, // larger position first
    };
    for (const Case &c : cases) {
        TBackLinkCheckListItem a(c.a), b(c.b);
        BackLinkPageState sa, sb;
        // The same number goes into the load time and the link position, so one pair of figures in
        // the table serves both columns.
        sa.loadTime = sa.linkPosition = c.ta;
        sb.loadTime = sb.linkPosition = c.tb;
        const int got = CompareBackLinkPages(a, sa, b, sb, c.column);
        // Reduces the result to -1, 0 or 1, because a comparator promises a sign and not a size.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a.toStdString() << " " << c.column;
    }
}

// Each case gives the state of the window and the buttons expected from it. Two of the
// expectations are taken from the input itself and have no column in the table.
TEST(BackLinkPageModel, EnablingTable)
{
    // The first two figures are the rows listed and the rows selected. A link of spaces counts as
    // empty and leaves both checks off. With two rows selected, copying, finding the link and
    // viewing robots go off, since they need a single page; with all three selected there is
    // nothing left to select.
    struct Case {
        BackLinkButtonInput in;
        bool checkAll, checkSelected, copy, findLink, selectAll, deleteSelected, viewRobots;
    } cases[] = {
        {{0, 0, false, false, false, "link", false}, false, false, false, false, false, false, false},
        {{3, 0, false, false, false, "", false}, false, false, false, false, true, false, false},
        {{3, 0, false, false, false, "   ", false}, false, false, false, false, true, false, false},
        {{3, 1, true, true, true, "x", false}, true, true, true, true, true, true, true},
        {{3, 2, true, true, true, "x", false}, true, true, false, false, true, true, false},
        {{3, 3, true, false, false, "x", true}, true, true, false, false, false, true, false},
        {{3, 1, true, false, true, "", false}, false, false, true, false, true, true, false},
    };
    for (const Case &c : cases) {
        const BackLinkButtonStates s = UpdateButtonState(c.in);
        EXPECT_EQ(s.checkAll, c.checkAll);
        EXPECT_EQ(s.checkSelected, c.checkSelected);
        EXPECT_EQ(s.copyAddress, c.copy);
        EXPECT_EQ(s.findLink, c.findLink);
        EXPECT_EQ(s.selectAll, c.selectAll);
        EXPECT_EQ(s.deleteSelected, c.deleteSelected);
        EXPECT_EQ(s.viewRobots, c.viewRobots);
        EXPECT_EQ(s.loadTemplate, c.in.templateSelected);
        EXPECT_EQ(s.saveList, c.in.rows > 0);
    }
}

// The last argument picks what is saved: 0 all pages, 1 the selected rows, 2 the found, 4 those
// not checked and 5 those with errors. Selected rows matter to choice 1; the other calls pass
// none.
TEST(BackLinkPageModel, SaveListChoicesAndNames)
{
    TBackLinkCheckListItem a("http://a"), b("http://b"), c("http://c");
    b.SetResult(bcsFound, "");
    c.SetResult(bcsError, "");
    const std::vector<TBackLinkCheckListItem *> pages = {&a, &b, &c};
    EXPECT_EQ(BackLinkSaveListAddresses(pages, {}, 0).size(), 3);
    EXPECT_EQ(BackLinkSaveListAddresses(pages, {0, 2}, 1), QStringList({"http://a", "http://c"}));
    EXPECT_EQ(BackLinkSaveListAddresses(pages, {}, 2), QStringList{"http://b"});
    // No page here has the status not found, and the answer is an empty list.
    EXPECT_TRUE(BackLinkSaveListAddresses(pages, {}, 3).isEmpty());
    EXPECT_EQ(BackLinkSaveListAddresses(pages, {}, 4), QStringList{"http://a"});
    EXPECT_EQ(BackLinkSaveListAddresses(pages, {}, 5), QStringList{"http://c"});
    // ".txt" only for a name without an extension, never twice.
    EXPECT_EQ(BackLinkSaveListName("/t/report"), "/t/report.txt");
    EXPECT_EQ(BackLinkSaveListName("/t/report.txt"), "/t/report.txt");
    EXPECT_EQ(BackLinkSaveListName("/t/report.csv"), "/t/report.csv");

    QTemporaryDir dir;
    const QString path = dir.filePath("none.txt");
    // Saving an empty list reports success but creates no file, so a true result does not mean
    // that there is a file to open.
    EXPECT_TRUE(SaveBackLinkList(path, {}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(SaveBackLinkList(path, {"http://a", "http://b"}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the bytes are compared as written: a carriage
    // return and line feed after every address, the last one included.
    EXPECT_EQ(f.readAll(), QByteArray("http://a\r\nhttp://b\r\n"));
}

// The answer is the start and length of the match, for selecting it in the page text, or a start
// of -1.
TEST(BackLinkPageModel, FindLinkIgnoresCase)
{
    const QString page = QStringLiteral("<p>see <a href=\"http://my.site/\">my site</a></p>");
    const auto [at, len] = FindLinkInPageText(page, QStringLiteral(" <A HREF=\"http://My.Site/\">My Site</a> "));
    EXPECT_EQ(at, page.indexOf("<a"));
    // The length is that of the trimmed link. Counting the spaces typed around it would stretch
    // the selection past the end of the match.
    EXPECT_EQ(len, QStringLiteral("<A HREF=\"http://My.Site/\">My Site</a>").size());
    EXPECT_EQ(FindLinkInPageText(page, "nothing").first, -1);
    // A blank link must be caught before searching, because an empty string would be found at
    // position 0.
    EXPECT_EQ(FindLinkInPageText(page, "  ").first, -1);
}

TEST(BackLinkPageModel, RuleListEditing)
{
    BackLinkRuleList list;
    BackLinkRuleValues v;
    v.type = blrHolderTag;
    v.holderTag = "  span ";
    list.Add(v);
    // The same values object is used again, so it still holds the tag "span". The name of the
    // second rule shows its flags alone: ApplyTo and the naming go by the type.
    v.type = blrMetaFlags;
    v.robotsFlags = blfNoFolow | blfNoIndex;
    list.Add(v);
    // A rule just added becomes the selected one, and the selection is counted from 0.
    EXPECT_EQ(list.Selected(), 1);
    EXPECT_EQ(list.Rule(0)->FName, QString(str::blRuleCaption[4]) + " [span]");
    EXPECT_EQ(list.Rule(1)->FName, QString(str::blRuleCaption[3]) + " [NOFOLOW,NOINDEX]");
    // The selection moves with the rule, so pressing the button again would go on moving the same
    // rule. The order is now the flags rule, then the tag rule.
    list.MoveUp();
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_EQ(list.Rule(0)->FRuleType, blrMetaFlags);
    EXPECT_FALSE(list.CanMoveUp());
    // A holder-tag rule changed to type 1 loses its parameters.
    list.Select(1);
    BackLinkRuleValues one;
    one.type = blrMetaNoIndex;
    list.ChangeSelected(one);
    // The tag is compared with that of a freshly made rule and not with an empty string, since the
    // default is what a rule without the parameter must hold.
    EXPECT_EQ(list.Rule(1)->FHolderTag, TBackLinkCheckListRule().FHolderTag);
    EXPECT_EQ(list.Rule(1)->FName, QString(str::blRuleCaption[1]));
    // Deleting the last selects the one before; deleting the only one leaves no selection.
    list.DeleteSelected();
    EXPECT_EQ(list.Selected(), 0);
    list.DeleteSelected();
    EXPECT_EQ(list.Selected(), -1);
    EXPECT_FALSE(list.HasSelection());
    // Changing a rule with none selected throws, so callers check HasSelection first.
    EXPECT_THROW(list.ChangeSelected(one), std::runtime_error);
}

// Positions must be numbers from 0 to 100, and a band given the wrong way round, 80 to 20, is
// still accepted. A tag rule needs a tag that is not blank, and a rule without parameters is
// accepted with every field empty.
TEST(BackLinkPageModel, RuleDialogBounds)
{
    struct Case {
        int type;
        QString a, b, tag;
        bool ok;
    } cases[] = {
        {blrPosition, "10", "90", "", true}, {blrPosition, "80", "20", "", true},
        {blrPosition, "101", "20", "", false}, {blrPosition, "-1", "20", "", false},
        {blrPosition, "x", "20", "", false},  {blrHolderTag, "", "", "  ", false},
        {blrForbiddenTag, "", "", "", false}, {blrHolderTag, "", "", "div", true},
        {blrYandexIndex, "", "", "", true},
    };
    for (const Case &c : cases) {
        BackLinkRuleValues v;
        v.type = c.type;
        v.posFrom = c.a;
        v.posTo = c.b;
        // The tag goes into both fields; the type of the rule decides which one is looked at.
        v.holderTag = v.forbiddenTag = c.tag;
        EXPECT_EQ(v.Acceptable(), c.ok) << c.type << " " << c.a.toStdString();
    }
}

// Names are matched after trimming and without regard to case, so " Shop " and "SHOP" are one
// template. The second save returns the same object, which the templates list owns, and keeps its
// hash.
TEST(BackLinkPageModel, TemplateSavedAgainUnderItsHashWhateverTheCase)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    std::vector<std::unique_ptr<TBackLinkCheckTemplate>> templates;
    BackLinkWorkspace w;
    w.linkText = "link";
    w.pages.push_back(std::make_unique<TBackLinkCheckListItem>("http://a"));
    TBackLinkCheckTemplate *first = SaveBackLinkTemplate(templates, " Shop ", w, folder);
    ASSERT_TRUE(first);
    const QString hash = first->Hash;
    EXPECT_EQ(SaveBackLinkTemplate(templates, "SHOP", w, folder), first);
    EXPECT_EQ(first->Hash, hash);
    EXPECT_EQ(templates.size(), 1u);
    // A name with square brackets is refused with a null result, and the list stays as it was.
    EXPECT_EQ(SaveBackLinkTemplate(templates, "bad[name]", w, folder), nullptr);
    // Reading the folder back finds one template, so the second save replaced the first on disk
    // instead of adding another.
    EXPECT_EQ(LoadTemplates(folder).size(), 1u);
}

// Pages deleted in runs or scattered wide: the others stay in order and the counts follow.
TEST(BackLinkPageModel, RemovingRunsAndScatteredRowsKeepsTheOthers)
{
    BackLinkPageModel m;
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QString("http://s%1.example/").arg(i);
    ASSERT_EQ(m.AddPages(lines, noRules()), 0);
    // Removing every even row leaves 100 pages, s1, s3 and so on up to s199, so that row r now
    // holds s(2r+1).
    QList<int> scattered;
    for (int r = 0; r < 200; r += 2)
        scattered << r;
    int counts = 0;
    QObject::connect(&m, &BackLinkPageModel::CountsChanged, [&] { ++counts; });
    m.RemoveRows(scattered);
    // Rows 0, 1, 2 and 99 now hold s1, s3, s5 and s199. Row 500 is past the end and must be passed
    // over, which leaves 96 pages.
    m.RemoveRows({0, 1, 2, 99, 500});
    // The signal comes once for each call, however many rows the call removes.
    EXPECT_EQ(counts, 2);
    QStringList left;
    for (int i = 1; i < 200; i += 2)
        if (i != 1 && i != 3 && i != 5 && i != 199)
            left << QString("http://s%1.example/").arg(i);
    EXPECT_EQ(column(m, 0), left);
    EXPECT_EQ(m.CountStatuses().total, 96);
}
