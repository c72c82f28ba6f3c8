// TGraphic, TBitmap and TIcon over ScriptImage.
#include "GfxScript.h"
#include "GraphicsRegistry.h"
#include "script/stdlib/StockUnits.h"
#include "foundation/formats/Streams.h"

namespace pscript::gfx {

namespace {

// Most a stream may hand to LoadFromStream (the image readers refuse larger pictures anyway).
constexpr int64_t kMaxStreamRead = 256ll << 20;

// Shared by the Width, Height and SetSize setters. The range is tested before narrowing to int,
// because 4294967396 would otherwise wrap to 100 and pass as a valid size. A refusal by setSize,
// for the limits or a failed allocation, is reported as out of memory.
void Resize(NativeCall &c, ScriptImage &img, int64_t width, int64_t height)
{
    if (width < 0 || height < 0) c.raise(QStringLiteral("Invalid image size"), QStringLiteral("EInvalidGraphic"));
    if (width > INT32_MAX || height > INT32_MAX || !img.setSize(int(width), int(height)))
        c.raise(QStringLiteral("Out of memory"), QStringLiteral("EOutOfMemory"));
}

::TStream &StreamArg(NativeCall &c, int n)
{
    ::TStream *s = ScriptStream(c.arg(n));
    if (!s) c.raise(QStringLiteral("Access violation"), QStringLiteral("EAccessViolation"));
    return *s;
}

// The format a graphic has in a stream: Delphi writes bitmaps as BMP and icons as ICO.
QByteArray StreamFormat(const ScriptImage &g) { return g.kind() == ScriptImage::Kind::Icon ? "ICO" : "BMP"; }

} // namespace

// Width, Height, streaming and Assign are registered on the graphic class and work on ScriptImage
// whatever its kind; the bitmap and icon classes add their constructors, and the bitmap its canvas
// and colour properties.
void RegisterGraphics(ScriptEngine &e, const GfxClasses &k)
{
    ClassInfo *gr = k.graphic, *bmp = k.bitmap, *ico = k.icon, *pic = k.picture, *canvas = k.canvas;
    auto self = [gr](NativeCall &c) -> ScriptImage & { return SelfAs<ScriptImage>(c, gr); };

    // Each setter passes the other side unchanged. On a new bitmap, Width := 100 stores 100 x 0
    // without pixels, and Height := 50 then allocates the 100 x 50 image.
    e.registerProperty(gr, QStringLiteral("Width: Integer"),
        [self](NativeCall &c) { c.setInt(self(c).width()); },
        [self](NativeCall &c) { ScriptImage &g = self(c); Resize(c, g, c.toInt(1), g.height()); });
    e.registerProperty(gr, QStringLiteral("Height: Integer"),
        [self](NativeCall &c) { c.setInt(self(c).height()); },
        [self](NativeCall &c) { ScriptImage &g = self(c); Resize(c, g, g.width(), c.toInt(1)); });
    e.registerProperty(gr, QStringLiteral("Empty: Boolean"), [self](NativeCall &c) { c.setBool(self(c).empty()); }, {});
    e.registerProperty(gr, QStringLiteral("Transparent: Boolean"),
        [self](NativeCall &c) { c.setBool(self(c).transparent); },
        [self](NativeCall &c) { self(c).transparent = c.toBool(1); });

    e.registerMethod(gr, QStringLiteral("procedure LoadFromFile(const FileName: string);"),
                     [self](NativeCall &c) { Check(c, LoadGraphicFile(self(c), c.toStr(1))); });
    e.registerMethod(gr, QStringLiteral("procedure SaveToFile(const FileName: string);"),
                     [self](NativeCall &c) { Check(c, SaveGraphicFile(self(c), c.toStr(1))); });
    // reads from the stream's position to its end
    e.registerMethod(gr, QStringLiteral("procedure LoadFromStream(Stream: TStream);"), [self](NativeCall &c) {
        ScriptImage &g = self(c);
        ::TStream &s = StreamArg(c, 1);
        // A position past the end would give a negative count, so it is clamped to 0 and the
        // decoder receives empty data.
        const int64_t n = qMax<int64_t>(0, s.Remaining());
        if (n > kMaxStreamRead) c.raise(QStringLiteral("Out of memory"), QStringLiteral("EOutOfMemory"));
        QByteArray data(qsizetype(n), Qt::Uninitialized);
        // Read may deliver fewer bytes than asked for; trimming keeps the uninitialized tail away
        // from the decoder.
        data.resize(qsizetype(s.Read(data.data(), n)));
        // The graphic's own kind selects the format, so an icon expects ICO data and a bitmap BMP.
        Check(c, DecodeGraphic(g, data, g.kind() == ScriptImage::Kind::Icon ? QStringLiteral("ico") : QStringLiteral("bmp")));
    });
    e.registerMethod(gr, QStringLiteral("procedure SaveToStream(Stream: TStream);"), [self](NativeCall &c) {
        ScriptImage &g = self(c);
        ::TStream &s = StreamArg(c, 1);
        QByteArray data;
        // Encoding finishes in memory first, so a failure here raises before anything has been
        // written to the stream.
        Check(c, EncodeGraphic(g, StreamFormat(g), data));
        try {
            s.WriteBuffer(data.constData(), data.size());
        } catch (const EStreamError &err) {
            // Turns the native stream exception into a script exception with the same message.
            c.raise(err.Message(), QStringLiteral("EWriteError"));
        }
    });
    // any graphic or picture (its graphic) is taken over; nil empties this one
    e.registerMethod(gr, QStringLiteral("procedure Assign(Source: TPersistent);"), [self, gr, pic](NativeCall &c) {
        ScriptImage &g = self(c);
        const Value &src = c.arg(1);
        // Nil must be handled first, as ArgAs would return a null pointer for it. Assigning a
        // fresh image also resets the transparency settings and pixel format to their defaults.
        if (src.t != VT::Heap || !src.h) g.assign(*ScriptImage::create(g.kind()));
        else if (IsA(src, gr)) g.assign(*ArgAs<ScriptImage>(c, 1, gr));
        else if (IsA(src, pic)) {
            const auto &other = ArgAs<ScriptPicture>(c, 1, pic)->graphic;
            // A picture without a graphic acts like nil. If it holds this very graphic, assign
            // returns at once.
            g.assign(other ? *other : *ScriptImage::create(g.kind()));
        } else RaiseAssignError(c, src, ClassNameOf(c.arg(0)));
    });

    e.registerConstructor(bmp, QStringLiteral("constructor Create;"), [](NativeCall &c) {
        c.result() = WrapShared(c.constructedClass(), ScriptImage::create(ScriptImage::Kind::Bitmap));
    });
    e.registerProperty(bmp, QStringLiteral("Canvas: TCanvas"), [bmp, canvas](NativeCall &c) {
        ScriptImage &g = SelfAs<ScriptImage>(c, bmp);
        // The canvas is a member of the image, so the wrapper keeps the image alive rather than
        // the canvas. Repeated reads wrap the same canvas, so its pen, brush and font settings
        // persist between them. shared_from_this needs an image owned by a shared_ptr, which
        // ScriptImage::create provides.
        c.result() = WrapKept(canvas, &g.canvas(), g.shared_from_this());
    }, {});
    e.registerProperty(bmp, QStringLiteral("PixelFormat: TPixelFormat"),
        [bmp](NativeCall &c) { c.setInt(SelfAs<ScriptImage>(c, bmp).pixelFormat); },
        [bmp](NativeCall &c) { SelfAs<ScriptImage>(c, bmp).pixelFormat = uint8_t(c.toInt(1)); });
    e.registerProperty(bmp, QStringLiteral("TransparentColor: TColor"),
        [bmp](NativeCall &c) {
            const ScriptImage &g = SelfAs<ScriptImage>(c, bmp);
            // An explicit colour wins. Otherwise the bottom-left pixel is read, (0, 19) for a
            // height of 20, and an empty bitmap reports clDefault because it has no pixel. Setting
            // clDefault returns to the pixel rule.
            c.setInt(g.transparentColor != clDefault ? g.transparentColor
                     : g.empty() ? clDefault : PixelAt(g, 0, g.height() - 1));
        },
        [bmp](NativeCall &c) { SelfAs<ScriptImage>(c, bmp).transparentColor = int32_t(c.toInt(1)); });
    // Changing both sides in one step avoids an intermediate size: going from 32767 x 1 to 1 x
    // 32767 by setting Height first would exceed the pixel limit.
    e.registerMethod(bmp, QStringLiteral("procedure SetSize(AWidth, AHeight: Integer);"),
                     [bmp](NativeCall &c) { Resize(c, SelfAs<ScriptImage>(c, bmp), c.toInt(1), c.toInt(2)); });

    e.registerConstructor(ico, QStringLiteral("constructor Create;"), [](NativeCall &c) {
        // The kind fixed here never changes later: it decides the stream format and whether area
        // gained by resizing is transparent or white.
        c.result() = WrapShared(c.constructedClass(), ScriptImage::create(ScriptImage::Kind::Icon));
    });
}

} // namespace pscript::gfx
