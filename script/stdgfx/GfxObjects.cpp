/*
 * Keeps a script graphic's pixels, its stored size and its transparency settings in step. Whatever
 * comes in is converted to ARGB32, which the row copy in setSize relies on. The size is stored
 * apart from the pixels, because a graphic with one zero side has no image yet must remember the
 * other side.
 */
#include "GfxObjects.h"
#include <cstring>

namespace pscript {

namespace {
// Largest side and pixel count a script may ask for (a 16384 x 16384 bitmap is 1 GB).
constexpr int kMaxSide = 32767;
// 8192 x 8192 is exactly this limit and is still allowed.
constexpr int64_t kMaxPixels = 64ll << 20;   // 256 MB of ARGB32
} // namespace

ScriptImage::ScriptImage(Kind kind, const QImage &image) : kind_(kind)
{
    setImage(image);
}

std::shared_ptr<ScriptImage> ScriptImage::create(Kind kind, const QImage &image)
{
    return std::make_shared<ScriptImage>(kind, image);
}

void ScriptImage::setImage(const QImage &image)
{
    image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
    width_ = image_.width();
    height_ = image_.height();
}

bool ScriptImage::sizeAllowed(int width, int height)
{
    return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide
           && int64_t(width) * height <= kMaxPixels;
}

bool ScriptImage::setSize(int width, int height)
{
    if (!sizeAllowed(width, height)) return false;
    if (width == width_ && height == height_) return true;
    QImage next;
    // With a zero side `next` stays null, so 100 x 0 drops the pixels but keeps the width of 100.
    if (width > 0 && height > 0) {
        next = QImage(width, height, QImage::Format_ARGB32);
        if (next.isNull()) return false;
        next.fill(kind_ == Kind::Bitmap ? QColor(Qt::white) : QColor(Qt::transparent));
        if (!image_.isNull()) {
            for (int y = 0; y < qMin(height, image_.height()); ++y)
                std::memcpy(next.scanLine(y), image_.constScanLine(y), size_t(qMin(width, image_.width())) * 4);
        }
    }
    image_ = next;
    width_ = width;
    height_ = height;
    return true;
}

void ScriptImage::assign(const ScriptImage &other)
{
    if (&other == this) return;
    setImage(other.image_);
    // A null image reports 0 x 0, so a source of 100 x 0 needs its sides copied separately.
    if (image_.isNull()) {
        width_ = other.width_;
        height_ = other.height_;
    }
    transparent = other.transparent;
    transparentColor = other.transparentColor;
    pixelFormat = other.pixelFormat;
}

std::shared_ptr<ScriptImage> ScriptImage::copyAs(Kind kind) const
{
    auto copy = create(kind);
    copy->assign(*this);
    return copy;
}

} // namespace pscript
