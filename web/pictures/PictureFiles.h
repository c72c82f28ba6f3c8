#pragma once
// Pictures fetched from the web into files of the data folder, for scripts and reports.
#include <QString>
#include <stop_token>

// Saves any picture under projects/freeTemp/ and hands back its file name. The extension (with or
// without its leading ".") must be 1 to 10 letters or digits; an empty one is taken from the answer's
// MIME type. Any other extension is refused before anything is fetched.
bool LoadAnyPictureFromURL(const QString &url, const QString &extension, QString &fileName);
bool LoadAnyPictureFromURL(const QString &url, const QString &extension, QString &fileName, std::stop_token stop);

namespace qx {
// ".ext" for an extension of 1 to 10 letters or digits (leading "." optional), else empty.
QString PictureExtension(const QString &extension);
// The next temporary picture file, projects/freeTemp/<MD5 of a process-wide counter><ext>: every
// picture saver of the program draws from the one counter, so no two pictures share a name.
QString NextTempPicturePath(const QString &ext);
} // namespace qx
