#pragma once
// The dialogs and windows of the position service that the monitor window opens but does not build
// itself: the column, site and region dialogs and the history and graph windows. Whoever builds one
// registers its opener here; while an opener is missing, the commands that need it stay disabled.
#include <functional>
#include <vector>

class QObject;
class QWidget;
class TPositionColumnListElement;
class TPositionColumnListElements;
class TPositionQueryElement;
class TPositionURLListElement;
class TPositionURLListElements;

namespace qx {

// The modal column dialog over `column` (null: a new column) of `columns`; true when it changed the list.
using PositionColumnDialog =
    std::function<bool(QWidget *owner, TPositionColumnListElements *columns, TPositionColumnListElement *column)>;
// The modal site dialog: `site` null adds a new site with its queries, else more queries for `site`;
// true when it changed the sites.
using PositionSiteDialog = std::function<bool(QWidget *owner, TPositionURLListElements *sites,
                                              TPositionColumnListElements *columns, TPositionURLListElement *site)>;
// The modal region dialog over the queries; true when it changed them.
using PositionRegionDialog = std::function<bool(QWidget *owner, TPositionColumnListElements *columns,
                                                const std::vector<TPositionQueryElement *> &queries)>;

struct PositionHistoryRequest {
    QWidget *owner = nullptr;
    TPositionColumnListElements *columns = nullptr;
    TPositionURLListElement *site = nullptr;   // its history is loaded
    TPositionQueryElement *query = nullptr;    // null: every query of the site
    QWidget *graphWindow = nullptr;            // the graph window that asked, or null
    QObject **worker = nullptr;                // holds the window's worker while it runs
};
// The modal history window; true when the user deleted checks in it.
using PositionHistoryWindow = std::function<bool(const PositionHistoryRequest &request)>;
// The modal graph window over a site whose history is loaded. `showHistory` opens the history window
// for the graph window and answers whether checks were deleted (the graph then rebuilds its chart).
using PositionGraphWindow =
    std::function<void(QWidget *owner, TPositionColumnListElements *columns, TPositionURLListElement *site,
                       const std::function<bool(QWidget *graphWindow)> &showHistory)>;

// Registers an opener; an empty function removes it.
void SetPositionColumnDialog(PositionColumnDialog opener);
void SetPositionSiteDialog(PositionSiteDialog opener);
void SetPositionRegionDialog(PositionRegionDialog opener);
void SetPositionHistoryWindow(PositionHistoryWindow opener);
void SetPositionGraphWindow(PositionGraphWindow opener);
const PositionColumnDialog &PositionColumnDialogOpener();
const PositionSiteDialog &PositionSiteDialogOpener();
const PositionRegionDialog &PositionRegionDialogOpener();
const PositionHistoryWindow &PositionHistoryWindowOpener();
const PositionGraphWindow &PositionGraphWindowOpener();

} // namespace qx
