// What the mass-check grid shows and how it orders: value cells (yes/no words, expiry dates with their
// days left, the cut to a narrow cell), the URL list's additions, the row order by a column, the
// column that takes the spare width, the hidden-columns balloon and the commands' states.
#include "audits/masscheck/MassCheckCells.h"
#include "foundation/testsupport/Sanitizers.h"
#include "audits/masscheck/MassCheckColumns.h"
#include "audits/masscheck/MassCheckGrid.h"
#include "audits/masscheck/MassCheckRows.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using qx::MassCheckInk;

// Days left are counted from this fixed date and not from the system clock, so the expected marks
// never age.
const QDate kToday(2026, 12, 15);

struct CellCase {
    const char *name;
    // In the table below, the first number is 0 for number values and 1 for texts. For numbers, a
    // second value of 4, 11 or 19 gives yes/no words and 2 gives the plain number. For texts, a
    // third value of 3 gives a date with its days left and 2 gives the text as it is.
    qx::MassCheckCellColumn column;
    std::optional<int64_t> number; // a number value
    // A null pointer adds no data at all, while an empty string adds an empty value. The table
    // expects "-" for both.
    const char *text;               // a text value (nullptr: none)
    // The rows with true show the count in brackets after the word, as in "Нет (0)". The row with
    // false shows the word alone.
    bool showYesNo;
    const char *main;
    const char *mark;
    // Compared only when a mark is expected to show. Zero days left does not count as positive.
    bool positive;
};

class MassCheckCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(MassCheckCells, ShowsTheValue)
{
    const CellCase &c = GetParam();
    TMassCheckParamsRow row("http://a.example/");
    if (c.number)
        row.AddData("col", 0, QString::number(*c.number));
    if (c.text)
        row.AddData("col", 1, QString::fromUtf8(c.text));
    QString shown;
    // GetData returns the value and also fills shown with its text. MassCheckCellContent needs
    // both.
    const auto value = row.GetData("col", c.column.type, shown);
    const qx::MassCheckCell cell = qx::MassCheckCellContent(c.column, value, shown, c.showYesNo, kToday);
    EXPECT_EQ(cell.MainText(), QString::fromUtf8(c.main));
    EXPECT_EQ(cell.mark, QString::fromUtf8(c.mark));
    if (!cell.mark.isEmpty())
        EXPECT_EQ(cell.markPositive, c.positive);
}

// Dates are accepted year first or day first and are shown day first. A text that is not a full
// date stays as it is and gets no mark. For 2030-01-01 the count is 17 days to the end of 2026,
// then 365 + 366 + 365 for the next three years, which gives "+1,113".
INSTANTIATE_TEST_SUITE_P(
    Table, MassCheckCells,
    ::testing::Values(
        CellCase{"NoValue", {0, 2, 0}, std::nullopt, nullptr, true, "-", "", false},
        CellCase{"Number", {0, 2, 0}, 1234567, nullptr, true, "1,234,567", "", false},
        CellCase{"CatalogueNoWithCount", {0, 4, 0}, 0, nullptr, true, "Нет (0)", "", false},
        CellCase{"CatalogueNoAlone", {0, 11, 0}, 0, nullptr, false, "Нет", "", false},
        CellCase{"CatalogueYes", {0, 19, 0}, 1500, nullptr, true, "Да (1,500)", "", false},
        CellCase{"EmptyText", {1, 0, 2}, std::nullopt, "", true, "-", "", false},
        CellCase{"Text", {1, 0, 2}, std::nullopt, "10.0.0.1", true, "10.0.0.1", "", false},
        CellCase{"ExpiryTomorrow", {1, 0, 3}, std::nullopt, "2026-12-16", true, "16.12.2026", "+1", true},
        CellCase{"ExpiryToday", {1, 0, 3}, std::nullopt, "2026-12-15", true, "15.12.2026", "0", false},
        CellCase{"Expired", {1, 0, 3}, std::nullopt, "2025-12-15", true, "15.12.2025", "-365", false},
        CellCase{"ExpiryFarAhead", {1, 0, 3}, std::nullopt, "2030-01-01", true, "01.01.2030", "+1,113", true},
        CellCase{"ExpiryDayFirst", {1, 0, 3}, std::nullopt, "16.12.2026", true, "16.12.2026", "+1", true},
        CellCase{"ExpiryGarbageHasNoMark", {1, 0, 3}, std::nullopt, "not a date", true, "not a date", "", false},
        CellCase{"ExpiryHalfDate", {1, 0, 3}, std::nullopt, "2026-13", true, "2026-13", "", false},
        CellCase{"ExpiryDash", {1, 0, 3}, std::nullopt, "-", true, "-", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

// GNU date counts the days left the same way.
TEST(MassCheckCellDays, AgreeWithGnuDate)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // GNU date runs as a child process
    // Converts a date to whole days since the Unix epoch. With -u, midnight is an exact multiple
    // of 86400 seconds, so the division loses nothing and daylight saving cannot shift a day.
    auto epochDay = [](const QString &date) {
        QProcess p;
        p.start("date", {"-u", "-d", date, "+%s"});
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // lambda that returns one.
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toLongLong() / 86400;
    };
    // This must be the same day as kToday, or all the differences would be off.
    const qint64 today = epochDay("2026-12-15");
    // The dates cover the next day, a leap day in the past, more than 1000 days in both
    // directions, and today itself.
    for (const char *date : {"2026-12-16", "2027-03-01", "2024-02-29", "2030-12-31", "2026-12-15"}) {
        TMassCheckParamsRow row("http://a.example/");
        row.AddData("c", 1, date);
        QString shown;
        const auto value = row.GetData("c", 1, shown);
        const qx::MassCheckCell cell = qx::MassCheckCellContent({1, 0, 3}, value, shown, true, kToday);
        const qint64 days = epochDay(date) - today;
        QString want = QString::number(days);
        // One comma is enough for differences below a million: 1477 becomes "1,477" and -1020
        // becomes "-1,020".
        if (std::abs(days) >= 1000)
            want.insert(want.size() - 3, ',');
        // Only future dates get a plus. Today is a bare "0", and past dates bring their own minus
        // sign.
        EXPECT_EQ(cell.mark, (days > 0 ? "+" : "") + want) << date;
    }
}

TEST(MassCheckCellInks, CatalogueWordsAreColouredAndTheCountIsInTheColumnFont)
{
    TMassCheckParamsRow row("http://a.example/");
    row.AddData("c", 0, "0");
    QString shown;
    const auto value = row.GetData("c", 0, shown);
    const qx::MassCheckCell cell = qx::MassCheckCellContent({0, 4, 0}, value, shown, true, kToday);
    // The order of the runs is part of the comparison. The word has its own ink, the brackets are
    // black, and only the count uses the column's ink.
    const QList<qx::MassCheckTextRun> want = {{"Нет", MassCheckInk::No},
                                               {" (", MassCheckInk::Black},
                                               {"0", MassCheckInk::Column},
                                               {")", MassCheckInk::Black}};
    EXPECT_EQ(cell.runs, want);
}

// Ten pixels a character, whatever the font.
int tenEach(const QString &text, bool)
{
    // A fixed width makes the expected cuts easy to work out: the three dots take 30 pixels, and a
    // text of 20 characters takes 200.
    return int(text.size()) * 10;
}

TEST(MassCheckCellFit, ANarrowCellCutsTheTextsToTheirShares)
{
    qx::MassCheckCell wide;
    wide.runs = {{"abcdefghijklmnopqrst", MassCheckInk::Column}};
    // The text is exactly as wide as the cell, and that still counts as fitting.
    EXPECT_EQ(qx::FitMassCheckCell(wide, 200, tenEach).MainText(), "abcdefghijklmnopqrst") << "it fits";
    // The result has nine characters, or 90 pixels. A tenth would fill the whole 100, and the cut
    // stops short of that.
    EXPECT_EQ(qx::FitMassCheckCell(wide, 100, tenEach).MainText(), "abcdef...");

    qx::MassCheckCell dated;
    dated.runs = {{"16.12.2026", MassCheckInk::Column}};
    dated.mark = "+1,113";
    // The date needs 100 pixels and the mark 60, so 120 cannot hold both. Each is cut within its
    // own share and ends in dots, at 50 pixels apiece.
    const qx::MassCheckCell cut = qx::FitMassCheckCell(dated, 120, tenEach);
    EXPECT_EQ(cut.MainText(), "16...");
    EXPECT_EQ(cut.mark, "+1...");

    qx::MassCheckCell yes;
    yes.runs = {{"Да", MassCheckInk::Yes}, {" (", MassCheckInk::Black}, {"1,500", MassCheckInk::Column},
                {")", MassCheckInk::Black}};
    // The four runs need 100 pixels together. The cut works across the run borders, and the word
    // that survives keeps its ink.
    const qx::MassCheckCell runs = qx::FitMassCheckCell(yes, 60, tenEach);
    ASSERT_EQ(runs.runs.size(), 3);
    EXPECT_EQ(runs.runs[0].ink, MassCheckInk::Yes);
    EXPECT_EQ(runs.MainText(), "Да...");
    // With no width at all, even the dots are left out.
    EXPECT_EQ(qx::FitMassCheckCell(yes, 0, tenEach).MainText(), "") << "nothing fits";
}

// ---- grid

class MassCheckGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_columns = std::make_unique<TMassCheckParamsColumns>(m_tmp.path() + "/", QString());
    }
    TMassCheckParamsColumn *column(const char *name, uint8_t type)
    {
        TMassCheckParamsColumn *c = m_columns->AddColumn(name, true);
        c->FType = type;
        return c;
    }
    // Returns the addresses in the model's current row order, so it shows the effect of sorting as
    // well as of adding and deleting.
    QStringList urls() const
    {
        QStringList out;
        for (TMassCheckParamsRow *r : m_model.Rows())
            out << r->Url();
        return out;
    }
    QTemporaryDir m_tmp;
    // Members are destroyed in reverse order of declaration. The model, which is given pointers to
    // columns, goes first, then the columns, and the temporary folder last.
    std::unique_ptr<TMassCheckParamsColumns> m_columns;
    qx::MassCheckGridModel m_model;
};

TEST_F(MassCheckGridTest, AddingUrlsLowersTrimsDecodesAndSkipsBlanksDuplicatesAndNonAddresses)
{
    // The return value is the number of rows added, not the size of the list. Of the eight inputs,
    // two are blank, one repeats the first after lowercasing, and three are not web addresses. The
    // remaining two are stored without a trailing slash, and the punycode host is stored in its
    // readable form.
    EXPECT_EQ(m_model.AddNewUrlToList({"http://Example.COM/Page ", "", "   ", "http://example.com/page",
                                       "http://xn--d1acufc.xn--p1ai/", "not a url", "host:port", "http://"}),
              2);
    EXPECT_EQ(urls(), QStringList({"http://example.com/page", "http://домен.рф"}));
    // Duplicates are found on the cleaned form, so neither case nor outer spaces let an address in
    // twice.
    EXPECT_EQ(m_model.AddNewUrlToList({" HTTP://EXAMPLE.COM/PAGE"}), 0);
    m_model.DeleteRows({0});
    EXPECT_EQ(m_model.AddNewUrlToList({"http://example.com/page"}), 1) << "a deleted URL may come back";
    // The length is given explicitly: 17 characters of address and three raw bytes. fromLatin1
    // turns each byte into one character, so bytes that are not valid UTF-8 still reach the model.
    QByteArray binary("http://b.example/\x01\xff\x80", 20);
    EXPECT_EQ(m_model.AddNewUrlToList({QString::fromLatin1(binary)}), 1);
    m_model.ClearRows();
    EXPECT_EQ(m_model.rowCount(), 0);
    // Clearing the list also forgets its addresses, or this one would be refused as a duplicate.
    EXPECT_EQ(m_model.AddNewUrlToList({"http://example.com/page"}), 1);
}

TEST(MassCheckCompare, OrdersNumbersLargestFirstAndTextsIgnoringCase)
{
    struct Case {
        qx::MassCheckSortKey a, b;
        // A negative result puts a before b. Two numbers compare largest first, so 10 comes before
        // 5. If either side has no number, the texts are compared instead.
        int sign;
    } cases[] = {
        {{10, "10"}, {5, "5"}, -1},
        {{5, "5"}, {10, "10"}, 1},
        {{7, "7"}, {7, "7"}, 0},
        {{std::nullopt, "-"}, {3, "3"}, -1}, // "-" sorts before digits
        {{std::nullopt, "abc"}, {std::nullopt, "ABD"}, -1},
        {{std::nullopt, "Abc"}, {std::nullopt, "abc"}, 0},
        {{std::nullopt, "б"}, {std::nullopt, "А"}, 1},
    };
    const QCollator collator = qx::MassCheckCollator();
    for (const Case &c : cases) {
        const int got = qx::uListCompareNodes(c.a, c.b, collator);
        // Only the sign of the result is compared, since the size of a nonzero result carries no
        // meaning.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a.text.toStdString() << " vs " << c.b.text.toStdString();
    }
}

TEST_F(MassCheckGridTest, SortingKeepsTheSelectionOnItsRows)
{
    TMassCheckParamsColumn *url = column("URL", TMassCheckParamsColumn::TypePageUrl);
    TMassCheckParamsColumn *n = column("N", TMassCheckParamsColumn::TypeNumber);
    m_model.SetColumns({url, n});
    m_model.AddNewUrlToList({"http://c", "http://a", "http://b", "http://d"});
    m_model.Row(0)->AddData(n->Identifier(), 0, "5");
    m_model.Row(1)->AddData(n->Identifier(), 0, "50");
    m_model.Row(2)->AddData(n->Identifier(), 0, "7");
    const QPersistentModelIndex held = m_model.index(2, 0); // b
    m_model.SortBy(1, Qt::AscendingOrder);
    // Row d has no number, so it is ordered by its text and comes before the digits. The others
    // follow largest first: a has 50, b has 7 and c has 5.
    EXPECT_EQ(urls(), QStringList({"http://d", "http://a", "http://b", "http://c"}));
    EXPECT_EQ(m_model.Row(held.row())->Url(), "http://b");
    m_model.SortBy(1, Qt::DescendingOrder);
    // Descending is the exact reverse of the order above, so the row without a number goes last.
    EXPECT_EQ(urls(), QStringList({"http://c", "http://b", "http://a", "http://d"}));
    m_model.SortBy(0, Qt::AscendingOrder);
    EXPECT_EQ(urls(), QStringList({"http://a", "http://b", "http://c", "http://d"}));
}

TEST_F(MassCheckGridTest, ThePageUrlCellShowsTheErrorAndTheRowsImage)
{
    TMassCheckParamsColumn *url = column("URL", TMassCheckParamsColumn::TypePageUrl);
    m_model.SetColumns({url});
    m_model.AddNewUrlToList({"http://a"});
    const QModelIndex cell = m_model.index(0, 0);
    // A new row shows image 2 and a row in progress shows 3. Once progress has ended, the icon
    // index set on the row is shown.
    EXPECT_EQ(cell.data(qx::MassCheckGridModel::ImageRole).toInt(), 2);
    m_model.Row(0)->SetInProgress(true);
    EXPECT_EQ(cell.data(qx::MassCheckGridModel::ImageRole).toInt(), 3);
    m_model.Row(0)->SetInProgress(false);
    m_model.Row(0)->SetIconIndex(5);
    EXPECT_EQ(cell.data(qx::MassCheckGridModel::ImageRole).toInt(), 5);
    m_model.Row(0)->SetErrorText("timeout");
    // The error is added to the displayed text, after the address.
    EXPECT_EQ(cell.data().toString(), "http://a (Error: timeout)");
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

TEST(MassCheckAutoSize, PicksThePageUrlColumnOrTheRightmost)
{
    using P = qx::MassCheckColumnPlace;
    struct Case {
        // Each entry holds the column's place on screen, whether it is visible, and whether it is
        // a page URL column.
        QList<P> columns;
        bool urlFirst;
        // The result is an index into the list, not a place on screen. In the first case the
        // chosen column has index 1 but place 0, and in the third, index 1 has place 3, the
        // rightmost visible one. With no visible column, or no columns at all, the result is -1.
        int want;
    } cases[] = {
        {{{1, true, false}, {0, true, true}, {2, true, true}}, true, 1},
        {{{1, true, false}, {0, true, true}, {2, true, true}}, false, 2},
        {{{0, false, true}, {3, true, false}, {1, true, false}}, true, 1}, // every URL column hidden
        {{{0, false, true}}, true, -1},
        {{}, true, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qx::SetAutoIndexColumn(c.columns, c.urlFirst), c.want);
}

TEST(MassCheckBalloon, ListsTheHiddenColumns)
{
    // With nothing hidden the text is empty, so there is nothing to show in a balloon.
    EXPECT_EQ(qx::MassCheckHiddenColumnsHtml({}), "");
    const QString html = qx::MassCheckHiddenColumnsHtml({"A", "B"});
    EXPECT_TRUE(html.startsWith("<B>Некоторые колонки значений скрыты!</B><BR><BR>Используйте меню <U><FONT "
                                "color=\"#0000FF\">Правка->Параметры сайтов</FONT></U><BR>для отображения\\скрытия"));
    // The line break stands between the entries, and none follows the last one.
    EXPECT_TRUE(html.endsWith(" - Значение : <FONT color=\"#40808\">A</FONT><br> - Значение : <FONT "
                              "color=\"#40808\">B</FONT>"));
}

TEST(MassCheckCommandStates, FollowLoadRowsSelectionAndFocus)
{
    struct Case {
        // The values are the load state, the number of rows, the number of selected rows and the
        // focus. In the table, adding needs load state 2, clearing needs rows, and saving needs a
        // selection. The one-row commands need focus and a single selected row. Selecting all is
        // offered only while some row is still unselected.
        qx::MassCheckCommandInput in;
        bool add, save, clear, one, selectAll;
    } cases[] = {
        {{1, 0, 0, false}, false, false, false, false, false},
        {{2, 0, 0, false}, true, false, false, false, false},
        {{2, 3, 0, false}, true, false, true, false, true},
        {{2, 3, 1, true}, true, true, true, true, true},
        {{2, 3, 1, false}, true, true, true, false, true},
        {{2, 3, 3, true}, true, true, true, false, false},
    };
    for (const Case &c : cases) {
        const qx::MassCheckCommandStates s = qx::MassCheckCommands(c.in);
        EXPECT_EQ(s.addUrls, c.add);
        EXPECT_EQ(s.saveSelected, c.save);
        // Deleting and running the selection depend on the same condition as saving it, so one
        // table column serves all three. In the same way, clear also covers runAll below.
        EXPECT_EQ(s.deleteSelected, c.save);
        EXPECT_EQ(s.runSelected, c.save);
        EXPECT_EQ(s.clearList, c.clear);
        EXPECT_EQ(s.runAll, c.clear);
        EXPECT_EQ(s.oneRow, c.one);
        EXPECT_EQ(s.selectAll, c.selectAll);
    }
}

} // namespace

// Rows deleted in runs or scattered wide: the others stay in order, and the deleted addresses may come
// back while the kept ones are still refused.
TEST_F(MassCheckGridTest, DeletedRowsForgetTheirAddresses)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QString("http://s%1.example/").arg(i);
    ASSERT_EQ(m_model.AddNewUrlToList(lines), 200);
    QList<int> scattered;
    for (int r = 0; r < 200; r += 2)
        scattered << r;
    // Removes s0, s2 and so on up to s198. The 100 odd addresses move up into rows 0 to 99, with
    // s1 in row 0 and s199 in row 99.
    m_model.DeleteRows(scattered);
    // These numbers refer to the rows after the first deletion, so a run of three at the top and
    // the very last row remove s1, s3, s5 and s199.
    m_model.DeleteRows({0, 1, 2, 99});
    QStringList left;
    for (int i = 1; i < 200; i += 2)
        if (i != 1 && i != 3 && i != 5 && i != 199)
            left << QString("http://s%1.example").arg(i);
    EXPECT_EQ(urls(), left);
    // 96 of the 200 addresses are still in the list and are refused, so 104 are added.
    EXPECT_EQ(m_model.AddNewUrlToList(lines), 104);
}
