// TCanvas: a bitmap's drawing surface. The script object handed out by TBitmap.Canvas keeps the
// bitmap's picture alive; Pen, Brush and Font are the canvas's own tools, shared with their script
// objects, and assigning one copies the values (as Delphi does).
#include "GfxScript.h"
#include "GraphicsRegistry.h"

namespace pscript::gfx {

namespace {

// Called first in each text method, since QFont and QFontMetrics need a QGuiApplication to exist;
// a script run without one gets an exception it can read.
void NeedFonts(NativeCall &c)
{
    if (!FontsAvailable())
        c.raise(QStringLiteral("Fonts are not available: text drawing needs the program's graphical session"));
}

// Registers one tool property for Pen, Brush or Font, with the canvas's field passed as a member
// pointer. Reading wraps the shared pointer itself, so a script that writes to Canvas.Pen changes
// the tool the canvas draws with.
template <class T>
void ToolProp(ScriptEngine &e, ClassInfo *canvas, ClassInfo *tool, const char *decl, std::shared_ptr<T> ScriptCanvas::*member)
{
    e.registerProperty(canvas, QString::fromLatin1(decl),
        [canvas, tool, member](NativeCall &c) { c.result() = WrapShared(tool, SelfAs<ScriptCanvas>(c, canvas).*member); },
        [canvas, tool, member](NativeCall &c) {
            ScriptCanvas &self = SelfAs<ScriptCanvas>(c, canvas);
            T *source = ArgAs<T>(c, 1, tool);
            // Must not return, as the next line dereferences source. That line copies into the
            // existing tool and leaves the pointer alone, so script objects already handed out
            // stay tied to the canvas.
            if (!source) RaiseAssignError(c, c.arg(1), className(tool));
            *(self.*member) = *source;
        });
}

} // namespace

void RegisterCanvas(ScriptEngine &e, const GfxClasses &k)
{
    ClassInfo *cv = k.canvas, *graphic = k.graphic;
    // Both helpers are copied into the callbacks below, which run long after this function has
    // returned; they must not be captured by reference. Arguments count from 1 in the order of the
    // declaration.
    auto self = [cv](NativeCall &c) -> ScriptCanvas & { return SelfAs<ScriptCanvas>(c, cv); };
    auto i = [](NativeCall &c, int n) { return int(c.toInt(n)); };

    ToolProp<Pen>(e, cv, k.pen, "Pen: TPen", &ScriptCanvas::pen);
    ToolProp<Brush>(e, cv, k.brush, "Brush: TBrush", &ScriptCanvas::brush);
    ToolProp<Font>(e, cv, k.font, "Font: TFont", &ScriptCanvas::font);

    // The indexes come first, so the colour assigned is argument 3. Outside the picture a read
    // gives -1 and a write does nothing.
    e.registerProperty(cv, QStringLiteral("Pixels[X: Integer; Y: Integer]: TColor"),
        [self, i](NativeCall &c) { c.setInt(PixelAt(self(c).owner(), i(c, 1), i(c, 2))); },
        [self, i](NativeCall &c) { SetPixelAt(self(c).owner(), i(c, 1), i(c, 2), int32_t(c.toInt(3))); });
    e.registerProperty(cv, QStringLiteral("PenPos: TPoint"),
        [self](NativeCall &c) { c.result() = PointValue(self(c).penPos); },
        [self](NativeCall &c) { self(c).penPos = PointArg(c, 1); });
    // Worked out from the picture's size at each read, so it follows a resize. The empty setter
    // makes it read-only.
    e.registerProperty(cv, QStringLiteral("ClipRect: TRect"),
        [self](NativeCall &c) {
            const ScriptImage &img = self(c).owner();
            c.result() = RectValue({0, 0, img.width(), img.height()});
        }, {});

    // Draws nothing; the position is where the next LineTo starts.
    e.registerMethod(cv, QStringLiteral("procedure MoveTo(X, Y: Integer);"),
                     [self, i](NativeCall &c) { self(c).penPos = QPoint(i(c, 1), i(c, 2)); });
    e.registerMethod(cv, QStringLiteral("procedure LineTo(X, Y: Integer);"),
                     [self, i](NativeCall &c) { LineTo(self(c), i(c, 1), i(c, 2)); });
    e.registerMethod(cv, QStringLiteral("procedure Rectangle(X1, Y1, X2, Y2: Integer);"),
                     [self, i](NativeCall &c) { Rectangle(self(c), {i(c, 1), i(c, 2), i(c, 3), i(c, 4)}); });
    e.registerMethod(cv, QStringLiteral("procedure Ellipse(X1, Y1, X2, Y2: Integer);"),
                     [self, i](NativeCall &c) { Ellipse(self(c), {i(c, 1), i(c, 2), i(c, 3), i(c, 4)}); });
    // X3 and Y3 are the width and height of the corner ellipse, not a point.
    e.registerMethod(cv, QStringLiteral("procedure RoundRect(X1, Y1, X2, Y2, X3, Y3: Integer);"),
                     [self, i](NativeCall &c) { RoundRect(self(c), {i(c, 1), i(c, 2), i(c, 3), i(c, 4)}, i(c, 5), i(c, 6)); });
    // The first four numbers are the box of the full ellipse. The last two points only give
    // directions from its centre, for the start and the end, and the curve runs counter-clockwise
    // between them.
    e.registerMethod(cv, QStringLiteral("procedure Arc(X1, Y1, X2, Y2, X3, Y3, X4, Y4: Integer);"), [self, i](NativeCall &c) {
        ArcShape(self(c), ArcKind::Arc, {i(c, 1), i(c, 2), i(c, 3), i(c, 4)}, QPoint(i(c, 5), i(c, 6)), QPoint(i(c, 7), i(c, 8)));
    });
    e.registerMethod(cv, QStringLiteral("procedure Chord(X1, Y1, X2, Y2, X3, Y3, X4, Y4: Integer);"), [self, i](NativeCall &c) {
        ArcShape(self(c), ArcKind::Chord, {i(c, 1), i(c, 2), i(c, 3), i(c, 4)}, QPoint(i(c, 5), i(c, 6)), QPoint(i(c, 7), i(c, 8)));
    });
    e.registerMethod(cv, QStringLiteral("procedure Pie(X1, Y1, X2, Y2, X3, Y3, X4, Y4: Integer);"), [self, i](NativeCall &c) {
        ArcShape(self(c), ArcKind::Pie, {i(c, 1), i(c, 2), i(c, 3), i(c, 4)}, QPoint(i(c, 5), i(c, 6)), QPoint(i(c, 7), i(c, 8)));
    });
    e.registerMethod(cv, QStringLiteral("procedure FloodFill(X, Y: Integer; Color: TColor; FillStyle: TFillStyle);"), [self, i](NativeCall &c) {
        // Fill style ordinal 0 spreads over pixels that have the given colour; the other style
        // spreads until it meets that colour.
        FloodFill(self(c), i(c, 1), i(c, 2), int32_t(c.toInt(3)), c.toInt(4) == 0);
    });
    e.registerMethod(cv, QStringLiteral("procedure FillRect(const Rect: TRect);"),
                     [self](NativeCall &c) { FillRect(self(c), RectArg(c, 1)); });
    e.registerMethod(cv, QStringLiteral("procedure FrameRect(const Rect: TRect);"),
                     [self](NativeCall &c) { FrameRect(self(c), RectArg(c, 1)); });
    e.registerMethod(cv, QStringLiteral("procedure Polygon(const Points: array of TPoint);"),
                     [self](NativeCall &c) { Polygon(self(c), PointsArg(c, 1)); });
    // Unlike Polygon, the line is neither closed nor filled, and PenPos stays where it was.
    e.registerMethod(cv, QStringLiteral("procedure Polyline(const Points: array of TPoint);"),
                     [self](NativeCall &c) { Polyline(self(c), PointsArg(c, 1)); });
    // Only looks up the canvas: drawing goes straight into the image, so there is nothing to
    // flush.
    e.registerMethod(cv, QStringLiteral("procedure Refresh;"), [self](NativeCall &c) { self(c); });

    // Moves PenPos to the right end of the text, so a script can go on from there; TextRect leaves
    // it alone.
    e.registerMethod(cv, QStringLiteral("procedure TextOut(X, Y: Integer; const Text: string);"), [self, i](NativeCall &c) {
        NeedFonts(c);
        TextOut(self(c), i(c, 1), i(c, 2), c.toStr(3));
    });
    e.registerMethod(cv, QStringLiteral("procedure TextRect(Rect: TRect; X, Y: Integer; const Text: string);"), [self, i](NativeCall &c) {
        NeedFonts(c);
        // The rectangle counts as a single argument, so X and Y are 2 and 3.
        TextRect(self(c), RectArg(c, 1), i(c, 2), i(c, 3), c.toStr(4));
    });
    e.registerMethod(cv, QStringLiteral("function TextWidth(const Text: string): Integer;"), [self](NativeCall &c) {
        NeedFonts(c);
        c.setInt(TextWidth(self(c), c.toStr(1)));
    });
    e.registerMethod(cv, QStringLiteral("function TextHeight(const Text: string): Integer;"), [self](NativeCall &c) {
        NeedFonts(c);
        c.setInt(TextHeight(self(c), c.toStr(1)));
    });

    // a nil graphic draws nothing, as in Delphi
    e.registerMethod(cv, QStringLiteral("procedure Draw(X, Y: Integer; Graphic: TGraphic);"), [self, i, graphic](NativeCall &c) {
        // The canvas is looked up before the graphic, so the call needs a valid canvas even when
        // the graphic is nil.
        ScriptCanvas &canvas = self(c);
        if (auto *g = ArgAs<ScriptImage>(c, 3, graphic)) Draw(canvas, i(c, 1), i(c, 2), *g);
    });
    e.registerMethod(cv, QStringLiteral("procedure StretchDraw(const Rect: TRect; Graphic: TGraphic);"), [self, graphic](NativeCall &c) {
        ScriptCanvas &canvas = self(c);
        if (auto *g = ArgAs<ScriptImage>(c, 2, graphic)) StretchDraw(canvas, RectArg(c, 1), *g);
    });
    e.registerMethod(cv, QStringLiteral("procedure CopyRect(const Dest: TRect; Canvas: TCanvas; const Source: TRect);"), [self, cv](NativeCall &c) {
        ScriptCanvas &canvas = self(c);
        auto *from = ArgAs<ScriptCanvas>(c, 2, cv);
        // A nil source canvas raises, unlike a nil graphic in Draw, and has to do so before from
        // is dereferenced below.
        if (!from) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
        CopyRect(canvas, RectArg(c, 1), from->owner(), RectArg(c, 3));
    });
}

} // namespace pscript::gfx
