/*
 * Renames a tab's entry, provided that the index exists and the file is on disk.
 */
#include "RedactorRegistry.h"
#include <QFileInfo>

namespace qx {

void TScriptRedactorClass::SenNewFileName(int index, const QString &fileName)
{
    if (index >= 0 && index < m_pages.size() && QFileInfo::exists(fileName)) m_pages[index].FileName = fileName;
}

} // namespace qx
