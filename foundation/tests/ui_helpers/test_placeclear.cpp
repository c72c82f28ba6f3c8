// Where a floating window goes beside another: beside it where there is room, never over the rectangles
// that must stay in view when some place leaves them clear, always inside the screen's area.
#include "foundation/ui/helpers/PlaceClear.h"

#include <QWidget>
#include <memory>
#include <gtest/gtest.h>

namespace {

const QRect kArea(0, 0, 1024, 768);
const QSize kOutput(520, 390);
const QSize kSmallest(220, 160);

struct PlaceCase {
    const char *name;
    QRect beside;
    QVector<QRect> keepClear;
    QPoint expected; // (-1,-1): any place that leaves keepClear clear
};

TEST(PlaceClear, BesideWhereThereIsRoomAndNeverOverWhatStaysInView)
{
    const QRect messagesOfWide(0, 560, 1024, 180);
    const PlaceCase cases[] = {
        {"narrow editor on the left: to its right", QRect(0, 0, 400, 700), {QRect(0, 550, 400, 150)}, QPoint(400, 0)},
        {"narrow editor on the right: to its left", QRect(600, 0, 424, 700), {QRect(600, 550, 424, 150)}, QPoint(80, 0)},
        // The screen's bottom-right corner would hide the messages (and a run's error in them).
        {"wide editor: over its code, not its messages", QRect(0, 0, 1024, 740), {messagesOfWide}, QPoint(504, 0)},
        {"wide editor over the dialog that opened it", QRect(0, 0, 1024, 740), {messagesOfWide, QRect(0, 60, 480, 400)},
         QPoint(504, 0)},
        {"the opener on the right", QRect(0, 0, 1024, 740), {messagesOfWide, QRect(540, 60, 480, 400)}, QPoint(0, 0)},
        {"room only between the opener and the messages", QRect(0, 0, 1024, 740),
         {QRect(0, 0, 1024, 150), QRect(0, 560, 1024, 180)}, QPoint(-1, -1)},
    };
    for (const PlaceCase &c : cases) {
        const QRect placed = qx::PlaceClearOf(kOutput, kSmallest, kArea, c.beside, c.keepClear);
        const QPoint at = placed.topLeft();
        EXPECT_EQ(placed.size(), kOutput) << c.name;
        EXPECT_TRUE(kArea.contains(placed)) << c.name;
        for (const QRect &k : c.keepClear)
            EXPECT_FALSE(placed.intersects(k)) << c.name;
        if (c.expected != QPoint(-1, -1))
            EXPECT_EQ(at, c.expected) << c.name;
    }
}

// No place at its size leaves everything clear: smaller, as large as fits into the room left; with no
// such room, at its size where it covers least.
TEST(PlaceClear, SmallerWhereNothingIsClearAtItsSize)
{
    const QRect editor(0, 0, 1024, 740);
    // A dialog as high as the screen in its middle: the strip on its right is the larger.
    const QRect tall(230, 0, 562, 768);
    QRect placed = qx::PlaceClearOf(kOutput, kSmallest, kArea, editor, {tall});
    EXPECT_EQ(placed.size(), QSize(232, 390));
    EXPECT_EQ(placed.left(), 792);
    EXPECT_TRUE(kArea.contains(placed));

    // No strip as wide as the smallest: at its size, covering least (a corner of the screen).
    const QRect opener(150, 150, 724, 468);
    placed = qx::PlaceClearOf(kOutput, kSmallest, kArea, editor, {opener});
    EXPECT_EQ(placed.size(), kOutput);
    EXPECT_TRUE(kArea.contains(placed));
    const QRect covered = placed.intersected(opener);
    EXPECT_EQ(covered.width() * covered.height(), (520 - 150) * (390 - 150));
}

// A window's parts kept in view, where its own function says they are, on the screen; an empty area is
// nowhere, and the mark goes with the window.
TEST(PlaceClear, PartsKeptInViewAreWhereTheWindowSays)
{
    auto window = std::make_unique<QWidget>();
    window->setGeometry(10, 10, 300, 200);
    QRect area(0, 150, 300, 50);
    qx::KeepInView(window.get(), [&area] { return area; });
    window->show();
    EXPECT_EQ(qx::PartsKeptInView(window.get()), (QVector<QRect>{QRect(window->mapToGlobal(QPoint(0, 150)), QSize(300, 50))}));
    area = QRect();
    EXPECT_TRUE(qx::PartsKeptInView(window.get()).isEmpty());
    QWidget elsewhere;
    EXPECT_TRUE(qx::PartsKeptInView(&elsewhere).isEmpty());
    const QWidget *gone = window.get();
    window.reset();
    EXPECT_TRUE(qx::PartsKeptInView(gone).isEmpty());
}

} // namespace
