#pragma once
// Which of the monitor window's commands are available, from what the grid holds: a pure function the
// window applies to its buttons and menu items before every command and whenever the selection changes.
#include <QHash>
#include <QString>

namespace qx {

struct MonitorGridCounts {
    bool loaded = false; // the window finished loading
    int selected = 0;    // visible selected site rows
    int visible = 0;     // visible site rows
    int rows = 0;        // every row of the grid, hidden ones included
};

// Enabled state by the window's item or button name (AddB, UpdateB2, N8 ... N34).
QHash<QString, bool> MonitorCommandStates(const MonitorGridCounts &counts);

// The update and history commands choose their sites by the sender's tag.
struct MonitorTagSites {
    bool valid = false;
    bool visibleOnly = false;
    bool selectedOnly = false;
};
// Update commands: -1 the visible sites, -2 the visible selected ones, -3 every site; others: none
// (-4 asks the update options dialog).
MonitorTagSites UpdateSitesOfTag(int tag);
// History commands: -1/-4 the visible sites, -2/-5 the visible selected ones, -3/-6 every site; the
// first three load, the others pack.
MonitorTagSites HistorySitesOfTag(int tag);
inline bool HistoryTagLoadsOnly(int tag) { return tag >= -3 && tag <= -1; }

// Threads of a multi-thread update from the settings' text: a whole number above 0, else 5.
int MonitorThreadCount(const QString &text);

} // namespace qx
