#pragma once
// Which commands of the position monitor window are enabled, as a pure function of the load state, the
// focused row and the selected and visible rows. The window, its menus and the main window's menu group
// all read the same states.
#include <QHash>
#include <QString>
#include <vector>

namespace qx {

struct PositionCommandRow {
    bool site = true;      // a site row; false: a query row
    bool visible = true;   // the row and its site row are shown (not hidden by the section filter)
    bool selected = false;
};

struct PositionCommandInput {
    bool loaded = false;
    int focused = -1; // index into rows, -1 none
    std::vector<PositionCommandRow> rows;
};

// Selected, fully visible site rows (sites true) or query rows.
int PositionSelectedCount(const PositionCommandInput &in, bool sites);
// Fully visible site rows or query rows.
int PositionCountInSection(const PositionCommandInput &in, bool sites);

// The state of every command by its item name: AddB, URL1, N14, DelB, N8, AddQuery, N9, DelQuery, N11,
// N12 (its visibility), ProxyListB, N3, U1, U2, UpdateSel, U3, U4, UpdateOpt, HistoryB, HistoryBQ,
// GraphURL, N29, and the shortcut items that follow them (N13, N20, N21, N22, N23, N24, N27).
QHash<QString, bool> PositionCommandStates(const PositionCommandInput &in);

} // namespace qx
