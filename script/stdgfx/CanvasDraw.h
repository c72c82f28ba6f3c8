#pragma once
// What a script's TCanvas does, on the image of its bitmap, with GDI's rules: rectangles include
// their left and top edge and exclude the right and bottom one, LineTo leaves out the end point, and
// text is drawn with its top-left corner at the given point.
#include "GfxObjects.h"
#include <QFont>
#include <QRect>
#include <vector>

namespace pscript::gfx {

// A rectangle as scripts give it: Left, Top, Right, Bottom (Right and Bottom exclusive).
struct RectL {
    int left = 0, top = 0, right = 0, bottom = 0;
};

int32_t PixelAt(const ScriptImage &img, int x, int y);    // -1 outside the image
void SetPixelAt(ScriptImage &img, int x, int y, int32_t color);

void LineTo(ScriptCanvas &c, int x, int y);
void Polyline(ScriptCanvas &c, const std::vector<QPoint> &points);
void Polygon(ScriptCanvas &c, const std::vector<QPoint> &points);
void Rectangle(ScriptCanvas &c, const RectL &r);
void RoundRect(ScriptCanvas &c, const RectL &r, int cornerWidth, int cornerHeight);
void Ellipse(ScriptCanvas &c, const RectL &r);
// Arc, Chord and Pie run counter-clockwise on the ellipse of `r`, from the ray through `from` to the
// ray through `to` (the same ray: the whole ellipse).
enum class ArcKind { Arc, Chord, Pie };
void ArcShape(ScriptCanvas &c, ArcKind kind, const RectL &r, QPoint from, QPoint to);
void FillRect(ScriptCanvas &c, const RectL &r);
void FrameRect(ScriptCanvas &c, const RectL &r);
// Fills with the brush colour: the area bounded by `color` (border) or the area of `color` (surface)
// around (x, y).
void FloodFill(ScriptCanvas &c, int x, int y, int32_t color, bool surface);

// Draws a graphic at its own size or stretched into `r`; a transparent bitmap leaves out its
// transparent colour, icons and pictures with alpha blend in.
void Draw(ScriptCanvas &c, int x, int y, const ScriptImage &graphic);
void StretchDraw(ScriptCanvas &c, const RectL &r, const ScriptImage &graphic);
void CopyRect(ScriptCanvas &c, const RectL &dest, const ScriptImage &source, const RectL &sourceRect);

// Text needs the fonts of a running QGuiApplication; FontsAvailable says whether there is one.
bool FontsAvailable();
QFont ToQFont(const Font &f);
void TextOut(ScriptCanvas &c, int x, int y, const QString &text);
void TextRect(ScriptCanvas &c, const RectL &r, int x, int y, const QString &text);
int TextWidth(const ScriptCanvas &c, const QString &text);
int TextHeight(const ScriptCanvas &c, const QString &text);

} // namespace pscript::gfx
