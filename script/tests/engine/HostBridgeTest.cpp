// The bridge between a host and its scripts: declarations as the program's units write them, event
// properties calling script routines back, unit attribution, the host's compile errors, the lifetime
// of host objects and units prepared once per process.
#include "EngineTestUtil.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

using pscript::ClassInfo;
using pscript::HostCompileError;
using pscript::NativeCall;
using pscript::PreparedUnit;
using pscript::ScriptCallback;
using pscript::ScriptEngine;
using pscript::Value;

// A host object counting how many of its kind are alive, with an event and a list of values it keeps.
struct Source {
    // Counts constructions minus destructions over the whole process. The tests expect 0 after a
    // run, so an object left over by one test would also disturb the later ones.
    static int alive;
    // Adds up over all tests, so a test that checks it has to reset it first.
    static int freeCalls;
    // Empty until a script assigns OnFire, and empty again after it assigns nil.
    ScriptCallback onFire;
    std::vector<Value> kept;   // values the script hands over (may hold the object itself)
    Source *member = nullptr;  // handed out by a property, owned here
    // Set when the Member getter creates the object; it tells the destructor to delete it.
    bool ownsMember = false;
    Source() { ++alive; }
    // The script's value for `member` is wrapped without a deleter, so this is the one place that
    // deletes it.
    ~Source()
    {
        --alive;
        if (ownsMember) delete member;
    }
};
int Source::alive = 0;
int Source::freeCalls = 0;

// For methods and properties arg(0) is the object the script called on, so the declared parameters
// start at index 1.
Source *self(NativeCall &c) { return static_cast<Source *>(ScriptEngine::nativeObject(c.arg(0))); }

// The class as a host registers it; `cls` is kept for the constructor.
void registerSource(ScriptEngine &e)
{
    // Registered before the class because the OnFire property names this type in its declaration.
    e.registerType(QStringLiteral("TFireEvent"), QStringLiteral("procedure (Sender: TObject; const URL: string; var Count: Integer)"));
    ClassInfo *cls = e.registerClass(QStringLiteral("TSource"), QStringLiteral("TObject"));
    // The deleter passed to wrapObject makes the object the script's: it is destroyed on Free or,
    // at the latest, with the run.
    e.registerConstructor(cls, QStringLiteral("constructor Create;"), [cls](NativeCall &c) {
        c.result() = ScriptEngine::wrapObject(cls, new Source, [](void *p) { delete static_cast<Source *>(p); });
    });
    // The getter returns the stored routine as a script value, which is what lets
    // Assigned(s.OnFire) work. The setter turns the assigned value, @Handler or nil, into a
    // callback.
    e.registerProperty(cls, QStringLiteral("OnFire: TFireEvent"),
                       [](NativeCall &c) { c.result() = self(c)->onFire.procedure(); },
                       [](NativeCall &c) { self(c)->onFire = c.callback(c.arg(1)); });
    // Calls the event with the sender, the URL and a count of 1, and returns the count afterwards.
    // A handler that adds 41 gives 42; with no handler the result stays 1.
    e.registerMethod(cls, QStringLiteral("function Fire(const URL: string): Integer;"), [](NativeCall &c) {
        Value count = Value::fromInt(1);
        std::vector<Value> args(3);
        args[0] = c.arg(0);
        args[1] = Value::fromStr(c.toStr(1));
        // The third argument refers to the local `count`, which is how the script's var parameter
        // writes back. The reference is good only for the duration of this call.
        args[2].setRef(&count, nullptr);
        static_cast<void>(self(c)->onFire.call(args));   // an unset event does nothing
        c.setInt(count.i);
    });
    // A class may register its own Free. It just counts here and deletes nothing, because the
    // engine releases the object through the deleter.
    e.registerMethod(cls, QStringLiteral("procedure Free"), [](NativeCall &) { ++Source::freeCalls; });
    // Stores the script's value and not the bare pointer, so the host object holds a reference.
    // `b.Keep(b)` thereby makes a cycle.
    e.registerMethod(cls, QStringLiteral("procedure Keep(const V: TObject);"), [](NativeCall &c) { self(c)->kept.push_back(c.arg(1)); });
    // Creates the member on first read and wraps the same pointer on later reads, so two reads
    // have to compare equal in the script.
    e.registerProperty(cls, QStringLiteral("Member: TSource"), [cls](NativeCall &c) {
        Source *s = self(c);
        if (!s->member) { s->member = new Source; s->ownsMember = true; }
        c.result() = ScriptEngine::wrapObject(cls, s->member);   // the host keeps it
    }, nullptr);
    // Wraps a null pointer, which the script has to see as nil.
    e.registerFunction(QStringLiteral("function NoSource: TSource;"), [cls](NativeCall &c) { c.result() = ScriptEngine::wrapObject(cls, nullptr); });
    // Goes from the native pointer back to the script's value, to check that the engine finds the
    // object it already has instead of making a second one.
    e.registerFunction(QStringLiteral("function FindSource(const S: TSource): TSource;"),
                       [](NativeCall &c) { c.result() = ScriptEngine::findObject(ScriptEngine::nativeObject(c.arg(0))); });
    // Lets a script print the number of live objects at a chosen moment, which the test cannot do
    // from outside during the run.
    e.registerFunction(QStringLiteral("function LiveSources: Integer;"), [](NativeCall &c) { c.setInt(Source::alive); });
}

// Runs a script with TSource registered as part of SYSTEM, so it needs no uses clause. With `keep`
// set it adds KeepHandler, which copies an object's callback out to the test, where it outlives
// the engine.
ScriptRun RunWithSource(const QString &source, ScriptCallback *keep = nullptr)
{
    return RunScript(source, {}, [keep](ScriptEngine &e) {
        // `keep` is captured by value, since this handler is called during the compile, after the
        // setup function that installs it has returned.
        e.setUnitRegisterHandler([keep](ScriptEngine &eng, const QString &unit) {
            if (unit != QLatin1String("SYSTEM")) return false;
            registerSource(eng);
            if (keep)
                eng.registerFunction(QStringLiteral("procedure KeepHandler(const S: TSource);"), [keep](NativeCall &c) {
                    *keep = static_cast<Source *>(ScriptEngine::nativeObject(c.arg(0)))->onFire;
                });
            return true;
        });
    });
}

TEST(HostBridge, EventPropertyCallsTheScriptRoutineWithItsArguments)
{
    // Declared outside the run on purpose: it still holds the handler when the engine that could
    // run it is gone.
    ScriptCallback kept;
    const ScriptRun r = RunWithSource(QStringLiteral(
        "var s: TSource; n: Integer;\n"
        "procedure Handler(Sender: TObject; const URL: string; var Count: Integer);\nbegin\n"
        "  Writeln(Sender.ClassName + ' ' + URL + ' ' + IntToStr(Count));\n  Count := Count + 41;\nend;\n"
        "begin\n  s := TSource.Create;\n"
        "  Writeln(IntToStr(s.Fire('no handler yet')));\n"
        "  s.OnFire := @Handler;\n  if Assigned(s.OnFire) then Writeln('assigned');\n"
        "  n := s.Fire('http://a.example/');\n  Writeln(IntToStr(n));\n"
        "  KeepHandler(s);\n  s.OnFire := nil;\n  Writeln(IntToStr(s.Fire('cleared')));\nend."), &kept);
    ASSERT_TRUE(r.compiled) << r.messages.value(0).text.toStdString();
    ASSERT_TRUE(r.ran) << r.error.text.toStdString();
    // In order: Fire without a handler returns 1, the assigned handler sees the count 1 and makes
    // it 42, and after `OnFire := nil` Fire returns 1 again.
    EXPECT_EQ(r.output.toStdString(), "1\nassigned\nTSource http://a.example/ 1\n42\n1\n");
    // The copy still counts as set after the run. What changes is that call() now returns false,
    // before the empty arguments could matter.
    ASSERT_TRUE(kept.isSet());
    std::vector<Value> args(3);
    EXPECT_FALSE(kept.call(args)) << "a routine of a finished run is never called";
    EXPECT_EQ(Source::alive, 0);
}

TEST(HostBridge, ExceptionInAnEventRoutineReachesTheScriptThroughTheHostMethod)
{
    // The exception starts in a script routine, passes through the C++ body of Fire and is caught
    // by the script that called Fire. The text "bad x" also shows that the URL argument arrived.
    const ScriptRun r = RunWithSource(QStringLiteral(
        "var s: TSource;\n"
        "procedure Handler(Sender: TObject; const URL: string; var Count: Integer);\nbegin\n"
        "  raise Exception.Create('bad ' + URL);\nend;\n"
        "begin\n  s := TSource.Create;\n  s.OnFire := @Handler;\n"
        "  try s.Fire('x'); except on E: Exception do Writeln(E.Message); end;\nend."));
    ASSERT_TRUE(r.compiled) << r.messages.value(0).text.toStdString();
    ASSERT_TRUE(r.ran) << r.error.text.toStdString();
    EXPECT_EQ(r.output.toStdString(), "bad x\n");
}

TEST(HostBridge, HostObjectsAreReleasedAtFreeAtTheEndOfTheRunAndNeverTwice)
{
    // Static and shared by all tests in this file, so it starts from zero here.
    Source::freeCalls = 0;
    const ScriptRun r = RunWithSource(QStringLiteral(
        "var a, b, c, m: TSource;\nbegin\n"
        "  a := TSource.Create;\n  b := TSource.Create;\n  c := TSource.Create;\n"
        "  Writeln(IntToStr(LiveSources));\n"
        "  a.Free;\n  Writeln(IntToStr(LiveSources));\n"
        "  try a.Fire('after free'); except on E: EAccessViolation do Writeln(E.Message); end;\n"
        "  b.Keep(b);\n"                       // a cycle: b keeps itself alive
        "  m := c.Member;\n  m.Free;\n  m.Free;\n"   // the host owns the member: Free leaves it alone
        "  Writeln(IntToStr(LiveSources));\n  Writeln(IntToStr(c.Member.Fire('member')));\n"
        "  if NoSource = nil then Writeln('nil');\n"
        "  if (c.Member = c.Member) and (FindSource(c) = c) and (FindSource(c.Member) = c.Member) then Writeln('same objects');\n"
        "end."));
    ASSERT_TRUE(r.compiled) << r.messages.value(0).text.toStdString() << r.messages.value(0).row;
    ASSERT_TRUE(r.ran) << r.error.text.toStdString();
    // The live counts: 3 after the constructors, 2 once a is freed, then 3 again, because reading
    // c.Member creates one and the two m.Free calls do not remove it. The next 1 is Fire's result
    // on the member, which has no handler.
    EXPECT_EQ(r.output.toStdString(), "3\n2\nAccess violation: the object was freed\n3\n1\nnil\nsame objects\n");
    EXPECT_EQ(Source::alive, 0) << "the cycle and the member are gone with the run";
    EXPECT_EQ(Source::freeCalls, 1) << "the class's own Free runs once, for the script's object only";
}

TEST(HostBridge, ObjectMadeByAnAncestorsConstructorIsRefusedByHostMethods)
{
    // TObject.Create makes an object with no Source behind it, and the cast to TSource does not
    // check that. The call has to end in an exception the script can catch, before the host code
    // uses a native pointer that is not there.
    const ScriptRun r = RunWithSource(QStringLiteral(
        "var s: TSource; o: TObject;\nbegin\n  o := TObject.Create;\n  s := TSource(o);\n"
        "  try s.Fire('x'); except on E: Exception do Writeln(E.ClassName); end;\nend."));
    ASSERT_TRUE(r.compiled) << r.messages.value(0).text.toStdString() << r.messages.value(0).row;
    ASSERT_TRUE(r.ran) << r.error.text.toStdString();
    EXPECT_EQ(r.output.toStdString(), "EAccessViolation\n");
}

// Declarations as the program's own units write them, with C++ callables behind them.
TEST(HostBridge, DeclarationsAsTheUnitsWriteThem)
{
    // Logs the arguments as C++ receives them: key, identifier, then "+" or "-" for the Boolean.
    // The two calls give "kid-" and "abcid+".
    QStringList cache;
    const ScriptRun r = RunScript(QStringLiteral(
        "uses Web;\nvar v: string; cy: TCYData; m: TMatchList; r: TMetaRobots; i: Integer;\nbegin\n"
        "  if not GetFromCash('k', 'id', v, False) then Writeln('miss');\n"
        "  if GetFromCash('abc', 'id', v, True) then Writeln('hit ' + v);\n"
        "  cy := GetCy;\n  Writeln(IntToStr(cy.CY) + '/' + IntToStr(cy.Rank));\n"
        "  if preg_match_all('x', 'src', m, 3) then for i := 0 to High(m) do Writeln(m[i]);\n"
        "  r := Robots;\n  if (ikNOINDEX in r) and not (ikINDEX in r) then Writeln('noindex');\n"
        "  Writeln(IntToStr(ikSOCKS5Proxy) + ' ' + ExtractName('c:\\a\\b.txt'));\nend."),
        {}, [&](ScriptEngine &e) {
            e.setUnitRegisterHandler([&](ScriptEngine &eng, const QString &unit) {
                // SYSTEM is accepted without registering anything for it; other unknown units are
                // refused.
                if (unit != QLatin1String("WEB")) return unit == QLatin1String("SYSTEM");
                // The order of the names fixes their ordinals: ikNOFOLOW 0, ikNOINDEX 1, ikINDEX
                // 2, ikFOLOW 3. The Robots function below relies on them as bit numbers.
                eng.registerType(QStringLiteral("TMetaRobot"), QStringLiteral("(ikNOFOLOW,ikNOINDEX,ikINDEX,ikFOLOW)"));
                eng.registerType(QStringLiteral("TMetaRobots"), QStringLiteral("set of TMetaRobot"));
                // Procedural types are accepted with a closing semicolon, as here, and without
                // one, as in the next declaration.
                eng.registerType(QStringLiteral("TStartEvent"), QStringLiteral("procedure (Sender: TObject; const URL: string);"));
                eng.registerType(QStringLiteral("TFinishEvent"), QStringLiteral("procedure (Sender: TObject; const URL,status: string)"));
                eng.registerType(QStringLiteral("TCYData"), QStringLiteral("record CY: Int64; Rank: Integer; end;"));
                eng.registerType(QStringLiteral("TMatchList"), QStringLiteral("array of string"));
                eng.registerType(QStringLiteral("TFileName"), QStringLiteral("string"));
                // The constants get 0, 1 and 2 in list order, so the script prints 2 for
                // ikSOCKS5Proxy.
                for (int n = 0; n < 3; ++n)
                    eng.registerConstant(QStringList{"ikHttpProxy", "ikSOCKS4Proxy", "ikSOCKS5Proxy"}[n], QStringLiteral("Integer"), Value::fromInt(n));
                eng.registerFunction(QStringLiteral("function GetFromCash(const Md5Data, Identifier: string; var Value: string; const AsLongString: boolean): boolean;"),
                                     [&](NativeCall &c) {
                                         // Names that share one type in a declaration are still
                                         // separate arguments: Md5Data is 0, Identifier 1, Value 2
                                         // and AsLongString 3.
                                         cache << c.toStr(0) + c.toStr(1) + (c.toBool(3) ? "+" : "-");
                                         const bool hit = c.toStr(0) == QLatin1String("abc");
                                         // Argument 2 is a var parameter, so this writes the
                                         // script's own variable. On a miss it is left as it was.
                                         if (hit) c.arg(2).setStr(QStringLiteral("cached"));
                                         c.setBool(hit);
                                     });
                eng.registerFunction(QStringLiteral("function GetCy: TCYData;"), [](NativeCall &c) {
                    Value &rec = c.result();   // a record arrives as its cells, in field order
                    auto *a = static_cast<pscript::ArrayObj *>(rec.h);
                    // 2 to the power of 40 is 1099511627776, too large for 32 bits, so the printed
                    // value shows that an Int64 field keeps its full width.
                    a->cells()[0].setInt(int64_t(1) << 40);
                    a->cells()[1].setInt(7);
                });
                eng.registerFunction(QStringLiteral("function preg_match_all(const ext, sourcestr: string; var match: TMatchList; const count: integer): boolean;"),
                                     [](NativeCall &c) {
                                         // Builds an array as long as the count argument and puts
                                         // it into the script's variable: a count of 3 gives m0,
                                         // m1 and m2, the elements the script then lists.
                                         auto *a = new pscript::ArrayObj(size_t(c.toInt(3)));
                                         for (size_t k = 0; k < a->size(); ++k) a->cells()[k].setStr(QStringLiteral("m%1").arg(k));
                                         c.arg(2).setHeap(a);
                                         c.setBool(true);
                                     });
                eng.registerFunction(QStringLiteral("function Robots: TMetaRobots;"), [](NativeCall &c) {
                    // A set is four 64-bit words, with bit n standing for the element of ordinal
                    // n. Bits 0 and 1 give the value 3 in the first word.
                    const uint64_t w[4] = {1u << 1 | 1u << 0, 0, 0, 0};   // ikNOFOLOW, ikNOINDEX
                    c.result().setSet(w);
                });
                // Takes the part after the last backslash, so c:\a\b.txt becomes b.txt. The
                // declaration uses the registered alias TFileName, which passes as a string.
                eng.registerFunction(QStringLiteral("function ExtractName(const FileName: TFileName): TFileName;"),
                                     [](NativeCall &c) { c.setStr(c.toStr(0).section(QLatin1Char('\\'), -1)); });
                return true;
            });
        });
    ASSERT_TRUE(r.compiled) << r.messages.value(0).text.toStdString();
    ASSERT_TRUE(r.ran) << r.error.text.toStdString();
    EXPECT_EQ(r.output.toStdString(), "miss\nhit cached\n1099511627776/7\nm0\nm1\nm2\nnoindex\n2 b.txt\n");
    EXPECT_EQ(cache, QStringList({"kid-", "abcid+"}));
}

TEST(HostBridge, ClassesThatNameEachOtherAreDeclaredBeforeTheirMembers)
{
    const ScriptRun r = RunScript(QStringLiteral(
        "var x: TLinkExtractorEx; e: TLinkExElement;\nbegin\n"
        "  x := TLinkExtractorEx.Create('<a href=1>');\n  e := TLinkExElement.Create(x, 'a');\n"
        "  Writeln(e.Owner.Source + ' ' + x.Items[0].Name);\nend."),
        {}, [](ScriptEngine &e) {
            e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) {
                if (unit != QLatin1String("SYSTEM")) return false;
                // Both classes are registered before any member, because each one's members name
                // the other: Items returns a TLinkExElement, and that class's constructor takes a
                // TLinkExtractorEx.
                ClassInfo *ex = eng.registerClass(QStringLiteral("TLinkExtractorEx"), QStringLiteral("TObject"));
                ClassInfo *el = eng.registerClass(QStringLiteral("TLinkExElement"), QStringLiteral("TObject"));
                struct Ex { QString source; };
                // Holds the owner as a script value, so the element keeps a reference to its
                // extractor and Owner can hand the same object back.
                struct El { Value owner; QString name; };
                eng.registerConstructor(ex, QStringLiteral("constructor Create(const value: string)"), [ex](NativeCall &c) {
                    c.result() = ScriptEngine::wrapObject(ex, new Ex{c.toStr(0)}, [](void *p) { delete static_cast<Ex *>(p); });
                });
                eng.registerProperty(ex, QStringLiteral("Source: string"),
                                     [](NativeCall &c) { c.setStr(static_cast<Ex *>(ScriptEngine::nativeObject(c.arg(0)))->source); }, nullptr);
                // Makes a new element on each read. In an indexed property arg(0) is the object
                // and arg(1) the index, so Items[0] is named "item0".
                eng.registerProperty(ex, QStringLiteral("Items[Index: LongInt]: TLinkExElement"), [el](NativeCall &c) {
                    c.result() = ScriptEngine::wrapObject(el, new El{c.arg(0), QStringLiteral("item%1").arg(c.toInt(1))},
                                                          [](void *p) { delete static_cast<El *>(p); });
                }, nullptr);
                // A constructor has no object yet, so its arguments start at 0: the sender is
                // arg(0) and sData arg(1), one lower than in a method.
                eng.registerConstructor(el, QStringLiteral("constructor Create(sender: TLinkExtractorEx; const sData: string)"), [el](NativeCall &c) {
                    c.result() = ScriptEngine::wrapObject(el, new El{c.arg(0), c.toStr(1)}, [](void *p) { delete static_cast<El *>(p); });
                });
                eng.registerProperty(el, QStringLiteral("Owner: TLinkExtractorEx"),
                                     [](NativeCall &c) { c.result() = static_cast<El *>(ScriptEngine::nativeObject(c.arg(0)))->owner; }, nullptr);
                eng.registerProperty(el, QStringLiteral("Name: string"),
                                     [](NativeCall &c) { c.setStr(static_cast<El *>(ScriptEngine::nativeObject(c.arg(0)))->name); }, nullptr);
                return true;
            });
        });
    ASSERT_TRUE(r.compiled) << r.messages.value(0).text.toStdString();
    ASSERT_TRUE(r.ran) << r.error.text.toStdString();
    EXPECT_EQ(r.output.toStdString(), "<a href=1> item0\n");
}

// A unit that needs another registers it first under that unit's name, once per compile.
TEST(HostBridge, UnitAttributionAndTypesKnownAlready)
{
    // The three orders cover Graphics registering Classes by itself, Graphics doing so before
    // Classes is asked for, and Classes coming first.
    for (const char *uses : {"Graphics", "Graphics, Classes", "Classes, Graphics"}) {
        int classesRegistered = 0;
        ScriptEngine e;
        auto registerClasses = [&](ScriptEngine &eng) {
            // Whichever unit comes second finds the type known and returns, so nothing is
            // registered twice in one compile.
            if (eng.isTypeKnown(QStringLiteral("TNotifyEvent"))) return;
            ++classesRegistered;
            eng.registerType(QStringLiteral("TNotifyEvent"), QStringLiteral("procedure(Sender: TObject)"));
            eng.registerClass(QStringLiteral("TStrings"), QStringLiteral("TObject"));
        };
        e.setUnitRegisterHandler([&](ScriptEngine &eng, const QString &unit) {
            if (unit == QLatin1String("CLASSES")) { registerClasses(eng); return true; }
            if (unit != QLatin1String("GRAPHICS")) return unit == QLatin1String("SYSTEM");
            // The current unit is saved, switched while the other unit's types are registered, and
            // put back. Without the switch TStrings would be listed under GRAPHICS; without the
            // return TIcon would be listed under CLASSES.
            const QString own = eng.currentUnit();
            eng.setCurrentUnit(QStringLiteral("Classes"));
            registerClasses(eng);
            eng.setCurrentUnit(own);
            eng.registerClass(QStringLiteral("TIcon"), QStringLiteral("TObject"));
            return true;
        });
        ASSERT_TRUE(e.compile(QStringLiteral("uses %1;\nvar s: TStrings; i: TIcon;\nbegin\nend.").arg(QLatin1String(uses)), QStringLiteral("Main")))
            << uses << ": " << e.firstErrorText().toStdString();
        EXPECT_EQ(classesRegistered, 1) << uses;
        QMap<QString, QString> unitOf;
        for (const auto &s : e.symbols()) unitOf.insert(s.name, s.unit);
        // Symbols carry the unit name in upper case, although it was set as "Classes" above.
        EXPECT_EQ(unitOf.value(QStringLiteral("TStrings")).toStdString(), "CLASSES") << uses;
        EXPECT_EQ(unitOf.value(QStringLiteral("TIcon")).toStdString(), "GRAPHICS") << uses;
        // The symbol list outlives the compile but classInfo() does not find the class any more,
        // so a host has to look classes up while it registers.
        EXPECT_EQ(e.classInfo(QStringLiteral("TIcon")), nullptr) << "only while compiling";
    }
}

TEST(HostBridge, HostCompileErrorsNameTheFileBeingCompiled)
{
    struct Case { const char *unit; HostCompileError code; const char *text; };
    const Case cases[] = {
        {"Missing", HostCompileError::FileNotFound, "File '/units/Missing.pas' not found!"},
        {"Broken", HostCompileError::UnitNotFound, "Unit '/units/Broken.pas' not found or contains errors"},
        {"Throws", HostCompileError::InternalError, "Internal error (disk on fire)"},
    };
    for (const Case &k : cases) {
        ScriptEngine e;
        QString fileSeen;
        // The return type is written out because the last path has no return statement:
        // raiseCompileError leaves the handler instead of returning.
        e.setUnitSourceHandler([&](const QString &name, QString &, QString &, QString &) -> bool {
            fileSeen = e.currentFileName();
            // An ordinary C++ exception from a handler must not escape compile(). It comes out as
            // a compile message with its what() text inside "Internal error (...)".
            if (name == QLatin1String("Throws")) throw std::runtime_error("disk on fire");
            e.raiseCompileError(k.code, QStringLiteral("/units/") + name + QStringLiteral(".pas"));
        });
        ASSERT_FALSE(e.compile(QStringLiteral("program P;\nuses\n  %1;\nbegin\nend.").arg(QLatin1String(k.unit)), QStringLiteral("Main.pas")));
        ASSERT_EQ(e.messages().size(), 1);
        EXPECT_EQ(e.messages()[0].text.toStdString(), k.text);
        EXPECT_EQ(e.messages()[0].unitName.toStdString(), "Main.pas");
        // The unit's name stands on row 3, below `uses` on row 2, so the error points at the name
        // and not at the clause.
        EXPECT_EQ(e.messages()[0].row, 3) << k.unit;
        EXPECT_EQ(fileSeen.toStdString(), "Main.pas");
    }
}

// ---- prepared units ----

struct Counter { int64_t calls = 0; };

// Builds the unit on the first call and returns the same prepared unit afterwards. C++ initialises
// a local static once, even when several threads arrive together.
PreparedUnit ListsUnit()
{
    static const PreparedUnit unit = pscript::prepareUnit(QStringLiteral("Lists"), [](ScriptEngine &e) {
        e.registerType(QStringLiteral("TNotifyEvent"), QStringLiteral("procedure(Sender: TObject)"));
        ClassInfo *cls = e.registerClass(QStringLiteral("TNameList"), QStringLiteral("TObject"));
        // The captured class belongs to the prepared unit and serves every engine that binds it,
        // so these callables must not hold on to anything from a single run.
        e.registerConstructor(cls, QStringLiteral("constructor Create;"), [cls](NativeCall &c) {
            c.result() = ScriptEngine::wrapObject(cls, new QStringList, [](void *p) { delete static_cast<QStringList *>(p); });
        });
        e.registerMethod(cls, QStringLiteral("procedure Add(const S: string);"),
                         [](NativeCall &c) { *static_cast<QStringList *>(ScriptEngine::nativeObject(c.arg(0))) << c.toStr(1); });
        e.registerProperty(cls, QStringLiteral("Text: string"), [](NativeCall &c) {
            c.setStr(static_cast<QStringList *>(ScriptEngine::nativeObject(c.arg(0)))->join(QLatin1Char(',')));
        }, nullptr);
        e.registerConstant(QStringLiteral("ListsVersion"), QStringLiteral("string"), Value::fromStr(QStringLiteral("1.0")));
    });
    return unit;
}

// Builds on ListsUnit, which is passed as a dependency. That is why the TNameList class can be
// looked up while this unit is being prepared.
PreparedUnit WebUnit()
{
    static const PreparedUnit unit = pscript::prepareUnit(QStringLiteral("Web"), [](ScriptEngine &e) {
        ClassInfo *names = e.classInfo(QStringLiteral("TNameList"));
        e.registerFunction(QStringLiteral("function Links(const Count: Integer): TNameList;"), [names](NativeCall &c) {
            auto *l = new QStringList;
            for (int n = 0; n < c.toInt(0); ++n) *l << QStringLiteral("l%1").arg(n);
            // The list is wrapped as a TNameList with a deleter, so the script owns it and can
            // call the methods registered by the other unit on it.
            c.result() = ScriptEngine::wrapObject(names, l, [](void *p) { delete static_cast<QStringList *>(p); });
        });
        // The unit is shared between engines, so the counter cannot be captured here. It is read
        // from the host data of the engine running the script, which must have been set to a
        // Counter.
        e.registerFunction(QStringLiteral("procedure CountCall;"), [](NativeCall &c) { ++static_cast<Counter *>(c.host())->calls; });
    }, {ListsUnit()});
    return unit;
}

// Binds by the upper-case name the engine asks for and accepts SYSTEM with nothing to add. Binding
// Web also brings in Lists, as the test with `uses Web` alone shows.
bool BindPrepared(ScriptEngine &eng, const QString &unit)
{
    if (unit == QLatin1String("LISTS")) return eng.bindUnit(ListsUnit());
    if (unit == QLatin1String("WEB")) return eng.bindUnit(WebUnit());
    return unit == QLatin1String("SYSTEM");
}

TEST(HostBridge, PreparedUnitsBindWithTheUnitsTheyBuildOn)
{
    ASSERT_TRUE(WebUnit());
    // Lists arrives through Web alone, after Web, or before it. The script uses names from both
    // units, so each order has to make them known without a clash.
    for (const char *uses : {"Web", "Web, Lists", "Lists, Web"}) {
        Counter counter;
        ScriptEngine e;
        e.setHostData(&counter);
        QString out;
        e.setOutputHandler([&](const QString &l) { out += l + QLatin1Char('\n'); });
        e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) { return BindPrepared(eng, unit); });
        ASSERT_TRUE(e.compile(QStringLiteral("uses %1;\nvar l: TNameList; n: TNotifyEvent;\nbegin\n"
                                             "  l := Links(3);\n  l.Add('x');\n  CountCall;\n  CountCall;\n"
                                             "  Writeln(l.Text + ' ' + ListsVersion);\nend.").arg(QLatin1String(uses))))
            << uses << ": " << e.firstErrorText().toStdString();
        ASSERT_TRUE(e.execute()) << e.runError().text.toStdString();
        // Links(3) gives l0, l1 and l2, Add appends x, and Text joins them with commas before the
        // version constant follows.
        EXPECT_EQ(out.toStdString(), "l0,l1,l2,x 1.0\n");
        EXPECT_EQ(counter.calls, 2) << "prepared routines reach the host of the run";
        // Counts the entries for TNameList, since binding Lists both directly and through Web must
        // still list the class once, under its own unit.
        int listed = 0;
        for (const auto &s : e.symbols())
            if (s.name == QLatin1String("TNameList")) { ++listed; EXPECT_EQ(s.unit.toStdString(), "LISTS"); }
        EXPECT_EQ(listed, 1) << uses;
    }
}

TEST(HostBridge, PreparedUnitsServeCompilesOnSeveralThreadsAtOnce)
{
    // Prepares both units before the threads start, so that the threads share finished units and
    // test binding, not preparing.
    ASSERT_TRUE(WebUnit());
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int n = 0; n < 20; ++n) {
                // Each round has its own counter and engine; the prepared units are what the
                // threads share.
                Counter counter;
                ScriptEngine e;
                e.setHostData(&counter);
                e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) { return BindPrepared(eng, unit); });
                // A wrong list makes the script raise, so execute() returns false and the round is
                // not counted. The check for exactly one call shows that CountCall reached this
                // round's counter and not another thread's.
                if (e.compile(QStringLiteral("uses Web;\nvar l: TNameList;\nbegin\n  l := Links(2);\n  CountCall;\n  if l.Text <> 'l0,l1' then RaiseException('x');\nend."))
                    && e.execute() && counter.calls == 1)
                    ++good;
            }
        });
    for (auto &th : threads) th.join();
    // Four threads with 20 rounds each make 80, so a single failed round shows.
    EXPECT_EQ(good.load(), 80);
}

TEST(HostBridge, BrokenPreparedUnitsAreRefusedWithTheirError)
{
    QString error;
    // The declaration breaks off inside its parameter list. prepareUnit reports this by returning
    // an empty unit and filling `error`, which has to name the routine.
    EXPECT_FALSE(pscript::prepareUnit(QStringLiteral("Bad"), [](ScriptEngine &e) {
        e.registerFunction(QStringLiteral("function Broken(: Integer;"), [](NativeCall &) {});
    }, {}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("Broken"))) << error.toStdString();
    // A prepared unit is shared between engines, and registering a variable in one is refused.
    EXPECT_FALSE(pscript::prepareUnit(QStringLiteral("Vars"), [](ScriptEngine &e) {
        e.registerVariable(QStringLiteral("Shared"), QStringLiteral("Integer"));
    }, {}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("variables"))) << error.toStdString();
    EXPECT_FALSE(pscript::prepareUnit(QStringLiteral("Orphan"), [](ScriptEngine &e) {
        e.registerClass(QStringLiteral("TChild"), QStringLiteral("TNoSuchParent"));
    }, {}, &error));
    EXPECT_EQ(error.toStdString(), "Unknown class 'TNoSuchParent'");
    // a prepared class cannot grow members in a later compile
    ScriptEngine e;
    // Binding succeeds; adding a method to the bound class is what has to fail. The class is
    // shared with other compiles, so the refusal comes out as an error of this compile.
    e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("SYSTEM")) return false;
        EXPECT_TRUE(eng.bindUnit(ListsUnit()));
        eng.registerMethod(eng.classInfo(QStringLiteral("TNameList")), QStringLiteral("procedure Extra;"), [](NativeCall &) {});
        return true;
    });
    EXPECT_FALSE(e.compile(QStringLiteral("begin end.")));
    EXPECT_TRUE(e.firstErrorText().contains(QLatin1String("prepared unit"))) << e.firstErrorText().toStdString();
}

} // namespace

namespace {

TEST(HostBridge, SymbolsTellTheShapeOfEachType)
{
    pscript::ScriptEngine e;
    e.setUnitRegisterHandler([](pscript::ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("SYSTEM")) return false;
        eng.registerType(QStringLiteral("TStartEvent"), QStringLiteral("procedure (Sender: TObject; const URL: string);"));
        eng.registerClass(QStringLiteral("TWordItem"), QStringLiteral("TObject"));
        eng.registerClass(QStringLiteral("TContentWordItem"), QStringLiteral("TWordItem"));
        return true;
    });
    ASSERT_TRUE(e.compile(QStringLiteral("type TDays = (dMon, dTue, dWed);\n  TSetD = set of TDays;\n  TRow = array[1..5] of Integer;\n"
                                         "  TList = array of string;\n  TCalc = function(A: Integer): Double;\n  TRec = record X: Integer; end;\n"
                                         "begin\nend.")));
    // `base` is the element type of a set or array, or the result type of a function. `low` and
    // `high` carry bounds for the enumeration and the static array, and the other shapes expect 0
    // there.
    struct Case { const char *name; pscript::SymbolInfo::TypeShape shape; const char *base; const char *params; int64_t low, high; };
    const Case cases[] = {
        {"TDays", pscript::SymbolInfo::Enumeration, "", "", 0, 2},
        {"TSetD", pscript::SymbolInfo::Set, "TDays", "", 0, 0},
        {"TRow", pscript::SymbolInfo::StaticArray, "Integer", "", 1, 5},
        {"TList", pscript::SymbolInfo::DynArray, "string", "", 0, 0},
        {"TCalc", pscript::SymbolInfo::Procedural, "Double", "A: Integer", 0, 0},
        {"TRec", pscript::SymbolInfo::Record, "", "", 0, 0},
        {"TStartEvent", pscript::SymbolInfo::Procedural, "", "Sender: TObject; const URL: string", 0, 0},
    };
    QMap<QString, pscript::SymbolInfo> byName;
    for (const auto &s : e.symbols()) byName.insert(s.name, s);
    for (const Case &k : cases) {
        // operator[] adds an empty entry for a missing name, so a type that was not listed fails
        // the comparisons below instead of crashing.
        const pscript::SymbolInfo &s = byName[QLatin1String(k.name)];
        EXPECT_EQ(s.shape, k.shape) << k.name;
        EXPECT_EQ(s.baseType.toStdString(), k.base) << k.name;
        EXPECT_EQ(s.parameters.toStdString(), k.params) << k.name;
        EXPECT_EQ(s.low, k.low) << k.name;
        EXPECT_EQ(s.high, k.high) << k.name;
    }
    // Ancestors are listed from the nearest up to TObject, without the class itself.
    EXPECT_EQ(byName[QStringLiteral("TContentWordItem")].ancestors, QStringList({"TWordItem", "TObject"}));
}

} // namespace

namespace {

// Host methods behave as virtual ones: through an ancestor's type, the descendant's own version runs.
TEST(HostBridge, DescendantsOwnMethodsRunThroughAnAncestorsType)
{
    const ScriptRun r = RunScript(QStringLiteral(
        "var s: TShape; c: TCircle; i: Integer;\nbegin\n"
        "  for i := 0 to 2 do begin\n"
        "    if i = 0 then s := TShape.Create else if i = 1 then s := TCircle.Create else s := TDot.Create;\n"
        "    s.Name := 'n' + IntToStr(i);\n"
        "    Writeln(s.Describe + ' ' + s.Name + ' ' + IntToStr(s.Area(2)));\n  end;\n"
        "  c := TDot.Create;\n  Writeln(c.Describe);\nend."),
        {}, [](ScriptEngine &e) {
            e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) {
                if (unit != QLatin1String("SYSTEM")) return false;
                struct Shape { QString name; };
                // Returns a constructor body bound to one class. All three classes share the
                // native Shape, so the captured class is what tells a TDot from a TShape at run
                // time.
                auto make = [](ClassInfo *cls) {
                    return [cls](NativeCall &c) { c.result() = ScriptEngine::wrapObject(cls, new Shape, [](void *p) { delete static_cast<Shape *>(p); }); };
                };
                // The accessors below copy this helper, because they are called after the handler
                // that defines it has returned.
                auto shape = [](NativeCall &c) { return static_cast<Shape *>(ScriptEngine::nativeObject(c.arg(0))); };
                ClassInfo *base = eng.registerClass(QStringLiteral("TShape"), QStringLiteral("TObject"));
                ClassInfo *circle = eng.registerClass(QStringLiteral("TCircle"), QStringLiteral("TShape"));
                ClassInfo *dot = eng.registerClass(QStringLiteral("TDot"), QStringLiteral("TCircle"));
                for (ClassInfo *k : {base, circle, dot}) eng.registerConstructor(k, QStringLiteral("constructor Create;"), make(k));
                eng.registerMethod(base, QStringLiteral("function Describe: string;"), [](NativeCall &c) { c.setStr(QStringLiteral("shape")); });
                eng.registerMethod(circle, QStringLiteral("function Describe: string;"), [](NativeCall &c) { c.setStr(QStringLiteral("circle")); });
                eng.registerMethod(base, QStringLiteral("function Area(K: Integer): Integer;"), [](NativeCall &c) { c.setInt(c.toInt(1)); });
                // another parameter list: not a version of the ancestor's Area
                eng.registerMethod(circle, QStringLiteral("function Area(K, L: Integer): Integer;"), [](NativeCall &c) { c.setInt(-1); });
                eng.registerProperty(base, QStringLiteral("Name: string"),
                                     [shape](NativeCall &c) { c.setStr(shape(c)->name); },
                                     [shape](NativeCall &c) { shape(c)->name = c.toStr(1); });
                // Properties are overridden like methods. Assigning 'n2' through a TShape variable
                // runs this setter, which stores "N2", and reading it back gives "dot:N2".
                eng.registerProperty(dot, QStringLiteral("Name: string"),
                                     [shape](NativeCall &c) { c.setStr(QStringLiteral("dot:") + shape(c)->name); },
                                     [shape](NativeCall &c) { shape(c)->name = c.toStr(1).toUpper(); });
                return true;
            });
        });
    ASSERT_TRUE(r.compiled) << r.messages.value(0).text.toStdString();
    ASSERT_TRUE(r.ran) << r.error.text.toStdString();
    // Area(2) gives 2 in all three passes, not -1, because TCircle's two-parameter Area does not
    // replace the ancestor's. TDot has no Describe of its own and answers "circle", through a
    // TShape variable as well as a TCircle one.
    EXPECT_EQ(r.output.toStdString(), "shape n0 2\ncircle n1 2\ncircle dot:N2 2\ncircle\n");
}

} // namespace
