#pragma once
// Packing of generated sitemap files: one file into a .gz (RFC 1952, zlib) and a list of files into a
// .zip archive (libzip), each optionally gzip-packed first. Both write the file they are given (a
// staging name of qx::FileSetPlacement, which puts it in place) and throw qx::SiteMapIoError, with the
// reason, when it could not be made.
#include <QString>
#include <QStringList>

namespace qx {
void GzipFile(const QString &source, const QString &target);
// Entries are named after the files (no folders); with `gzipEach`, each entry is the file's .gz.
void ZipFiles(const QStringList &files, const QString &archive, bool gzipEach);
} // namespace qx
