/*
 * Packs files with zlib and libzip and turns each failure it detects into a thrown SiteMapIoError.
 * GzipFile streams one file through deflate in fixed-size chunks, so memory use does not grow with
 * the file. ZipFiles builds an archive and, when asked, first runs GzipFile on each input into a
 * temporary folder. A packing error there discards the archive and is thrown again as a zip error.
 */
#include "SiteMapArchive.h"

#include "SiteMapOutFile.h"
#include "SiteMapNewWriter.h"
#include "SitemapStrings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <zip.h>
#include <zlib.h>

namespace qx {

namespace {

[[noreturn]] void gzError(const QString &file, const QString &reason)
{
    throw SiteMapIoError(QStringLiteral("%1 %2 [%3]").arg(str::sm_gen_gz_error.Text(), reason, file));
}

} // namespace

void GzipFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        gzError(source, in.errorString());
    z_stream z{};
    // 15 window bits + 16: a gzip wrapper (RFC 1952) instead of zlib's.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        gzError(target, QStringLiteral("zlib cannot start"));
    // Ends the deflate state on every way out, including the exceptions thrown below; it is set up
    // only after deflateInit2 succeeded.
    std::unique_ptr<z_stream, void (*)(z_stream *)> guard(&z, [](z_stream *s) { deflateEnd(s); });
    // A failed write throws the writer's error, which names the file and the reason.
    SiteMapOutFile out(target);
    QByteArray chunk, packed(256 * 1024, Qt::Uninitialized);
    int flush = Z_NO_FLUSH;
    do {
        chunk = in.read(256 * 1024);
        if (chunk.isEmpty() && in.error() != QFile::NoError)
            gzError(source, in.errorString());
        // The last chunk must carry Z_FINISH, or the gzip trailer is missing. A 600 KiB file is
        // read as 256, 256 and 88 KiB, the third with Z_FINISH; an empty file gets it on the first
        // pass.
        flush = in.atEnd() ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef *>(chunk.data());
        z.avail_in = uInt(chunk.size());
        // A completely filled output buffer may mean that more output is waiting, so deflate runs
        // again until it leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef *>(packed.data());
            z.avail_out = uInt(packed.size());
            if (deflate(&z, flush) == Z_STREAM_ERROR)
                gzError(target, QStringLiteral("zlib stream error"));
            out.Write(packed.constData(), packed.size() - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    out.Close();
}

void ZipFiles(const QStringList &files, const QString &archive, bool gzipEach)
{
    auto zipError = [&](const QString &reason) {
        throw SiteMapIoError(QStringLiteral("%1 %2 [%3]").arg(str::sm_gen_zip_error.Text(), reason, archive));
    };
    QTemporaryDir packed;
    if (gzipEach && !packed.isValid())
        zipError(packed.errorString());
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        zipError(reason);
    }
    // Frees the archive handle without writing changes, then throws. The reason is copied from the
    // handle before this call, because zip_discard invalidates it.
    auto abandon = [&](const QString &reason) {
        zip_discard(z);
        zipError(reason);
    };
    for (const QString &file : files) {
        QString source = file;
        QString name = QFileInfo(file).fileName();
        if (gzipEach) {
            name += QStringLiteral(".gz");
            source = packed.filePath(name);
            try {
                GzipFile(file, source);
            } catch (const SiteMapIoError &e) {
                abandon(QString::fromUtf8(e.what()));
            }
        }
        zip_source_t *src = zip_source_file(z, QFile::encodeName(source).constData(), 0, -1);
        if (!src)
            abandon(QString::fromLocal8Bit(zip_strerror(z)));
        if (zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // libzip takes over the source only when adding succeeds, so after a failure it is
            // still ours to free.
            zip_source_free(src);
            abandon(QString::fromLocal8Bit(zip_strerror(z)));
        }
    }
    // Files are read when the archive is closed: the packed copies must still exist here.
    if (zip_close(z) != 0)
        abandon(QString::fromLocal8Bit(zip_strerror(z)));
}

} // namespace qx
