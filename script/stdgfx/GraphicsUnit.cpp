/*
 * Declares the script graphics classes for a compile and converts between script values and the
 * ScriptImage objects behind them. RegisterGraphicsUnit works in stages, first types, then bare
 * classes, then members, and hands the same set of class pointers to each member stage.
 * NewGraphicValue and WrapGraphic lead from a picture to a script value, ScriptGraphic leads back.
 * Both directions judge a class by its ancestry, so descendants of the stock classes are handled
 * too.
 */
#include "GraphicsUnit.h"
#include "GfxScript.h"
#include "GraphicsRegistry.h"

namespace pscript {

namespace {

bool DescendsFrom(const ClassInfo *cls, const char *name) { return inheritsFrom(cls, QString::fromLatin1(name)); }

// Must look up the same classes that RegisterGraphicsUnit registers; a field added to the struct
// needs a line in both places, or a repeated call answers it as null.
GraphicsUnitClasses KnownClasses(const ScriptEngine &e)
{
    GraphicsUnitClasses k;
    k.graphicsObject = e.classInfo(QStringLiteral("TGraphicsObject"));
    k.font = e.classInfo(QStringLiteral("TFont"));
    k.pen = e.classInfo(QStringLiteral("TPen"));
    k.brush = e.classInfo(QStringLiteral("TBrush"));
    k.canvas = e.classInfo(QStringLiteral("TCanvas"));
    k.graphic = e.classInfo(QStringLiteral("TGraphic"));
    k.bitmap = e.classInfo(QStringLiteral("TBitmap"));
    k.icon = e.classInfo(QStringLiteral("TIcon"));
    k.picture = e.classInfo(QStringLiteral("TPicture"));
    return k;
}

} // namespace

GraphicsUnitClasses RegisterGraphicsUnit(ScriptEngine &e)
{
    using namespace gfx;
    // at most once per compile (HTTP and others register it before their own declarations)
    if (e.isTypeKnown(QStringLiteral("TIcon"))) return KnownClasses(e);
    RegisterGraphicsTypes(e);
    // These two are not in the returned struct; code that raises them, such as the image loader,
    // refers to them by name.
    e.registerClass(QStringLiteral("EInvalidGraphic"), QStringLiteral("Exception"));
    e.registerClass(QStringLiteral("EInvalidGraphicOperation"), QStringLiteral("Exception"));

    // every class first, so that members may name any of them
    GfxClasses k;
    // Parents come before their descendants, and TPersistent has to be known already.
    k.graphicsObject = e.registerClass(QStringLiteral("TGraphicsObject"), QStringLiteral("TPersistent"));
    k.font = e.registerClass(QStringLiteral("TFont"), QStringLiteral("TGraphicsObject"));
    k.pen = e.registerClass(QStringLiteral("TPen"), QStringLiteral("TGraphicsObject"));
    k.brush = e.registerClass(QStringLiteral("TBrush"), QStringLiteral("TGraphicsObject"));
    k.canvas = e.registerClass(QStringLiteral("TCanvas"), QStringLiteral("TPersistent"));
    k.graphic = e.registerClass(QStringLiteral("TGraphic"), QStringLiteral("TPersistent"));
    k.bitmap = e.registerClass(QStringLiteral("TBitmap"), QStringLiteral("TGraphic"));
    k.icon = e.registerClass(QStringLiteral("TIcon"), QStringLiteral("TGraphic"));
    k.picture = e.registerClass(QStringLiteral("TPicture"), QStringLiteral("TPersistent"));
    if (!k.picture) return k;   // a broken declaration has ended the compile already

    RegisterDrawingTools(e, k);
    RegisterCanvas(e, k);
    RegisterGraphics(e, k);
    RegisterPicture(e, k);
    return k;
}

Value WrapGraphic(ClassInfo *cls, const std::shared_ptr<ScriptImage> &image)
{
    return gfx::WrapShared(cls, image);
}

Value NewGraphicValue(ClassInfo *cls, const QImage &image)
{
    // Anything that does not descend from TIcon becomes a bitmap, even a plain TGraphic.
    const auto kind = DescendsFrom(cls, "TIcon") ? ScriptImage::Kind::Icon : ScriptImage::Kind::Bitmap;
    return WrapGraphic(cls, ScriptImage::create(kind, image));
}

std::shared_ptr<ScriptImage> ScriptGraphic(const Value &v)
{
    const ClassInfo *cls = gfx::ClassOf(v);
    void *native = ScriptEngine::nativeObject(v);
    if (!cls || !native) return nullptr;
    // The native pointer is untyped, so the ancestry test alone decides which cast is valid.
    // shared_from_this joins the existing ownership, which requires that the image is already held
    // by a shared_ptr.
    if (DescendsFrom(cls, "TGraphic")) return static_cast<ScriptImage *>(native)->shared_from_this();
    if (DescendsFrom(cls, "TPicture")) return static_cast<ScriptPicture *>(native)->graphic;
    return nullptr;
}

} // namespace pscript
