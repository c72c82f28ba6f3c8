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
} // namespace qx
