// The view of long lists: a change of the data or of the selection over many rows repaints the rows in
// sight without placing every such row; a short change is placed as the tree view places it.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/helpers/LongListView.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Rows "row N" in two columns; counts the indexes the view asks for.
class CountingModel : public QAbstractTableModel {
public:
    // A valid parent has no rows, so the tree view sees a flat list of 5000.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 5000; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("row %1").arg(index.row())) : QVariant();
    }
    // Placing a row makes the view ask the model for its index, so the number of calls shows how
    // many rows were handled. The counter is mutable because index() is const.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        ++asked;
        return QAbstractTableModel::index(row, column, parent);
    }
    // Building the two corners goes through index() as well, so each change adds 2 to the count by
    // itself.
    void Changed(int first, int last) { emit dataChanged(index(first, 0), index(last, 1)); }
    mutable int asked = 0;
};

struct PaintWatch : QObject {
    QRegion painted;
    // Paint regions add up until a test clears them; returning false lets the viewport still
    // paint.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

TEST(LongListView, AChangeOverManyRowsRepaintsTheRowsInSightWithoutPlacingEachRow)
{
    CountingModel model;
    qx::LongListView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    PaintWatch watch;
    // The filter sits on the viewport, since a scroll area's contents are painted there and not on
    // the view itself.
    view.viewport()->installEventFilter(&watch);
    ASSERT_TRUE(qx::test::WaitFor([&] { return !watch.painted.isEmpty(); })) << "the first paint";
    // The limits are far below the rows changed: placing all 5000 one by one would ask for at
    // least 5000 indexes, against 400 allowed.
    const struct {
        const char *name;
        int scrolledTo, first, last;
        bool inSight;
        int mostIndexes;
    } cases[] = {
        {"every row, at the top", 0, 0, 4999, true, 400},
        {"every row, scrolled to the middle", 2500, 0, 4999, true, 400},
        {"rows below the sight", 0, 3000, 4999, false, 400},
        {"a few rows in sight", 0, 1, 3, true, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view.scrollTo(model.index(c.scrolledTo, 0), QAbstractItemView::PositionAtTop);
        ASSERT_TRUE(qx::test::WaitFor([&] { return view.indexAt(QPoint(0, 0)).row() == c.scrolledTo; }));
        // The first changed row that is in sight: with rows 0 to 4999 changed and 2500 on top it
        // is row 2500, with rows 1 to 3 changed at the top it is row 1.
        const QRect firstInSight = view.visualRect(model.index(std::max(c.first, c.scrolledTo), 0));
        // Paints left over from scrolling must run out first, or they would pass for the repaint
        // expected below.
        ASSERT_TRUE(qx::test::WaitFor([&] {
            watch.painted = QRegion();
            QCoreApplication::processEvents();
            return watch.painted.isEmpty();
        })) << "nothing left to paint";
        // Scrolling and visualRect asked for indexes too, so the count starts again here. It is
        // read right after the signal, before the event loop can paint and add more.
        model.asked = 0;
        model.Changed(c.first, c.last);
        EXPECT_LE(model.asked, c.mostIndexes) << "the changed rows were placed one by one";
        if (c.inSight)
            EXPECT_TRUE(qx::test::WaitFor([&] { return watch.painted.contains(firstInSight); }));
    }
}

// (Placing each selected row costs the tree view about a millisecond a thousand rows: the list
// benchmarks time it.)
TEST(LongListView, ASelectionOfManyRowsRepaintsTheRowsInSight)
{
    CountingModel model;
    qx::LongListView view;
    view.setModel(&model);
    // A tree view selects single items by default, and selectAll() does nothing in that mode.
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(300, 200);
    view.show();
    PaintWatch watch;
    view.viewport()->installEventFilter(&watch);
    const QRect firstRow = view.visualRect(model.index(0, 0));
    ASSERT_TRUE(qx::test::WaitFor([&] { return watch.painted.contains(firstRow); })) << "the first paint";
    // The order matters: clearing has something to repaint only because everything was selected
    // just before.
    for (const std::function<void()> &change : {std::function<void()>([&] { view.selectAll(); }),
                                                 std::function<void()>([&] { view.clearSelection(); })}) {
        watch.painted = QRegion();
        change();
        EXPECT_TRUE(qx::test::WaitFor([&] { return watch.painted.contains(firstRow); }));
    }
}
