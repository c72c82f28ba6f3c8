/*
 * Draws on the QImage behind a script canvas in the manner of Windows GDI, with Qt's painter and
 * some loops of its own. Script rectangles first go through Normalised, which orders and limits
 * them. CanvasPainter then opens the image with the canvas's pen and brush, and callers check
 * isActive, as an empty image leaves it closed. Thin solid lines, single pixels and flood fills
 * write to the image directly. penPos is shared state: LineTo starts from it and moves it, and
 * TextOut moves it too.
 */
#include "CanvasDraw.h"
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <cmath>

namespace pscript::gfx {

namespace {

// Scripts may pass any Integer; coordinates are held within this distance of the origin so that no
// width overflows and the painter's fixed-point arithmetic stays exact. Pictures are far smaller.
constexpr int kCoordLimit = 1 << 22;
// With both ends held to 4194304 either way, a difference is at most 8388608 and fits an int.
int Lim(int v) { return qBound(-kCoordLimit, v, kCoordLimit); }
QPoint Lim(QPoint p) { return QPoint(Lim(p.x()), Lim(p.y())); }

QRect Normalised(const RectL &r)
{
    const int l = Lim(r.left), t = Lim(r.top), rt = Lim(r.right), b = Lim(r.bottom);
    // Delphi's right and bottom edges lie outside the rectangle, while QRect's corner points are
    // inside, hence the - 1. Swapped corners are put in order: (10, 10, 0, 0) covers pixels 0 to 9
    // both ways. Equal edges give an empty box, which callers skip.
    return QRect(QPoint(qMin(l, rt), qMin(t, b)), QPoint(qMax(l, rt) - 1, qMax(t, b) - 1));
}

QPen ToQPen(const Pen &p)
{
    if (p.style == psClear) return QPen(Qt::NoPen);
    QPen pen(ToQColor(p.color, clBlack));
    // A width of 0 or less draws as one pixel; Qt would treat 0 as a special cosmetic pen.
    pen.setWidth(qBound(1, p.width, 10000));
    // Keeps the corners of wide rectangles and polygons pointed; Qt's default join is bevelled.
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(p.width > 1 ? Qt::RoundCap : Qt::FlatCap);
    // broken styles draw only with thin pens, as on Windows
    if (p.width <= 1) {
        switch (p.style) {
        case psDash: pen.setStyle(Qt::DashLine); break;
        case psDot: pen.setStyle(Qt::DotLine); break;
        case psDashDot: pen.setStyle(Qt::DashDotLine); break;
        case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
        default: break;
        }
    }
    return pen;
}

QBrush ToQBrush(const Brush &b)
{
    const QColor color = ToQColor(b.color, clWhite);
    switch (b.style) {
    case bsClear: return QBrush(Qt::NoBrush);
    case bsHorizontal: return QBrush(color, Qt::HorPattern);
    case bsVertical: return QBrush(color, Qt::VerPattern);
    case bsFDiagonal: return QBrush(color, Qt::BDiagPattern);   // Windows' "forward" diagonal rises to the right
    case bsBDiagonal: return QBrush(color, Qt::FDiagPattern);
    case bsCross: return QBrush(color, Qt::CrossPattern);
    case bsDiagCross: return QBrush(color, Qt::DiagCrossPattern);
    default: return QBrush(color);
    }
}

// A painter on the canvas's image with the canvas's pen and brush; inactive while the image is empty.
class CanvasPainter : public QPainter {
public:
    explicit CanvasPainter(ScriptCanvas &c)
    {
        QImage &img = c.owner().image();
        if (img.isNull()) return;
        // begin resets the painter's settings, so pen and brush can only be set after it. Painting
        // ends when the object goes out of scope.
        begin(&img);
        setPen(ToQPen(*c.pen));
        setBrush(ToQBrush(*c.brush));
    }
};

// At one pixel wide an inside-frame pen has nothing to pull inwards, so it counts as solid.
bool ThinSolid(const Pen &p) { return p.width <= 1 && (p.style == psSolid || p.style == psInsideFrame); }

// Cuts the segment a-b to the image grown by one pixel on each side (Liang-Barsky); false when no
// part of it is left. The cut ends lie outside the image, so whether they are drawn does not matter.
bool ClipToImage(const QImage &img, QPoint &a, QPoint &b)
{
    // Differences are taken in double because two extreme script coordinates would overflow an
    // int. The limits are not applied beforehand, which would change the slope of a long line.
    const double x0 = a.x(), y0 = a.y(), dx = double(b.x()) - x0, dy = double(b.y()) - y0;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    // Distances from a to the borders at -1 and at the width or height. In an image 100 wide, the
    // line from (-50, 10) to (50, 10) enters at t = 49 / 100, so a becomes (-1, 10).
    const double q[4] = {x0 + 1, img.width() - x0, y0 + 1, img.height() - y0};
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this border: it is either wholly outside or not limited by it,
        // and dividing would fail.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the line enters across this border, a positive one that it leaves;
        // once entry comes after exit nothing is left.
        if (p[i] < 0) t0 = qMax(t0, t);
        else t1 = qMin(t1, t);
        if (t0 > t1) return false;
    }
    // Only an end that was really cut is rewritten, so the others keep their exact coordinates.
    if (t1 < 1) b = QPoint(int(std::lround(x0 + t1 * dx)), int(std::lround(y0 + t1 * dy)));
    if (t0 > 0) a = QPoint(int(std::lround(x0 + t0 * dx)), int(std::lround(y0 + t0 * dy)));
    return true;
}

// A thin solid line without its end point, as GDI draws it.
void BresenhamLine(QImage &img, QPoint a, QPoint b, const QColor &color)
{
    // Clipping also bounds the loop below, which would otherwise walk every step of a line
    // millions of pixels long.
    if (color.alpha() == 0 || !ClipToImage(img, a, b)) return;
    const QRgb rgb = color.rgba();
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    // Stops on reaching b without painting it: (0, 0) to (3, 1) sets (0, 0), (1, 0) and (2, 1). A
    // line of no length paints nothing.
    while (x != b.x() || y != b.y()) {
        // Still needed after clipping, as a cut end may lie one pixel outside the image.
        if (x >= 0 && y >= 0 && x < img.width() && y < img.height()) img.setPixel(x, y, rgb);
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

void DrawSegment(ScriptCanvas &c, QPoint from, QPoint to)
{
    QImage &img = c.owner().image();
    if (img.isNull() || c.pen->style == psClear) return;
    // Takes the ends as they are, since clipping copes with any integer; the painter below needs
    // them limited.
    if (ThinSolid(*c.pen)) {
        BresenhamLine(img, from, to, ToQColor(c.pen->color, clBlack));
        return;
    }
    CanvasPainter p(c);
    p.drawLine(Lim(from), Lim(to));
}

QImage DrawableImage(const ScriptImage &g)
{
    // Only a bitmap marked transparent needs a changed copy; other graphics are drawn with the
    // pixels they have.
    if (g.kind() != ScriptImage::Kind::Bitmap || !g.transparent || g.image().isNull()) return g.image();
    QImage src = g.image().copy();
    // Without a colour of its own the bitmap uses its bottom left pixel, as Delphi does. Alpha is
    // masked off so that only red, green and blue are compared.
    const QRgb key = g.transparentColor == clDefault
                         ? (src.pixel(0, src.height() - 1) & 0xFFFFFF)
                         : (ToQColor(g.transparentColor).rgb() & 0xFFFFFF);
    for (int y = 0; y < src.height(); ++y) {
        // Reads four bytes a pixel, so a transparent bitmap must be in a 32-bit format, and one
        // with alpha for the zeroed pixels to let the background through.
        auto *line = reinterpret_cast<QRgb *>(src.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
    return src;
}

} // namespace

int32_t PixelAt(const ScriptImage &img, int x, int y)
{
    if (img.image().isNull() || !img.image().valid(x, y)) return -1;
    return FromQRgb(img.image().pixel(x, y));
}

void SetPixelAt(ScriptImage &img, int x, int y, int32_t color)
{
    // clNone stands for no colour, so the pixel keeps its value.
    if (img.image().isNull() || !img.image().valid(x, y) || color == clNone) return;
    img.image().setPixel(x, y, ToQColor(color).rgb());
}

void LineTo(ScriptCanvas &c, int x, int y)
{
    DrawSegment(c, c.penPos, QPoint(x, y));
    // The pen moves even when nothing was drawn, for example with a clear pen, and keeps the
    // unlimited coordinates.
    c.penPos = QPoint(x, y);
}

void Polyline(ScriptCanvas &c, const std::vector<QPoint> &points)
{
    // Starting at 1 makes lists of no or one point draw nothing. A thin solid segment leaves out
    // its end, which the next one paints as its start.
    for (size_t i = 1; i < points.size(); ++i) DrawSegment(c, points[i - 1], points[i]);
}

void Polygon(ScriptCanvas &c, const std::vector<QPoint> &points)
{
    if (points.empty()) return;
    CanvasPainter p(c);
    if (!p.isActive()) return;
    QPolygon polygon;
    for (const QPoint &pt : points) polygon << Lim(pt);
    // Closes the outline by itself. With the odd-even rule, areas enclosed twice stay unfilled,
    // such as the middle of a five-pointed star.
    p.drawPolygon(polygon, Qt::OddEvenFill);
}

void Rectangle(ScriptCanvas &c, const RectL &r)
{
    const QRect box = Normalised(r);
    if (box.isEmpty()) return;
    CanvasPainter p(c);
    if (!p.isActive()) return;
    // The fill covers the whole box and comes first, so the outline lies on top; the brush is then
    // taken away so that drawRect does not fill again.
    if (c.brush->style != bsClear) p.fillRect(box, p.brush());
    if (c.pen->style == psClear) return;
    p.setBrush(Qt::NoBrush);
    const int w = qMax(1, c.pen->width);
    // Qt's outline with a one-pixel pen reaches one pixel beyond the rectangle's size, so a box of
    // 10 is drawn as 9 and covers pixels 0 to 9. A wide pen straddles the edge, except that
    // psInsideFrame moves the outline inwards.
    if (w == 1) p.drawRect(box.adjusted(0, 0, -1, -1));
    else if (c.pen->style == psInsideFrame) p.drawRect(QRectF(box).adjusted(w / 2.0, w / 2.0, 1 - w / 2.0, 1 - w / 2.0));
    else p.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
}

void RoundRect(ScriptCanvas &c, const RectL &r, int cornerWidth, int cornerHeight)
{
    const QRect box = Normalised(r);
    if (box.isEmpty()) return;
    CanvasPainter p(c);
    if (!p.isActive()) return;
    // Scripts give the full width and height of the corner ellipse and Qt wants radii, so 20
    // becomes 10; a negative size counts as positive.
    p.drawRoundedRect(box.adjusted(0, 0, -1, -1), qAbs(Lim(cornerWidth)) / 2.0, qAbs(Lim(cornerHeight)) / 2.0);
}

void Ellipse(ScriptCanvas &c, const RectL &r)
{
    const QRect box = Normalised(r);
    if (box.isEmpty()) return;
    CanvasPainter p(c);
    if (!p.isActive()) return;
    p.drawEllipse(box.adjusted(0, 0, -1, -1));
}

void ArcShape(ScriptCanvas &c, ArcKind kind, const RectL &r, QPoint from, QPoint to)
{
    const QRect box = Normalised(r);
    if (box.isEmpty()) return;
    CanvasPainter p(c);
    if (!p.isActive()) return;
    const QRectF frame = QRectF(box).adjusted(0, 0, -1, -1);
    // angles as Qt counts them: degrees counter-clockwise from three o'clock, y growing upwards
    const QPointF centre = frame.center();
    // Image rows grow downwards, so y is negated: with the centre at (50, 50), the point (50, 0)
    // gives 90 degrees. The point's distance from the centre plays no part.
    auto angle = [&](QPoint pt) { return std::atan2(-(pt.y() - centre.y()), pt.x() - centre.x()) * 180.0 / M_PI; };
    const double start = angle(from);
    double span = angle(to) - start;
    // Keeps the sweep counter-clockwise: from 90 to 0 degrees is -90, which becomes 270. Equal
    // directions give the full ellipse.
    if (span <= 0) span += 360.0;
    // Qt's arc functions count in sixteenths of a degree, so 90 is passed as 1440.
    const int a = int(std::lround(start * 16)), sp = int(std::lround(span * 16));
    switch (kind) {
    case ArcKind::Arc: p.drawArc(frame, a, sp); break;
    case ArcKind::Chord: p.drawChord(frame, a, sp); break;
    case ArcKind::Pie: p.drawPie(frame, a, sp); break;
    }
}

void FloodFill(ScriptCanvas &c, int x, int y, int32_t color, bool surface)
{
    QImage &img = c.owner().image();
    if (img.isNull() || !img.valid(x, y) || c.brush->style == bsClear) return;
    const QRgb key = ToQColor(color).rgb() & 0xFFFFFF;
    // Only the brush's colour is used; a hatched brush fills solid here.
    const QRgb fill = ToQColor(c.brush->color, clWhite).rgb();
    // Reads the pixel without a bounds check, so callers must stay within the image.
    auto inside = [&](int px, int py) {
        const bool same = (img.pixel(px, py) & 0xFFFFFF) == key;
        return surface ? same : !same;
    };
    if (!inside(x, y)) return;
    const int w = img.width(), h = img.height();
    // Painted pixels have to be remembered: when the fill colour equals the key, or when filling
    // up to a border colour, they would still count as inside and the loop would not end.
    std::vector<bool> done(size_t(w) * size_t(h), false);
    auto open = [&](int px, int py) { return !done[size_t(py) * w + px] && inside(px, py); };
    // scanline fill: each seed fills its whole run and seeds one point per run above and below
    std::vector<QPoint> seeds{QPoint(x, y)};
    while (!seeds.empty()) {
        const QPoint pt = seeds.back();
        seeds.pop_back();
        const int row = pt.y();
        // Another run may have covered this seed since it was put on the stack.
        if (!open(pt.x(), row)) continue;
        int left = pt.x(), right = pt.x();
        while (left > 0 && open(left - 1, row)) --left;
        while (right + 1 < w && open(right + 1, row)) ++right;
        for (int px = left; px <= right; ++px) {
            done[size_t(row) * w + px] = true;
            img.setPixel(px, row, fill);
        }
        for (int ny : {row - 1, row + 1}) {
            if (ny < 0 || ny >= h) continue;
            bool inRun = false;
            for (int px = left; px <= right; ++px) {
                const bool o = open(px, ny);
                // Seeds only where an open run begins: with columns 2 to 4 and 7 to 9 open, just 2
                // and 7 are added. Parts beyond left and right are found when that seed widens its
                // own run.
                if (o && !inRun) seeds.emplace_back(px, ny);
                inRun = o;
            }
        }
    }
}

void FillRect(ScriptCanvas &c, const RectL &r)
{
    const QRect box = Normalised(r);
    if (box.isEmpty() || c.brush->style == bsClear) return;
    CanvasPainter p(c);
    if (p.isActive()) p.fillRect(box, p.brush());
}

// Draws the frame one pixel wide with the brush, not the pen, as four filled strips; the pen's
// width and style have no effect.
void FrameRect(ScriptCanvas &c, const RectL &r)
{
    const QRect box = Normalised(r);
    if (box.isEmpty() || c.brush->style == bsClear) return;
    CanvasPainter p(c);
    if (!p.isActive()) return;
    const QBrush b = p.brush();
    p.fillRect(QRect(box.left(), box.top(), box.width(), 1), b);
    // QRect's bottom and right are the last row and column inside the box, so these strips need no
    // - 1.
    p.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), b);
    p.fillRect(QRect(box.left(), box.top(), 1, box.height()), b);
    p.fillRect(QRect(box.right(), box.top(), 1, box.height()), b);
}

void Draw(ScriptCanvas &c, int x, int y, const ScriptImage &graphic)
{
    const QImage src = DrawableImage(graphic);   // taken before painting: the graphic may be this canvas's own
    if (src.isNull()) return;
    CanvasPainter p(c);
    if (p.isActive()) p.drawImage(Lim(QPoint(x, y)), src);
}

void StretchDraw(ScriptCanvas &c, const RectL &r, const ScriptImage &graphic)
{
    // Taken before the painter opens, as in Draw, for a graphic that is the canvas's own picture.
    const QImage src = DrawableImage(graphic);
    const QRect box = Normalised(r);
    if (src.isNull() || box.isEmpty()) return;
    CanvasPainter p(c);
    if (!p.isActive()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(box, src);
}

void CopyRect(ScriptCanvas &c, const RectL &dest, const ScriptImage &source, const RectL &sourceRect)
{
    // Shares the pixels with the source. When painting starts on the same picture Qt gives the
    // painted image its own copy, so copying within one canvas reads the old contents.
    const QImage src = source.image();
    const QRect to = Normalised(dest), from = Normalised(sourceRect);
    if (src.isNull() || to.isEmpty() || from.isEmpty()) return;
    CanvasPainter p(c);
    if (!p.isActive()) return;
    // Replaces the target pixels, alpha included, instead of blending; the source's transparent
    // colour is not looked at.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(to, src, from);
}

bool FontsAvailable()
{
    // The cast gives null both without an application object and with a plain QCoreApplication,
    // the two cases in which fonts cannot be used.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QFont ToQFont(const Font &f)
{
    QFont q(f.name);
    // Points become pixels at 96 to the inch, rounded: size 8 gives 10.67 and so 11. The sign is
    // ignored, and the lower bound matters because Qt refuses a pixel size of 0.
    q.setPixelSize(int(qBound(1.0, std::abs(double(f.size)) * 96.0 / 72.0 + 0.5, 2000.0)));
    q.setBold(f.style & fsBold);
    q.setItalic(f.style & fsItalic);
    q.setUnderline(f.style & fsUnderline);
    q.setStrikeOut(f.style & fsStrikeOut);
    if (f.pitch == 2) {   // fpFixed: a fixed-pitch face when the named one is not
        q.setFixedPitch(true);
        q.setStyleHint(QFont::Monospace);
    }
    return q;
}

void TextOut(ScriptCanvas &c, int x, int y, const QString &text)
{
    const QFont font = ToQFont(*c.font);
    const QFontMetrics fm(font);
    // Measured before the painter is opened, because penPos moves by this width even when the
    // image is empty.
    const int w = fm.horizontalAdvance(text);
    CanvasPainter p(c);
    if (p.isActive()) {
        const QPoint at = Lim(QPoint(x, y));
        if (c.brush->style != bsClear) p.fillRect(QRect(at.x(), at.y(), w, fm.height()), p.brush());
        p.setFont(font);
        p.setPen(ToQColor(c.font->color, clBlack));
        // Qt places text by its baseline, while y is the top of the line, so the ascent is added.
        p.drawText(at + QPoint(0, fm.ascent()), text);
    }
    c.penPos = QPoint(int(int64_t(x) + w), y);   // wraps like Delphi's Integer arithmetic
}

void TextRect(ScriptCanvas &c, const RectL &r, int x, int y, const QString &text)
{
    const QRect box = Normalised(r);
    if (box.isEmpty()) return;
    const QFont font = ToQFont(*c.font);
    const QFontMetrics fm(font);
    CanvasPainter p(c);
    if (!p.isActive()) return;
    // Limits both the background and the text to the box; x and y are canvas coordinates and need
    // not lie inside it.
    p.setClipRect(box);
    if (c.brush->style != bsClear) p.fillRect(box, p.brush());
    p.setFont(font);
    p.setPen(ToQColor(c.font->color, clBlack));
    p.drawText(Lim(QPoint(x, y)) + QPoint(0, fm.ascent()), text);
}

int TextWidth(const ScriptCanvas &c, const QString &text)
{
    return QFontMetrics(ToQFont(*c.font)).horizontalAdvance(text);
}

int TextHeight(const ScriptCanvas &c, const QString &)
{
    // The height is that of a line in this font whatever the text, so an empty string gives it
    // too.
    return QFontMetrics(ToQFont(*c.font)).height();
}

} // namespace pscript::gfx
