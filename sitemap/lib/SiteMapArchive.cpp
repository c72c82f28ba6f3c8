#include "SiteMapArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <zip.h>
#include <zlib.h>

namespace qx {

namespace {

bool gzipTo(const QString &source, const QString &target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    z_stream z{};
    // 15 window bits + 16: a gzip wrapper (RFC 1952) instead of zlib's.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::unique_ptr<z_stream, void (*)(z_stream *)> guard(&z, [](z_stream *s) { deflateEnd(s); });
    QByteArray chunk, packed(256 * 1024, Qt::Uninitialized);
    int flush = Z_NO_FLUSH;
    do {
        chunk = in.read(256 * 1024);
        if (chunk.isEmpty() && in.error() != QFile::NoError)
            return false;
        flush = in.atEnd() ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef *>(chunk.data());
        z.avail_in = uInt(chunk.size());
        do {
            z.next_out = reinterpret_cast<Bytef *>(packed.data());
            z.avail_out = uInt(packed.size());
            if (deflate(&z, flush) == Z_STREAM_ERROR)
                return false;
            const qint64 n = packed.size() - z.avail_out;
            if (n > 0 && out.write(packed.constData(), n) != n)
                return false;
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    return out.flush();
}

} // namespace

bool GzipFile(const QString &source, const QString &target)
{
    const QString part = target + QStringLiteral(".part");
    if (!gzipTo(source, part)) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(target);
    return QFile::rename(part, target);
}

bool ZipFiles(const QStringList &files, const QString &archive, bool gzipEach)
{
    const QString part = archive + QStringLiteral(".part");
    QFile::remove(part);
    QTemporaryDir packed;
    if (gzipEach && !packed.isValid())
        return false;
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    bool ok = true;
    for (const QString &file : files) {
        QString source = file;
        QString name = QFileInfo(file).fileName();
        if (gzipEach) {
            name += QStringLiteral(".gz");
            source = packed.filePath(name);
            if (!gzipTo(file, source)) {
                ok = false;
                break;
            }
        }
        zip_source_t *src = zip_source_file(z, QFile::encodeName(source).constData(), 0, -1);
        if (!src) {
            ok = false;
            break;
        }
        if (zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            ok = false;
            break;
        }
    }
    // Files are read when the archive is closed: the packed copies must still exist here.
    if (!ok) {
        zip_discard(z);
        QFile::remove(part);
        return false;
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        QFile::remove(part);
        return false;
    }
    QFile::remove(archive);
    return QFile::rename(part, archive);
}

} // namespace qx
