#pragma once
// Paints a site row of the sitemap window: icon, URL over a header bar filled to the scan percent with
// the percent text, the collapse button, the HTML summary of an expanded row and the separator line.
// Rows are 50 pixels high when collapsed, 150 when expanded.
#include "foundation/ui/htmlpaint/CanvasHtmlViewer.h"

#include <QList>
#include <QPixmap>
#include <QStyledItemDelegate>

class TSiteMapItemNew;

class TSiteMapListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCollapsedHeight = 50;
    static constexpr int kExpandedHeight = 150;
    static constexpr int kTextMargin = 4;
    static constexpr QRgb kBarFrame = 0xFFE9E9E9;   // RGB(233, 233, 233)
    static constexpr QRgb kBarFill = 0xFFEEF0F0;    // RGB(238, 240, 240)
    static constexpr QRgb kPercentGrey = 0xFFB0BDC6; // RGB(176, 189, 198)
    static constexpr QRgb kUrlColour = 0xFF004080;   // RGB(0, 64, 128)

    // `images`: the window's image list (4 the default icon, 7 expanded, 8 collapsed).
    TSiteMapListDelegate(const QList<QPixmap> *images, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The row's geometry, for painting and for the pointer. `width` is the list's inner width.
    struct TGeometry {
        int x0 = 0;
        QRect bar;          // the header bar
        QString url;        // the URL as drawn (cut with "...")
        int urlRight = 0;   // where the bold URL text ends
        QRect button;       // the collapse button (empty when not drawn)
        bool percentShown = false;
    };
    static TGeometry Geometry(const QRect &row, int width, const QFont &font, const TSiteMapItemNew *site);
    static QColor PercentColour(bool selected, bool running, bool collapsed);
    // Draws the HTML summary of an expanded row (a line too long for the list goes on to the next line) and
    // answers where each run went.
    static QList<TCanvasHhtmViewer::TDrawnRun> PaintSummary(QPainter *painter, const QRect &row, int width,
                                                           const QFont &font, const TSiteMapItemNew *site,
                                                           bool selected);

private:
    const QList<QPixmap> *m_images;
};
