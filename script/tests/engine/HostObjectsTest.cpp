// Host classes bound as tables, and the checks behind Self: freed objects, borrowed objects whose
// owner is gone and objects of another native type raise "Access violation".
#include "EngineTestUtil.h"
#include "script/engine/HostBinding.h"
#include <gtest/gtest.h>

namespace {

using namespace pscript;

// A list the script fills through bound members. With m_sorted on, the names stay in order because
// setSorted sorts what is already there and add sorts again after its append.
struct NameList {
    QStringList names;
    bool m_sorted = false;
    int tag = 0;
    void add(const QString &s) { names << s; if (m_sorted) names.sort(); }
    int count() const { return int(names.size()); }
    // QStringList::value answers an out-of-range index with an empty string, so a bad index from a
    // script does not trip an assertion here.
    QString get(int i) const { return names.value(i); }
    bool sorted() const { return m_sorted; }
    void setSorted(bool on) { m_sorted = on; if (on) names.sort(); }
    // The conversion to double comes before the division, so 5 gives 2.5 and not 2.
    double half(int64_t n) const { return double(n) / 2; }
};

// Shares no base with NameList, which makes it the wrong native type for the Impostor routine.
struct Other { int x = 0; };

// The unit: TNameList bound as a table, a list the host keeps (borrowed, its owner can go away) and
// a routine that wraps something that is no NameList as a TNameList.
void registerUnit(ScriptEngine &e, std::shared_ptr<NameList> &hostList)
{
    // The handler and the routines hold the caller's shared_ptr by reference, so it has to outlive
    // the run, and a reset inside the script empties the test's own pointer.
    e.setUnitRegisterHandler([&hostList](ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("SYSTEM")) return false;
        ClassInfo *cls = ClassBinding<NameList>(eng, eng.registerClass(QStringLiteral("TNameList"), QStringLiteral("TObject")))
                             .constructor(QStringLiteral("constructor Create;"))
                             .method(QStringLiteral("procedure Add(const S: string);"), &NameList::add)
                             .method(QStringLiteral("function Count: Integer;"), &NameList::count)
                             .method(QStringLiteral("function Get(I: Integer): string;"), &NameList::get)
                             .method(QStringLiteral("function Half(N: Int64): Double;"), &NameList::half)
                             .property(QStringLiteral("Sorted: Boolean"), &NameList::sorted, &NameList::setSorted)
                             .field(QStringLiteral("Tag: Integer"), &NameList::tag)
                             .classInfo();
        EXPECT_TRUE(eng.registerFunction(QStringLiteral("function HostList: TNameList;"), [cls, &hostList](NativeCall &c) {
            // The script gets the raw pointer plus a weak_ptr that does not keep the list alive.
            // Once hostList is reset the weak_ptr expires, which is how a later use can tell that
            // the owner is gone.
            c.result() = wrapBorrowed(cls, hostList.get(), std::weak_ptr<const void>(hostList));
        }));
        EXPECT_TRUE(eng.registerFunction(QStringLiteral("procedure DropHostList;"), [&hostList](NativeCall &) { hostList.reset(); }));
        // The class info says TNameList while the pointer is an Other, so the declared class and
        // the native type disagree on purpose.
        EXPECT_TRUE(eng.registerFunction(QStringLiteral("function Impostor: TNameList;"), [cls](NativeCall &c) { c.result() = wrapOwned(cls, new Other); }));
        return true;
    });
}

ScriptRun run(const QString &body, std::shared_ptr<NameList> &hostList)
{
    return RunScript(QStringLiteral("var l: TNameList;\nbegin\n") + body + QStringLiteral("\nend."), {},
                     [&](ScriptEngine &e) { registerUnit(e, hostList); });
}

TEST(HostObjects, AClassBoundAsATableConvertsArgumentsAndResults)
{
    auto hostList = std::make_shared<NameList>();
    // Sorting turns b, a into a, b, and the later Add('c') keeps the order. Count is therefore 3,
    // Get(0) and Get(2) print a and c, and Half(5) prints 2.5.
    const ScriptRun r = run(QStringLiteral(
        "  l := TNameList.Create;\n  l.Add('b'); l.Add('a'); l.Sorted := True; l.Add('c'); l.Tag := 7;\n"
        "  Writeln(l.Count, ' ', l.Get(0), l.Get(2), ' ', l.Sorted, ' ', l.Tag, ' ', FloatToStr(l.Half(5)));\n  l.Free;"), hostList);
    ASSERT_TRUE(r.ran) << r.messages.value(0).text.toStdString() << r.error.text.toStdString();
    EXPECT_EQ(r.output.toStdString(), "3 ac TRUE 7 2.5\n");
}

TEST(HostObjects, SelfIsCheckedBeforeTheMemberRuns)
{
    struct Case { const char *body; const char *text; };
    // The second case uses the object once before the drop, so the same variable works and then
    // fails. The third reads a field, which shows that the check covers more than method calls.
    const Case cases[] = {
        {"  l := TNameList.Create;\n  l.Free;\n  l.Add('x');", "Access violation: the object was freed"},
        {"  l := HostList;\n  l.Add('x');\n  DropHostList;\n  l.Add('y');", "Access violation: the object's owner was freed"},
        {"  l := HostList;\n  DropHostList;\n  Writeln(l.Tag);", "Access violation: the object's owner was freed"},
        {"  l := Impostor;\n  l.Add('x');", "Access violation: the object is no TNameList"},
    };
    for (const Case &c : cases) {
        // DropHostList empties the pointer, so the cases cannot share one list.
        auto hostList = std::make_shared<NameList>();
        const ScriptRun r = run(QString::fromLatin1(c.body), hostList);
        ASSERT_TRUE(r.compiled) << r.messages.value(0).text.toStdString();
        EXPECT_FALSE(r.ran) << c.body;
        EXPECT_EQ(r.error.text.toStdString(), c.text) << c.body;
        EXPECT_EQ(r.error.exceptionClass.toStdString(), "EAccessViolation") << c.body;
    }
    // a borrowed object is the host's: the script's Free leaves it alone
    auto hostList = std::make_shared<NameList>();
    const ScriptRun kept = run(QStringLiteral("  l := HostList;\n  l.Add('x');\n  l.Free;"), hostList);
    ASSERT_TRUE(kept.ran) << kept.error.text.toStdString();
    // Reading the list after the script's Free relies on the host still owning it; the x proves
    // that the Add reached this very object.
    EXPECT_EQ(hostList->names, QStringList{QStringLiteral("x")});
}

} // namespace
