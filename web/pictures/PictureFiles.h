#pragma once
// Pictures fetched from the web into files of the data folder, for scripts and reports.
#include <QString>

// Saves any picture under projects/freeTemp/ and hands back its file name.
bool LoadAnyPictureFromURL(const QString &url, const QString &extension, QString &fileName);
