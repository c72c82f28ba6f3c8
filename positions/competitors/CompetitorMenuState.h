#pragma once
// Which items of the competitor search's row menu are enabled, from what the tree shows: one pure
// function the window applies when the menu opens and when the main window's engine group asks.
#include <QHash>
#include <QString>

namespace qx {

enum class CompetitorRowKind { None, Engine, Result };
enum class CompetitorSelection { Empty, OnlyResults, OnlyEngines, Mixed };

struct CompetitorMenuInput {
    bool idle = true;                              // the Execute button is enabled
    CompetitorRowKind focused = CompetitorRowKind::None;
    int selectedCount = 0;
    CompetitorSelection selection = CompetitorSelection::Empty;
    bool engineAbove = false, engineBelow = false; // another engine row above / below the focused one
    bool queryLinkEmpty = true;                    // the focused engine's last query link
};

// Item name ("N1" ... "N34") -> enabled.
QHash<QString, bool> CompetitorMenuStates(const CompetitorMenuInput &in);

} // namespace qx
