#pragma once
// Empties the temporary folder (captcha pictures, the default proxy list file) once, at start-up.
#include <QString>

class TFreeTempClass {
public:
    // `folder` is the temporary folder (qx::TempFolder()); cleans it at once.
    explicit TFreeTempClass(const QString &folder);
    // Deletes every file directly in the folder but those the shipped projects/freeTemp/ holds too;
    // subfolders stay; a file that cannot go stays.
    void FreeTempPath();
    const QString &Folder() const { return m_folder; }

private:
    QString m_folder;
};
