// The column dialog's rules: when OK may be pressed and which controls work, and what a changed type
// or parameter of an existing column does to its history.
#include "sitemonitor/view/ColumnDialogRules.h"

#include <gtest/gtest.h>

namespace {

// Starts from one input that passes and changes it case by case, so a failing case points at the
// rule behind its name.
TEST(ColumnDialogRules, OkNeedsATitleAnOperationAScriptAndSoundCaptions)
{
    struct Case {
        const char *name;
        qx::ColumnDialogInput in;
        bool ok;
    };
    // The fields in order are title, type, operation, script set, value caption, deviation
    // caption, margin and separator. Operation 5 needs no script, which is why false is acceptable
    // here.
    const qx::ColumnDialogInput good{"Index", 0, 5, false, "Value", "Deviation", "8", " \\ "};
    // Copies the good input and lets the lambda alter the copy, so no case affects another.
    auto with = [&](auto change) {
        qx::ColumnDialogInput in = good;
        change(in);
        return in;
    };
    // Captions and the title must hold more than blanks, while the separator may be blanks but not
    // empty. The margin has to be a whole number and may be negative: "-3" passes, "1.5" does not.
    // Operation 1 is the one that needs a script, and an address column needs only its title.
    const Case cases[] = {
        {"complete number column", good, true},
        {"blank title", with([](auto &in) { in.title = "   "; }), false},
        {"operation 0", with([](auto &in) { in.operation = 0; }), false},
        {"script not set", with([](auto &in) { in.operation = 1; }), false},
        {"script set", with([](auto &in) { in.operation = 1; in.scriptSet = true; }), true},
        {"blank value caption", with([](auto &in) { in.valueCaption = " "; }), false},
        {"blank deviation caption", with([](auto &in) { in.deviationCaption = ""; }), false},
        {"margin 1.5", with([](auto &in) { in.margin = "1.5"; }), false},
        {"margin abc", with([](auto &in) { in.margin = "abc"; }), false},
        {"margin -3", with([](auto &in) { in.margin = "-3"; }), true},
        {"empty separator", with([](auto &in) { in.separator = ""; }), false},
        {"separator of blanks", with([](auto &in) { in.separator = "  "; }), true},
        // A text column other than the expiry date ignores its (disabled) deviation controls.
        {"text column, margin 1.5", with([](auto &in) { in.type = 1; in.operation = 2; in.margin = "1.5"; }), true},
        {"expiry date, margin 1.5", with([](auto &in) { in.type = 1; in.operation = 3; in.margin = "1.5"; }), false},
        {"site address", with([](auto &in) { in.type = 2; in.operation = 0; in.valueCaption = ""; }), true},
        {"site address, blank title", with([](auto &in) { in.type = 2; in.title = ""; }), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qx::ColumnDialogStates(c.in).ok, c.ok) << c.name;
}

// One input is carried through number, text, expiry date and address, and the states are worked
// out anew after each change.
TEST(ColumnDialogRules, ControlsFollowTheTypeAndOperation)
{
    // Type 0 with operation 1, the only combination here that has the script control enabled.
    qx::ColumnDialogInput in{"T", 0, 1, true, "v", "d", "8", "\\"};
    auto s = qx::ColumnDialogStates(in);
    EXPECT_TRUE(s.script && s.deviation && s.inGraph && s.onceADay && s.operationList);
    in.type = 1;
    in.operation = 2;
    s = qx::ColumnDialogStates(in);
    // Negating the whole chain of ORs requires each of the controls to be off, not just one of
    // them.
    EXPECT_FALSE(s.script || s.deviation || s.inGraph);
    EXPECT_TRUE(s.onceADay && s.operationList && s.valueCaption && s.headerFont);
    in.operation = 3;
    // Among the text operations tried here, 3 (the expiry date) brings the deviation controls
    // back, where 2 had them disabled.
    EXPECT_TRUE(qx::ColumnDialogStates(in).deviation);
    in.type = 2;
    s = qx::ColumnDialogStates(in);
    EXPECT_FALSE(s.script || s.deviation || s.inGraph || s.onceADay || s.operationList || s.valueCaption || s.headerFont);
}

// A number column is compared by its stored action, a text column by its stored string action.
// Text with string action 3 and new operation 3 is unchanged, while new operation 2 asks and
// drops.
TEST(ColumnDialogRules, HistoryGoesOnlyWhenTheParameterChanges)
{
    struct Case {
        const char *name;
        int storedType, storedAction, storedStringAction, newType, newOperation;
        bool ask;
        // Which history is dropped: 0 none, 1 the numbers, 2 the texts. It follows the stored
        // type, so number to text gives 1 and text to number gives 2. An address column has no
        // history, so changing it neither asks nor drops.
        int drop;
    };
    const Case cases[] = {
        {"number, same parameter", 0, 5, 0, 0, 5, false, 0},
        {"number, other parameter", 0, 5, 0, 0, 6, true, 1},
        {"text, same parameter", 1, 0, 3, 1, 3, false, 0},
        {"text, other parameter", 1, 0, 3, 1, 2, true, 2},
        {"address stays address", 2, 0, 0, 2, 0, false, 0},
        {"number to text", 0, 5, 0, 1, 1, true, 1},
        {"text to number", 1, 0, 2, 0, 5, true, 2},
        {"number to address", 0, 5, 0, 2, 0, true, 1},
        {"address to number", 2, 0, 0, 0, 5, false, 0},
    };
    for (const Case &c : cases) {
        const qx::ColumnChange change =
            qx::ColumnChangeOf(c.storedType, c.storedAction, c.storedStringAction, c.newType, c.newOperation);
        EXPECT_EQ(change.ask, c.ask) << c.name;
        EXPECT_EQ(change.dropHistory, c.drop) << c.name;
    }
}

} // namespace
