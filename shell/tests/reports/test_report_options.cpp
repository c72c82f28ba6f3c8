// The report options file (section "h" of xlreportwnd.ini), the report file's extension and how the
// options reach a report.
#include "WorkbookReader.h"

#include "foundation/ini/IniFile.h"
#include "shell/reports/ExcelReportCreater.h"
#include "shell/reports/ExcelReportOptions.h"
#include "shell/reports/ReportDates.h"

#include <gtest/gtest.h>

namespace {

// An ini without section h must still give a complete set of options. Colours are plain integers
// with red in the low byte: 32768 is 0x008000, a mid green, and 255 is 0x0000FF, pure red.
TEST(ReportOptions, DefaultsWhenTheFileIsEmpty)
{
    TMemIniFile ini;
    qx::ExcelReportOptions o;
    o.Load(ini);
    EXPECT_TRUE(o.rememberAsDefault);
    EXPECT_TRUE(o.showDeviations);
    EXPECT_TRUE(o.insertNotes);
    EXPECT_FALSE(o.useDates);
    EXPECT_TRUE(o.fromChecked);
    EXPECT_TRUE(o.toChecked);
    EXPECT_EQ(o.fromDate, QDate::currentDate());
    EXPECT_TRUE(o.openOnComplete);
    EXPECT_EQ(o.valueColor, 0);
    EXPECT_EQ(o.upColor, 32768);
    EXPECT_EQ(o.downColor, 255);
    EXPECT_EQ(o.sortType, 0);
}

TEST(ReportOptions, ReadsEveryKey)
{
    // Nearly every key is set to something other than its default, so a key that Load misses shows
    // up as a wrong field. Only default and df2 repeat their default of 1, and neither flag is
    // checked below.
    TMemIniFile ini;
    ini.SetStrings({QStringLiteral("[h]"), QStringLiteral("default=1"), QStringLiteral("shdevid=0"),
                    QStringLiteral("insnotes=0"), QStringLiteral("usedates=1"), QStringLiteral("df1=0"),
                    QStringLiteral("df1dd=05.02.2023"), QStringLiteral("df2=1"), QStringLiteral("df2dd=31.12.2023"),
                    QStringLiteral("openoncomplite=0"), QStringLiteral("valcolor=16711680"),
                    QStringLiteral("valcolorplus=65280"), QStringLiteral("valcolorminus=128"),
                    QStringLiteral("valshorttype=1")});
    qx::ExcelReportOptions o;
    o.Load(ini);
    EXPECT_FALSE(o.showDeviations);
    EXPECT_FALSE(o.insertNotes);
    EXPECT_TRUE(o.useDates);
    EXPECT_FALSE(o.fromChecked);
    // Dates are stored day first: 05.02.2023 is 5 February. A month-first reading would give 2 May
    // and fail here.
    EXPECT_EQ(o.fromDate, QDate(2023, 2, 5));
    EXPECT_EQ(o.toDate, QDate(2023, 12, 31));
    EXPECT_FALSE(o.openOnComplete);
    // The file holds colours in decimal: 16711680 is 255 * 65536, so 0xFF0000, and 65280 is 255 *
    // 256, so 0xFF00.
    EXPECT_EQ(o.valueColor, 0xFF0000);
    EXPECT_EQ(o.upColor, 0xFF00);
    EXPECT_EQ(o.downColor, 128);
    EXPECT_EQ(o.sortType, 1);
}

TEST(ReportOptions, UnreadableDatesMeanToday)
{
    // Each text fails in its own way: nothing at all, a day February does not have, another field
    // order, no date, and a missing year.
    for (const char *text : {"", "31.02.2023", "2023-01-05", "yesterday", "05.02"}) {
        TMemIniFile ini;
        ini.WriteString(QStringLiteral("h"), QStringLiteral("df1dd"), QString::fromLatin1(text));
        qx::ExcelReportOptions o;
        o.Load(ini);
        EXPECT_EQ(o.fromDate, QDate::currentDate()) << text;
    }
}

TEST(ReportOptions, SaveRules)
{
    // Three fields differ from their defaults, so that the round trip at the end can tell restored
    // values from defaults.
    qx::ExcelReportOptions changed;
    changed.showDeviations = false;
    changed.fromDate = QDate(2024, 1, 2);
    changed.sortType = 1;

    struct Case {
        const char *what;
        bool accepted;
        bool remember;
        // The comparison with ReadSection covers the order of the keys as well as their names.
        QStringList keys;
    } cases[] = {
        {"cancel writes nothing", false, true, {}},
        {"OK without remembering writes only default", true, false, {QStringLiteral("default")}},
        {"OK remembering writes every key", true, true,
         {QStringLiteral("default"), QStringLiteral("shdevid"), QStringLiteral("insnotes"), QStringLiteral("usedates"),
          QStringLiteral("df1"), QStringLiteral("df1dd"), QStringLiteral("df2"), QStringLiteral("df2dd"),
          QStringLiteral("openoncomplite"), QStringLiteral("valcolor"), QStringLiteral("valcolorplus"),
          QStringLiteral("valcolorminus"), QStringLiteral("valshorttype")}},
    };
    for (const Case &c : cases) {
        TMemIniFile ini;
        // A copy is changed, so changed itself keeps its initial rememberAsDefault. The save after
        // the loop relies on that being true.
        qx::ExcelReportOptions o = changed;
        o.rememberAsDefault = c.remember;
        o.Save(ini, c.accepted);
        EXPECT_EQ(ini.ReadSection(QStringLiteral("h")), c.keys) << c.what;
    }

    // Remembered choices come back; a later OK without remembering keeps them and unchecks the box.
    TMemIniFile ini;
    changed.Save(ini, true);
    EXPECT_EQ(ini.ReadString(QStringLiteral("h"), QStringLiteral("df1dd"), QString()), QStringLiteral("02.01.2024"));
    qx::ExcelReportOptions later;
    later.Load(ini);
    later.rememberAsDefault = false;
    later.showDeviations = true;
    // This save writes only the default key into the same ini. The shdevid=0 from the first save
    // therefore stays, although later holds showDeviations as true.
    later.Save(ini, true);
    qx::ExcelReportOptions again;
    again.Load(ini);
    EXPECT_FALSE(again.rememberAsDefault);
    EXPECT_FALSE(again.showDeviations);
    EXPECT_EQ(again.sortType, 1);
}

TEST(ReportOptions, FileExtension)
{
    struct Case {
        const char *chosen;
        const char *file;
    } cases[] = {
        {"report", "report.xlsx"},
        {"report.xlsx", "report.xlsx"},
        {"REPORT.XLSX", "REPORT.XLSX"},
        {"report.xls", "report.xls.xlsx"},
        {"report.xlsx.bak", "report.xlsx.bak.xlsx"},
        {"/home/u/отчет.XlSx", "/home/u/отчет.XlSx"},
    };
    // The extension counts as present only at the very end of the name and in any letter case. So
    // report.xls and report.xlsx.bak both get a further .xlsx.
    for (const Case &c : cases)
        EXPECT_EQ(qx::ReportFileWithExtension(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.file)) << c.chosen;
}

TEST(ReportOptions, ApplyToReport)
{
    qx::ExcelReportOptions o;
    o.showDeviations = false;
    o.insertNotes = false;
    o.openOnComplete = false;
    o.sortType = 1;
    // Dates are used, but the lower side is unchecked. ApplyTo then passes -1 as that limit, which
    // means no limit, and toDate alone restricts the values.
    o.useDates = true;
    o.fromChecked = false;
    o.toDate = QDate(2024, 3, 2);
    TExcelReportCreater report;
    o.ApplyTo(report);
    EXPECT_FALSE(report.FShowDeviations);
    EXPECT_FALSE(report.FNotes);
    EXPECT_FALSE(report.FOpenAfterSave);
    EXPECT_EQ(report.FSortOrder, 1);
    EXPECT_EQ(report.FDateFrom, -1.0);
    report.AddDateParam();
    // The second argument is the key that AddReportValue must name below; a value for an
    // unregistered key would not test the date limit.
    report.AddReportParam(QStringLiteral("P"), QStringLiteral("p"), 0, 0, 0);
    const double last = qx::QDateToReportDate(QDate(2024, 3, 2));
    // Report dates count in days, so last + 0.75 is 18:00 on 2 March and last + 1.0 is midnight of
    // 3 March, the first moment refused.
    EXPECT_TRUE(report.AddReportValue(QStringLiteral("p"), QStringLiteral("a"), 1, last + 0.75)); // the last day counts whole
    EXPECT_FALSE(report.AddReportValue(QStringLiteral("p"), QStringLiteral("a"), 1, last + 1.0));

    o.useDates = false;
    // Applying again to the same report must clear the limit left by the first call, even though
    // toDate is still set.
    o.ApplyTo(report);
    EXPECT_EQ(report.FDateTo, -1.0);
}

} // namespace
