#pragma once
// Packing of generated sitemap files: one file into a .gz (RFC 1952, zlib) and a list of files into a
// .zip archive (libzip), each optionally gzip-packed first. Both write to the target only when the
// whole result is made (a temporary name renamed into place) and report false on any failure.
#include <QString>
#include <QStringList>

namespace qx {
[[nodiscard]] bool GzipFile(const QString &source, const QString &target);
// Entries are named after the files (no folders); with `gzipEach`, each entry is the file's .gz.
[[nodiscard]] bool ZipFiles(const QStringList &files, const QString &archive, bool gzipEach);
} // namespace qx
