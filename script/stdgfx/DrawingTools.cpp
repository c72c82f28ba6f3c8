// TFont, TPen and TBrush: made by scripts or handed out by a canvas (which keeps its own and shares
// them with the script object).
#include "GfxScript.h"
#include "GraphicsRegistry.h"
#include <cmath>

namespace pscript::gfx {

namespace {

// Delphi's MulDiv: rounded half away from zero.
int MulDiv(int v, int num, int den) { return int(std::lround(double(v) * num / den)); }

// Registers `Name: Type` of a tool whose native is T, reading and writing the member `field`.
template <class T, class F>
void IntProp(ScriptEngine &e, ClassInfo *cls, const char *decl, F T::*field)
{
    e.registerProperty(cls, QString::fromLatin1(decl),
        [cls, field](NativeCall &c) { c.setInt(SelfAs<T>(c, cls).*field); },
        [cls, field](NativeCall &c) { SelfAs<T>(c, cls).*field = F(c.toInt(1)); });
}

// `procedure Assign(Source: TPersistent)` of a tool: copies another tool of the same class.
template <class T>
void AssignMethod(ScriptEngine &e, ClassInfo *cls)
{
    e.registerMethod(cls, QStringLiteral("procedure Assign(Source: TPersistent);"), [cls](NativeCall &c) {
        T &self = SelfAs<T>(c, cls);
        if (!IsA(c.arg(1), cls)) RaiseAssignError(c, c.arg(1), className(cls));
        self = *ArgAs<T>(c, 1, cls);
    });
}

template <class T>
void Constructor(ScriptEngine &e, ClassInfo *cls)
{
    e.registerConstructor(cls, QStringLiteral("constructor Create;"), [](NativeCall &c) {
        c.result() = WrapShared(c.constructedClass(), std::make_shared<T>());
    });
}

} // namespace

void RegisterDrawingTools(ScriptEngine &e, const GfxClasses &k)
{
    ClassInfo *font = k.font, *pen = k.pen, *brush = k.brush;

    Constructor<Font>(e, font);
    AssignMethod<Font>(e, font);
    e.registerProperty(font, QStringLiteral("Name: string"),
        [font](NativeCall &c) { c.setStr(SelfAs<Font>(c, font).name); },
        [font](NativeCall &c) { SelfAs<Font>(c, font).name = c.toStr(1); });
    IntProp<Font>(e, font, "Size: Integer", &Font::size);
    // Height in pixels at 96 dots per inch, negative (character height without internal leading)
    e.registerProperty(font, QStringLiteral("Height: Integer"),
        [font](NativeCall &c) { c.setInt(-MulDiv(SelfAs<Font>(c, font).size, 96, 72)); },
        [font](NativeCall &c) { SelfAs<Font>(c, font).size = -MulDiv(int(c.toInt(1)), 72, 96); });
    IntProp<Font>(e, font, "Color: TColor", &Font::color);
    e.registerProperty(font, QStringLiteral("Style: TFontStyles"),
        [font](NativeCall &c) { SetSetResult(c, SelfAs<Font>(c, font).style); },
        [font](NativeCall &c) { SelfAs<Font>(c, font).style = SetArg(c, 1) & 0x0F; });

    IntProp<Font>(e, font, "Pitch: TFontPitch", &Font::pitch);

    Constructor<Pen>(e, pen);
    AssignMethod<Pen>(e, pen);
    IntProp<Pen>(e, pen, "Color: TColor", &Pen::color);
    IntProp<Pen>(e, pen, "Width: Integer", &Pen::width);
    IntProp<Pen>(e, pen, "Style: TPenStyle", &Pen::style);

    Constructor<Brush>(e, brush);
    AssignMethod<Brush>(e, brush);
    IntProp<Brush>(e, brush, "Color: TColor", &Brush::color);
    IntProp<Brush>(e, brush, "Style: TBrushStyle", &Brush::style);
}

} // namespace pscript::gfx
