// The position monitor's cells: texts and fonts of engine cells (first check, the deviation options,
// not found before or now), domain expiry days, and the fitting of narrow cells.
#include "positions/cells/PositionCells.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::cells;

// Every character 6 pixels wide; lines 10 high.
struct FixedMeasurer : TextMeasurer {
    // With a fixed width the expected cuts can be worked out by hand: a text of 10 characters
    // takes 60 pixels.
    int Width(int, const QString &text) const override { return int(text.size()) * 6; }
    int Height(int) const override { return 10; }
};

// Builds a check that is present, with the rest of its data fixed. The count of 1234567 is long
// enough to show the grouping by thousands. With previous true and zeros behind it, the earlier
// check exists but found nothing.
EngineValue check(int64_t position, int64_t page, bool previous = false, int64_t prevPosition = 0, int64_t prevPage = 0)
{
    EngineValue v;
    v.present = true;
    v.position = position;
    v.page = page;
    v.count = 1234567;
    v.date = QStringLiteral("15.12.2026");
    v.region = QStringLiteral("Москва");
    v.hasPrevious = previous;
    v.previousPosition = prevPosition;
    v.previousPage = prevPage;
    return v;
}

TEST(PositionCells, EngineCellTextsAndDifferenceFonts)
{
    // The option turns the sign, not the font. From place 5 to 3 the text is +2 with it and -2
    // without, in font 2 both times, while a loss takes font 3. A site found after none shows its
    // whole position, +7, either way.
    const struct {
        const char *what;
        EngineValue value;
        bool invert;
        const char *position, *page, *diff;
        int diffFont;
        const char *pageDiff;
    } cases[] = {
        {"first check", check(13, 2), true, "13", "2", "", 3, ""},
        {"better, option on", check(3, 1, true, 5, 1), true, "3", "1", "+2", 2, ""},
        {"better, option off", check(3, 1, true, 5, 1), false, "3", "1", "-2", 2, ""},
        {"worse, option on", check(8, 2, true, 5, 1), true, "8", "2", "-3", 3, "-1"},
        {"worse, option off", check(8, 2, true, 5, 1), false, "8", "2", "+3", 3, "+1"},
        {"lost after 5, option on", check(0, 0, true, 5, 1), true, "Нет", "", "+5", 3, ""},
        {"lost after 5, option off", check(0, 0, true, 5, 1), false, "Нет", "", "-5", 3, ""},
        {"7 after none, option on", check(7, 1, true, 0, 0), true, "7", "1", "+7", 2, "+1"},
        {"7 after none, option off", check(7, 1, true, 0, 0), false, "7", "1", "+7", 2, "+1"},
        {"no check", EngineValue{}, true, "-", "", "", 3, ""},
    };
    for (const auto &c : cases) {
        // One flag drives both options, so position and page differences turn together in every
        // case.
        const EngineTexts t = EngineCellTexts(c.value, c.invert, c.invert);
        EXPECT_EQ(t.position, QString::fromUtf8(c.position)) << c.what;
        EXPECT_EQ(t.page, QString::fromUtf8(c.page)) << c.what;
        EXPECT_EQ(t.positionDiff, QString::fromUtf8(c.diff)) << c.what;
        // Without a difference the font does not matter, so the number given in those rows is not
        // compared.
        if (!t.positionDiff.isEmpty())
            EXPECT_EQ(t.positionDiffFont, c.diffFont) << c.what;
        EXPECT_EQ(t.pageDiff, QString::fromUtf8(c.pageDiff)) << c.what;
    }
    // Page differences have fonts of their own: 5 for a gain and 6 for a loss.
    EXPECT_EQ(EngineCellTexts(check(7, 1, true, 0, 0), false, false).pageDiffFont, 5);
    EXPECT_EQ(EngineCellTexts(check(8, 2, true, 5, 1), false, false).pageDiffFont, 6);
    EXPECT_EQ(EngineCellTexts(check(13, 2), true, true).region, QStringLiteral("[Москва]"));
}

// Writes each line of a layout as font=text parts joined by "|", with "^" before a raised part. So
// "1=8|-1= |^3=+3" is 8 in font 1, a space in font -1 and a raised +3 in font 3.
QStringList texts(const Layout &layout)
{
    QStringList lines;
    for (const auto &line : layout.lines) {
        QStringList parts;
        for (const Part &p : line)
            parts << QStringLiteral("%1%2=%3").arg(p.raised ? "^" : "").arg(p.font).arg(p.text);
        lines << parts.join(u'|');
    }
    return lines;
}

TEST(PositionCells, EngineCellLinesFitTheirRoom)
{
    FixedMeasurer m;
    const EngineTexts t = EngineCellTexts(check(8, 2, true, 5, 1), false, false);
    // At 6 pixels a character, the first line needs 72 before the date. A room of 100 leaves 28,
    // enough for "1..." at 24. In a room of 170 the count and its separator take 144, which leaves
    // 26 for "[...".
    const struct {
        int room;
        QStringList lines;
    } cases[] = {
        {400,
         {"1=8|-1= |^3=+3|-1=; |4=2|-1= |^6=+1|-1=; |7=15.12.2026", "-1=Результатов: 1,234,567|-1=; |8=[Москва]"}},
        // The date does not fit: shortened, nothing after it.
        {100, {"1=8|-1= |^3=+3|-1=; |4=2|-1= |^6=+1|-1=; |7=1...", "-1=Результатов: ..."}},
        // The region gets the room the count leaves.
        {170, {"1=8|-1= |^3=+3|-1=; |4=2|-1= |^6=+1|-1=; |7=15.12.2026", "-1=Результатов: 1,234,567|-1=; |8=[..."}},
    };
    for (const auto &c : cases) {
        const Layout l = LayoutEngineCell(t, m, c.room, 8);
        EXPECT_EQ(texts(l), c.lines) << c.room << ": " << texts(l).join(" / ").toStdString();
        EXPECT_LE(l.width, c.room) << c.room;
    }
    // A narrow column: the position with "..." alone.
    EngineTexts wide = EngineCellTexts(check(1234567, 1), false, false);
    // "12..." would take exactly the 30 pixels of the room, and the expected text stops one
    // character short of that.
    EXPECT_EQ(texts(LayoutEngineCell(wide, m, 30, 8)).first(), "1=1...");
    // Raised parts sit the margin less the position's height off the line's top; the second line 3 lower.
    const Layout l = LayoutEngineCell(t, m, 400, 8);
    EXPECT_EQ(l.lines[0][0].y, 2);
    EXPECT_EQ(l.lines[0][2].y, 0);
    EXPECT_EQ(l.lines[1][0].y, 12 + 3);
    // The first line takes 12: a text height of 10 plus the 2 by which plain parts sit lower than
    // raised ones. The second starts at 15 and is 10 high, which makes 25.
    EXPECT_EQ(l.height, 12 + 3 + 10);
    EXPECT_EQ(texts(LayoutEngineCell(EngineCellTexts({}, false, false), m, 400, 8)), QStringList{"1=-"});
}

TEST(PositionCells, ExpiryDaysAndValueFitting)
{
    const QDate today(2026, 12, 15);
    // Days are counted from the fixed today, the 15th: the 25th gives +10 and the 12th gives -3.
    // Only a date already past takes font 2. A "-" still gets the difference 0, an empty value
    // gets none.
    const struct {
        const char *value;
        const char *shown, *diff;
        int font;
    } cases[] = {
        {"2026-12-25", "25.12.2026", "+10", 3},
        {"2026-12-12", "12.12.2026", "-3", 2},
        {"2026-12-15", "15.12.2026", "0", 3},
        {"-", "-", "0", 3},
        {"", "", "", 3},
    };
    for (const auto &c : cases) {
        const ValueTexts t = TextCellTexts(QString::fromUtf8(c.value), 3, today);
        EXPECT_EQ(t.value, QString::fromUtf8(c.shown)) << c.value;
        EXPECT_EQ(t.diff, QString::fromUtf8(c.diff)) << c.value;
        if (!t.diff.isEmpty())
            EXPECT_EQ(t.diffFont, c.font) << c.value;
    }
    // The same date with 0 as the second argument gives no difference at all.
    EXPECT_EQ(TextCellTexts(QStringLiteral("2026-12-25"), 0, today).diff, QString());
    FixedMeasurer m;
    EXPECT_EQ(texts(LayoutValueCell({}, m, 100, 8)), QStringList{"1=-"});
    EXPECT_EQ(texts(LayoutValueCell(TextCellTexts("2026-12-25", 3, today), m, 200, 8)),
              QStringList{"1=25.12.2026|-1= |^3=+10"});
    // Too narrow: the value takes what the short difference leaves.
    const Layout narrow = LayoutValueCell(TextCellTexts("2026-12-25", 3, today), m, 60, 8);
    // The difference and its space take 24 of the 60 pixels and "25..." takes 30, so the line is
    // 54 wide. One more character would fill the room exactly and is not taken.
    EXPECT_EQ(texts(narrow), QStringList{"1=25...|-1= |^3=+10"});
    EXPECT_LE(narrow.width, 60);
    // View 0 shows level 0 only, view 1 shows level 1 only, and view 2 shows both.
    const struct {
        int view, level;
        bool shown;
    } views[] = {{0, 0, true}, {0, 1, false}, {1, 0, false}, {1, 1, true}, {2, 0, true}, {2, 1, true}};
    for (const auto &v : views)
        EXPECT_EQ(ValueCellShown(v.view, v.level), v.shown) << v.view << " " << v.level;
}

} // namespace

#include "positions/model/PositionSites.h"

#include <QTemporaryDir>
#include <atomic>
#include <thread>

namespace {

// A scan records checks into a site while the painter copies the cell: every copy is one whole check
// (position and page of the same record), never a half-written one.
TEST(PositionCells, CopiesWhileAScanRecords)
{
    // Declared before the sites, so the folder is removed only after they are gone.
    QTemporaryDir dir;
    TPositionURLListElements sites(dir.path() + "/engines/", QString());
    TPositionURLListElement *site = sites.AddURL("example.org", QString(), true);
    TPositionQueryElement *q = site->AddNewQuery("слон");
    TPositionQueryRegionElement *r = q->AddRegion("COL", "Москва", 30, "213");
    std::atomic<bool> done{false};
    std::thread scan([&] {
        for (int i = 1; i <= 2000; ++i) {
            // Locked anew for each record, which gives the reader a chance to get in between two
            // of them.
            std::lock_guard guard(site->Lock());
            // The three numbers are tied together: record 7 is position 7, page 70, count 7. A
            // copy mixed from two records breaks that tie and shows up below.
            site->AddNewEngineData("COL", q->Text, r, i, i * 10, i, "02.12.2026");
        }
        done = true;
    });
    int seen = 0;
    // Goes on until at least one check was read, even if the scan has finished before the first
    // look.
    while (!done.load() || seen == 0) {
        // The test takes no lock here, so a whole copy has to come from ReadEngineValue itself.
        const EngineValue v = ReadEngineValue(*site, "COL", q->Text);
        if (v.present) {
            ++seen;
            ASSERT_EQ(v.page, v.position * 10);
            ASSERT_EQ(v.count, v.position);
        }
    }
    scan.join();
    // After the join no writer is left, and the last record must be the one that is read.
    EXPECT_EQ(ReadEngineValue(*site, "COL", q->Text).position, 2000);
}

} // namespace
