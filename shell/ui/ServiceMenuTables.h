#pragma once
// The service menu groups as data: for every service type with commands in the main menu bar, its
// top-level items and, for each, the sub-items with their caption, tag, the rule that enables them and
// the window method a click runs (TServiceWindow::RunCommand(method, tag)).
#include <vector>

namespace qx::menus {

enum class Rule {
    Loaded,          // the window's load state is 2
    Always,          // enabled, and bound whatever happens
    Source,          // the window's item `source` is enabled
    SourceVisible,   // the window's item `source` is visible
    AsItem,          // the same state as the group's item `source` (computed before)
    ItemChecked,     // the group's item `source` is checked
    SubMenuNotEmpty, // the rebuilt sub-menu has entries
    Unchanged,       // the state stays; the click is bound whatever it is
    CopyAction,      // enabled state and caption copied from the window's action `source`
    Option,          // a menu-held option (checkable); no window method
};

struct Row {
    const char *item;
    const char16_t *caption;
    int tag = 0;
    Rule rule = Rule::Always;
    const char *source = nullptr;
    const char *method = nullptr;   // window method; null: none
    const char *builder = nullptr;  // sub-menu rebuilt by the window's builder at each opening
    int mode = 0;                   // the builder's mode
    const char *parent = nullptr;   // caption of the sub-menu the row sits in (null: the group item)
    const char *stepBefore = nullptr; // the window refreshes its states at this step before this row
    bool hidden = false;
};

struct Group {
    int type;
    const char *item;
    const char16_t *caption;
    bool loaded;                  // opened only for a window in load state 2
    const char *refreshStep;      // the window's refresh before the rows (null: none)
    std::vector<Row> rows;
};

// Every group item in menu-bar order.
const std::vector<Group> &Groups();
// The group item named `item`; null when none.
const Group *FindGroup(const char *item);

} // namespace qx::menus
