/*
 * Moves pictures between files, byte blocks and ScriptImage objects, and reports failures as an
 * IoResult instead of throwing. Loading checks the file, reads it whole and passes the bytes to
 * DecodeGraphic, which changes the target only after a successful decode. Saving runs the other
 * way: FormatForFile picks a format, EncodeGraphic builds the complete file in memory, and only
 * then is the disk touched. Both file routines resolve names through ScriptPath but quote the
 * script's own spelling in their open and create errors.
 */
#include "ImageFiles.h"
#include "foundation/core/AtomicFile.h"
#include "script/engine/RunFolder.h"
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace pscript::gfx {

namespace {

// The wording follows the object being loaded, not the file: a damaged PNG loaded into an icon
// reports an invalid icon.
QString InvalidText(const ScriptImage &g)
{
    return g.kind() == ScriptImage::Kind::Icon ? QStringLiteral("Icon image is not valid")
                                               : QStringLiteral("Bitmap image is not valid");
}

// Larger files are no pictures a script could hold (the readers refuse more than 128 MB of pixels).
constexpr qint64 kMaxFileSize = 256ll << 20;

bool CanWrite(const QByteArray &format)
{
    // Built on the first call and kept for the life of the process. Qt lists its formats in lower
    // case, hence the toLower below: "BMP" is looked up as "bmp".
    static const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    return writable.contains(format.toLower());
}

QImage ReadFrom(const QByteArray &data, const QByteArray &format)
{
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, format);
    // With no format given the bytes alone decide; with one given the reader must not ignore it. A
    // failed read yields a null image, which DecodeGraphic tests for.
    reader.setDecideFormatFromContent(format.isEmpty());
    return reader.read();
}

bool AllOpaque(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y) {
        // Reads each pixel as a 32-bit QRgb, so the image must be in a 32-bit format with alpha in
        // the top byte.
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

} // namespace

QString ScriptPath(const QString &fileName) { return RunFilePath(fileName); }

IoResult DecodeGraphic(ScriptImage &target, const QByteArray &data, const QString &formatHint)
{
    QImage img = ReadFrom(data, QByteArray());
    // files without a signature of their own (icons, some bitmaps) are recognised by their extension
    if (img.isNull() && !formatHint.isEmpty()) img = ReadFrom(data, formatHint.toLower().toLatin1());
    if (img.isNull()) return IoResult::fail(QStringLiteral("EInvalidGraphic"), InvalidText(target));
    target.setImage(img);
    return {};
}

IoResult LoadGraphicFile(ScriptImage &target, const QString &fileName)
{
    const QString path = ScriptPath(fileName);
    const QFileInfo info(path);
    QByteArray data;
    if (!info.isFile()) return IoResult::fail(QStringLiteral("EFOpenError"), QStringLiteral("Unable to open file \"%1\"").arg(fileName));
    // Tested before reading, so an oversized file never gets into memory. The limit is 256 *
    // 1048576 = 268435456 bytes, and a file of exactly that size still passes.
    if (info.size() > kMaxFileSize) return IoResult::fail(QStringLiteral("EInvalidGraphic"), InvalidText(target));
    if (!qx::ReadWholeFile(path, data))
        return IoResult::fail(QStringLiteral("EFOpenError"), QStringLiteral("Unable to open file \"%1\"").arg(fileName));
    return DecodeGraphic(target, data, QFileInfo(path).suffix());
}

QByteArray FormatForFile(const ScriptImage &g, const QString &fileName)
{
    const QString ext = QFileInfo(ScriptPath(fileName)).suffix().toLower();
    QByteArray format;
    if (ext == QLatin1String("bmp") || ext == QLatin1String("dib")) format = "BMP";
    else if (ext == QLatin1String("png")) format = "PNG";
    else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) format = "JPEG";
    else if (ext == QLatin1String("ico")) format = "ICO";
    // Saving an icon as "photo.gif" therefore writes ICO data under the .gif name.
    if (format.isEmpty() || !CanWrite(format)) format = g.kind() == ScriptImage::Kind::Icon ? "ICO" : "BMP";
    return format;
}

// The format is compared case-sensitively below, so pass it in capitals as FormatForFile returns
// it; otherwise the JPEG and BMP handling is skipped.
IoResult EncodeGraphic(const ScriptImage &g, const QByteArray &format, QByteArray &out)
{
    if (g.image().isNull())
        return IoResult::fail(QStringLiteral("EInvalidGraphic"), QStringLiteral("Cannot save an empty image"));
    if (!CanWrite(format))
        return IoResult::fail(QStringLiteral("EInvalidGraphic"),
                              QStringLiteral("Saving %1 images is not supported").arg(QString::fromLatin1(format)));
    QImage img = g.image();
    // JPEG has no alpha; an opaque picture goes into a plain 24-bit BMP as Windows programs expect
    if (format == "JPEG" || (format == "BMP" && AllOpaque(img))) img = img.convertToFormat(QImage::Format_RGB32);
    // The buffer writes straight into the caller's array, so after a failed write its content must
    // not be used.
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, format);
    if (format == "JPEG") writer.setQuality(90);
    if (!writer.write(img))
        return IoResult::fail(QStringLiteral("EInvalidGraphic"), QStringLiteral("Cannot save the image: %1").arg(writer.errorString()));
    return {};
}

IoResult SaveGraphicFile(const ScriptImage &g, const QString &fileName)
{
    QByteArray data;
    // Encoding comes first, so an empty image or an unsupported format fails before any file is
    // touched.
    IoResult r = EncodeGraphic(g, FormatForFile(g, fileName), data);
    if (!r.ok) return r;
    if (!qx::SaveFileAtomic(ScriptPath(fileName), data))
        return IoResult::fail(QStringLiteral("EFCreateError"), QStringLiteral("Unable to create file \"%1\"").arg(fileName));
    return {};
}

} // namespace pscript::gfx
