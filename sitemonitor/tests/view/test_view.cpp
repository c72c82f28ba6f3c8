// The monitor grid's pure parts: cell texts, the cell layout over fixed metrics, row order, the
// auto-size column and the hidden-columns notice.
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/view/MonitorCells.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using qx::CellFont;

namespace {

qx::CellOptions options(bool count = false, bool deviation = false, bool font = true)
{
    qx::CellOptions o;
    o.showDirCount = count;
    o.showDirDeviation = deviation;
    o.dirDeviationFont = font;
    // A fixed day keeps the expiry deviations constant: 2010-06-10 is +10 from here and 2010-05-01
    // is -30.
    o.today = QDate(2010, 5, 31);
    // Groups digits without asking the locale. The commas go in from the right, so earlier insert
    // positions stay valid: 1234567 gets one at 4, then one at 1, giving 1,234,567. The sign is
    // put back last so that it is not counted as a digit.
    o.group = [](int64_t v) {
        QString digits = QString::number(v < 0 ? -v : v);
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
        return v < 0 ? QLatin1Char('-') + digits : digits;
    };
    return o;
}

// Action 2 prints the number itself, while 4, 11 and 19 print a yes or no word whose font depends
// on dirDeviationFont. For action 4 a change from 0 to 5 shows +5 only with showDirDeviation on.
// For action 2 equal values give no deviation at all, not a zero.
TEST(MonitorCellTexts, NumberCells)
{
    const struct {
        int action;
        std::optional<int64_t> now, prev;
        qx::CellOptions o;
        const char *value;
        CellFont valueFont;
        const char *deviation; // null: none
        CellFont deviationFont;
    } cases[] = {
        {2, std::nullopt, std::nullopt, options(), "-", CellFont::FirstNumb, nullptr, {}},
        {2, -1234567, std::nullopt, options(), "-1,234,567", CellFont::FirstNumb, nullptr, {}},
        {2, 1500, 1000, options(), "1,500", CellFont::FirstNumb, "+500", CellFont::SecondNumbPlus},
        {2, 1000, 1500, options(), "1,000", CellFont::FirstNumb, "-500", CellFont::SecondNumbMinus},
        {2, 1000, 1000, options(), "1,000", CellFont::FirstNumb, nullptr, {}},
        {4, 0, std::nullopt, options(), "Нет", CellFont::SecondNumbMinus, nullptr, {}},
        {11, 5, std::nullopt, options(), "Да", CellFont::SecondNumbPlus, nullptr, {}},
        {19, 5, std::nullopt, options(true), "Да  (5)", CellFont::SecondNumbPlus, nullptr, {}},
        {4, 5, std::nullopt, options(false, false, false), "Да", CellFont::FirstNumb, nullptr, {}},
        {4, 5, 0, options(), "Да", CellFont::SecondNumbPlus, nullptr, {}},
        {4, 5, 0, options(false, true), "Да", CellFont::SecondNumbPlus, "+5", CellFont::SecondNumbPlus},
    };
    for (const auto &c : cases) {
        const int64_t now = c.now.value_or(0), prev = c.prev.value_or(0);
        // An absent value is passed as a null pointer, which keeps it apart from a stored 0: the
        // first gives a dash, the second a real number or word.
        const qx::CellTexts t = qx::NumberCellTexts(c.action, c.now ? &now : nullptr, c.prev ? &prev : nullptr, c.o);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(t.value, QString::fromUtf8(c.value));
        EXPECT_EQ(t.valueFont, c.valueFont);
        EXPECT_EQ(t.hasDeviation, c.deviation != nullptr);
        // The font in a row without a deviation is only filler, so it is compared just where a
        // deviation is expected.
        if (c.deviation) {
            EXPECT_EQ(t.deviation, QString::fromUtf8(c.deviation));
            EXPECT_EQ(t.deviationFont, c.deviationFont);
        }
    }
}

// Blank text reads like a missing element, and other text is trimmed. An expiry date is rewritten
// as day.month.year with the days left beside it; today itself counts as 0 in the plus font. Text
// that does not parse as a date is shown as it is, without a deviation.
TEST(MonitorCellTexts, TextAndExpiryCells)
{
    const struct {
        const char *stored; // null: no element
        bool expiry;
        const char *value;
        const char *deviation;
        CellFont deviationFont;
    } cases[] = {
        {nullptr, false, "-", nullptr, {}},
        {"  ", false, "-", nullptr, {}},
        {" ns1.host ", false, "ns1.host", nullptr, {}},
        {"2010-05-31", true, "31.05.2010", "0", CellFont::SecondNumbPlus},
        {"2010-06-10", true, "10.06.2010", "+10", CellFont::SecondNumbPlus},
        {"2010-05-01", true, "01.05.2010", "-30", CellFont::SecondNumbMinus},
        {"no date", true, "no date", nullptr, {}},
    };
    for (const auto &c : cases) {
        const QString stored = QString::fromUtf8(c.stored ? c.stored : "");
        const qx::CellTexts t = qx::TextCellTexts(c.stored ? &stored : nullptr, c.expiry, options());
        SCOPED_TRACE(c.value);
        EXPECT_EQ(t.value, QString::fromUtf8(c.value));
        EXPECT_EQ(t.valueFont, CellFont::StringFontsData);
        EXPECT_EQ(t.hasDeviation, c.deviation != nullptr);
        if (c.deviation) {
            EXPECT_EQ(t.deviation, c.deviation);
            EXPECT_EQ(t.deviationFont, c.deviationFont);
        }
    }
}

// Every character 10 px wide; values 14 px high, deviations 10, the blank 12 (4 px wide).
struct FixedMeasurer : qx::TextMeasurer {
    // Raised by the growth test to make the deviation taller than the value.
    int deviationHeight = 10;
    QSize Extent(CellFont font, const QString &text) const override
    {
        // The blank between value and deviation is measured in the Entry font, so it has its own
        // width.
        if (font == CellFont::Entry)
            return {4 * int(text.size()), 12};
        const bool deviation = font == CellFont::SecondNumbPlus || font == CellFont::SecondNumbMinus;
        return {10 * int(text.size()), deviation ? deviationHeight : 14};
    }
};

// A null deviation builds a cell that has none; the text is then set to an empty string because a
// null pointer must not reach the assignment.
qx::CellTexts texts(const char *value, const char *deviation)
{
    qx::CellTexts t;
    t.value = value;
    t.valueFont = CellFont::FirstNumb;
    t.hasDeviation = deviation != nullptr;
    t.deviation = deviation ? deviation : "";
    t.deviationFont = CellFont::SecondNumbPlus;
    return t;
}

TEST(MonitorCellLayout, WholeTextsAreCentredAndTheDeviationRaisedByItsMargin)
{
    FixedMeasurer m;
    // u = 200 - 8 = 192, a = 30 - 8 = 22; need = 14 + 8 = 22 (k = |10 - 8| = 2 stays under hV).
    const qx::CellLayout l = qx::LayoutCell(texts("1,500", "+500"), m, QRect(0, 0, 200, 30), 4, 8);
    EXPECT_FALSE(l.grown);
    EXPECT_EQ(l.value, "1,500");
    EXPECT_EQ(l.deviation, "+500");
    // Width of the whole group: five characters of value, the 4 px blank and four characters of
    // deviation, 94 px together.
    const int g = 50 + 4 + 40;
    // The group is centred in the area inside the 4 px padding: x = 100 - 47 = 53, and y = 15 - 7
    // = 8.
    EXPECT_EQ(l.valueAt, QPoint(4 + 96 - g / 2, 4 + 11 - 7));
    EXPECT_EQ(l.blankAt.x(), l.valueAt.x() + 50);
    // The deviation's top is the value's top plus the margin less the value's height, 8 + 8 - 14 =
    // 2, so it sits higher than the value.
    EXPECT_EQ(l.deviationAt, QPoint(l.blankAt.x() + 4, l.valueAt.y() + 8 - 14));
}

// A row grows by exactly what is missing, the needed height less the 22 px available. In the first
// case the need is 22 as well, and an exact fit leaves the cell alone. Once k exceeds the value's
// 14 px, all of it is added to the need.
TEST(MonitorCellLayout, RowsGrowByMargin)
{
    const struct {
        int marginTop;
        int deviationHeight;
        bool grown;
        int bottom; // the grown cell's bottom (QRect's inclusive bottom)
        int y;
    } cases[] = {
        // k = 10 + 3 = 13 < 14: fits; y = 4 + 11 - 7.
        {-3, 10, false, 29, 8},
        // k = 30: need = 22 + 30 = 52, a = 22: grows by 30; t <= 0: y = top + need - hV.
        {0, 30, true, 59, 52 - 14},
        // k = |30 - 8| = 22: need = 44, grows by 22; t > 0: y = bottom edge - need.
        {8, 30, true, 51, 52 - 44},
    };
    for (const auto &c : cases) {
        FixedMeasurer m;
        m.deviationHeight = c.deviationHeight;
        // One-character texts take 34 px of the 192 available, so no cutting interferes and only
        // the heights decide.
        const qx::CellLayout l = qx::LayoutCell(texts("1", "+1"), m, QRect(0, 0, 200, 30), 4, c.marginTop);
        SCOPED_TRACE(c.marginTop);
        EXPECT_EQ(l.grown, c.grown);
        EXPECT_EQ(l.cell.bottom(), c.bottom);
        EXPECT_EQ(l.valueAt.y(), c.y);
    }
}

TEST(MonitorCellLayout, NarrowCellsCutBothTextsToHalves)
{
    FixedMeasurer m;
    // u = 100 - 8 = 92, h = (92 - 4) / 2 = 44: both texts are cut to 5 characters.
    qx::CellLayout l = qx::LayoutCell(texts("1,234,567", "+1,000,000"), m, QRect(0, 0, 100, 30), 4, 8);
    // The dots count towards the cut length. Five characters are 50 px, a little over the 44 px
    // half, because a cut text may run past its width by part of a character.
    EXPECT_EQ(l.value, "1,...");
    EXPECT_EQ(l.deviation, "+1...");
    // A short deviation leaves its unused half to the value: 2 * 44 - 20 = 68 px, 7 characters.
    l = qx::LayoutCell(texts("1,234,567,890", "+1"), m, QRect(0, 0, 100, 30), 4, 8);
    EXPECT_EQ(l.deviation, "+1");
    EXPECT_EQ(l.value, "1,23...");
    // The cut group is 94 px wide against 92 px inside the padding, so centring starts it at 3,
    // one pixel into the padding.
    EXPECT_EQ(l.valueAt.x(), 4 + 46 - (70 + 20 + 4) / 2);
    // Starts as true so that the check below proves FitText clears the flag when the text fits.
    bool cut = true;
    EXPECT_EQ(qx::FitText("ab", 100, CellFont::FirstNumb, m, &cut), "ab");
    EXPECT_FALSE(cut);
    // When there is no room for three dots, the dots themselves are shortened: 15 px leaves two.
    EXPECT_EQ(qx::FitText("abcdef", 15, CellFont::FirstNumb, m, &cut), "..");
    EXPECT_TRUE(cut);
}

// Each pair holds a display position and a visible flag; the result is an index into the list, not
// a position. With positions 2, 0, 1 the answer is index 0, and hiding that column hands the role
// to index 2, at position 1. No visible column gives -1.
TEST(MonitorAutoSize, TheVisibleColumnWithTheHighestPositionFills)
{
    EXPECT_EQ(qx::PickAutoSizeColumn({}), -1);
    EXPECT_EQ(qx::PickAutoSizeColumn({{0, false}, {1, false}}), -1);
    EXPECT_EQ(qx::PickAutoSizeColumn({{2, true}, {0, true}, {1, true}}), 0);
    EXPECT_EQ(qx::PickAutoSizeColumn({{2, false}, {0, true}, {1, true}}), 2);
    // On equal positions the later column wins.
    EXPECT_EQ(qx::PickAutoSizeColumn({{1, true}, {1, true}}), 1);
}

TEST(MonitorNotices, HiddenColumnsAndNoteTitles)
{
    EXPECT_TRUE(qx::HiddenColumnsHtml({}).isEmpty());
    const QString html = qx::HiddenColumnsHtml({"A", "B"});
    EXPECT_TRUE(html.startsWith("<B>Некоторые колонки значений скрыты!</B><BR><BR>"));
    // The break stands between entries only, so nothing follows the last one.
    EXPECT_TRUE(html.endsWith(" - Значение : <FONT color=\"#40808\">A</FONT><br> - Значение : <FONT color=\"#40808\">B</FONT>"));
    EXPECT_EQ(qx::NoteHintTitle("a.ru"), "Hint: a.ru");
    // The limit for leaving a title whole is 255, but a longer one is cut to 250 characters before
    // the dots are added.
    EXPECT_EQ(qx::NoteHintTitle(QString(256, 'x')), "Hint: " + QString(250, 'x') + "...");
    EXPECT_EQ(qx::NoteHintTitle(QString(255, 'x')), "Hint: " + QString(255, 'x'));
}

TEST(MonitorCompare, NumbersLargerFirstTextsAToZ)
{
    // Declared first, so the folder is removed only after both lists that work in it are
    // destroyed.
    QTemporaryDir dir;
    TURLListElements sites(dir.path() + "/", "", nullptr);
    TColumnListElements columns(dir.path() + "/", "");
    // The second argument is the column's type: 0 for numbers, 1 for text, 2 for the address.
    TColumnListElement *number = columns.AddColumn("n", 0, true);
    TColumnListElement *text = columns.AddColumn("t", 1, true);
    TColumnListElement *address = columns.AddColumn("u", 2, true);
    TURLListElement *a = sites.AddURL("b.ru", QString(), true);
    TURLListElement *b = sites.AddURL("A.ru", QString(), true);
    a->AddNewParamValue(number->ColumnID(), "01.01.2024", 5);
    b->AddNewParamValue(number->ColumnID(), "01.01.2024", 9);
    b->AddNewStringParamValue(text->ColumnID(), "01.01.2024", "zeta");
    // A positive result puts the first site after the second, so for numbers the sign is the
    // reverse of plain subtraction order.
    EXPECT_GT(qx::CompareSites(*a, *b, *number), 0); // 9 before 5
    EXPECT_LT(qx::CompareSites(*b, *a, *number), 0);
    EXPECT_EQ(qx::CompareSites(*a, *a, *number), 0);
    EXPECT_LT(qx::CompareSites(*a, *b, *text), 0); // "-" before "zeta"
    EXPECT_GT(qx::CompareSites(*a, *b, *address), 0); // "A.ru" before "b.ru"
}

} // namespace
