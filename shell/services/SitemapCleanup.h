#pragma once
// The sitemap opener's clean-up of an older version's files in projects/sitemap/: that version kept
// one section a site in index.ini, a sitemap.ini, and .DB and .LOG files beside them. Only files at
// the top of the folder are touched; sub-folders and "session_log.log" stay.
#include <QString>
#include <QStringList>
#include <functional>

namespace qx {

enum class CleanupAnswer { Yes, No, Cancel };

struct TSitemapCleanupHooks {
    // The Yes/No/Cancel question (its text is the caller's program string).
    std::function<CleanupAnswer(const QString &question)> ask;
    // Yes: shows the old sites, one a line, before the files go.
    std::function<void(const QStringList &sites)> showSites;
};

// Runs the clean-up in `folder` (with its trailing '/'). False when the user cancelled: the opener
// then makes no window.
bool RunSitemapCleanup(const QString &folder, const TSitemapCleanupHooks &hooks);

} // namespace qx
