/*
 * Works out the state of a completion popup as plain values, matching upper-cased prefix against
 * upper-cased names so that case plays no part.
 */
#include "CompletionFilter.h"

namespace qx {

QString CompletionPrefix(const QString &text)
{
    int start = int(text.size());
    while (start > 0) {
        const QChar c = text[start - 1];
        if (!(c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetterOrNumber()))) break;
        --start;
    }
    return text.mid(start).toUpper();
}

TComplFilter FilterComplList(const QList<TComplListItem> &list, const QString &prefix)
{
    TComplFilter f;
    const QString p = prefix.toUpper();
    for (int i = 0; i < list.size(); ++i) {
        const QString name = list[i].Name.trimmed().toUpper();
        const bool show = p.isEmpty() || name.startsWith(p);
        f.visible.append(show);
        if (!show) continue;
        if (f.selected < 0) f.selected = i;
        // An exact name takes the selection from the first visible entry once: prefix "for" over
        // "Format", "For", "for" selects index 1.
        if (!p.isEmpty() && name == p && list[f.selected].Name.trimmed().toUpper() != p) f.selected = i;
    }
    return f;
}

QPoint CompletionListPlace(QPoint below, QSize window, const QRect &screen, int lineHeight)
{
    QPoint p = below;
    if (p.x() + window.width() >= screen.x() + screen.width()) p.rx() -= window.width();
    if (p.y() + window.height() >= screen.y() + screen.height()) p.ry() -= window.height() + lineHeight;
    return p;
}

void PushHistory(QStringList &history, const QString &text, int limit)
{
    if (text.isEmpty()) return;
    const int at = int(history.indexOf(text));
    if (at >= 0) {
        history.move(at, 0);
        return;
    }
    while (history.size() >= limit) history.removeLast();
    history.prepend(text);
}

} // namespace qx
