// Hints and completion lists from a real compile: word chains, lookup order, declaration texts, lists.
#include "CodeInfoTestUtil.h"
#include "script/codeinfo/CompletionFilter.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {
// Runs one GetHintData lookup and returns only its text. The column comes before the row here,
// while GetHintData takes the unit between them. A fresh THintGetDataParam is used for each call
// and copied whole into out, so no field of an earlier lookup can linger in the caller's variable.
QString hint(TCompileInfoClass &info, const QString &line, int column, int row, const QString &unit = QString(),
             THintGetDataParam *out = nullptr)
{
    THintGetDataParam a;
    info.GetHintData(line, column, a, unit, row);
    if (out) *out = a;
    return a.Text;
}

// Flattens each entry to "kind name declaration" so that a whole list can be compared at once. A
// declaration such as ": Integer;" brings its own separator and gives "var X: Integer;". A type's
// declaration is a bare word, so a blank is put in first, as in "type THostRec record".
QStringList names(const QList<TComplListItem> &list)
{
    QStringList n;
    for (const auto &e : list) n << e.KindWord + QLatin1Char(' ') + e.Name + (e.KindNo == TComplListItem::Type ? QStringLiteral(" ") : QString()) + e.Decl;
    return n;
}
} // namespace

TEST(CompileInfo, WordChains)
{
    // Positions count characters from 1: in "  a + b" position 4 is the blank after "a". The
    // forward flag marks the completion case, which ignores what stands right of the caret;
    // without it the whole word under the position is taken.
    struct Case { const char *line; int pos; bool forward; const char *chain; } cases[] = {
        {"  x := Obj.Items.Count;", 13, false, "Obj.Items"},      // inside "Items": the whole word, then leftwards
        {"  x := Obj.Items.Count;", 8, false, "Obj"},
        {"  Foo(a).Bar", 12, false, "a.Bar"},                     // ")" is passed over
        {"  L.A.", 6, true, "L.A"},                               // completion: left of the caret only, trailing "." dropped
        {".x", 2, false, "x"},
        {"", 1, false, ""},
        {"  a + b", 4, false, "a"},                                 // a blank: the walk left finds the word before
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCompileInfoClass::GetWordAtPosition(QString::fromUtf8(c.line), c.pos, c.forward).toStdString(), c.chain)
            << c.line << " @" << c.pos;
}

TEST(CompileInfo, HintLookupOrderAndTexts)
{
    TCompileInfoClass info;
    // An empty text means the compile went through. ASSERT is used because every lookup below
    // needs the compiled snapshot.
    ASSERT_EQ(test::CompileInto(info).toStdString(), "");
    // The row decides which locals are in sight. Rows 20 and 21 lie in Sum, row 30 lies in Show,
    // and row 40 lies outside both, so only globals and their members answer there. The column
    // must fall inside the word meant: column 5 of "L.A.X" is the X, so the hint describes the
    // last member of the chain.
    struct Case { const char *line; int col; int row; const char *text; } cases[] = {
        {"CMax", 1, 40, "const CMax: Integer"},
        {"P", 1, 40, "var P: TPoint"},
        {"Tmp", 2, 20, "var Tmp: Integer"},                 // a local inside its routine's rows
        {"Tmp", 2, 40, ""},                                 // ... and nowhere else
        {"A", 1, 21, "const A: Integer"},                   // value parameter
        {"B", 1, 21, "var B: Integer"},                     // by reference
        {"Result", 3, 21, "var Result: Integer"},
        {"Sum", 1, 40, "function Sum(const A: Integer; var B: Integer): Integer;"},
        {"Show", 1, 40, "procedure Show(const S: string);"},
        {"HostLen", 1, 40, "function HostLen(const S: string): Integer;"},
        {"TPoint", 1, 40, "type TPoint: record"},
        {"THostObj", 1, 40, "type THostObj: class(THostBase)"},
        {"TArr", 1, 40, "type TArr: array of string"},
        {"TSArr", 1, 40, "type TSArr: array [1..5] of Integer"},
        {"TColorE", 1, 40, "type TColorE: cRed..cBlue"},
        {"TSetE", 1, 40, "type TSetE: set of TColorE"},
        {"TFn", 1, 40, "type TFn: function (const S: string): Integer"},
        {"TPr", 1, 40, "type TPr: procedure "},
        {"L.A.X", 5, 40, "var TPoint.X: Integer"},             // record chain
        {"MakeLine.B", 10, 40, "var TLine.B: TPoint"},         // a function's result
        {"G.Items", 3, 40, "property THostObj.Items[const Index: Integer]: string"},
        {"G.Clear", 3, 40, "procedure THostBase.Clear"},      // an ancestor's member
        {"G.Origin.Top", 10, 40, "var THostRec.Top: Integer"},
        {"G.Create", 3, 40, "constructor THostObj.Create(const Owner: THostBase)"},
        {"G.Nothing", 3, 40, ""},
        {"Q.X", 3, 30, "var TPoint.X: Integer"},              // a local's record
    };
    for (const Case &c : cases) {
        // The last answer is remembered by chain and unit, not by row. Without this call the
        // second "Tmp" case, at row 40, would repeat the text found at row 20 instead of coming
        // back empty.
        info.ForgetLastHint();
        EXPECT_EQ(hint(info, QString::fromUtf8(c.line), c.col, c.row).toStdString(), c.text) << c.line;
    }
    THintGetDataParam a;
    info.ForgetLastHint();
    // "P" is declared in the script's own source, so its hint also carries a place to jump to.
    // Only a positive position is asked for, so the shared test source can be edited without
    // breaking this check.
    hint(info, QStringLiteral("P"), 1, 40, QString(), &a);
    EXPECT_TRUE(a.WithPlace);
    EXPECT_GT(a.Position, 0);
    hint(info, QStringLiteral("HostLen"), 1, 40, QString(), &a);
    EXPECT_EQ(a.UnitName.toStdString(), "SYSTEM");
    EXPECT_FALSE(a.WithPlace);   // a host function has no place in a file
}

TEST(CompileInfo, UnitHintsAndTheOneEntryCache)
{
    TCompileInfoClass info;
    ASSERT_EQ(test::CompileInto(info).toStdString(), "");
    // The using unit is given once in lower and once in upper case, and is asked for below as
    // "Main" and "MAIN". All spellings have to reach the same uses list.
    info.AddNewUsesList(QStringLiteral("main"), QStringLiteral("HELPER"));
    info.AddNewUsesList(QStringLiteral("MAIN"), QStringLiteral("GONE"));
    // The check answers with a path when the unit's file exists and with an empty string when it
    // doesn't, which selects between the two hint texts below. It compares with "HELPER", so the
    // name must arrive in upper case although the source line says "Helper".
    info.SetUnitFileCheck([](const QString &n) { return n == QLatin1String("HELPER") ? QStringLiteral("/u/helper.pas") : QString(); });
    EXPECT_TRUE(info.IdentifierIsUnitName(QStringLiteral("helper"), QStringLiteral("Main")));
    // The relation belongs to the using unit: with an empty unit name, "helper" is no known unit.
    EXPECT_FALSE(info.IdentifierIsUnitName(QStringLiteral("helper"), QString()));
    // Column 7 falls on the "e" of "Helper". The text is built from the unit's name plus ".pas";
    // the folder returned by the check does not appear in it.
    EXPECT_EQ(hint(info, QStringLiteral("uses Helper;"), 7, 1, QStringLiteral("MAIN")).toStdString(), "Unit HELPER in HELPER.pas");
    EXPECT_EQ(hint(info, QStringLiteral("uses Gone;"), 7, 1, QStringLiteral("MAIN")).toStdString(), "Unit GONE.pas NOT FOUND!");
    // the same chain in the same unit answers from the cache, even where the row would change the answer
    EXPECT_EQ(hint(info, QStringLiteral("Tmp"), 1, 20).toStdString(), "var Tmp: Integer");
    // Row 40 is outside Sum, so a fresh lookup would find nothing. The call before it must stay
    // directly in front, because the cache holds a single entry and another chain in between would
    // replace it.
    EXPECT_EQ(hint(info, QStringLiteral("Tmp"), 1, 40).toStdString(), "var Tmp: Integer");
    // a new snapshot forgets it
    ASSERT_EQ(test::CompileInto(info).toStdString(), "");
    // Same question as above, now answered by a real lookup because the compile dropped the
    // remembered hint.
    EXPECT_EQ(hint(info, QStringLiteral("Tmp"), 1, 40).toStdString(), "");
    // the uses relations were cleaned up by the compile
    EXPECT_FALSE(info.IdentifierIsUnitName(QStringLiteral("helper"), QStringLiteral("MAIN")));
}

TEST(CompileInfo, CompletionLists)
{
    TCompileInfoClass info;
    ASSERT_EQ(test::CompileInto(info).toStdString(), "");
    QList<TComplListItem> list;
    // The chain at the column is resolved to its type, and the members of that type are listed.
    // "P" is a TPoint, which gives X and Y; "L.A" below reaches a TPoint through a record field
    // and so gives two entries as well.
    ASSERT_TRUE(info.LinkedParams(QStringLiteral("  P"), 3, QString(), 40, list));
    EXPECT_EQ(names(list), QStringList({"var X: Integer;", "var Y: Integer;"}));
    ASSERT_TRUE(info.LinkedParams(QStringLiteral("  L.A"), 5, QString(), 40, list));
    EXPECT_EQ(list.size(), 2);
    // the ancestor's members first, then the class's own: properties, constructors, methods
    ASSERT_TRUE(info.LinkedParams(QStringLiteral("G"), 1, QString(), 40, list));
    // The order is part of the check. Count and Clear come from THostBase and stand before
    // everything THostObj declares itself, and within the own part Items and Origin precede Create
    // and Add.
    EXPECT_EQ(names(list), QStringList({"property Count: Integer;", "procedure Clear;", "property Items[const Index: Integer]: string;",
                                        "property Origin: THostRec;", "constructor Create(const Owner: THostBase);",
                                        "function Add(const S: string): Integer;"}));
    EXPECT_EQ(list.last().KindNo, TComplListItem::Function);
    EXPECT_EQ(list.last().Last, -1);
    // The chain may pass through a property: Origin is of type THostRec, so that record's two
    // members are listed.
    EXPECT_TRUE(info.LinkedParams(QStringLiteral("G.Origin"), 8, QString(), 40, list));
    EXPECT_EQ(list.size(), 2);
    EXPECT_TRUE(info.LinkedParams(QStringLiteral("Q"), 1, QString(), 30, list));   // a local inside Show
    EXPECT_FALSE(info.LinkedParams(QStringLiteral("Q"), 1, QString(), 40, list));  // ... not outside it
    // A constant of a simple type resolves but has nothing to list. That gives false, unlike the
    // known but empty unit further down, which gives true with an empty list.
    EXPECT_FALSE(info.LinkedParams(QStringLiteral("CMax"), 4, QString(), 40, list));
    EXPECT_FALSE(info.LinkedParams(QStringLiteral("Tmp"), 3, QString(), 20, list)); // an Integer has no members
    // a unit name alone lists that unit's globals; a unit nothing declares gives nothing
    info.AddNewUsesList(QString(), QStringLiteral("SYSTEM"));
    info.AddNewUsesList(QString(), QStringLiteral("UNUSED"));
    QString unit;
    // The last argument receives the unit's name in upper case, whatever the spelling in the
    // source line.
    ASSERT_TRUE(info.LinkedParams(QStringLiteral("System"), 6, QString(), 40, list, &unit));
    EXPECT_EQ(unit.toStdString(), "SYSTEM");
    EXPECT_EQ(names(list), QStringList({"function HostLen(const S: string): Integer;", "type THostRec record", "type THostBase class",
                                        "type THostObj class(THostBase)"}));
    ASSERT_TRUE(info.LinkedParams(QStringLiteral("Unused"), 6, QString(), 40, list));
    EXPECT_TRUE(list.isEmpty());
    // G is not among the globals listed for SYSTEM above, yet the six members of its class come
    // back. The prefix is therefore removed before the lookup and does not restrict it to that
    // unit.
    ASSERT_TRUE(info.LinkedParams(QStringLiteral("System.G"), 8, QString(), 40, list));   // unit prefix dropped
    EXPECT_EQ(list.size(), 6);
    const QString main;
    const QList<TComplListItem> all = info.AllParametersList(&main);
    ASSERT_FALSE(all.isEmpty());
    // Enumeration elements are offered as constants of their own: cRed carries its type TColorE as
    // its declaration. Comparing a whole item covers the kind word, name, declaration and kind
    // number together.
    EXPECT_EQ(all.first(), (TComplListItem{QStringLiteral("constant"), QStringLiteral("cRed"), QStringLiteral(": TColorE;"), TComplListItem::Constant}));
}

TEST(CompileInfo, FilteringPlacementAndHistories)
{
    // Only the names matter to the filter. "Count" stands before "Co" on purpose, so that the
    // first match and the exact match are different entries.
    const QList<TComplListItem> list = {{"var", "Count", "", 1}, {"var", "Co", "", 1}, {"var", "Add", "", 1}};
    // The prefix is the unfinished word at the end of the line, in upper case. Right after a dot
    // it is empty, which leaves the full list visible.
    EXPECT_EQ(CompletionPrefix(QStringLiteral("  x := L.co")).toStdString(), "CO");
    EXPECT_EQ(CompletionPrefix(QStringLiteral("L.")).toStdString(), "");
    TComplFilter f = FilterComplList(list, QStringLiteral("co"));
    // The visible flags run parallel to the list, one for each entry, so selected is an index into
    // the unfiltered list.
    EXPECT_EQ(f.visible, QList<bool>({true, true, false}));
    EXPECT_EQ(f.selected, 1);   // the exact name wins over the first match
    f = FilterComplList(list, QStringLiteral("cou"));
    EXPECT_EQ(f.selected, 0);
    f = FilterComplList(list, QString());
    EXPECT_EQ(f.visible, QList<bool>({true, true, true}));
    f = FilterComplList(list, QStringLiteral("z"));
    // When nothing matches, no entry is selected, and -1 must not be used as an index.
    EXPECT_EQ(f.selected, -1);

    const QRect screen(0, 0, 1000, 800);
    // The arguments are the wanted corner, the list's size, the screen and the line height. Here
    // 100 + 373 and 100 + 212 both fit, so the corner stays. At x = 700 the right side would reach
    // 1073, so the list moves to 700 - 373 = 327. At y = 600 the bottom would reach 812, so it
    // moves to 600 - 16 - 212 = 372.
    EXPECT_EQ(CompletionListPlace({100, 100}, {373, 212}, screen, 16), QPoint(100, 100));
    EXPECT_EQ(CompletionListPlace({700, 100}, {373, 212}, screen, 16), QPoint(327, 100));   // left of the caret
    EXPECT_EQ(CompletionListPlace({100, 600}, {373, 212}, screen, 16), QPoint(100, 372));   // above the caret line
    // A second screen starting at x = 1000: the right side at 1573 is inside its edge at 2000. The
    // limit is therefore the screen's edge, not its width.
    EXPECT_EQ(CompletionListPlace({1200, 500}, {373, 212}, QRect(1000, 0, 1000, 800), 16), QPoint(1200, 500));

    QStringList h;
    // Sixteen entries go into a history that keeps fifteen. The newest is put in front, so "1"
    // drops off the end and "2" becomes the last.
    for (int i = 1; i <= 16; ++i) PushHistory(h, QString::number(i));
    EXPECT_EQ(h.size(), 15);
    EXPECT_EQ(h.first(), QStringLiteral("16"));
    EXPECT_EQ(h.last(), QStringLiteral("2"));   // the oldest left
    // A text already in the list moves to the front instead of being added twice, so the size
    // stays at fifteen.
    PushHistory(h, QStringLiteral("9"));
    EXPECT_EQ(h.size(), 15);
    EXPECT_EQ(h.first(), QStringLiteral("9"));
    EXPECT_EQ(h.count(QStringLiteral("9")), 1);
    // An empty text is ignored and the front entry stays.
    PushHistory(h, QString());
    EXPECT_EQ(h.first(), QStringLiteral("9"));
}
