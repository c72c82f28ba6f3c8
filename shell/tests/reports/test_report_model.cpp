// The report before it becomes a workbook: which values are kept, how they link to their previous
// values, the sort orders, date ranges per object, cell addresses and sheet names.
#include "shell/tests/reports/ReportDays.h"
#include "shell/reports/ExcelReportCreater.h"
#include "shell/reports/ReportDates.h"
#include "shell/reports/WorkbookNames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives each test a fresh report with three parameters: the date in column 2, pages in column 3
// and links in column 4. The date range is left at its default, and a saved report would not be
// opened.
struct ReportFixture : ::testing::Test {
    TExcelReportCreater report;
    void SetUp() override
    {
        report.FOpenAfterSave = false;
        report.AddDateParam();
        report.AddReportParam(QStringLiteral("Pages"), QStringLiteral("pages"), 0x111111, 0x8000, 255);
        report.AddReportParam(QStringLiteral("Links"), QStringLiteral("links"), 0, 0x8000, 255);
    }
};

TEST_F(ReportFixture, ParametersTakeColumnsFromB)
{
    // The checks below index the list, so a wrong count has to stop the test here.
    ASSERT_EQ(report.Params().size(), 3u);
    EXPECT_EQ(report.Params()[0]->FIdentifier, QStringLiteral("--2"));
    EXPECT_EQ(report.Params()[0]->FColumn, 2);
    EXPECT_EQ(report.Params()[2]->FColumn, 4);
    EXPECT_EQ(report.GetReportParam(QStringLiteral("--2")), nullptr); // the date column is never matched
    EXPECT_EQ(report.GetReportParam(QStringLiteral("links"))->FColumn, 4);
}

TEST_F(ReportFixture, DropTable)
{
    // Both ends belong to the range: day 2 and day 5 are kept, day 1 and day 6 are not.
    report.FDateFrom = day(2);
    report.FDateTo = day(5);
    // The order of the rows matters, because kept values stay in the report. The duplicates are
    // refused only because the first row already stored pages of a.ru on day 3. A value is a
    // duplicate when parameter, trimmed object name and date all agree.
    struct Case {
        const char *what;
        QString id;
        QString object;
        double date;
        bool kept;
    } cases[] = {
        {"inside the range", QStringLiteral("pages"), QStringLiteral("a.ru"), day(3), true},
        {"on the first day", QStringLiteral("pages"), QStringLiteral("a.ru"), day(2), true},
        {"on the last day", QStringLiteral("pages"), QStringLiteral("a.ru"), day(5), true},
        {"before the range", QStringLiteral("pages"), QStringLiteral("a.ru"), day(1), false},
        {"after the range", QStringLiteral("pages"), QStringLiteral("a.ru"), day(6), false},
        {"duplicate date", QStringLiteral("pages"), QStringLiteral("a.ru"), day(3), false},
        {"duplicate after trimming", QStringLiteral("pages"), QStringLiteral("  a.ru "), day(3), false},
        {"same date, other parameter", QStringLiteral("links"), QStringLiteral("a.ru"), day(3), true},
        {"same date, other object", QStringLiteral("pages"), QStringLiteral("b.ru"), day(3), true},
        {"the date parameter", QStringLiteral("--2"), QStringLiteral("a.ru"), day(4), false},
        {"unknown identifier", QStringLiteral("nope"), QStringLiteral("a.ru"), day(4), false},
        {"blank object", QStringLiteral("pages"), QStringLiteral("   "), day(4), true},
        {"no date at all", QStringLiteral("pages"), QStringLiteral("c.ru"), std::nan(""), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(report.AddReportValue(c.id, c.object, 10, c.date), c.kept) << c.what;
    EXPECT_EQ(report.Values().size(), 6u);
    // Names come in the order of their first kept value. A blank name is stored as "-1", and c.ru
    // is missing because its only value was refused.
    EXPECT_EQ(report.ObjectNames(), (QStringList{QStringLiteral("a.ru"), QStringLiteral("b.ru"), QStringLiteral("-1")}));
    const TRValueItemObj *blank = report.GetReportValue(QStringLiteral("pages"), QStringLiteral("-1"), day(4));
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->FObjectName, QStringLiteral("-1"));
    // This is the sixth value kept, although it was the twelfth offered: refused values use up no
    // number.
    EXPECT_EQ(blank->FSequence, 6);
    EXPECT_EQ(blank->FValueColor, 0x111111); // copied from its parameter
    // The column also comes from the parameter: pages is the second one added, so it has column 3.
    EXPECT_EQ(blank->FColumn, 3);
}

TEST_F(ReportFixture, PreviousValuesFollowTheLatestEarlierDate)
{
    // The days arrive as 1, 3, 2 on purpose. Day 3 can first look back only to day 1; when day 2
    // is added it has to be relinked, so its previous value changes from 100 to 200.
    report.AddReportValue(QStringLiteral("pages"), QStringLiteral("a"), 100, day(1));
    report.AddReportValue(QStringLiteral("pages"), QStringLiteral("a"), 300, day(3));
    report.AddReportValue(QStringLiteral("pages"), QStringLiteral("a"), 200, day(2));
    report.AddReportValue(QStringLiteral("pages"), QStringLiteral("b"), 5, day(2)); // another object
    report.AddReportValue(QStringLiteral("links"), QStringLiteral("a"), 7, day(2)); // another parameter
    // The result is used without a null check below, so ask only for values added above.
    const auto v = [&](const char *id, const char *object, int d) {
        return report.GetReportValue(QString::fromLatin1(id), QString::fromLatin1(object), day(d));
    };
    EXPECT_FALSE(v("pages", "a", 1)->HasPrevious());
    EXPECT_EQ(v("pages", "a", 2)->FPrevValue, 100);
    EXPECT_EQ(v("pages", "a", 2)->FPrevDate, day(1));
    EXPECT_EQ(v("pages", "a", 3)->FPrevValue, 200);
    EXPECT_EQ(v("pages", "a", 3)->FPrevDate, day(2));
    EXPECT_FALSE(v("pages", "b", 2)->HasPrevious());
    EXPECT_FALSE(v("links", "a", 2)->HasPrevious());
}

TEST_F(ReportFixture, EqualDatesAreNotLinked)
{
    // Times within a day are different dates; an exact repeat is a duplicate and never links.
    report.AddReportValue(QStringLiteral("pages"), QStringLiteral("a"), 1, day(1) + 0.5);
    // The repeat is refused although its value differs, 9 against 1: the date decides and the
    // first value stays.
    EXPECT_FALSE(report.AddReportValue(QStringLiteral("pages"), QStringLiteral("a"), 9, day(1) + 0.5));
    report.AddReportValue(QStringLiteral("pages"), QStringLiteral("a"), 2, day(1) + 0.25);
    // The earlier time was added second, yet it becomes the previous value of the later one, as
    // with whole days.
    EXPECT_EQ(report.GetReportValue(QStringLiteral("pages"), QStringLiteral("a"), day(1) + 0.5)->FPrevValue, 2);
    EXPECT_FALSE(report.GetReportValue(QStringLiteral("pages"), QStringLiteral("a"), day(1) + 0.25)->HasPrevious());
}

TEST_F(ReportFixture, MinMaxDatesPerObject)
{
    // The range of an object spans its parameters: a has pages on day 5 and links on day 2, which
    // gives 2 to 5.
    report.AddReportValue(QStringLiteral("pages"), QStringLiteral("a"), 1, day(5));
    report.AddReportValue(QStringLiteral("links"), QStringLiteral("a"), 1, day(2));
    report.AddReportValue(QStringLiteral("pages"), QStringLiteral("b"), 1, day(9));
    double lo = 0, hi = 0;
    report.GetMinMaxDated(QStringLiteral("a"), lo, hi);
    EXPECT_EQ(lo, day(2));
    EXPECT_EQ(hi, day(5));
    report.GetMinMaxDated(QStringLiteral("b"), lo, hi);
    EXPECT_EQ(lo, day(9));
    EXPECT_EQ(hi, day(9));
    // An unknown object sets both ends to -1, so the dates left from the call before do not
    // survive.
    report.GetMinMaxDated(QStringLiteral("none"), lo, hi);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, -1.0);
}

TEST_F(ReportFixture, SortTest)
{
    // The default order puts newer dates first, and FSortOrder 1 turns it round.
    TRValueItemObj newer, older;
    newer.FDate = day(2);
    older.FDate = day(1);
    EXPECT_TRUE(report.SortsBefore(&newer, &older));
    report.FSortOrder = 1;
    EXPECT_FALSE(report.SortsBefore(&newer, &older));
    EXPECT_TRUE(report.SortsBefore(&older, &newer));
    // An item never comes before itself. Sorting algorithms such as std::sort need this, and an
    // order that said true for equal items would break them.
    EXPECT_FALSE(report.SortsBefore(&older, &older));

    int calls = 0;
    report.FStatus = [&](const QString &text, int percent) {
        EXPECT_EQ(text, QStringLiteral("Сортировка проверок.."));
        EXPECT_EQ(percent, 100);
        // Answers true on the first call and false on the second, so the user's cancel arrives in
        // the middle of a sort.
        return ++calls < 2;
    };
    // Reports progress and then answers like SortsBefore, with the oldest-first order set above
    // still in force.
    EXPECT_TRUE(report.DoOnShort(&older, &newer));
    // A comparison can only answer yes or no, so a cancelled status leaves the sort through an
    // exception.
    EXPECT_THROW(report.DoOnShort(&older, &newer), qx::ReportAborted);
}

TEST(ReportStatus, GetPosXAndDoStatus)
{
    // The share of the total in whole percent: 1 of 3 is 33.3 and gives 33, 2 of 3 is 66.7 and
    // gives 67. A total of zero counts as finished, with no division.
    EXPECT_EQ(TReportCreater::GetPosX(3, 1), 33);
    EXPECT_EQ(TReportCreater::GetPosX(3, 2), 67);
    EXPECT_EQ(TReportCreater::GetPosX(8, 1), 12); // 12.5 to even
    EXPECT_EQ(TReportCreater::GetPosX(0, 1), 100);
    TReportCreater r;
    // With no callback set the work goes on; once there is one, its answer is passed back.
    EXPECT_TRUE(r.DoStatus(QStringLiteral("x"), 1));
    r.FStatus = [](const QString &, int) { return false; };
    EXPECT_FALSE(r.DoStatus(QStringLiteral("x"), 1));
    // The lowest 64-bit number is written as a subtraction because 9223372036854775808 itself does
    // not fit a long long. Code that simply negated the value to get its digits would overflow
    // here.
    EXPECT_EQ(TReportCreater::nToStr(-9223372036854775807LL - 1), QStringLiteral("-9223372036854775808"));
}

TEST(ReportRows, AddedRowsAreFoundByObjectAndDate)
{
    TReportCreater r;
    EXPECT_EQ(r.GenerateNewRowIndex(), 6);
    // Both rows share index and date, so the lookup has to tell them apart by object name.
    r.AddRow(QStringLiteral("a"), 6, 100.0);
    r.AddRow(QStringLiteral("b"), 6, 100.0);
    EXPECT_EQ(r.GetAddedRow(QStringLiteral("a"), 100.0)->FObjectName, QStringLiteral("a"));
    EXPECT_EQ(r.GetAddedRow(QStringLiteral("a"), 101.0), nullptr);
    EXPECT_EQ(r.GetAddedRow(QStringLiteral("c"), 100.0), nullptr);
    r.ClearAllData();
    EXPECT_TRUE(r.Rows().empty());
    // Clearing must empty the lookup along with the list, or it would still find a row that is
    // gone.
    EXPECT_EQ(r.GetAddedRow(QStringLiteral("a"), 100.0), nullptr);
}

TEST(WorkbookNames, Addresses)
{
    // The row comes first, then the column. Column letters count from 1 to 26 with no zero: 27 is
    // 26 + 1, giving AA, 52 is 26 + 26, giving AZ, and 702 is 26 * 26 + 26, giving ZZ.
    EXPECT_EQ(qx::GetAddress(1, 1), QStringLiteral("A1"));
    EXPECT_EQ(qx::GetAddress(2, 26), QStringLiteral("Z2"));
    EXPECT_EQ(qx::GetAddress(3, 27), QStringLiteral("AA3"));
    EXPECT_EQ(qx::GetAddress(4, 52), QStringLiteral("AZ4"));
    EXPECT_EQ(qx::GetAddress(5, 53), QStringLiteral("BA5"));
    EXPECT_EQ(qx::GetAddress(6, 2), QStringLiteral("B6"));
    EXPECT_EQ(qx::GetAddress(7, 702), QStringLiteral("ZZ7"));
}

TEST(WorkbookNames, SheetNames)
{
    const QString forty(40, u'x');
    // Names of up to 28 characters stay whole; longer ones keep 25 and get three dots. On a clash
    // a number is added, here one more than the count of names taken: two taken names turn Site.RU
    // into Site.RU3. Clashes ignore case, in Cyrillic too, because Excel does not tell sheet names
    // apart by case. History gets a number with nothing taken, since Excel reserves that name.
    struct Case {
        QString name;
        QStringList taken;
        QString expected;
    } cases[] = {
        {QStringLiteral("site.ru"), {}, QStringLiteral("site.ru")},
        {QStringLiteral("a:b\\c/d*e[f]g?h"), {}, QStringLiteral("a_b_c_d_e_f_g_h")},
        {QString(28, u'y'), {}, QString(28, u'y')},
        {QString(29, u'y'), {}, QString(25, u'y') + QStringLiteral("...")},
        {forty, {}, QString(25, u'x') + QStringLiteral("...")},
        {QStringLiteral("-1"), {}, QStringLiteral("-1")},
        {QStringLiteral("Site.RU"), {QStringLiteral("a"), QStringLiteral("site.ru")}, QStringLiteral("Site.RU3")},
        {QStringLiteral("Сайт"), {QStringLiteral("САЙТ")}, QStringLiteral("Сайт2")},
        {QStringLiteral("a"), {QStringLiteral("a"), QStringLiteral("a2")}, QStringLiteral("a3")},
        {QStringLiteral("a"), {QStringLiteral("A"), QStringLiteral("a3"), QStringLiteral("b")}, QStringLiteral("a4")},
        {QString(29, u'z'), {QString(25, u'z') + QStringLiteral("...")}, QString(25, u'z') + QStringLiteral("...2")},
        {QStringLiteral("'quoted'"), {}, QStringLiteral("_quoted_")},
        {QStringLiteral("History"), {}, QStringLiteral("History1")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qx::FitSheetName(c.name, c.taken), c.expected) << c.name.toStdString();

    // Many sheets: the number never pushes the name past 31 characters.
    QStringList many;
    for (int i = 0; i < 1200; ++i)
        many << QString::number(i);
    // The name that the long one is cut to is already taken, which forces a number. With this
    // entry 1201 names are taken, so the number is 1202.
    many << QString(25, u'q') + QStringLiteral("...");
    const QString fit = qx::FitSheetName(QString(40, u'q'), many);
    // The cut name has 28 characters and the number 4, together 32, one past the limit. The text
    // therefore has to give way, while the number stays whole at the end.
    EXPECT_LE(fit.size(), qx::kMaxSheetName);
    EXPECT_TRUE(fit.endsWith(QStringLiteral("1202")));
}

} // namespace
