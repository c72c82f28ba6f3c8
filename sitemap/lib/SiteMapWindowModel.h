#pragma once
// What the sitemap window shows and changes, without its widgets: the enabled state of every command
// from one state record, the control panel's rows for the focused site, the quick menus of its value
// labels and what a quick-menu choice does to the selected sites.
#include "foundation/locale/ProgramString.h"

#include <QList>
#include <QString>
#include <QStringList>

class TSiteMapItemNew;

namespace qx::str {
extern TProgramStringTable sm_complite_action_str;
extern TProgramString sm_complite_unknown;
extern TProgramString smw_running_sites;
extern TProgramString smw_on_finish;
extern TProgramString smw_status;
extern TProgramString smw_current_site;
extern TProgramString smw_change_freq;
extern TProgramString smw_priority;
extern TProgramString smw_auto_priority;
extern TProgramString smw_only_work_links;
extern TProgramString smw_reshotka;
extern TProgramString smw_noindex;
extern TProgramString smw_meta_robots;
extern TProgramString smw_file_robots;
extern TProgramString smw_rel;
extern TProgramString smw_subdomains;
extern TProgramString smw_outside_links;
extern TProgramString smw_pictures;
extern TProgramString smw_threads_priority;
extern TProgramString smw_running;
extern TProgramString smw_stopped;
extern TProgramString smw_selected;
extern TProgramString smw_no_url;
extern TProgramString smw_ask_delete_section;
extern TProgramString smw_sites_busy;
extern TProgramString smw_ask_delete_sites;
extern TProgramString smw_site_busy;
extern TProgramString smw_save_failed;
extern TProgramString smw_sections_save_failed;
extern TProgramString smw_skipped_projects;
extern TProgramString smw_load_prepare;
extern TProgramString smw_load_sections;
extern TProgramString smw_load_sites;
extern TProgramString smw_load_proxy;
extern TProgramString smw_load_done;
} // namespace qx::str

// The name of a completion action code; "Unlnow" above 9.
QString GetCompliteActionDescription(int code);

namespace qx {

// Everything the commands' enabled states depend on.
struct TSiteMapStateInput {
    int loadState = 0;
    int selectedRows = 0;
    int rowCount = 0;            // rows of the list (shown or not)
    bool focusedSite = false;    // exactly one row selected and it holds a site
    bool focusedRuns = false;    // that site runs a job
    bool focusedFtp = false;     // that site's FTP upload is switched on
    bool focusedErrors = false;  // that site has critical errors
    bool anySelectedRuns = false;
};

struct TSiteMapCommandStates {
    bool add = false;         // add site; the section commands
    bool change = false;      // change site, change icon, link-database editor, generate into a file, robots.txt
    bool proxy = false;       // proxy list, queue panel
    bool remove = false;      // delete sites, move sites
    bool copyUrl = false;     // copy and open the URL
    bool selectAll = false;
    bool scan = false;        // start scan, restart, generate
    bool stop = false;
    bool upload = false;      // upload, upload chosen files
    bool criticalErrors = false;
    bool operator==(const TSiteMapCommandStates &) const = default;
};

TSiteMapCommandStates SiteMapCommandStates(const TSiteMapStateInput &in);

// One row of the control panel.
struct TSiteMapPanelRow {
    QString caption;
    QString value;
    int tag = -1;          // the quick menu of the value (-1: none)
    bool enabled = true;
    enum Colour { Link, Running, Stopped } colour = Link;
};

// The panel for `site` (null: no row selected), with `selected` rows selected.
QList<TSiteMapPanelRow> SiteMapControlPanel(const TSiteMapItemNew *site, int selected, int runningCount,
                                            int completeAction);

// The quick menu of a value label's tag: the captions in order, with the indexes after which a
// separator stands.
struct TSiteMapQuickMenu {
    QStringList items;
    QList<int> separatorsAfter;
};
TSiteMapQuickMenu SiteMapQuickMenu(int tag);

// Applies choice `n` of the quick menu `tag` (1 .. 13) to each site in order (stopping at the first
// null), saving each site's parameters. The hosts whose save failed, each with the cause ("host: why").
QStringList ApplySiteMapQuickChoice(int tag, int n, const QList<TSiteMapItemNew *> &sites);

} // namespace qx
