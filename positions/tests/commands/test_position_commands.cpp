// The position monitor's command states over the tree's rows: one table of row sets and what each
// enables.
#include "positions/commands/PositionCommandState.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Row = qx::PositionCommandRow;

// A compact tree: "S" a site row, "q" a query row; a following "*" selects it, "-" hides it.
std::vector<Row> Tree(const QStringList &rows)
{
    // The marks are looked for anywhere in the text, so their order is free. The fields are site,
    // visible and selected: "S-*" becomes true, false, true, and a plain "q" becomes false, true,
    // false.
    std::vector<Row> out;
    for (const QString &r : rows)
        out.push_back({r.startsWith(u'S'), !r.contains(u'-'), r.contains(u'*')});
    return out;
}

TEST(PositionCommands, EnableTable)
{
    // The focused value is an index into rows, with -1 for no focus; loaded tells whether the list
    // has been read.
    struct Case {
        const char *name;
        bool loaded;
        int focused;
        QStringList rows;
        QStringList enabled; // every other item is disabled
    };
    // Enabled as soon as the list is loaded, even with no rows; before that the table expects
    // nothing enabled.
    const QStringList always{"AddB", "ProxyListB", "N13", "N3"};
    // Enabled once a site row exists, even if the filter hides it, as the last case shows.
    const QStringList anySite{"U3", "N22", "U4", "UpdateOpt"};
    // The hidden case separates focus from selection. Row 0 is focused but not visible: URL1, DelB
    // and HistoryB stay on, while N11, U2, UpdateSel and N23 go off because no visible row is
    // selected.
    const std::vector<Case> cases{
        {"not loaded, empty", false, -1, {}, {}},
        {"loaded, empty", true, -1, {}, always},
        {"a site focused alone",
         true,
         0,
         {"S*", "q", "q"},
         always + anySite +
             QStringList{"URL1", "N14", "DelB", "N8", "AddQuery", "N11", "U2", "UpdateSel", "N23", "U1", "N24",
                         "HistoryB", "N20", "HistoryBQ", "N21", "GraphURL", "N27", "N29"}},
        {"a query focused alone",
         true,
         1,
         {"S", "q*", "q"},
         always + anySite +
             QStringList{"URL1", "N8", "AddQuery", "N9", "DelQuery", "N11", "N12", "U2", "UpdateSel", "N23", "U1",
                         "N24", "HistoryB", "N20", "HistoryBQ", "N21", "GraphURL", "N27"}},
        {"two queries selected",
         true,
         1,
         {"S", "q*", "q*"},
         always + anySite + QStringList{"N9", "DelQuery", "N11", "U2", "UpdateSel", "N23", "U1", "N24"}},
        {"selected rows all hidden by the filter",
         true,
         0,
         {"S-*", "q-", "S", "q"},
         always + anySite +
             QStringList{"URL1", "N14", "DelB", "N8", "AddQuery", "U1", "N24", "HistoryB", "N20", "HistoryBQ", "N21",
                         "GraphURL", "N27", "N29"}},
        {"sites without queries, nothing selected", true, -1, {"S", "S"}, always + anySite},
        {"every row hidden", true, -1, {"S-", "q-"}, always + anySite},
    };
    const QStringList items{"AddB", "URL1", "N14", "DelB", "N8", "AddQuery", "N9", "DelQuery", "N11", "N12",
                            "ProxyListB", "N13", "N3", "U1", "N24", "U2", "UpdateSel", "N23", "U3", "N22", "U4",
                            "UpdateOpt", "HistoryB", "N20", "HistoryBQ", "N21", "GraphURL", "N27", "N29"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto states = qx::PositionCommandStates({c.loaded, c.focused, Tree(c.rows)});
        // The lookup below yields false for an unknown key, so an item absent from the result
        // would pass as disabled; comparing the sizes catches that, and also an item added without
        // a place in this table.
        EXPECT_EQ(states.size(), items.size());
        for (const QString &item : items)
            EXPECT_EQ(states.value(item), c.enabled.contains(item)) << item.toStdString();
    }
}

TEST(PositionCommands, CountsTakeOnlyVisibleRowsOfTheirKind)
{
    // Of the seven rows, "S-*" and "q-*" are hidden and drop out. That leaves one selected site
    // and two selected queries, and in all two sites and three queries. The second argument
    // chooses sites when true and queries when false.
    const qx::PositionCommandInput in{true, 0, Tree({"S*", "q*", "q", "S-*", "q-*", "S", "q*"})};
    EXPECT_EQ(qx::PositionSelectedCount(in, true), 1);
    EXPECT_EQ(qx::PositionSelectedCount(in, false), 2);
    EXPECT_EQ(qx::PositionCountInSection(in, true), 2);
    EXPECT_EQ(qx::PositionCountInSection(in, false), 3);
}

} // namespace
