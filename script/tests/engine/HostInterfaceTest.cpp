// What a host sees: unit registration order, host routines, constants, types, variables, classes,
// defines, procedure positions and exceptions crossing the boundary.
#include "EngineTestUtil.h"
#include <gtest/gtest.h>

namespace {

using pscript::NativeCall;
using pscript::ScriptEngine;
using pscript::Value;

// A host list class, as the program's own list classes will be exposed.
struct HostList {
    QStringList items;
    // Counts live HostList objects: the constructor adds one, the destructor takes one off. A test
    // that ends with 0 here has seen each `new HostList` matched by its delete.
    static int alive;
    HostList() { ++alive; }
    ~HostList() { --alive; }
};
int HostList::alive = 0;

// Installs the handler shared by the tests of HostLib. The handler keeps a reference to `asked`
// and the raw `log` pointer, so both must stay alive while the engine compiles and runs. A null
// `log` is allowed and silences Writeln.
void registerHostUnit(ScriptEngine &e, QStringList &asked, QStringList *log)
{
    // Called with a unit name in upper case, whatever case the script used, so the comparisons
    // below are against upper-case literals. True means the host knows the unit; false leaves the
    // name to other sources, such as the unit source handler.
    e.setUnitRegisterHandler([&asked, log](ScriptEngine &eng, const QString &unit) {
        asked << unit;
        if (unit == QLatin1String("SYSTEM")) {
            eng.registerFunction(QStringLiteral("procedure Writeln(s: string);"),
                                 [log](NativeCall &c) { if (log) *log << QStringLiteral("host: ") + c.toStr(0); });
            return true;
        }
        if (unit == QLatin1String("HOSTLIB")) {
            eng.registerConstant(QStringLiteral("HostName"), QStringLiteral("string"), Value::fromStr(QStringLiteral("quorvex")));
            eng.registerConstant(QStringLiteral("HostLimit"), QStringLiteral("Integer"), Value::fromInt(7));
            // The members take the ordinals 0 and 1 in the order written, so Ord(mdOn) is 1.
            eng.registerType(QStringLiteral("TMode"), QStringLiteral("(mdOff, mdOn)"));
            eng.registerVariable(QStringLiteral("HostResult"), QStringLiteral("string"));
            // Parameters of a plain routine are counted from 0, and setInt fills the function
            // result.
            eng.registerFunction(QStringLiteral("function Twice(const X: Integer): Integer;"),
                                 [](NativeCall &c) { c.setInt(c.toInt(0) * 2); });
            // `S` is a var parameter, so writing to arg(0) changes the caller's variable.
            // QString(n, ch) repeats the character: N = 7 gives seven '#'.
            eng.registerFunction(QStringLiteral("procedure Fill(var S: string; N: Integer);"),
                                 [](NativeCall &c) { c.arg(0).setStr(QString(int(c.toInt(1)), QLatin1Char('#'))); });
            eng.registerFunction(QStringLiteral("procedure AbortAction(const Error: string);"),
                                 [](NativeCall &c) { c.raise(c.toStr(0)); });
            // Throws an ordinary C++ exception instead of calling raise. The engine has to turn it
            // into a script exception whose message is the what() text.
            eng.registerFunction(QStringLiteral("function Fails: Integer;"),
                                 [](NativeCall &) -> void { throw std::runtime_error("host failure"); });
            auto *cls = eng.registerClass(QStringLiteral("TObjStringList"), QStringLiteral("TObject"));
            // The lambda copies the `cls` pointer because it runs later, when the script calls
            // Create, and needs the class to wrap the new object.
            eng.registerConstructor(cls, QStringLiteral("constructor Create;"), [cls](NativeCall &c) {
                // Ownership of the new list goes to the wrapped value, together with the function
                // that frees it. The cast back to HostList is required: deleting through a void
                // pointer would not run the destructor, and `alive` would never fall.
                c.result() = ScriptEngine::wrapObject(cls, new HostList, [](void *p) { delete static_cast<HostList *>(p); });
            });
            // For a method, arg(0) is the object itself, so the declared parameters start at 1.
            // The property accessors below follow the same numbering.
            eng.registerMethod(cls, QStringLiteral("procedure Add(const P: string);"),
                               [](NativeCall &c) { static_cast<HostList *>(ScriptEngine::nativeObject(c.arg(0)))->items << c.toStr(1); });
            eng.registerMethod(cls, QStringLiteral("function Count: LongInt;"),
                               [](NativeCall &c) { c.setInt(static_cast<HostList *>(ScriptEngine::nativeObject(c.arg(0)))->items.size()); });
            // The first lambda reads and the second writes. Both get the object at 0 and the index
            // at 1; the writer also gets the new value at 2. `default` lets a script write l[i]
            // for l.Items[i].
            eng.registerProperty(cls, QStringLiteral("Items[Index: LongInt]: string; default"),
                [](NativeCall &c) {
                    auto *l = static_cast<HostList *>(ScriptEngine::nativeObject(c.arg(0)));
                    // Kept in 64 bits until the range check has passed, so that a huge index can't
                    // be narrowed to an int that happens to look valid.
                    const int64_t i = c.toInt(1);
                    // There is no else branch: the read on the next line relies on raise leaving
                    // the routine.
                    if (i < 0 || i >= l->items.size()) c.raise(QStringLiteral("List index out of bounds"));
                    c.setStr(l->items.at(int(i)));
                },
                [](NativeCall &c) {
                    auto *l = static_cast<HostList *>(ScriptEngine::nativeObject(c.arg(0)));
                    const int64_t i = c.toInt(1);
                    // An index equal to the size is refused too, so assignment replaces existing
                    // items and the list grows through Add alone.
                    if (i < 0 || i >= l->items.size()) c.raise(QStringLiteral("List index out of bounds"));
                    l->items[int(i)] = c.toStr(2);
                });
            return true;
        }
        return false;
    });
}

// HostLib is used twice, by the main program and by Other, yet it appears once in `asked`: the
// second use shares the unit already registered. SYSTEM comes first although the script never
// names it.
TEST(EngineHost, UnitHandlerIsAskedForSystemFirstThenEachUsedName)
{
    ScriptEngine e;
    QStringList asked, log;
    registerHostUnit(e, asked, &log);
    // Reached for Other because the host handler returned false for it; the unit then comes from
    // this source text.
    e.setUnitSourceHandler([](const QString &name, QString &fileName, QString &text, QString &) {
        // compare() returns 0 for equal strings, so a non-zero result means another unit was
        // requested.
        if (name.compare(QLatin1String("Other"), Qt::CaseInsensitive)) return false;
        fileName = QStringLiteral("Other.pas");
        text = QStringLiteral("unit Other;\ninterface\nuses HostLib;\nimplementation\nend.");
        return true;
    });
    ASSERT_TRUE(e.compile(QStringLiteral("uses HostLib, Other;\nbegin\n  Writeln(HostName);\nend."))) << e.firstErrorText().toStdString();
    EXPECT_EQ(asked, QStringList({"SYSTEM", "HOSTLIB", "OTHER"}));
    ASSERT_TRUE(e.execute());
    EXPECT_EQ(log, QStringList({"host: quorvex"})) << "the host's Writeln hides the built-in one";
}

TEST(EngineHost, HostRoutinesConstantsTypesAndVariables)
{
    ScriptEngine e;
    QStringList asked, log;
    registerHostUnit(e, asked, &log);
    // Twice is called with its unit name in front, which checks that host routines can be
    // qualified like those of a script unit.
    ASSERT_TRUE(e.compile(QStringLiteral(
        "uses HostLib;\nvar s: string; m: TMode;\nbegin\n"
        "  Fill(s, HostLimit);\n  m := mdOn;\n"
        "  HostResult := s + IntToStr(HostLib.Twice(21)) + IntToStr(Ord(m));\nend.")))
        << e.firstErrorText().toStdString();
    ASSERT_TRUE(e.execute()) << e.runError().text.toStdString();
    // Fill gives seven '#' because HostLimit is 7, Twice(21) adds "42" and Ord(mdOn) adds "1". The
    // host variable can still be read after the run has ended.
    EXPECT_EQ(e.variable(QStringLiteral("HostResult")).str().toStdString(), "#######421");
}

TEST(EngineHost, HostClassWithConstructorMethodsAndIndexedProperty)
{
    ScriptEngine e;
    QStringList asked, log;
    registerHostUnit(e, asked, &log);
    // An empty program is enough to bring the class into symbols(), since `uses HostLib` alone
    // makes the handler register it.
    ASSERT_TRUE(e.compile(QStringLiteral("uses HostLib;\nbegin\nend.")));
    for (const auto &s : e.symbols())
        if (s.name == QLatin1String("TObjStringList")) {
            // Member texts are normalised, not copied from the registration: LongInt is listed as
            // Integer and the `default` mark is dropped.
            EXPECT_TRUE(s.members.contains(QStringLiteral("property Items[Index: Integer]: string;")));
            EXPECT_TRUE(s.members.contains(QStringLiteral("procedure Add(const P: string);")));
            EXPECT_TRUE(s.members.contains(QStringLiteral("function ClassName: string;"))) << "members of the ancestors too";
        }
    // Compiles again on the same engine, so the handler is asked afresh and registers the class a
    // second time without a clash.
    ASSERT_TRUE(e.compile(QStringLiteral(
        "uses HostLib;\nvar l: TObjStringList; o: TObject; i: Integer;\nbegin\n"
        "  l := TObjStringList.Create;\n  try\n    l.Add('a');\n    l.Add('b');\n    l[1] := 'B';\n"
        "    for i := 0 to l.Count - 1 do HostResult := HostResult + l[i];\n"
        "    o := l;\n    if o is TObjStringList then HostResult := HostResult + (o as TObjStringList).Items[0];\n"
        "    HostResult := HostResult + l.ClassName;\n"
        "  finally\n    l.Free;\n  end;\nend.")))
        << e.firstErrorText().toStdString();
    ASSERT_TRUE(e.execute()) << e.runError().text.toStdString();
    // The loop yields "aB", as l[1] was overwritten; the `as` cast reads Items[0], "a"; ClassName
    // adds the registered name.
    EXPECT_EQ(e.variable(QStringLiteral("HostResult")).str().toStdString(), "aBaTObjStringList");
    // Checked while the engine still exists, so the release can't be the work of the engine's
    // destructor. The script's second variable `o` referred to the same object.
    EXPECT_EQ(HostList::alive, 0) << "the host object is released with the script's last reference";
}

// Sends three host errors through one script: a C++ exception and a failed index check, both
// caught by the script, and then a raise that nobody catches and that ends the run.
TEST(EngineHost, HostErrorsBecomeScriptExceptions)
{
    ScriptEngine e;
    QStringList asked, log;
    registerHostUnit(e, asked, &log);
    ASSERT_TRUE(e.compile(QStringLiteral(
        "uses HostLib;\nvar l: TObjStringList;\nbegin\n"
        "  try Fails; except on E: Exception do HostResult := E.Message; end;\n"
        "  l := TObjStringList.Create;\n"
        "  try HostResult := HostResult + l.Items[5]; except on E: Exception do HostResult := HostResult + '|' + E.Message; end;\n"
        "  AbortAction('stopped by script');\nend.")));
    EXPECT_FALSE(e.execute());
    // The failed run does not wipe the variable; it keeps what both except blocks wrote before
    // AbortAction.
    EXPECT_EQ(e.variable(QStringLiteral("HostResult")).str().toStdString(), "host failure|List index out of bounds");
    EXPECT_EQ(e.runError().text.toStdString(), "stopped by script");
    // AbortAction stands on the seventh line of the script. The error is placed at the call,
    // although it was raised inside host code.
    EXPECT_EQ(e.runError().row, 7);
}

TEST(EngineHost, DefinesSelectCode)
{
    // One name is defined per pass, and the exact output shows that just the matching block was
    // compiled. DESIGNED_MODE being part of the longer name must not count as a match.
    for (const char *mode : {"DESIGNED_MODE", "NO_DESIGNED_MODE"}) {
        const ScriptRun r = RunScript(QStringLiteral("begin\n{$IFDEF NO_DESIGNED_MODE}Writeln('run');{$ENDIF}\n"
                                                     "{$IFDEF DESIGNED_MODE}Writeln('editor');{$ENDIF}\nend."),
                                      {}, [mode](ScriptEngine &e) { e.setDefines({QString::fromLatin1(mode)}); });
        EXPECT_EQ(r.output.toStdString(), std::string(mode) == "DESIGNED_MODE" ? "editor\n" : "run\n");
    }
}

TEST(EngineHost, ProcedureHandlersSeeEachRoutinesRows)
{
    QStringList seen;
    const ScriptRun r = RunScript(
        QStringLiteral("procedure A;\nbegin\nend;\n\nfunction B(x: Integer): Integer;\n  procedure Inner;\n  begin\n  end;\nbegin\n  Result := x;\nend;\nbegin\nend."),
        {}, [&](ScriptEngine &e) {
            // The first handler gets a routine's name and the row of its heading, the second just
            // the row of its closing `end`. Pairing them is up to the host.
            e.setProcedureHandlers([&](const QString &name, int row) { seen << QStringLiteral("%1@%2").arg(name).arg(row); },
                                   [&](int row) { seen << QStringLiteral("end@%1").arg(row); });
        });
    ASSERT_TRUE(r.compiled);
    // Names arrive in upper case after a dot, and the nested Inner carries no trace of B. Inner's
    // start and end fall between those of B, so the calls nest like brackets. The main block calls
    // neither routine and is not reported itself, so these events don't depend on a routine being
    // run.
    EXPECT_EQ(seen, QStringList({".A@1", "end@3", ".B@5", ".INNER@6", "end@8", "end@11"}));
}

// A table of run-input constants declares what one registerConstant per name declares: the same
// values as their types hold them (wrapped, converted), usable in constant expressions, described
// alike in symbols(); a later compile takes its own values through the same table.
TEST(EngineHost, ConstantTableDeclaresWhatSingleConstantsDo)
{
    struct Input {
        const char *name, *type;
        Value value;
    };
    // Several values deliberately don't fit their declared type. With n = 3, cCount is 3 * 2^32 +
    // 3, whose low 32 bits are 3; cSmall is 257, whose low 8 bits are 1; cPause is negative for an
    // unsigned type; cNoText gives an integer to a string.
    const auto inputs = [](int64_t n, const QString &text) {
        return std::vector<Input>{{"cText", "string", Value::fromStr(text)},
                                  {"cFlag", "Boolean", Value::fromInt(n)},
                                  {"cCount", "Integer", Value::fromInt(n * 4294967296ll + n)},
                                  {"cSmall", "Byte", Value::fromInt(n + 254)},
                                  {"cPause", "Cardinal", Value::fromInt(-n)},
                                  {"cBig", "Int64", Value::fromInt(n << 40)},
                                  {"cRatio", "Extended", Value::fromInt(n)},
                                  {"cNoText", "string", Value::fromInt(n)}};
    };
    // cCount is used in a constant expression, so its value must be known at compile time. The
    // final '.' makes the end of cNoText visible in the output even if it is empty.
    const QString script = QStringLiteral(
        "uses RunInputs;\nconst Doubled = cCount * 2;\nbegin\n"
        "  Writeln(cText + '|' + IntToStr(Ord(cFlag)) + '|' + IntToStr(Doubled) + '|' + IntToStr(cSmall) + '|' +\n"
        "    IntToStr(cPause) + '|' + IntToStr(cBig) + '|' + FloatToStr(cRatio / 4) + '|' + cNoText + '.');\nend.");
    pscript::ConstantTable table;
    // The values passed here are ignored: the table stores names and types, and its order fixes
    // which value belongs to which name later.
    for (const Input &in : inputs(0, {}))
        table.add(QString::fromLatin1(in.name), QString::fromLatin1(in.type));
    // Runs the script with the constants declared in one of the two ways. `table` and `inputs` are
    // reached by reference, so both ways work from the same definitions.
    const auto run = [&](bool useTable, int64_t n, const QString &text, QList<pscript::SymbolInfo> *symbols) {
        return RunScript(script, {}, [&, useTable, n, text, symbols](ScriptEngine &e) {
            e.setUnitRegisterHandler([&, useTable, n, text](ScriptEngine &eng, const QString &unit) {
                // SYSTEM is accepted with nothing registered, which leaves the built-in Writeln
                // and IntToStr in use; any other unknown unit is turned down.
                if (unit != QLatin1String("RUNINPUTS")) return unit == QLatin1String("SYSTEM");
                std::vector<Value> values;
                for (const Input &in : inputs(n, text)) {
                    if (!useTable)
                        eng.registerConstant(QString::fromLatin1(in.name), QString::fromLatin1(in.type), in.value);
                    values.push_back(in.value);
                }
                // registerConstants is reached just in table mode, and its success becomes the
                // handler's answer. In single mode the constants were already declared in the
                // loop.
                return !useTable || eng.registerConstants(table, values);
            });
            if (symbols)
                *symbols = e.symbols();
        });
    };
    // The second round uses the same table with other values, so anything left over from the first
    // would show. With n = 1, cSmall is 255 and still fits a Byte.
    for (const auto &[n, text] : {std::pair<int64_t, QString>{3, QStringLiteral("abc")}, {1, QStringLiteral("x y")}}) {
        const ScriptRun single = run(false, n, text, nullptr);
        const ScriptRun tabled = run(true, n, text, nullptr);
        ASSERT_TRUE(single.ran && tabled.ran) << tabled.error.text.toStdString();
        EXPECT_EQ(tabled.output, single.output);
        // Comparing the two outputs can't reveal an error they share, so the start is pinned down
        // as well: cFlag was given 3 in the first round, yet its Ord must be 1.
        EXPECT_TRUE(tabled.output.startsWith(text + QStringLiteral("|1|"))) << tabled.output.toStdString();
    }

    // The symbols of both ways agree (kind, name, unit, type).
    const auto described = [&](bool useTable) {
        ScriptEngine e;
        e.setUnitRegisterHandler([&, useTable](ScriptEngine &eng, const QString &unit) {
            if (unit != QLatin1String("RUNINPUTS")) return unit == QLatin1String("SYSTEM");
            std::vector<Value> values;
            for (const Input &in : inputs(2, QStringLiteral("t"))) {
                if (!useTable)
                    eng.registerConstant(QString::fromLatin1(in.name), QString::fromLatin1(in.type), in.value);
                values.push_back(in.value);
            }
            return !useTable || eng.registerConstants(table, values);
        });
        EXPECT_TRUE(e.compile(QStringLiteral("uses RunInputs;\nbegin\nend."))) << e.firstErrorText().toStdString();
        QStringList out;
        for (const pscript::SymbolInfo &si : e.symbols())
            if (si.unit == QLatin1String("RUNINPUTS") && si.kind == pscript::SymbolInfo::Constant)
                out << QString::number(si.kind) + si.name + u':' + si.typeName;
        return out;
    };
    const QStringList singles = described(false);
    // Eight is the number of inputs. Without this check two empty lists would pass the comparison
    // below.
    EXPECT_EQ(singles.size(), 8);
    EXPECT_EQ(described(true), singles);

    // Too few values declare nothing; a name the script declared again is a duplicate as ever.
    ScriptEngine e;
    e.setUnitRegisterHandler([&](ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("RUNINPUTS")) return unit == QLatin1String("SYSTEM");
        // One value for a table of eight is refused. The handler still returns true, so the unit
        // itself is found and the compile below fails because cText was never declared.
        EXPECT_FALSE(eng.registerConstants(table, {Value::fromStr(QStringLiteral("only one"))}));
        return true;
    });
    EXPECT_FALSE(e.compile(QStringLiteral("uses RunInputs;\nbegin\n  Writeln(cText);\nend.")));
    pscript::ConstantTable twice;
    // The two names differ in case alone, which makes them the same identifier in Pascal.
    twice.add(QStringLiteral("cSame"), QStringLiteral("Integer")).add(QStringLiteral("CSAME"), QStringLiteral("Integer"));
    e.setUnitRegisterHandler([&](ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("RUNINPUTS")) return unit == QLatin1String("SYSTEM");
        eng.registerConstants(twice, {Value::fromInt(1), Value::fromInt(2)});
        return true;
    });
    // The handler ignores the result of registerConstants, so the duplicate has to surface as a
    // compile error by itself.
    EXPECT_FALSE(e.compile(QStringLiteral("uses RunInputs;\nbegin\nend.")));
    ASSERT_FALSE(e.messages().isEmpty());
    EXPECT_TRUE(e.firstErrorText().contains(QLatin1String("Duplicate identifier"))) << e.firstErrorText().toStdString();
}

TEST(EngineHost, BrokenHostDeclarationFailsTheCompile)
{
    ScriptEngine e;
    e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("SYSTEM")) return false;
        // The parameter name is missing after the bracket. The call reports nothing to the
        // handler; the error becomes a compile message instead, even though the script never uses
        // Bad.
        eng.registerFunction(QStringLiteral("function Bad(: Integer;"), [](NativeCall &) {});
        return true;
    });
    EXPECT_FALSE(e.compile(QStringLiteral("begin end.")));
    ASSERT_EQ(e.messages().size(), 1);
    // The position refers to the registered declaration, not to the script, and the unit name
    // marks it as such.
    EXPECT_TRUE(e.messages().first().unitName.startsWith(QLatin1String("<registration>")));
}

} // namespace

namespace {

TEST(EngineHost, SymbolsListDeclaredNamesWithPlaces)
{
    ScriptEngine e;
    e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("SYSTEM")) return false;
        eng.registerFunction(QStringLiteral("function GetVariableValue(const Param: string): string;"), [](NativeCall &) {});
        return true;
    });
    ASSERT_TRUE(e.compile(QStringLiteral("const Limit = 5;\ntype TPair = record A, B: Integer; end;\nvar Count: Integer;\n"
                                         "function Add(const X: Integer; var Y: string): Boolean;\nvar Tmp: Double;\nbegin\n  Result := True;\nend;\n"
                                         "begin\nend."),
                          QStringLiteral("Main")));
    // Keyed by plain name, so a later symbol with the same name would replace an earlier one; the
    // names looked up below must be unique in the script.
    QMap<QString, pscript::SymbolInfo> byName;
    for (const auto &s : e.symbols()) byName.insert(s.name, s);
    ASSERT_TRUE(byName.contains(QStringLiteral("GetVariableValue")));
    // Row 0 marks a name that has no place in a source text because the host registered it.
    EXPECT_EQ(byName[QStringLiteral("GetVariableValue")].row, 0);
    EXPECT_EQ(byName[QStringLiteral("GetVariableValue")].unit.toStdString(), "SYSTEM");
    EXPECT_EQ(byName[QStringLiteral("Limit")].kind, pscript::SymbolInfo::Constant);
    EXPECT_EQ(byName[QStringLiteral("TPair")].kind, pscript::SymbolInfo::TypeName);
    EXPECT_EQ(byName[QStringLiteral("Count")].row, 3);
    // Rows and columns count from 1: "var " fills four columns, so Count starts at 5.
    EXPECT_EQ(byName[QStringLiteral("Count")].col, 5);
    EXPECT_EQ(byName[QStringLiteral("Count")].typeName.toStdString(), "Integer");
    EXPECT_EQ(byName[QStringLiteral("Add")].declaration.toStdString(), "function Add(const X: Integer; var Y: string): Boolean;");
    EXPECT_EQ(byName[QStringLiteral("Y")].kind, pscript::SymbolInfo::Parameter);
    EXPECT_TRUE(byName[QStringLiteral("Y")].byReference);
    EXPECT_EQ(byName[QStringLiteral("Tmp")].routine.toStdString(), "Add");
    EXPECT_EQ(byName[QStringLiteral("Result")].typeName.toStdString(), "Boolean");
    EXPECT_EQ(byName[QStringLiteral("TPair")].members, QStringList({"A: Integer", "B: Integer"}));

    // after a failed compile the names read so far are still listed
    ASSERT_FALSE(e.compile(QStringLiteral("var Early: Integer;\nbegin\n  Early := ;\nend.")));
    // The names of the earlier successful compile are gone; the list describes the latest attempt.
    ASSERT_EQ(e.symbols().size(), 2);   // the host function and Early
    EXPECT_EQ(e.symbols().last().name.toStdString(), "Early");
}

TEST(EngineHost, LineHandlerSeesEachStatementAndMayStopTheRun)
{
    ScriptEngine e;
    QList<int> rows;
    e.setLineHandler([&](const QString &file, int row) {
        EXPECT_EQ(file.toStdString(), "Main");
        rows << row;
        // The script loops forever, so the test ends only because stop() works from inside the
        // handler.
        if (rows.size() == 6) e.stop();
    });
    ASSERT_TRUE(e.compile(QStringLiteral("var i: Integer;\nbegin\n  i := 0;\n  while True do\n    Inc(i);\nend."), QStringLiteral("Main")));
    EXPECT_FALSE(e.execute());
    EXPECT_TRUE(e.runError().stopped);
    // The `while` on row 4 is reported once, on entry, and its body on row 5 once per pass. No
    // seventh row follows the stop.
    EXPECT_EQ(rows, QList<int>({3, 4, 5, 5, 5, 5}));
}

} // namespace

namespace {

TEST(EngineHost, CellsKeepTheirTypesWhateverAHostRoutineLeavesInThem)
{
    ScriptEngine e;
    QString out;
    e.setOutputHandler([&](const QString &l) { out += l + QLatin1Char('|'); });
    e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("SYSTEM")) return false;
        // Leaves its result untouched; the script must then see an empty string.
        eng.registerFunction(QStringLiteral("function NoResult: string;"), [](NativeCall &) {});
        eng.registerFunction(QStringLiteral("procedure WrongKind(var S: string; var N: Byte);"), [](NativeCall &c) {
            // Puts an integer into a string variable. The engine repairs this after the call, so
            // `s` reads as empty and not as "5".
            c.arg(0).setInt(5);
            // Too large for a Byte: 300 - 256 = 44, which is what the script prints.
            c.arg(1).setInt(300);
        });
        return true;
    });
    ASSERT_TRUE(e.compile(QStringLiteral("var a: array of string; s: string; b: Byte;\nbegin\n"
                                         "  SetLength(a, 1);\n  a[0] := NoResult;\n  WrongKind(s, b);\n"
                                         "  Writeln(a[0] + s + 'x');\n  Writeln(b);\nend.")));
    ASSERT_TRUE(e.execute()) << e.runError().text.toStdString();
    EXPECT_EQ(out.toStdString(), "x|44|");
}

} // namespace

namespace {

TEST(EngineHost, HostRoutineCallsBackIntoTheScript)
{
    ScriptEngine e;
    QString out;
    e.setOutputHandler([&](const QString &l) { out += l + QLatin1Char('|'); });
    e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("SYSTEM")) return false;
        eng.registerType(QStringLiteral("TVisit"), QStringLiteral("function(const Item: string; N: Integer): Boolean;"));
        eng.registerFunction(QStringLiteral("function ForEachItem(Visit: TVisit): Integer;"), [](NativeCall &c) {
            int visited = 0;
            for (const char *item : {"a", "b", "c"}) {
                // Built anew for each call, in the order of the TVisit parameters: the item, then
                // the number of items visited before it.
                std::vector<Value> args{Value::fromStr(QString::fromLatin1(item)), Value::fromInt(visited)};
                Value goOn;
                c.callProcedure(c.arg(0), args, &goOn);
                ++visited;
                // The callback's Boolean arrives in the integer field, 0 for False. The counter
                // has already been raised, so the item that ends the loop is included: Show
                // refuses 'b' and the result is 2.
                if (!goOn.i) break;
            }
            c.setInt(visited);
        });
        return true;
    });
    ASSERT_TRUE(e.compile(QStringLiteral("function Show(const Item: string; N: Integer): Boolean;\nbegin\n"
                                         "  Writeln(Item + IntToStr(N));\n  Result := Item <> 'b';\nend;\n"
                                         "begin\n  Writeln(ForEachItem(Show));\nend.")))
        << e.firstErrorText().toStdString();
    ASSERT_TRUE(e.execute()) << e.runError().text.toStdString();
    EXPECT_EQ(out.toStdString(), "a0|b1|2|");
}

} // namespace

namespace {

TEST(EngineHost, ARecordOrStaticArrayAHostRoutineSpoilsHoldsItsEmptyValue)
{
    ScriptEngine e;
    QString out;
    e.setOutputHandler([&](const QString &l) { out += l + QLatin1Char('|'); });
    e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("SYSTEM")) return false;
        eng.registerType(QStringLiteral("TPair"), QStringLiteral("record Name: string; N: Integer; end"));
        eng.registerType(QStringLiteral("TNames"), QStringLiteral("array[1..3] of string"));
        eng.registerType(QStringLiteral("TOuter"), QStringLiteral("record Inner: TPair; Tag: string; end"));
        eng.registerFunction(QStringLiteral("procedure Spoil(var P: TPair; var A: TNames; var O: TOuter);"), [](NativeCall &c) {
            c.arg(0).setInt(7);                                   // no record at all
            c.arg(1).setStr(QStringLiteral("x"));
            // A record's fields lie in cells in declaration order, so cell 0 of TOuter is Inner
            // and cell 1 is Tag.
            auto *o = static_cast<pscript::ArrayObj *>(c.arg(2).h);
            o->cells()[0] = Value::fromInt(1);                          // a field of the wrong kind
        });
        eng.registerFunction(QStringLiteral("function Made: TPair;"), [](NativeCall &c) { c.setStr(QStringLiteral("not a record")); });
        return true;
    });
    // Each field gets its own letter before Spoil runs, so any old content that survives can be
    // recognised in the output.
    ASSERT_TRUE(e.compile(QStringLiteral(
        "var p: TPair; a: TNames; o: TOuter;\nbegin\n  p.Name := 'a'; a[2] := 'b'; o.Inner.Name := 'c'; o.Tag := 't';\n"
        "  Spoil(p, a, o);\n  Writeln('[' + p.Name + a[2] + o.Inner.Name + o.Tag + Made.Name + ']', p.N + Made.N);\nend.")))
        << e.firstErrorText().toStdString();
    ASSERT_TRUE(e.execute()) << e.runError().text.toStdString();
    // Only Tag keeps its value, since its cell was not touched. The other strings are empty, and
    // p.N + Made.N is 0 + 0, not the 7 that was written.
    EXPECT_EQ(out.toStdString(), "[t]0|");
}

TEST(EngineHost, FailingHandlersAndForeignHostExceptionsFailTheRun)
{
    struct Case { const char *name; std::function<void(ScriptEngine &)> setup; const char *text; };
    // Each case pairs a way to throw with the error text expected. A std::exception passes on its
    // what() text; a thrown int has none, so a fixed text takes its place.
    const Case cases[] = {
        {"output handler", [](ScriptEngine &e) { e.setOutputHandler([](const QString &) { throw std::runtime_error("console gone"); }); },
         "console gone"},
        {"line handler", [](ScriptEngine &e) { e.setLineHandler([](const QString &, int) { throw 42; }); }, "External exception"},
        {"host routine", [](ScriptEngine &e) {
             e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) {
                 if (unit != QLatin1String("SYSTEM")) return false;
                 eng.registerFunction(QStringLiteral("procedure Odd;"), [](NativeCall &) { throw 42; });
                 return true;
             });
         }, "External exception"},
    };
    for (const Case &c : cases) {
        ScriptEngine e;
        c.setup(e);
        // The unit handler of this case registers Odd, so it needs a script that calls it; the
        // other two fail while handling a plain Writeln.
        const bool hasOdd = std::string(c.name) == "host routine";
        ASSERT_TRUE(e.compile(hasOdd ? QStringLiteral("begin\n  Odd;\nend.") : QStringLiteral("begin\n  Writeln('x');\nend."))) << c.name;
        // Starts as true so that an exception escaping from execute() also fails the check for a
        // failed run.
        bool ok = true;
        EXPECT_NO_THROW(ok = e.execute()) << c.name;
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(e.runError().text.toStdString(), c.text) << c.name;
        // Both scripts have their single statement on row 2, so the error is tied to the statement
        // that was running, even when a handler threw it.
        EXPECT_EQ(e.runError().row, 2) << c.name;
    }
}

} // namespace
