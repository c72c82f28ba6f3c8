/*
 * Keeps a register of window parts that must stay visible, and searches for a frame that leaves
 * given rectangles uncovered. The search tries the full size at a list of candidate places first;
 * when each covers something, smaller sizes cut from the free strips go through the same placing
 * step. It does not read the register: the caller passes the rectangles in, in the same
 * coordinates as the available area.
 */
#include "PlaceClear.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace qx {

namespace {

struct KeptPart {
    // Turns null when the window is destroyed, so an entry may outlive its window without
    // dangling.
    QPointer<QWidget> window;
    std::function<QRect()> area;
};

QVector<KeptPart> &keptParts()
{
    static QVector<KeptPart> parts;
    return parts;
}

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

struct Placed {
    QRect frame;
    qint64 covered = -1; // of the rectangles to keep clear
};

Placed placeAt(const QSize &size, const QRect &available, const QRect &beside, const QVector<QRect> &keepClear)
{
    const int w = size.width(), h = size.height();
    const QRect &a = available;
    QVector<QPoint> places;
    if (beside.isValid())
        places << QPoint(beside.right() + 1, beside.top()) << QPoint(beside.left() - w, beside.top())
               << QPoint(beside.left(), beside.bottom() + 1) << QPoint(beside.left(), beside.top() - h);
    places << QPoint(a.right() + 1 - w, a.top()) << QPoint(a.left(), a.top()) << QPoint(a.right() + 1 - w, a.bottom() + 1 - h)
           << QPoint(a.left(), a.bottom() + 1 - h);
    for (const QRect &k : keepClear)
        for (int x : {a.left(), a.right() + 1 - w, k.left() - w, k.right() + 1})
            for (int y : {a.top(), a.bottom() + 1 - h, k.top() - h, k.bottom() + 1})
                places << QPoint(x, y);

    Placed best;
    qint64 bestBeside = 0;
    for (QPoint p : places) {
        // Inside the area (its top-left corner when it is the larger).
        p.setX(std::max(a.left(), std::min(p.x(), a.right() + 1 - w)));
        // The outer max wins when the window is too large: height 1200 in an area from 0 to 999
        // gives at most -200, then 0.
        p.setY(std::max(a.top(), std::min(p.y(), a.bottom() + 1 - h)));
        const QRect r(p, size);
        qint64 covered = 0;
        for (const QRect &k : keepClear)
            covered += overlap(r, k);
        const qint64 besideCovered = beside.isValid() ? overlap(r, beside) : 0;
        // Strict comparisons let the earlier place win a tie, so the order of the list above is
        // the order of preference. The -1 start value lets the first place in.
        if (best.covered < 0 || covered < best.covered || (covered == best.covered && besideCovered < bestBeside)) {
            best = {r, covered};
            bestBeside = besideCovered;
        }
    }
    return best;
}

} // namespace

void KeepInView(QWidget *window, std::function<QRect()> area)
{
    QVector<KeptPart> &parts = keptParts();
    // Entries of destroyed windows are dropped here, not when read. A second mark on the same
    // window adds to the first.
    parts.removeIf([](const KeptPart &p) { return !p.window; });
    if (window && area)
        parts.push_back({window, std::move(area)});
}

QVector<QRect> PartsKeptInView(const QWidget *window)
{
    QVector<QRect> rects;
    for (const KeptPart &part : keptParts())
        if (part.window && part.window == window)
            if (const QRect r = part.area(); !r.isEmpty())
                rects << QRect(window->mapToGlobal(r.topLeft()), r.size());
    return rects;
}

QRect PlaceClearOf(const QSize &size, const QSize &minimum, const QRect &available, const QRect &beside,
                   const QVector<QRect> &keepClear)
{
    const Placed full = placeAt(size, available, beside, keepClear);
    if (full.covered == 0)
        return full.frame;
    // Smaller, to fit beside a rectangle to keep clear: the sizes of the strips around each.
    const QRect &a = available;
    // In an area from 0 to 999, a rectangle from 600 to 799 leaves strips 600 and 200 wide, so a
    // window 700 wide is also tried at those widths. The full sizes stay in the lists so that one
    // side can shrink alone.
    QVector<int> widths{size.width()}, heights{size.height()};
    for (const QRect &k : keepClear) {
        widths << k.left() - a.left() << a.right() - k.right();
        heights << k.top() - a.top() << a.bottom() - k.bottom();
    }
    QRect best;
    qint64 bestArea = 0;
    for (int w : widths)
        for (int h : heights) {
            const QSize smaller(std::min(w, size.width()), std::min(h, size.height()));
            const qint64 area = qint64(smaller.width()) * smaller.height();
            // Sizes no larger than the best clear one are skipped before the placing work.
            if (smaller.width() < minimum.width() || smaller.height() < minimum.height() || area <= bestArea)
                continue;
            const Placed p = placeAt(smaller, available, beside, keepClear);
            if (p.covered == 0) {
                best = p.frame;
                bestArea = area;
            }
        }
    return bestArea > 0 ? best : full.frame;
}

} // namespace qx
