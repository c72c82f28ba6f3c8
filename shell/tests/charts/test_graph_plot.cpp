// The history chart renderer: points into date groups, the value axis, ordering, lines and hover points,
// the settings file and the direct pixel writes.
#include "foundation/formats/TypedValues.h"
#include "shell/charts/GraphPlotClass.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Feeds small sets of dated values to a chart and reads back what it made of them. Points go in
// through AddData, UpdateGraph then draws and refills the hover points, and the tests look at
// those lists, the axis top and single pixels. The pixel tests skip the data and call
// PrepareBitmap before drawing straight into the image. The settings tests write one chart to a
// temporary file and load it into a fresh one. Dates are day offsets from 01.01.2024, so day(2) is
// 03.01.2024.
QString day(int d)
{
    return QDate(2024, 1, 1).addDays(d).toString(QStringLiteral("dd.MM.yyyy"));
}

// Keeps the order in which the chart holds its groups, so a comparison checks order as well as
// content.
QStringList labels(const TGraphPlotClass &chart)
{
    QStringList out;
    for (const TExtrememElementGraph &g : chart.DateGroups())
        out << g.label;
    return out;
}

// Fixes the arguments that the tests don't vary. The default colour is red, since the low byte of
// a TColor is red.
void add(TGraphPlotClass &chart, const QString &date, const QString &series, int64_t value, TColor colour = 0x0000FF)
{
    chart.AddData(date, series, value, colour, 0xFF0000, 1, true);
}

TEST(GraphPlotData, AddDataGroupsPoints)
{
    struct Case {
        const char *name;
        int limit;
        QStringList dates; // each with value = its index
        QStringList groups;
        int pointsInFirst;
        int64_t maxInFirst;
    };
    QStringList twenty;
    for (int d = 0; d < 20; ++d)
        twenty << day(d);
    // In the second row day(0) comes with values 0 and 2, so its group has two points and a
    // maximum of 2. In the third, day(2) is refused because two groups exist, while the repeated
    // day(1) makes no new group. A limit of 0 refuses nothing.
    const Case cases[] = {
        {"blank label adds nothing", 0, {QStringLiteral("   "), QString()}, {}, 0, 0},
        {"same label joins its group", 0, {day(0), day(1), day(0)}, {day(0), day(1)}, 2, 2},
        {"limit refuses new dates only", 2, {day(0), day(1), day(2), day(1)}, {day(0), day(1)}, 1, 0},
        {"twenty dates, limit 15, oldest kept", 15, twenty, twenty.mid(0, 15), 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGraphPlotClass chart;
        chart.SetDateGroupLimit(c.limit);
        // Each point gets its own series name, so points sharing a date stay separate series.
        for (int i = 0; i < c.dates.size(); ++i)
            add(chart, c.dates[i], QStringLiteral("s%1").arg(i), i);
        EXPECT_EQ(labels(chart), c.groups);
        // front() on an empty vector is undefined, and the blank label row leaves no groups.
        if (!c.groups.isEmpty()) {
            EXPECT_EQ(int(chart.DateGroups().front().points.size()), c.pointsInFirst);
            EXPECT_EQ(chart.DateGroups().front().maxValue, c.maxInFirst);
        }
    }
}

TEST(GraphPlotData, AxisTopRisesAndStaysUntilClear)
{
    TGraphPlotClass chart;
    add(chart, day(0), "a", 10);
    add(chart, day(1), "a", 40);
    add(chart, day(2), "a", 100);
    chart.UpdateGraph();
    // The largest value, 100, gets about a third of headroom. The second UpdateGraph must not add
    // headroom again to a top that is already high enough.
    EXPECT_EQ(chart.AxisTop(), 133);
    chart.UpdateGraph();
    EXPECT_EQ(chart.AxisTop(), 133);
    chart.Clear();
    // Clear brings the starting top of 45 back; a largest value of 10 is then too small to raise
    // it.
    EXPECT_EQ(chart.AxisTop(), 45);
    add(chart, day(0), "a", 10);
    chart.UpdateGraph();
    EXPECT_EQ(chart.AxisTop(), 45);

    chart.SetfMaxByX(0); // a zero top would divide by zero
    EXPECT_EQ(chart.AxisTop(), 1);
    // Headroom above INT64_MAX would overflow, so the top stops at that limit.
    EXPECT_EQ(qx::chart::RaisedAxisTop(5, INT64_MAX), INT64_MAX);
    // A value equal to the axis top lands on the upper edge, y = 10, and zero lands 1000 pixels
    // lower, at 1010. INT64_MAX times the height does not fit into 64 bits, so this also checks
    // that the scaling does not overflow.
    EXPECT_EQ(qx::chart::ValueY(INT64_MAX, 10, 1000, INT64_MAX), 10);
    EXPECT_EQ(qx::chart::ValueY(0, 10, 1000, 45), 1010);
}

TEST(GraphPlotData, DatesSortOldestFirstAndOthersKeepTheirPlace)
{
    struct Case {
        QStringList in, out;
    };
    // February has no 31st, so this label has the right shape but is no date. It stays where it is
    // and splits the list: the dates on either side are sorted among themselves and none crosses
    // it, which is why day(2) stays first in the second row.
    const QString x = QStringLiteral("31.02.2024");
    const Case cases[] = {
        {{day(2), day(0), day(1)}, {day(0), day(1), day(2)}},
        {{day(2), x, day(0), day(1)}, {day(2), x, day(0), day(1)}},
        {{day(1), day(0), x, day(4), day(3)}, {day(0), day(1), x, day(3), day(4)}},
    };
    for (const Case &c : cases) {
        std::vector<TExtrememElementGraph> groups;
        for (const QString &l : c.in) {
            groups.emplace_back();
            groups.back().label = l;
        }
        qx::chart::SortDateGroups(groups);
        QStringList got;
        for (const auto &g : groups)
            got << g.label;
        EXPECT_EQ(got, c.out) << c.in.join(' ').toStdString();
    }
}

TEST(GraphPlotData, FittingWithDots)
{
    const auto tenEach = [](const QString &t) { return int(t.size()) * 10; };
    struct Case {
        const char *text;
        int width;
        const char *out;
    };
    // At width 55 five characters fit, and the last three of them give way to dots: "ab...". At 25
    // only two fit, fewer than the dots themselves, so the dots are returned although they measure
    // 30.
    const Case cases[] = {
        {"abcdefghij", 100, "abcdefghij"},
        {"abcdefghij", 55, "ab..."},
        {"abcdefghij", 25, "..."}, // a fitting prefix shorter than three characters
        {"abcdefghij", 0, "..."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qx::chart::FitWithDots(QString::fromUtf8(c.text), c.width, tenEach), QString::fromUtf8(c.out))
            << c.width;
    // This one cuts without dots: 31 pixels hold three whole characters.
    EXPECT_EQ(qx::chart::GetTextBySize(QStringLiteral("abcdef"), 31, tenEach), QStringLiteral("abc"));
}

// Gives each drawing test a fresh 600 by 400 chart with one font family for all its texts. Grid
// and drop lines are off, so they can't cross the pixels that a test reads.
class GraphPlotDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        chart.imageWidth = 600;
        chart.imageHeight = 400;
        for (auto *font : {&chart.titleFont, &chart.xLabelFont, &chart.yLabelFont, &chart.valueFont, &chart.legendFont})
            font->name = QStringLiteral("DejaVu Sans");
        chart.dropLinesOn = false;
        chart.gridOn = false;
    }
    // Returns a pointer into the chart's own list, or null if the series has no point at that
    // date. UpdateGraph refills the list, so look the point up again after each drawing.
    const TGraphExtPointItem *hover(const QString &series, const QString &date) const
    {
        for (const TGraphExtPointItem &h : chart.HoverPoints())
            if (h.caption == series && h.label == date)
                return &h;
        return nullptr;
    }
    TGraphPlotClass chart;
};

TEST_F(GraphPlotDrawing, OneGroupStandsAtTheRightEnd)
{
    add(chart, day(0), "a", 10);
    add(chart, day(0), "b", 20);
    chart.UpdateGraph();
    ASSERT_EQ(chart.HoverPoints().size(), 2u);
    // right margin 30 plus the X arrow's room 14
    for (const TGraphExtPointItem &h : chart.HoverPoints())
        EXPECT_EQ(h.centre.x(), 600 - 44);
    // With a single group there is no other point to join, which is reported as -1.
    EXPECT_EQ(qx::chart::LineStartGroup(chart.DateGroups(), 0, 0, "a"), -1);
    // the work values are back after drawing
    EXPECT_EQ(chart.topMargin, 20);
    EXPECT_EQ(chart.leftMargin, 20);
    EXPECT_EQ(chart.xDivisions, 10);
}

TEST_F(GraphPlotDrawing, ValueLabelsOfOneDateStayInsideAndApart)
{
    // One date: every point stands at the right end; near values would put their labels on each other.
    for (const auto &[series, value] : {std::pair<const char *, int64_t>{"a", 1000000}, {"b", 1000001}, {"c", 1000002},
                                        {"d", 999999}})
        add(chart, day(0), series, value);
    chart.UpdateGraph();
    const std::vector<QRect> &labels = chart.ValueLabels();
    ASSERT_EQ(labels.size(), 4u);
    const QRect picture(0, 0, chart.imageWidth, chart.imageHeight);
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_TRUE(picture.contains(labels[i])) << i;
        // Starting at i + 1 compares each pair once and never a label with itself.
        for (size_t k = i + 1; k < labels.size(); ++k)
            EXPECT_FALSE(labels[i].intersects(labels[k])) << i << " " << k;
    }
}

TEST_F(GraphPlotDrawing, GapInASeriesIsJoinedAndHoverKnowsThePreviousValue)
{
    const TColor green = 0x00FF00;
    add(chart, day(0), "a", 10);
    add(chart, day(0), "b", 90, green);
    add(chart, day(1), "a", 12);
    add(chart, day(2), "a", 14);
    add(chart, day(2), "b", 80, green);
    chart.UpdateGraph();

    // Series b has no point at day(1), so the answer is group 2 and not the neighbouring group 1.
    EXPECT_EQ(qx::chart::LineStartGroup(chart.DateGroups(), 0, 2, "b"), 2);
    const TGraphExtPointItem *b0 = hover("b", day(0));
    const TGraphExtPointItem *b2 = hover("b", day(2));
    const TGraphExtPointItem *a1 = hover("a", day(1));
    // Stops the test before a missing point is dereferenced below.
    ASSERT_TRUE(b0 && b2 && a1);
    EXPECT_EQ(b0->prevValue, -1);
    EXPECT_TRUE(b0->prevLabel.isEmpty());
    // The earlier value comes from the last date that has a point of this series, across the gap,
    // and not from the previous date. A series' first point has -1 and an empty label instead.
    EXPECT_EQ(b2->prevValue, 90);
    EXPECT_EQ(b2->prevLabel, day(0));
    EXPECT_EQ(a1->prevValue, 10);

    // the joined line crosses the middle date's column
    const int x = a1->centre.x() + 1;
    // t is the share of the way from b's first point to its last at column x, and y is the height
    // of a straight line there. The column is one pixel beside the middle date's centre.
    const double t = double(x - b0->centre.x()) / (b2->centre.x() - b0->centre.x());
    const int y = int(b0->centre.y() + t * (b2->centre.y() - b0->centre.y()));
    bool greenSeen = false;
    // The smoothed line spreads over two rows and int() drops the fraction, so the neighbouring
    // rows are searched too.
    for (int dy = -1; dy <= 1; ++dy) {
        const QRgb px = chart.Bitmap().pixel(x, y + dy);
        // Green blended into white keeps its green at 255 while red and blue sink; below 128 means
        // the line covers more than half of the pixel.
        greenSeen = greenSeen || (qGreen(px) == 255 && qRed(px) < 128 && qBlue(px) < 128);
    }
    EXPECT_TRUE(greenSeen);
}

TEST_F(GraphPlotDrawing, HoverToleranceIsTheRadiusWithCirclesElseTheCentre)
{
    struct Case {
        bool circles;
        QPoint offset;
        bool hit;
    };
    // The default radius is 3 and counts for each axis separately: (3, 3) still hits, though it is
    // more than 4 pixels away in a straight line, while (4, 0) misses.
    const Case cases[] = {
        {true, {0, 0}, true},  {true, {3, 3}, true},   {true, {-3, 2}, true},
        {true, {4, 0}, false}, {false, {0, 0}, true}, {false, {1, 0}, false},
    };
    for (const Case &c : cases) {
        chart.pointCirclesOn = c.circles;
        // The chart is shared by the rows; without this the points of the earlier rows would still
        // be in it.
        chart.Clear();
        add(chart, day(0), "a", 10);
        add(chart, day(1), "a", 30);
        chart.UpdateGraph();
        const TGraphExtPointItem *h = hover("a", day(1));
        ASSERT_TRUE(h);
        const QPoint at = h->centre + c.offset;
        // Compares addresses, so a hit must be this very entry of the hover list and not an equal
        // copy.
        EXPECT_EQ(chart.FindGraphPoint(at.x(), at.y()) == h, c.hit) << c.circles << ' ' << c.offset.x();
    }
    chart.hoverPointsOn = false;
    chart.UpdateGraph();
    EXPECT_TRUE(chart.HoverPoints().empty());
}

TEST_F(GraphPlotDrawing, EmptyChartAndOddSettingsDrawWithoutFault)
{
    chart.yDivisions = 0;
    chart.UpdateGraph();
    EXPECT_TRUE(chart.Drawn());
    // Drawing itself corrects the zero to 1 and leaves the corrected value in the setting.
    EXPECT_EQ(chart.yDivisions, 1);
    EXPECT_EQ(chart.GetFirstLostNameInfo(true), QString());
    // The margins alone exceed 10 pixels, so no room is left for the plot. The largest possible
    // value and a negative one put the scaling under strain at the same time.
    chart.imageWidth = 10; // smaller than the margins
    chart.imageHeight = 10;
    add(chart, day(0), "a", INT64_MAX);
    add(chart, day(1), "a", -5);
    chart.UpdateGraph();
    EXPECT_EQ(chart.Bitmap().size(), QSize(10, 10));
    // True gives the first date and false the last; with no data the result was an empty string.
    EXPECT_EQ(chart.GetFirstLostNameInfo(true), day(0));
    EXPECT_EQ(chart.GetFirstLostNameInfo(false), day(1));
}

TEST(GraphPlotPixels, AALineWeightsAndClipping)
{
    TGraphPlotClass chart;
    chart.imageWidth = 30;
    chart.imageHeight = 30;
    chart.PrepareBitmap();
    chart.AALine(10, 10, 20, 15, 0); // black on white, half a pixel down per step
    const QImage &img = chart.Bitmap();
    struct Px {
        int x, y, grey;
    };
    // The line falls 5 rows over 10 columns. At x = 11 it is at 10.5, so rows 10 and 11 each get
    // half, grey 128; at x = 12 it is exactly at 11, so that row is black and row 12 stays white.
    const Px expected[] = {
        {10, 10, 255}, // the start pixel itself is not written going right
        {11, 10, 128}, {11, 11, 128}, {12, 11, 0}, {12, 12, 255}, {13, 11, 128}, {13, 12, 128}, {20, 15, 0},
    };
    for (const Px &p : expected)
        EXPECT_EQ(qRed(img.pixel(p.x, p.y)), p.grey) << p.x << ',' << p.y;

    // Steep lines go through hpixel; lines leaving the picture write only the pixels inside it.
    chart.PrepareBitmap();
    // Leaves through the top edge: row 0 is still written, the rows above it are dropped.
    chart.AALine(5, 5, 5, -40, 0);
    // Runs past both sides on the last row, where the row below, which smoothing could touch, is
    // outside as well.
    chart.AALine(-10, 29, 40, 29, 0);
    EXPECT_EQ(qRed(chart.Bitmap().pixel(5, 0)), 0);
    EXPECT_EQ(qRed(chart.Bitmap().pixel(0, 29)), 0);
    chart.AALine(3, 3, 3, 3, 0); // a point: nothing
    EXPECT_EQ(qRed(chart.Bitmap().pixel(3, 3)), 255);
}

TEST(GraphPlotPixels, CircleOutlineAtTheCornerIsClipped)
{
    TGraphPlotClass chart;
    chart.imageWidth = 10;
    chart.imageHeight = 10;
    chart.PrepareBitmap();
    chart.DrawCircle(0, 0, 3, 0x0000FF);
    QSet<QPair<int, int>> written;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (chart.Bitmap().pixel(x, y) != 0xFFFFFFFFu) {
                EXPECT_EQ(chart.Bitmap().pixel(x, y), 0xFFFF0000u);
                written.insert({x, y});
            }
    // Only a quarter of the outline lies inside the picture. Its pixels are those nearest to the
    // radius: 1 and 3 give 1 + 9 = 10, 2 and 2 give 4 + 4 = 8, both close to 3 squared.
    const QSet<QPair<int, int>> expected{{0, 3}, {3, 0}, {1, 3}, {3, 1}, {2, 2}};
    EXPECT_EQ(written, expected);
}

TEST(GraphPlotPixels, CrossFade)
{
    // The last argument is the share of the first colour: half of 255 rounds up to 0x80, 1.0 gives
    // the first colour alone, and 1.5 is held at 1.0. The mask drops the alpha byte from the
    // comparison.
    EXPECT_EQ(qx::chart::CrossFadeColor(qRgb(0, 0, 0), qRgb(255, 255, 255), 0.5) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(qx::chart::CrossFadeColor(qRgb(255, 0, 0), qRgb(0, 0, 255), 1.0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(qx::chart::CrossFadeColor(qRgb(255, 0, 0), qRgb(0, 0, 255), 1.5) & 0xFFFFFF, 0xFF0000u);
}

class GraphSettingsFile : public ::testing::Test {
protected:
    // Each value that fields() lists must differ from its default: the cut file test counts a
    // field as read only if it does. A setting added to the file needs such a value here and an
    // entry in fields().
    static void changeEverything(TGraphPlotClass &c)
    {
        c.topMargin = 1, c.leftMargin = 2, c.bottomMargin = 3, c.rightMargin = 4;
        c.gridOn = false, c.gridColor = 0x123456, c.gridDotted = false, c.yTextOn = false;
        c.xDivisions = 7, c.yDivisions = 6, c.hoverPointsOn = false, c.dropLinesOn = false;
        c.dropLineColor = 0x111111, c.dropLinesDotted = false, c.dropLineWidth = 3;
        c.yAxisWidth = 4, c.yAxisColor = 0x222222, c.xAxisWidth = 5, c.xAxisColor = 0x333333;
        c.yLabelFont = {1, 11, QStringLiteral("Y font"), 0x444444};
        c.xLabelFont = {2, 12, QStringLiteral("Шрифт X"), 0x555555};
        c.xLabelTopGap = 8, c.xLabelBottomGap = 9;
        c.valueFont = {4, 13, QStringLiteral("V"), 0};
        c.valueLabelsOn = false;
        c.legendFont = {8, 14, QStringLiteral("L"), 0x666666};
        c.legendTopGap = 21, c.legendBottomGap = 22, c.legendLeft = 23, c.legendRight = 24, c.legendTextGap = 25;
        c.legendBoxWidth = 26;
        c.titleFont = {3, 15, QStringLiteral("T"), 0x777777};
        c.titlePosition = 1, c.titleTopGap = 27, c.titleBottomGap = 28;
        c.pointCirclesOn = false, c.pointRadius = 9; // not kept
    }
    // Turns the settings into one flat list of strings, so that two charts compare in one step and
    // a partly read file shows up as a prefix of the list. The value font's colour and the point
    // circle settings are left out.
    static std::vector<QString> fields(const TGraphPlotClass &c)
    {
        std::vector<QString> out;
        auto n = [&out](int64_t v) { out.push_back(QString::number(v)); };
        auto f = [&](const qx::chart::ChartFont &x, bool colour) {
            n(x.style);
            n(x.size);
            out.push_back(x.name);
            if (colour)
                n(x.color);
        };
        // The casts give flags, numbers and colours one common type, which a braced list in a
        // range loop requires.
        for (int64_t v : {int64_t(c.topMargin), int64_t(c.leftMargin), int64_t(c.bottomMargin), int64_t(c.rightMargin),
                          int64_t(c.gridOn), int64_t(c.gridColor), int64_t(c.gridDotted), int64_t(c.yTextOn),
                          int64_t(c.xDivisions), int64_t(c.yDivisions), int64_t(c.hoverPointsOn),
                          int64_t(c.dropLinesOn), int64_t(c.dropLineColor), int64_t(c.dropLinesDotted),
                          int64_t(c.dropLineWidth), int64_t(c.yAxisWidth), int64_t(c.yAxisColor),
                          int64_t(c.xAxisWidth), int64_t(c.xAxisColor)})
            n(v);
        f(c.yLabelFont, true);
        f(c.xLabelFont, true);
        n(c.xLabelTopGap);
        n(c.xLabelBottomGap);
        f(c.valueFont, false);
        n(c.valueLabelsOn);
        f(c.legendFont, true);
        for (int v : {c.legendTopGap, c.legendBottomGap, c.legendLeft, c.legendRight, c.legendTextGap, c.legendBoxWidth})
            n(v);
        n(c.titleFont.color);
        n(c.titleFont.style);
        n(c.titleFont.size);
        out.push_back(c.titleFont.name);
        for (int v : {int(c.titlePosition), c.titleTopGap, c.titleBottomGap})
            n(v);
        return out;
    }
    QString path() const { return dir.filePath(QStringLiteral("graph.bin")); }
    QTemporaryDir dir;
};

TEST_F(GraphSettingsFile, RoundTripKeepsEverySetting)
{
    TGraphPlotClass saved;
    changeEverything(saved);
    ASSERT_TRUE(saved.SaveData(path()));
    TGraphPlotClass loaded;
    loaded.LoadData(path());
    EXPECT_EQ(fields(loaded), fields(saved));
    // Both were changed before saving, so finding the defaults here shows that the file does not
    // carry them.
    EXPECT_TRUE(loaded.pointCirclesOn);
    EXPECT_EQ(loaded.pointRadius, 3);
}

TEST_F(GraphSettingsFile, CutFileKeepsWhatWasReadAndZeroStepsBecomeOne)
{
    TGraphPlotClass saved;
    changeEverything(saved);
    ASSERT_TRUE(saved.SaveData(path()));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    const std::vector<QString> full = fields(saved), defaults = fields(TGraphPlotClass());
    const QString cut = dir.filePath(QStringLiteral("cut.bin"));
    size_t previousKept = 0;
    // Tries each possible length, from an empty file up to and including the whole one.
    for (int len = 0; len <= whole.size(); ++len) {
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(whole.left(len));
        // Closing writes the buffered bytes out before LoadData opens the same file.
        out.close();
        TGraphPlotClass loaded;
        loaded.LoadData(cut);
        const std::vector<QString> got = fields(loaded);
        // a prefix of the fields comes from the file, the rest are the defaults
        size_t kept = 0;
        // Counts the leading fields that surely came from the file: equal to the saved value and
        // different from the default.
        while (kept < got.size() && got[kept] == full[kept] && got[kept] != defaults[kept])
            ++kept;
        // Beyond that prefix a field may hold its default or its saved value, but no mixture from
        // a half-read number or text.
        for (size_t i = kept; i < got.size(); ++i)
            EXPECT_TRUE(got[i] == defaults[i] || got[i] == full[i]) << len << " field " << i;
        // One more byte in the file must never lose a setting that a shorter file already gave.
        EXPECT_GE(kept, previousKept) << len;
        previousKept = kept;
    }
    // The last round loaded the whole file, so each field has to count as read.
    EXPECT_EQ(previousKept, full.size());

    TGraphPlotClass zero;
    zero.yDivisions = 0;
    // Saved without a drawing before it, since UpdateGraph would already have turned the zero into
    // 1.
    ASSERT_TRUE(zero.SaveData(path()));
    TGraphPlotClass loaded;
    loaded.LoadData(path());
    EXPECT_EQ(loaded.yDivisions, 1);

    QFile junk(path());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Foreign content must be refused as a whole, leaving each listed setting at its default.
    junk.write("not a settings file at all");
    junk.close();
    TGraphPlotClass untouched;
    untouched.LoadData(path());
    EXPECT_EQ(fields(untouched), defaults);
}

} // namespace
