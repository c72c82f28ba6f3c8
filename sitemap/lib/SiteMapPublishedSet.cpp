#include "SiteMapPublishedSet.h"

#include "SiteMapItemNew.h"

#include "foundation/core/FileSetPlacement.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/sitelist/SiteListFiles.h"

namespace qx {

QString SiteMapSetName(const QString &host) { return host + QStringLiteral("_sitemap"); }

bool RecoverSiteMapSet(const QString &folder, const QString &host, QString *why)
{
    if (!IsSiteAddressName(host))
        return true;
    QString cause;
    const FileSetPlacement::Recovery r = FileSetPlacement::Recover(folder, SiteMapSetName(host), &cause);
    if (FileSetPlacement::IsWhole(r))
        return true;
    if (why)
        *why = SetNotWholeText(folder, SiteMapSetName(host), r, cause);
    return false;
}

bool RecoverSiteMapSet(const TSiteMapItemNew &site, QString *why)
{
    return RecoverSiteMapSet(site.Generator.GetRealPath(), site.URL, why);
}

} // namespace qx
