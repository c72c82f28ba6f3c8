#pragma once
// What the sitemap window's run commands decide before anything starts, without widgets: which of the
// selected sites a start or an upload reaches, and the texts the commands show.
#include "foundation/locale/ProgramString.h"

#include <QList>
#include <QString>

class TSiteMapItemNew;

namespace qx::str {
extern TProgramString smw_ask_restart;
extern TProgramString smw_no_ftp_sites;
extern TProgramString smw_upload_files_title;
extern TProgramString smw_view_file;
extern TProgramString smw_site_errors;
extern TProgramString smw_ask_previous_errors;
extern TProgramString smw_previous_errors;
extern TProgramString smw_wait_stop;
extern TProgramString smg_save_title;
extern TProgramString smg_ask_overwrite;
} // namespace qx::str

namespace qx {

// The sites of a start (Tags 0 to 3) or an upload, from the selected sites in display order.
struct TSiteMapRunPlan {
    QList<TSiteMapItemNew *> idle;   // the selected sites that run no job
    QList<TSiteMapItemNew *> ftpOn;  // of those, the ones whose upload is switched on
    int ftpOff = 0;                  // of those, the ones without it
};
TSiteMapRunPlan SiteMapRunPlan(const QList<TSiteMapItemNew *> &selected);

// What an upload command does with a plan: nothing runs while every selected site is busy; the sites
// with FTP on are uploaded to; the others are named by their count in a message afterwards (also when
// some were uploaded to).
struct TSiteMapUploadDecision {
    bool busyMessage = false;
    QList<TSiteMapItemNew *> upload;
    int noFtpCount = 0; // > 0: the FTP message with this count
};
TSiteMapUploadDecision SiteMapUploadDecision(const TSiteMapRunPlan &plan);

// The text of a site's critical errors for the viewer: one per line, up to the first empty one.
QString SiteMapErrorsText(const QStringList &errors);

// The save dialog of a generation into a file: split runs make a .zip of the parts, gzip a .gz, else
// the format's file.
struct TSiteMapSaveTarget {
    QString filter;    // "Archive ZIP (*.zip)" ...
    QString extension; // ".zip" ...
    QString name;      // the proposed name
};
TSiteMapSaveTarget SiteMapSaveTarget(bool split, bool gzip, int format);
// `name` with `extension` appended unless it already ends with it (letter case ignored).
QString WithSaveExtension(const QString &name, const QString &extension);

} // namespace qx
