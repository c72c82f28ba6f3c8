// Which row-menu items of the competitor search are enabled.
#include "positions/competitors/CompetitorMenuState.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

TEST(CompetitorMenu, EnableTable)
{
    using K = CompetitorRowKind;
    using S = CompetitorSelection;
    // Each case lists the enabled items in full, so a new item has to be added both here and to
    // the list of all items below. The running case repeats the input of the second case with just
    // the first flag turned off, and sixteen enabled items shrink to two. In the same way the
    // mixed case differs from the two-engine case in the selection alone, which turns off N15 and
    // N32.
    struct Case {
        const char *what;
        CompetitorMenuInput in;
        QStringList on; // every other item of the list below is off
    } cases[] = {
        {"idle, nothing focused", {true, K::None, 0, S::Empty, false, false, true}, {"N1", "N33", "N22", "N23", "N31", "N34"}},
        {"one engine in the middle, a query link",
         {true, K::Engine, 1, S::OnlyEngines, true, true, false},
         {"N1", "N16", "N33", "N4", "N18", "N19", "N20", "N15", "N22", "N23", "N25", "N26", "N31", "N32", "N34", "N13"}},
        {"the first engine cannot move up",
         {true, K::Engine, 1, S::OnlyEngines, false, true, true},
         {"N1", "N16", "N33", "N4", "N18", "N15", "N22", "N23", "N26", "N31", "N32", "N34", "N13"}},
        {"two engines: no single-engine items, both deleted at once",
         {true, K::Engine, 2, S::OnlyEngines, true, true, true}, {"N1", "N33", "N15", "N22", "N23", "N31", "N32", "N34"}},
        {"only results", {true, K::Result, 2, S::OnlyResults, false, false, true},
         {"N1", "N33", "N22", "N23", "N28", "N29", "N31", "N34"}},
        {"mixed: no copy, no exports", {true, K::Engine, 2, S::Mixed, true, true, true}, {"N1", "N33", "N22", "N23", "N31", "N34"}},
        {"running: only the check item and the proxies", {false, K::Engine, 1, S::OnlyEngines, true, true, false}, {"N33", "N34"}},
    };
    // Items that no case could enable would not be noticed without being named here; the loop goes
    // over this list and not over the keys returned.
    const QStringList all = {"N1", "N16", "N33", "N4", "N18", "N19", "N20", "N15", "N22", "N23",
                             "N25", "N26", "N28", "N29", "N31", "N32", "N34", "N13"};
    for (const Case &c : cases) {
        // Looking up a missing key gives false, so an item left out of the returned table counts
        // as off.
        const QHash<QString, bool> s = CompetitorMenuStates(c.in);
        for (const QString &item : all)
            EXPECT_EQ(s.value(item), c.on.contains(item)) << c.what << " " << item.toStdString();
    }
}

} // namespace
