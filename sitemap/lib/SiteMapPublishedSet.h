#pragma once
// A site's published sitemap: the files its generation runs put in its output folder, placed as one set
// (qx::FileSetPlacement) under the name SiteMapSetName(host). Whatever reads or replaces them (the
// window's load of the list, a generation, an upload, the completion chain, the console driver) first
// finishes or undoes a placement a killed run left, so it sees the set placed before whole, or the new
// one whole.
#include <QString>

class TSiteMapItemNew;

namespace qx {

QString SiteMapSetName(const QString &host);

// Finishes or undoes a placement of the site's set in `folder` that a killed run left. True when the
// set is whole; false (with the cause in `why`, in the program's language where it is the program's
// own) while it stays marked: under way in another run, its journal damaged, or it could not be put
// back.
bool RecoverSiteMapSet(const QString &folder, const QString &host, QString *why = nullptr);
// The same for the site's output folder.
bool RecoverSiteMapSet(const TSiteMapItemNew &site, QString *why = nullptr);

} // namespace qx
