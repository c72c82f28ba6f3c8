/*
 * Draws one site row of a list view and tells the view how tall it is. Both heights come from the
 * site's Collapsed flag, while horizontal places come from Geometry, a static function that works
 * without a painter. paint lays down the background, icon, progress bar, URL and percent text in
 * that order, so later parts lie over earlier ones. For an expanded site it then hands the lower
 * part of the row to PaintSummary, which computes the same geometry again so its text lines up
 * with the URL.
 */
#include "SiteMapListDelegate.h"

#include "SiteMapRowModel.h"

#include "foundation/ui/htmlpaint/CanvasHtmlViewer.h"
#include "sitemap/lib/SiteMapItemNew.h"

#include <QAbstractItemView>
#include <QListView>
#include <QPainter>

namespace {

QFont boldOf(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

// The image list is held by pointer and read at paint time, so it has to outlive the delegate.
TSiteMapListDelegate::TSiteMapListDelegate(const QList<QPixmap> *images, QObject *parent)
    : QStyledItemDelegate(parent), m_images(images)
{
}

// Needs a non-null site, unlike Geometry, because the HTML comes from it. The returned runs
// describe the text laid out by this very call.
QList<TCanvasHhtmViewer::TDrawnRun> TSiteMapListDelegate::PaintSummary(QPainter *painter, const QRect &row, int width,
                                                                     const QFont &font, const TSiteMapItemNew *site,
                                                                     bool selected)
{
    TCanvasHhtmViewer html;
    // Starts in the same column as the URL text: with row.left() 0, x0 is 14 and the summary
    // begins at 35.
    html.Left = Geometry(row, width, font, site).x0 + 21;
    html.Top = row.top() + 26;
    // With a width of 400 the text wraps at 379; a list narrower than 21 pixels would give a
    // negative edge, so 5 is used instead.
    html.Right = width - 21 < 0 ? 5 : width - 21;
    // The figures go on to the next line rather than being cut (the row has room for it).
    html.Wrap = true;
    painter->save();
    painter->setFont(font);
    painter->setPen(Qt::black);
    // Wrapping can make the text taller than the fixed row height, and the clip keeps it from
    // running into the next row.
    painter->setClipRect(row);
    (void)html.PaintHTML(painter, site->GetHTMLData(selected));
    painter->restore();
    return html.LastRuns();
}

// An index without a site gets the collapsed height. Because the result follows Collapsed, the
// view has to lay its rows out again after that flag changes.
QSize TSiteMapListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TSiteMapItemNew *site = SiteOfIndex(index);
    return QSize(option.rect.width(), site && !site->Collapsed ? kExpandedHeight : kCollapsedHeight);
}

// Accepts a null site, which is measured as an empty URL. Worked example for row.left() 0, width
// 400 and a "..." 12 pixels wide: x0 is 14, space is 343, and the bar is 340 wide, from 32 to 371.
TSiteMapListDelegate::TGeometry TSiteMapListDelegate::Geometry(const QRect &row, int width, const QFont &font,
                                                               const TSiteMapItemNew *site)
{
    TGeometry g;
    g.x0 = row.left() + kTextMargin + 10;
    const QFontMetrics plain(font);
    const QFontMetrics bold(boldOf(font));
    // The width of "..." is taken off beforehand, so a shortened URL still has room for the dots
    // added after the cut.
    const int space = width - g.x0 - bold.horizontalAdvance(QStringLiteral("...")) - 31;
    QString url = site ? site->URL : QString();
    if (bold.horizontalAdvance(url) > space) {
        // The isEmpty test ends the loop in a very narrow list, where space is negative and even
        // an empty string counts as too wide.
        while (!url.isEmpty() && bold.horizontalAdvance(url) > space)
            url.chop(1);
        url += QStringLiteral("...");
    }
    g.url = url;
    const int textHeight = plain.height();
    const int barHeight = textHeight + textHeight / 2 + 1;
    // Puts the middle of the bar near the middle of a text line starting 8 pixels down: text
    // height 16 gives a bar 25 high that starts at 8 - 12 + 8 = 4.
    const int barTop = row.top() + 8 - barHeight / 2 + textHeight / 2;
    g.bar = QRect(g.x0 + 18, barTop, std::max(0, space - 3), barHeight);
    g.urlRight = g.x0 + 21 + bold.horizontalAdvance(url);
    const int urlWidth = bold.horizontalAdvance(url);
    // Without enough room beside the URL the button stays an empty rectangle, which paint takes as
    // "do not draw". With a 340 bar, a URL of 319 pixels still gets a button and one of 320 does
    // not.
    if (g.bar.width() >= urlWidth + 21)
        g.button = QRect(g.bar.right() - 17, g.bar.center().y() - 8, 16, 16);
    return g;
}

// Selection outranks the running state, and a running site is red just while collapsed; expanded
// it is grey like an idle one.
QColor TSiteMapListDelegate::PercentColour(bool selected, bool running, bool collapsed)
{
    if (selected)
        return Qt::black;
    if (running && collapsed)
        return Qt::red;
    return QColor::fromRgb(kPercentGrey);
}

void TSiteMapListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    auto *site = SiteOfIndex(index);
    const QRect row = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(row, selected ? QColor(0xDD, 0xEB, 0xF7)
                                    : option.palette.color(QPalette::Base));
    // A row without a site shows its background alone; the early exit must still balance the save
    // above.
    if (!site) {
        painter->restore();
        return;
    }
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // Measures against the visible part of the list, so the bar ends inside the viewport even if
    // the row rectangle is wider.
    const int width = view ? view->viewport()->width() : row.width();
    const TGeometry g = Geometry(row, width, option.font, site);
    const bool running = site->FInProcess();

    // Icon, then the header bar with its fill.
    const int icon = index.data(TSiteMapRowModel::IconRole).toInt();
    if (icon >= 0 && icon < m_images->size())
        painter->drawPixmap(g.x0, row.top(), 16, 16, m_images->at(icon));
    painter->setPen(QColor::fromRgb(kBarFrame));
    painter->setBrush(Qt::NoBrush);
    // drawRect with a thin pen covers one pixel more than the rectangle's size, hence the shrink
    // that keeps the frame inside the bar.
    painter->drawRect(g.bar.adjusted(0, 0, -1, -1));
    auto &stats = const_cast<TSiteMapNewStaticInfo &>(site->Stats);
    const int64_t percent = std::clamp<int64_t>(stats.PersentPositionRound(), 0, 100);
    // The 2 pixels are the frame's sides: a 340 bar at 50 percent is filled for 338 * 50 / 100 =
    // 169. The clamp above keeps the fill from leaving the bar.
    const int fill = int((g.bar.width() - 2) * percent / 100);
    if (fill > 0)
        painter->fillRect(QRect(g.bar.left() + 1, g.bar.top() + 1, fill, g.bar.height() - 2), QColor::fromRgb(kBarFill));

    // URL over the bar, and the percent text when it fits.
    const QFont bold = boldOf(option.font);
    const QFontMetrics bm(bold);
    painter->setFont(bold);
    painter->setPen(running ? QColor(Qt::blue) : QColor::fromRgb(kUrlColour));
    const int textY = g.bar.top() + (g.bar.height() - bm.height()) / 2;
    painter->drawText(QRect(g.x0 + 21, textY, bm.horizontalAdvance(g.url) + 1, bm.height()), Qt::AlignLeft, g.url);
    const QString percentText = stats.PersentPositionString();
    const QFontMetrics pm(option.font);
    const int urlWidth = bm.horizontalAdvance(g.url);
    if (g.bar.width() >= urlWidth + pm.horizontalAdvance(percentText) + 21) {
        // Centred in the bar unless the URL reaches that far. With the bar at 32, 340 wide, and a
        // text of 30, the centre gives 187; a URL ending at 235 pushes it to 237.
        int px = g.bar.left() + (g.bar.width() - pm.horizontalAdvance(percentText)) / 2;
        px = std::max(px, g.urlRight + 2);
        painter->setFont(option.font);
        painter->setPen(PercentColour(selected, running, site->Collapsed));
        painter->drawText(QRect(px, g.bar.top() + (g.bar.height() - pm.height()) / 2,
                                pm.horizontalAdvance(percentText) + 1, pm.height()),
                          Qt::AlignLeft, percentText);
    }
    if (!g.button.isEmpty()) {
        const int image = site->Collapsed ? 8 : 7;
        if (image < m_images->size())
            painter->drawPixmap(g.button, m_images->at(image));
    }

    // The summary of an expanded row.
    if (!site->Collapsed)
        (void)PaintSummary(painter, row, width, option.font, site, selected);

    // The separator when a visible row follows.
    if (view) {
        const int rows = index.model()->rowCount();
        // Rows hidden by a filter are passed over, so the last visible row gets no line even when
        // hidden rows come after it.
        for (int next = index.row() + 1; next < rows; ++next) {
            if (const auto *list = qobject_cast<const QListView *>(view); list && list->isRowHidden(next))
                continue;
            painter->setPen(Qt::black);
            painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
            break;
        }
    }
    painter->restore();
}
