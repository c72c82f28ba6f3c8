/*
 * Opens a path on first request and lends out a pointer that callers must not delete.
 */
#include "TMorphy_FilesCollector.h"

TMorphy_File *TMorphy_FilesCollector::OpenFile(const QString &path, bool rewind)
{
    auto it = m_files.find(path);
    if (it == m_files.end())
        it = m_files.insert(path, std::make_shared<TMorphy_File>(path, m_inMemory));
    // The position belongs to the shared file, so rewinding moves it for its other users too.
    if (rewind)
        it.value()->Seek(0);
    return it.value().get();
}
