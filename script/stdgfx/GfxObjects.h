#pragma once
// The native objects behind the Graphics unit's script classes. Every one lives in a std::shared_ptr:
// the script object that made it holds one reference, and so does every script object handed out
// for it (a bitmap's Canvas keeps the bitmap alive, a canvas's Pen keeps the pen alive). A script
// that frees a bitmap while it still holds its canvas therefore never reaches freed memory.
#include "GfxColors.h"
#include <QImage>
#include <QPoint>
#include <QString>
#include <memory>

namespace pscript {

namespace gfx {

enum FontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
enum PenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum BrushStyle : uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum PixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

struct Font {
    QString name = QStringLiteral("Tahoma");
    int size = 8;                 // points at 96 dots per inch
    int32_t color = clWindowText;
    uint8_t style = 0;            // FontStyle bits
    uint8_t pitch = 0;            // fpDefault, fpVariable, fpFixed
};

struct Pen {
    int32_t color = clBlack;
    int width = 1;
    uint8_t style = psSolid;
};

struct Brush {
    int32_t color = clWhite;
    uint8_t style = bsSolid;
};

} // namespace gfx

class ScriptImage;

// A drawing surface over the image of a bitmap. It belongs to that image (member of ScriptImage).
class ScriptCanvas {
public:
    explicit ScriptCanvas(ScriptImage &owner) : owner_(owner) {}
    ScriptImage &owner() const { return owner_; }

    std::shared_ptr<gfx::Font> font = std::make_shared<gfx::Font>();
    std::shared_ptr<gfx::Pen> pen = std::make_shared<gfx::Pen>();
    std::shared_ptr<gfx::Brush> brush = std::make_shared<gfx::Brush>();
    QPoint penPos;

private:
    ScriptImage &owner_;
};

// The picture behind a script TBitmap or TIcon. `image` is Format_ARGB32, null while either side is 0.
class ScriptImage : public std::enable_shared_from_this<ScriptImage> {
public:
    enum class Kind : uint8_t { Bitmap, Icon };

    static std::shared_ptr<ScriptImage> create(Kind kind, const QImage &image = QImage());

    Kind kind() const { return kind_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    const QImage &image() const { return image_; }
    QImage &image() { return image_; }
    // Replaces the picture (converted to ARGB32); width and height follow it.
    void setImage(const QImage &image);
    // Resizes, keeping the old picture at the top-left; new area white for bitmaps, transparent for
    // icons. False when the size is beyond what a script may allocate.
    [[nodiscard]] bool setSize(int width, int height);
    static bool sizeAllowed(int width, int height);

    // Takes picture, size and transparency of another graphic (a bitmap or an icon); the kind stays.
    void assign(const ScriptImage &other);
    std::shared_ptr<ScriptImage> copyAs(Kind kind) const;

    ScriptCanvas &canvas() { return canvas_; }

    bool transparent = false;
    int32_t transparentColor = gfx::clDefault;   // clDefault: the bottom-left pixel
    uint8_t pixelFormat = gfx::pfDevice;

    ScriptImage(Kind kind, const QImage &image);

private:
    Kind kind_;
    int width_ = 0;
    int height_ = 0;
    QImage image_;
    ScriptCanvas canvas_{*this};
};

// A TPicture: holds one graphic (or none).
class ScriptPicture {
public:
    std::shared_ptr<ScriptImage> graphic;
};

} // namespace pscript
