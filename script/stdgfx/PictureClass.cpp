// TPicture: holds one graphic, a bitmap or an icon. Pictures files of every readable format load as
// a bitmap, ".ico" files as an icon.
#include "GfxScript.h"
#include "GraphicsRegistry.h"
#include <QFileInfo>

namespace pscript::gfx {

namespace {

using Kind = ScriptImage::Kind;

// The picture's graphic as `kind`: a graphic of the other kind is converted (its picture kept), a
// missing one made empty.
const std::shared_ptr<ScriptImage> &Force(ScriptPicture &p, Kind kind)
{
    if (!p.graphic) p.graphic = ScriptImage::create(kind);
    else if (p.graphic->kind() != kind) p.graphic = p.graphic->copyAs(kind);
    return p.graphic;
}

// A copy of the graphic behind argument `n` (a TGraphic or a TPicture); nullptr for nil and empty pictures.
std::shared_ptr<ScriptImage> CopyArg(NativeCall &c, int n, const GfxClasses &k, const QString &target)
{
    const Value &src = c.arg(n);
    if (src.t != VT::Heap || !src.h) return nullptr;
    if (IsA(src, k.graphic)) {
        const ScriptImage *g = ArgAs<ScriptImage>(c, n, k.graphic);
        return g->copyAs(g->kind());
    }
    if (IsA(src, k.picture)) {
        const auto &g = ArgAs<ScriptPicture>(c, n, k.picture)->graphic;
        return g ? g->copyAs(g->kind()) : nullptr;
    }
    RaiseAssignError(c, src, target);
}

} // namespace

void RegisterPicture(ScriptEngine &e, const GfxClasses &k)
{
    ClassInfo *pic = k.picture;
    auto self = [pic](NativeCall &c) -> ScriptPicture & { return SelfAs<ScriptPicture>(c, pic); };

    e.registerConstructor(pic, QStringLiteral("constructor Create;"), [](NativeCall &c) {
        c.result() = WrapShared(c.constructedClass(), std::make_shared<ScriptPicture>());
    });
    // the picture is replaced only when the file loads
    e.registerMethod(pic, QStringLiteral("procedure LoadFromFile(const FileName: string);"), [self](NativeCall &c) {
        ScriptPicture &p = self(c);
        const bool icon = QFileInfo(ScriptPath(c.toStr(1))).suffix().compare(QLatin1String("ico"), Qt::CaseInsensitive) == 0;
        auto loaded = ScriptImage::create(icon ? Kind::Icon : Kind::Bitmap);
        Check(c, LoadGraphicFile(*loaded, c.toStr(1)));
        p.graphic = loaded;
    });
    e.registerMethod(pic, QStringLiteral("procedure SaveToFile(const FileName: string);"), [self](NativeCall &c) {
        ScriptPicture &p = self(c);
        if (p.graphic) Check(c, SaveGraphicFile(*p.graphic, c.toStr(1)));
    });
    e.registerMethod(pic, QStringLiteral("procedure Assign(Source: TPersistent);"), [self, k](NativeCall &c) {
        ScriptPicture &p = self(c);
        p.graphic = CopyArg(c, 1, k, QStringLiteral("TPicture"));
    });
    e.registerProperty(pic, QStringLiteral("Graphic: TGraphic"),
        [self, k](NativeCall &c) {
            const auto &g = self(c).graphic;
            if (g) c.result() = WrapShared(g->kind() == Kind::Icon ? k.icon : k.bitmap, g);
            else c.result().setHeap(nullptr);
        },
        [self, k](NativeCall &c) { ScriptPicture &p = self(c); p.graphic = CopyArg(c, 1, k, QStringLiteral("TGraphic")); });
    e.registerProperty(pic, QStringLiteral("Bitmap: TBitmap"),
        [self, k](NativeCall &c) { c.result() = WrapShared(k.bitmap, Force(self(c), Kind::Bitmap)); },
        [self, k](NativeCall &c) {
            ScriptPicture &p = self(c);
            auto g = CopyArg(c, 1, k, QStringLiteral("TBitmap"));
            p.graphic = g ? g->copyAs(Kind::Bitmap) : nullptr;
        });
    e.registerProperty(pic, QStringLiteral("Icon: TIcon"),
        [self, k](NativeCall &c) { c.result() = WrapShared(k.icon, Force(self(c), Kind::Icon)); },
        [self, k](NativeCall &c) {
            ScriptPicture &p = self(c);
            auto g = CopyArg(c, 1, k, QStringLiteral("TIcon"));
            p.graphic = g ? g->copyAs(Kind::Icon) : nullptr;
        });
    e.registerProperty(pic, QStringLiteral("Width: Integer"),
        [self](NativeCall &c) { const auto &g = self(c).graphic; c.setInt(g ? g->width() : 0); }, {});
    e.registerProperty(pic, QStringLiteral("Height: Integer"),
        [self](NativeCall &c) { const auto &g = self(c).graphic; c.setInt(g ? g->height() : 0); }, {});
}

} // namespace pscript::gfx
