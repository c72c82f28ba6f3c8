#pragma once
// Placing a window that floats over others (the scripts' run output beside the script editor) where it
// leaves in view what the user must still see: the parts of a window marked as kept in view (the
// editor's message list, where a run's error shows) and whole windows (the dialog that opened the
// editor, with its buttons).
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>
#include <functional>

class QWidget;

namespace qx {

// Marks a part of `window` that a window placed over it leaves in view: `area` gives where the part
// is, or where it will be once it shows (the editor's messages, hidden until a message comes), in
// `window`'s coordinates; an empty rectangle: nowhere. The mark goes with the window.
void KeepInView(QWidget *window, std::function<QRect()> area);
// The screen rectangles of the parts of `window` marked so.
QVector<QRect> PartsKeptInView(const QWidget *window);

// The frame for a window of `size` inside `available` that covers nothing of `keepClear` and, of the
// places that do so, the least of `beside`: beside it (right, left, below, above) where there is room,
// else at the area's corners or next to the rectangles to keep clear. Where no place at that size leaves
// `keepClear` clear, the largest size down to `minimum` that fits into a clear place; failing that, at
// `size` where it covers the least of `keepClear`.
QRect PlaceClearOf(const QSize &size, const QSize &minimum, const QRect &available, const QRect &beside,
                   const QVector<QRect> &keepClear);

} // namespace qx
