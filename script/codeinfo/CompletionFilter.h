#pragma once
// The pure parts of the completion list: the typed prefix, which entries it leaves visible, and where
// the list window goes on the screen.
#include "CompileInfo.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace qx {

// The identifier characters ending `text` (upper case): the prefix the list filters by.
QString CompletionPrefix(const QString &text);

struct TComplFilter {
    QList<bool> visible;
    int selected = -1;   // the first visible entry, or the one whose name is the prefix
};
// Entries whose trimmed upper-case name starts with the prefix stay visible; an empty prefix shows all.
TComplFilter FilterComplList(const QList<TComplListItem> &list, const QString &prefix);

// Top-left of the list: `below` is the caret's screen point one line down. The list opens left of the
// caret when it would reach the screen's right edge, and above the caret line at the bottom edge.
QPoint CompletionListPlace(QPoint below, QSize window, const QRect &screen, int lineHeight);

// A search history: the text moves (or goes) to the top; at most `limit` entries, the oldest leave.
void PushHistory(QStringList &history, const QString &text, int limit = 15);

} // namespace qx
