/*
 * Clears an older version's files out of the sitemap folder, with index.ini as the sign that they
 * exist. When it lists sites, the user is asked before it and the .DB and .LOG files go.
 */
#include "SitemapCleanup.h"

#include "ShellStrings.h"
#include "foundation/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qx {

bool RunSitemapCleanup(const QString &folder, const TSitemapCleanupHooks &hooks)
{
    const QString index = folder + QStringLiteral("index.ini");
    if (!QFileInfo::exists(index))
        return true;
    QFile::remove(folder + QStringLiteral("sitemap.ini"));

    QStringList sites;
    {
        TMemIniFile ini(index);
        sites = ini.ReadSections();
    }
    if (sites.isEmpty())
        return true;

    // Without an ask hook the answer is Cancel, so nobody's site list is deleted unasked.
    const CleanupAnswer answer = hooks.ask ? hooks.ask(str::sitemapoldversionask.Text()) : CleanupAnswer::Cancel;
    if (answer == CleanupAnswer::Cancel)
        return false;
    if (answer == CleanupAnswer::Yes && hooks.showSites)
        hooks.showSites(sites);

    QFile::remove(index);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        // Upper case makes "a.db" and "A.DB" match alike; the name "session_log.log" is compared
        // exactly.
        const QString ext = QStringLiteral(".") + file.suffix().toUpper();
        const bool log = ext == QLatin1String(".LOG") && file.fileName() != QLatin1String("session_log.log");
        if (ext == QLatin1String(".DB") || log)
            QFile::remove(file.absoluteFilePath());
    }
    return true;
}

} // namespace qx
