// The base classes TPersistent and TComponent: ownership, names, lookups and Assign.
#include "StockTestUtil.h"

namespace {

// Components counts from 0, and FindComponent ignores case, so 'second' finds 'Second' and its Tag
// of 42. Freeing a takes it out of the owner's list, and b moves from index 1 to 0. Freeing the
// owner frees b too; touching b afterwards must surface as a script exception.
TEST(StockSystemClasses, OwnerKeepsFindsAndFreesItsComponents)
{
    EXPECT_EQ(Output(QStringLiteral(
        "uses Classes, SysUtils;\nvar owner, a, b: TComponent;\nbegin\n"
        "  owner := TComponent.Create(nil);\n  a := TComponent.Create(owner);\n  b := TComponent.Create(owner);\n"
        "  a.Name := 'First';\n  b.Name := 'Second';\n  b.Tag := 42;\n"
        "  Writeln(IntToStr(owner.ComponentCount) + ' ' + owner.Components[1].Name + ' ' + IntToStr(owner.FindComponent('second').Tag));\n"
        "  if owner.FindComponent('none') = nil then Writeln('not found');\n"
        "  if a.Owner = owner then Writeln('owned');\n"
        "  try a.Name := '1bad'; except on E: EComponentError do Writeln(E.Message); end;\n"
        "  try Writeln(owner.Components[2].Name); except on E: EListError do Writeln(E.ClassName); end;\n"
        "  a.Free;\n  Writeln(IntToStr(owner.ComponentCount) + ' ' + owner.Components[0].Name);\n"
        "  owner.Free;\n"
        "  try Writeln(b.Name); except on E: EAccessViolation do Writeln('freed with its owner'); end;\nend.")),
        "2 Second 42\nnot found\nowned\n\"1bad\" is not a valid component name\nEListError\n1 Second\nfreed with its owner\n");
}

// p is declared as TPersistent but holds a TStringList, so the call must dispatch on the object's
// real class to copy the item. TComponent cannot take a string list, so the call raises
// EConvertError, naming the source class first and the target second; a nil source is named as
// 'nil'.
TEST(StockSystemClasses, AssignTakesTheDescendantsOwnVersion)
{
    EXPECT_EQ(Output(QStringLiteral(
        "uses Classes, SysUtils;\nvar p: TPersistent; l, m: TStringList; c: TComponent;\nbegin\n"
        "  l := TStringList.Create;\n  l.Add('x');\n  m := TStringList.Create;\n"
        "  p := m;\n  p.Assign(l);\n  Writeln(IntToStr(m.Count) + ' ' + m[0]);\n"
        "  c := TComponent.Create(nil);\n"
        "  try c.Assign(l); except on E: EConvertError do Writeln(E.Message); end;\n"
        "  try c.Assign(nil); except on E: EConvertError do Writeln(E.Message); end;\nend.")),
        "1 x\nCannot assign a TStringList to a TComponent\nCannot assign a nil to a TComponent\n");
}

} // namespace
