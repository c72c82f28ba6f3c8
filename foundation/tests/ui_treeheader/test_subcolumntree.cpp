/*
 * Exercises a tree view whose header cells can hold an upper caption, a break line and a lower row
 * of sub-texts, and whose columns can draw border lines. Most tests build a small model, set up
 * the SubColumns() of a column, paint the widget off screen and read what the painting left behind
 * in LastLayout and LastBorderLines. These records come from a paint, so painting has to precede
 * the checks. Where no such record exists, the tests listen in through a signal, an overridden
 * method, a proxy style or an event filter.
 */
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPaintEvent>
#include <QStandardItemModel>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Cell texts carry their position, for example "r1c2". A view does not own its model, so the tests
// declare the model before the tree and the tree is destroyed first.
std::unique_ptr<QStandardItemModel> makeModel(int rows = 3)
{
    auto model = std::make_unique<QStandardItemModel>(rows, 3);
    model->setHorizontalHeaderLabels({"Site", "Index", "Links"});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 3; ++c)
            model->setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
    return model;
}

// Takes the base class so that a stock tree and a sub-column tree get the same geometry. The model
// comes first, because a header without one has no sections to size. Column 1 then starts at x =
// 120 and is 140 wide, the numbers used in later checks.
void setUpTree(QTreeView &tree, QStandardItemModel *model)
{
    tree.setModel(model);
    tree.setRootIsDecorated(false);
    tree.resize(420, 200);
    tree.setColumnWidth(0, 120);
    tree.setColumnWidth(1, 140);
}

// The common two-line case: two bold sub-texts with a separator. SetActive is what makes the
// header use them; without it the column looks like a stock one.
void makeSubColumn(TVirtualSubColumnItems &sub)
{
    sub.SplitSubElements().SetText(" | ");
    sub.Items().Add()->SetText("Yandex");
    sub.Items().Add()->SetText("Google");
    sub.GeneralStyle().SetStyle(fsBold);
    sub.SetActive(true);
}

// Paints the whole tree, lets a grown header settle, and paints again.
QImage paint(QWidget &w)
{
    // This image is thrown away. The pass lets the header find out the height it needs, and the
    // records read afterwards describe the second pass at the settled size.
    w.grab();
    QApplication::processEvents();
    return w.grab().toImage();
}

} // namespace

// SetActive is never called here, so the element, the thick border line and the replacement text
// must all stay without effect. The two images are compared pixel for pixel with a plain QTreeView
// over the same model.
TEST(SubColumnTree, InactiveColumnsLookLikeTheStockTree)
{
    auto model = makeModel();
    TSubColumnTreeView tree;
    setUpTree(tree, model.get());
    TVirtualSubColumnItems &sub = tree.Column(1)->SubColumns();
    sub.Items().Add()->SetText("Yandex");
    sub.SetColumnBorderLine(true);
    sub.SetColumnBorderLineSize(3);
    sub.SetGetTextFromColumnText(false);
    sub.SetText("other");
    QTreeView stock;
    setUpTree(stock, model.get());

    const QImage mine = paint(tree), theirs = paint(stock);
    EXPECT_EQ(tree.header()->height(), stock.header()->height());
    EXPECT_TRUE(mine == theirs);
    // No layout is kept for an inactive column, so callers must expect null even after a paint.
    EXPECT_EQ(tree.SubHeader()->LastLayout(1), nullptr);
    EXPECT_TRUE(tree.LastBorderLines().isEmpty());
}

TEST(SubColumnTree, ActiveHeaderIsLaidOutInItsCellAndGrowsOnce)
{
    auto model = makeModel();
    TSubColumnTreeView tree;
    setUpTree(tree, model.get());
    TVirtualSubColumnItems &sub = tree.Column(1)->SubColumns();
    makeSubColumn(sub);
    // Read before the first paint, because painting an active column is what makes the header
    // grow.
    const int stockHeight = tree.header()->sizeHint().height();
    paint(tree);

    const TSubColumnHeaderLayout *l = tree.SubHeader()->LastLayout(1);
    ASSERT_NE(l, nullptr);
    TSubColumnHeaderView *h = tree.SubHeader();
    EXPECT_EQ(l->Cell.left(), h->sectionViewportPosition(1));
    EXPECT_EQ(l->Cell.width(), 140);
    EXPECT_EQ(l->Upper.Text, "Index");
    // The 5 is the default margin; the text may start further right because it is placed within
    // the cell.
    EXPECT_GE(l->Upper.Rect.left(), l->Cell.left() + 5);
    ASSERT_EQ(l->Elements.size(), 2);
    EXPECT_EQ(l->Elements[0].Text, "Yandex");
    EXPECT_EQ(l->Elements[1].Text, "Google");
    EXPECT_GT(l->BreakLine.y1(), l->Upper.Rect.bottom());
    EXPECT_GT(l->LowerTop, l->BreakLine.y1());
    // The two-line header needs more than the stock one and gets it.
    EXPECT_GT(l->NeededHeight, stockHeight);
    EXPECT_GE(h->height(), l->NeededHeight);
    EXPECT_EQ(h->height(), l->NeededHeight);

    // Fewer texts never shrink it.
    const int grown = h->height();
    // With the lower texts gone the needed height can only be the same or less, yet the header
    // must keep the height it has reached.
    sub.Items().Clear();
    sub.SplitSubElements().SetText(QString());
    paint(tree);
    EXPECT_LT(tree.SubHeader()->LastLayout(1)->NeededHeight, grown + 1);
    EXPECT_EQ(h->height(), grown);
}

TEST(SubColumnTree, NoGrowthWhenSwitchedOff)
{
    auto model = makeModel();
    TSubColumnTreeView tree;
    setUpTree(tree, model.get());
    const int stockHeight = tree.header()->sizeHint().height();
    makeSubColumn(tree.Column(1)->SubColumns());
    // The content is the same as in the growth test, where it needs more than the stock height, so
    // an unchanged height here can only come from this switch.
    tree.Column(1)->SubColumns().SetAutoCorrectColumnHeight(false);
    paint(tree);
    EXPECT_EQ(tree.header()->height(), stockHeight);
}

TEST(SubColumnTree, SortColumnKeepsRoomForTheGlyph)
{
    auto model = makeModel();
    TSubColumnTreeView tree;
    setUpTree(tree, model.get());
    makeSubColumn(tree.Column(1)->SubColumns());
    tree.header()->setSortIndicatorShown(true);
    tree.header()->setSortIndicator(1, Qt::AscendingOrder);
    paint(tree);
    const TSubColumnHeaderLayout *l = tree.SubHeader()->LastLayout(1);
    ASSERT_NE(l, nullptr);
    // The cell ends at 120 + 140 = 260; less the margin of 5 and 16 for the sort glyph, the break
    // line stops at 239. With the indicator hidden it runs on to 255.
    EXPECT_EQ(l->BreakLine.x2(), l->Cell.left() + l->Cell.width() - 5 - 16);
    tree.header()->setSortIndicatorShown(false);
    paint(tree);
    EXPECT_EQ(tree.SubHeader()->LastLayout(1)->BreakLine.x2(), l->Cell.left() + l->Cell.width() - 5);
}

TEST(SubColumnTree, BorderLinesInCellsAndToTheBottom)
{
    auto model = makeModel(3);
    // A new tree for each pass keeps lines and settings of the first mode out of the second; only
    // the model is shared.
    for (bool fullHeight : {false, true}) {
        TSubColumnTreeView tree;
        setUpTree(tree, model.get());
        TVirtualSubColumnItems &sub = tree.Column(1)->SubColumns();
        makeSubColumn(sub);
        sub.SetColumnBorderLine(true);
        sub.SetColumnBorderPos(_kRight);
        sub.SetColumnBorderLineSize(2);
        sub.SetColumnBorderLineFullHeight(fullHeight);
        paint(tree);

        // A line at the right side starts its own width before the column's edge: 120 + 140 - 2 =
        // 258.
        const int x = tree.SubHeader()->sectionViewportPosition(1) + 140 - 2;
        const auto &lines = tree.LastBorderLines();
        QList<QLine> inCells;
        QList<QLine> toBottom;
        for (const auto &b : lines) {
            EXPECT_EQ(b.Column, 1);
            (b.ToBottom ? toBottom : inCells).append(b.Line);
        }
        ASSERT_EQ(inCells.size(), 3) << fullHeight;
        for (int r = 0; r < 3; ++r) {
            const QRect row = tree.visualRect(model->index(r, 1));
            // The end point is top plus height, one pixel beyond QRect::bottom(), so the line of
            // one row meets the line of the next without a gap.
            EXPECT_EQ(inCells[r], QLine(x, row.top(), x, row.top() + row.height())) << r;
        }
        if (fullHeight) {
            // Full height adds one line to the three cell lines and replaces none of them. It
            // starts at the top of the last row and runs down to the bottom of the viewport.
            ASSERT_EQ(toBottom.size(), 1);
            const QRect last = tree.visualRect(model->index(2, 1));
            EXPECT_EQ(toBottom[0], QLine(x, last.top(), x, tree.viewport()->height()));
        } else {
            EXPECT_TRUE(toBottom.isEmpty());
        }
        EXPECT_TRUE(sub.BorderPainted());
    }
}

TEST(SubColumnTree, AfterCellPaintSeesEveryCell)
{
    auto model = makeModel(2);
    TSubColumnTreeView tree;
    setUpTree(tree, model.get());
    QList<QPair<QModelIndex, QRect>> cells;
    QObject::connect(&tree, &TSubColumnTreeView::AfterCellPaint,
                     [&](QPainter *, const QModelIndex &index, const QRect &cell) { cells.append({index, cell}); });
    // A single grab instead of paint(), since a second pass would report each cell again and spoil
    // the count of 2 * 3 = 6.
    tree.grab();
    ASSERT_EQ(cells.size(), 6);
    // Cells arrive row by row from the left, so entry 4 is row 1, column 1 (1 * 3 + 1). No column
    // is active here, so the signal does not depend on sub-columns.
    EXPECT_EQ(cells[4].first, model->index(1, 1));
    EXPECT_EQ(cells[4].second.left(), 120);
    EXPECT_EQ(cells[4].second.width(), 140);
}

namespace {

// Replaces the repaint request with a record of the column asked for, so changes can be counted
// without showing or painting anything.
class CountingHeader : public TSubColumnHeaderView {
public:
    QList<int> invalidated;
    void InvalidateColumn(int logicalIndex) override { invalidated.append(logicalIndex); }
};

} // namespace

TEST(SubColumnTree, RepaintOnlyWhenAValueChanges)
{
    auto model = makeModel();
    CountingHeader header;
    header.setModel(model.get());
    TVirtualTreeColumn *column = header.Column(2);
    ASSERT_NE(column, nullptr);
    // The model has three columns, so index 3 is past the end and yields null instead of a new
    // column object.
    EXPECT_EQ(header.Column(3), nullptr);
    TVirtualSubColumnItems &sub = column->SubColumns();

    // The number is how many repaint requests the change must cause. The steps share one column
    // and build on each other: "active again" expects 0 only because the step before it switched
    // the column on, and the element steps need the element added earlier.
    struct Step {
        const char *what;
        std::function<void()> change;
        int repaints;
    };
    int anObject = 0;
    const Step steps[] = {
        {"margin unchanged", [&] { sub.SetMargin(5); }, 0},
        {"margin", [&] { sub.SetMargin(6); }, 1},
        {"active", [&] { sub.SetActive(true); }, 1},
        {"active again", [&] { sub.SetActive(true); }, 0},
        {"border colour unchanged", [&] { sub.SetColumnBorderLineColor(Qt::black); }, 0},
        {"border colour", [&] { sub.SetColumnBorderLineColor(Qt::red); }, 1},
        {"hot column", [&] { sub.SetFHotActive(false); }, 0},
        {"free integer", [&] { column->SetFsIndex(7); }, 0},
        {"column object", [&] { column->ColumnObject = &anObject; }, 0},
        {"add element", [&] { sub.Items().Add(); }, 1},
        {"element text", [&] { sub.Items().GetItem(0)->SetText("a"); }, 1},
        {"element colour", [&] { sub.Items().GetItem(0)->Style().SetColor(Qt::blue); }, 1},
        {"element colour again", [&] { sub.Items().GetItem(0)->Style().SetColor(Qt::blue); }, 0},
        {"separator text", [&] { sub.SplitSubElements().SetText("/"); }, 1},
        {"separator style", [&] { sub.SplitSubElements().Style().SetStyle(fsBold); }, 1},
        {"general style", [&] { sub.GeneralStyle().SetStyle(fsItalic); }, 1},
    };
    for (const auto &s : steps) {
        header.invalidated.clear();
        s.change();
        EXPECT_EQ(header.invalidated.size(), s.repaints) << s.what;
        // Changes made deep inside, in an element, its style or the separator, must all be
        // reported for the column that owns them.
        for (int i : header.invalidated)
            EXPECT_EQ(i, 2) << s.what;
    }
    // Shows that the value was stored, so the zero repaints of that step do not come from a lost
    // assignment.
    EXPECT_EQ(column->sIndex(), 7);
    EXPECT_EQ(sub.Items().GetItem(0)->GetDisplayName(), "SubText0");
}

TEST(SubColumnTree, AssignedStyleIsCopied)
{
    TVirtualSubColumnItems sub(nullptr);
    TSubColumnTextElement *e = sub.Items().Add();
    TVirtualElementStyle given(nullptr);
    given.SetColor(Qt::green);
    given.SetStyle(fsUnderline);
    e->SetStyle(given);
    // Changing the source after the assignment separates a copy from a kept reference: a reference
    // would turn the element red.
    given.SetColor(Qt::red);
    EXPECT_EQ(e->Style().Color(), QColor(Qt::green));
    EXPECT_EQ(e->Style().Style(), fsUnderline);
}

TEST(SubColumnTree, WidthEventWhileTheUserDragsADivider)
{
    auto model = makeModel();
    TSubColumnTreeView tree;
    setUpTree(tree, model.get());
    tree.show();
    QApplication::processEvents();
    TSubColumnHeaderView *h = tree.SubHeader();
    QList<int> events;
    QObject::connect(h, &TSubColumnHeaderView::OnChangeColumnWidth, [&](int c) { events.append(c); });

    // The event is meant for the user's drags only, so a resize from code must stay silent, both
    // before and after the drag.
    h->resizeSection(1, 150); // not a drag
    EXPECT_TRUE(events.isEmpty());

    const int y = h->height() / 2;
    // The last pixel of section 0, x = 119, lies within the strip where QHeaderView starts a
    // resize instead of a click.
    const int divider = h->sectionViewportPosition(0) + h->sectionSize(0) - 1;
    auto send = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(x, y), h->viewport()->mapToGlobal(QPointF(x, y)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &e);
    };
    // The pointer goes from 119 to 129 and then 149, which makes the section 130 and then 150
    // wide. Each move gives one event; the press and the release give none.
    send(QEvent::MouseButtonPress, divider, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, divider + 10, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, divider + 30, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, divider + 30, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(h->sectionSize(0), 150);
    EXPECT_EQ(events, (QList<int>{0, 0}));

    events.clear();
    h->resizeSection(0, 100);
    EXPECT_TRUE(events.isEmpty());
}

namespace {

// Records the states in which header cells are drawn as themed items.
class RecordingStyle : public QProxyStyle {
public:
    mutable QList<QStyle::State> headerStates;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // Column 0 starts at x = 0 and is left out this way; columns 1 and 2 both pass the test.
        if (element == CE_HeaderSection && option->rect.left() > 0) // the sub-column cell only
            headerStates.append(option->state);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

TEST(SubColumnTree, HotColumnDrawsTheThemedItemHoveredAndPressed)
{
    for (bool hot : {true, false}) {
        auto model = makeModel();
        TSubColumnTreeView tree;
        setUpTree(tree, model.get());
        tree.header()->setStretchLastSection(false);
        tree.setColumnWidth(2, 100);
        makeSubColumn(tree.Column(1)->SubColumns());
        // Column 2 is made active with its hot drawing off. As a stock cell it would be drawn as a
        // themed section and add its own entries to the recorded states.
        tree.Column(2)->SubColumns().SetActive(true);
        tree.Column(1)->SubColumns().SetFHotActive(hot);
        tree.Column(2)->SubColumns().SetFHotActive(false);
        auto *style = new RecordingStyle;
        // setStyle does not take ownership, so the end of the loop first detaches the style from
        // the header and then deletes it.
        tree.header()->setStyle(style);
        tree.show();
        QApplication::processEvents();
        TSubColumnHeaderView *h = tree.SubHeader();
        // At x = 150, well inside column 1, the press cannot land on a divider and start a resize.
        const QPointF p(h->sectionViewportPosition(1) + 30, 10);
        QMouseEvent move(QEvent::MouseMove, p, h->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &move);
        // Drops what was recorded while the window was being shown. Afterwards the two grabs give
        // one state each: hovered first, then pressed.
        style->headerStates.clear();
        h->grab();
        QMouseEvent press(QEvent::MouseButtonPress, p, h->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &press);
        h->grab();
        if (hot) {
            ASSERT_EQ(style->headerStates.size(), 2);
            EXPECT_TRUE(style->headerStates[0] & QStyle::State_MouseOver);
            EXPECT_TRUE(style->headerStates[1] & QStyle::State_Sunken);
        } else {
            EXPECT_TRUE(style->headerStates.isEmpty()); // neither active column draws a themed item
        }
        QMouseEvent release(QEvent::MouseButtonRelease, p, h->viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(h->viewport(), &release);
        tree.header()->setStyle(nullptr);
        delete style;
    }
}

// A caption colour stored for a light header (navy) stays readable on a dark theme's header.
TEST(SubColumnTree, StoredCaptionColoursStayReadableOnADarkHeader)
{
    auto model = makeModel();
    TSubColumnTreeView tree;
    QPalette dark = tree.palette();
    dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    tree.setPalette(dark);
    setUpTree(tree, model.get());
    TVirtualSubColumnItems &sub = tree.Column(1)->SubColumns();
    makeSubColumn(sub);
    // Unchanged, this navy would fail: by the WCAG formula its contrast against the header's
    // 0x303030 is only about 1.2.
    sub.GeneralStyle().SetColor(QColor(0x00, 0x00, 0x80));
    for (int i = 0; i < sub.Items().Count(); ++i)
        sub.Items().GetItem(i)->Style().SetColor(QColor(0x00, 0x00, 0x80));
    paint(tree);
    const QImage image = paint(tree);
    const TSubColumnHeaderLayout *layout = tree.SubHeader()->LastLayout(1);
    ASSERT_NE(layout, nullptr);
    // The best contrast of the caption's pixels against the header: the text's own colour.
    double best = 1;
    // The layout is in header coordinates while the image shows the whole tree, so the rectangle
    // is moved by the header's position. The maximum is taken because smoothed glyph edges blend
    // into the background and only the solid parts show the real text colour.
    const QRect caption = layout->Upper.Rect.translated(tree.header()->pos());
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x)
            best = std::max(best, qx::ContrastRatio(image.pixelColor(x, y), dark.color(QPalette::Button)));
    EXPECT_GE(best, 3.0);
}

// A selection of many rows, made and dropped, is repainted on the rows in sight (the view repaints them
// whole instead of placing every selected row).
TEST(SubColumnTree, ALargeSelectionIsRepaintedOnTheRowsInSight)
{
    auto model = makeModel(2000);
    TSubColumnTreeView tree;
    setUpTree(tree, model.get());
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree.setSelectionBehavior(QAbstractItemView::SelectRows);
    tree.show();
    QRegion painted;
    // Adds up the areas of all paint events sent to the viewport, where the rows are drawn.
    // Returning false lets the painting itself go on.
    struct PaintWatch : QObject {
        QRegion *painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                *painted += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } watch;
    watch.painted = &painted;
    tree.viewport()->installEventFilter(&watch);
    const QRect firstRow = tree.visualRect(model->index(0, 0));
    // The initial paint has to be over before the selection changes, or it could pass for the
    // repaint being tested.
    ASSERT_TRUE(qx::test::WaitFor([&] { return painted.contains(firstRow); })) << "the first paint";
    // The order counts: clearSelection needs the selection made by selectAll. The region is
    // emptied before each change, and the check waits because a view's updates are painted later
    // from the event loop.
    for (const std::function<void()> &change : {std::function<void()>([&] { tree.selectAll(); }),
                                                 std::function<void()>([&] { tree.clearSelection(); })}) {
        painted = QRegion();
        change();
        EXPECT_TRUE(qx::test::WaitFor([&] { return painted.contains(firstRow); }));
    }
}
