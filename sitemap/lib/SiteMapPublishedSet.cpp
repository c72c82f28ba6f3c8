/*
 * Gives every caller here the same set name for a host, host + "_sitemap", so a placement left by
 * one run is found by the next.
 */
#include "SiteMapPublishedSet.h"

#include "SiteMapItemNew.h"

#include "foundation/locale/CommonStrings.h"
#include "foundation/sitelist/SiteListFiles.h"

namespace qx {

QString SiteMapSetName(const QString &host) { return host + QStringLiteral("_sitemap"); }

bool RecoverSiteMapSet(const QString &folder, const QString &host, QString *why)
{
    // Nothing can be published under such a name, so it counts as whole.
    if (!IsSiteAddressName(host))
        return true;
    return RecoverFileSet(folder, SiteMapSetName(host), why);
}

bool RecoverSiteMapSet(const TSiteMapItemNew &site, QString *why)
{
    return RecoverSiteMapSet(site.Generator.GetRealPath(), site.URL, why);
}

} // namespace qx
