#pragma once
// ScriptEngine: our Pascal Script interpreter. It knows nothing of the program; the host adds its
// units, routines, constants and classes through the handlers and registration calls below.
//
// A run, as the host drives it:
//
//   ScriptEngine e;
//   e.setDefines({"NO_DESIGNED_MODE"});
//   e.setUnitRegisterHandler([&](ScriptEngine &eng, const QString &upperName) {
//       if (upperName == "SYSTEM") { eng.registerFunction("procedure Writeln(s: string);", ...); return true; }
//       if (upperName == "HTTP") { ...; return true; }
//       return false;                      // not a host unit: the source handler is asked next
//   });
//   e.setUnitSourceHandler([&](const QString &name, QString &fileName, QString &text, QString &error) {
//       ... read <name>.pas; on failure set error ("File '%s' not found!") and answer false
//   });
//   e.setIncludeHandler(...);             // {$I name}
//   if (!e.compile(source, "Main")) { e.messages().first() ... }
//   else if (!e.execute()) { e.runError() ... }
//
// Compile
//   compile() reads the source once into a tree of typed nodes with every name resolved (no look-ups
//   at run time). It stops at the first error; messages() then holds one CompileMessage with the type
//   word ("Error"), the text, the unit (file name as the handlers gave it; the main file's name as
//   passed to compile()), row, column (1-based) and the character offset (0-based) in that file.
//   A successful compile may leave hints ("Hint", MessageKind::Hint), e.g. "Variable 'X' never used".
//   The unit register handler is asked first for every unit name, the implicit "SYSTEM" included
//   (names arrive upper-case); when it answers true the unit counts as present. Otherwise the unit
//   source handler supplies the unit's text, which is compiled as a unit. A unit that uses itself,
//   directly or through others, is a compile error. All units share one namespace; every symbol keeps
//   its declaring unit and `Unit.Name` picks a unit's own symbol.
//   Registration calls (registerFunction, registerConstant, registerType, registerVariable,
//   registerClass, registerMethod, registerProperty) are valid inside the unit register handler only;
//   declarations are script text, e.g. "function GetVariableValue(const Param: string): string;".
//
// Execute
//   execute() runs the unit initialisations in uses order and then the main block, on the calling
//   thread. It answers false on an uncaught script exception, a run-time error, a stop request or an
//   exceeded limit; runError() then tells the text, the exception class, unit, row, column, the
//   routine number (0 for a main block) and the character offset of the failing statement.
//   stop() may be called from any thread: the run ends at its next statement or loop step, and a
//   Sleep in progress wakes at once. A stop cannot be caught by the script's try/except.
//   A stop request stays until the engine's owner calls resetStop(): a stop that arrives while the
//   script compiles ends the run that follows. A host whose run has its own stop source hands its
//   token over with setStopToken(); a stop requested there ends this engine's runs likewise.
//
// Prepared units
//   A host unit whose declarations never change can be prepared once per process with prepareUnit()
//   (the builder makes the same registration calls a unit register handler makes) and bound into any
//   compile with bindUnit() from the register handler: binding costs a few table inserts instead of
//   reading every declaration again. A prepared unit is shared read-only by all threads, so its native
//   routines must keep no state of their own: they reach the host through NativeCall::host(), which
//   answers what setHostData() gave the engine. Units a prepared unit builds on are bound with it.
//
// Host objects
//   A constructor answers wrapObject(cls, native, release). The script's `Free` runs `release` at
//   once; calling a host method or property on a freed object raises "Access violation". Objects still
//   alive when a run ends are released then. An object wrapped without `release` belongs to the host
//   (a property handing out a member): the script's Free leaves it alone.
//
// Writeln/Write output goes to the output handler line by line (a host may instead register its own
// Writeln in SYSTEM, which then hides the built-in one).
#include "NativeCall.h"
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace pscript {

struct ProgramData;
struct ClassInfo;
class Compiler;
struct PreparedUnitData;
using PreparedUnit = std::shared_ptr<const PreparedUnitData>;
class ScriptEngine;
class ScriptDebugger;

// Runs `build` once into a unit of its own named `name`; `uses` are bound before it. Answers nullptr
// and the error text when a declaration is broken.
[[nodiscard]] PreparedUnit prepareUnit(const QString &name, const std::function<void(ScriptEngine &)> &build,
                         const std::vector<PreparedUnit> &uses = {}, QString *error = nullptr);
// A class the prepared unit declared (nullptr when none).
ClassInfo *preparedClass(const PreparedUnit &unit, const QString &name);

// Constants a host declares at every compile with fresh values (a run's inputs): the names and type
// names are given once, each compile then passes only the values, in the table's order, to
// ScriptEngine::registerConstants. The script sees the same constants registerConstant makes.
class ConstantTable {
public:
    ConstantTable &add(const QString &name, const QString &typeName);
    size_t size() const { return entries_.size(); }

private:
    friend class ScriptEngine;
    struct Entry {
        QString name, upper, typeName;
    };
    std::vector<Entry> entries_;
};

// Bounds of one run (and of the cells a compile declares).
struct RunLimits {
    int64_t maxSteps = 0;           // 0: unlimited
    int maxCallDepth = 2000;
    size_t maxStackBytes = 3u << 20;
    int64_t maxLength = 256ll << 20; // longest string or array the script may make
    int64_t maxCells = 32ll << 20;   // array elements and record fields alive at once (compile and run)
};

// Texts of the compile errors a host raises from its handlers (raiseCompileError).
enum class HostCompileError : int {
    InternalError = 15,     // "Internal error (%s)"
    UnitNotFound = 43,      // "Unit '%s' not found or contains errors"
    FileNotFound = 45,      // "File '%s' not found!"
};


enum class MessageKind : uint8_t { Error = 0, Warning = 1, Hint = 2 };

struct CompileMessage {
    QString typeWord;   // "Error", "Warning" or "Hint"
    QString text;
    QString unitName;   // file of the message (the main file's name for the main script)
    int row = 0;
    int col = 0;
    int position = 0;   // 0-based character offset in that file
    MessageKind kind = MessageKind::Error;
};

struct RunError {
    QString text;
    QString exceptionClass;   // empty for stops and limits
    QString unitName;
    int row = 0;
    int col = 0;
    int routine = 0;          // routine number (0: a main block)
    int position = 0;         // character offset of the failing statement
    bool stopped = false;     // ended by stop()
};

// One declared name of the last compile, for the editor's hints and completion lists.
struct SymbolInfo {
    enum Kind : uint8_t { Constant, Variable, TypeName, Routine, Unit, Parameter, Label };
    Kind kind = Constant;
    QString name;          // as declared
    QString unit;          // declaring unit, upper case ("" for the main script)
    QString fileName;      // file of the declaration; empty for names the host registered
    int row = 0;           // 0 for host names
    int col = 0;
    int position = 0;
    QString typeName;      // type of constants, variables and parameters; the type itself for types
    QString declaration;   // "function Name(const A: Integer): string;" for routines
    QString routine;       // the routine a local name belongs to; empty for globals
    bool byReference = false;
    bool used = false;     // named somewhere in the script after its declaration
    // types: a record's fields ("Name: Type"), a class's members ("procedure Add(const S: string);",
    // "property Count: Integer;"), an enumeration's values
    QStringList members;
    // the shape of a type (of a type name; of a constant's, variable's or parameter's type otherwise)
    enum TypeShape : uint8_t { Simple, Record, Class, Procedural, DynArray, StaticArray, Set, Enumeration };
    TypeShape shape = Simple;
    QString baseType;      // element type of arrays, base type of sets, result type of procedural types
    QString parameters;    // procedural types: "Sender: TObject; const URL: string"
    QStringList ancestors; // classes: the ancestor chain, nearest first
    // classes: every method, constructor and property, the ancestors' first (root class first)
    struct Member {
        enum Kind : uint8_t { Method, Constructor, Property };
        Kind kind = Method;
        QString name;
        QString declaringClass;
        QString parameters;       // "const S: string; var N: Integer"
        QString type;             // a function's result or the property's type
        QString indexParameters;  // properties: "Index: Integer"
        bool readable = false, writable = false;   // properties
    };
    QList<Member> classMembers;
    int64_t low = 0, high = 0;   // static arrays: index bounds; enumerations: 0 and the highest value
};

class ScriptEngine {
public:
    using UnitRegisterHandler = std::function<bool(ScriptEngine &, const QString &upperName)>;
    using UnitSourceHandler = std::function<bool(const QString &name, QString &fileName, QString &text, QString &error)>;
    using IncludeHandler = std::function<bool(const QString &name, QString &fileName, QString &text)>;
    using OutputHandler = std::function<void(const QString &line)>;
    using ProcBeginHandler = std::function<void(const QString &unitAndName, int row)>;
    using ProcEndHandler = std::function<void(int row)>;

    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    // ---- handlers and settings ----
    void setUnitRegisterHandler(UnitRegisterHandler h) { unitRegister_ = std::move(h); }
    void setUnitSourceHandler(UnitSourceHandler h) { unitSource_ = std::move(h); }
    void setIncludeHandler(IncludeHandler h) { include_ = std::move(h); }
    void setOutputHandler(OutputHandler h) { output_ = std::move(h); }
    // Called before each statement runs, on the run's thread, with its file and row; it may block
    // (a debugger's pause). stop() still ends the run when it returns.
    void setLineHandler(std::function<void(const QString &fileName, int row)> h) { lineHandler_ = std::move(h); }
    // Called while compiling, at the start ("UNIT.NAME", row) and end (row) of each routine.
    void setProcedureHandlers(ProcBeginHandler b, ProcEndHandler e) { procBegin_ = std::move(b); procEnd_ = std::move(e); }
    // Called while compiling with the file, row and character offset of each statement that has a
    // line event (every statement but a begin..end block): the rows a debugged run can pause on.
    void setCodeLineHandler(std::function<void(const QString &fileName, int row, int position)> h) { codeLine_ = std::move(h); }
    // Preprocessor symbols defined at the start of every compile (compared upper-case).
    void setDefines(const QStringList &defines) { defines_ = defines; }
    void setLimits(const RunLimits &l) { limits_ = l; }
    // What NativeCall::host() answers during this engine's runs.
    void setHostData(void *data) { hostData_ = data; }
    void *hostData() const { return hostData_; }
    const RunLimits &limits() const { return limits_; }

    // ---- registration (inside the unit register handler) ----
    // The unit being registered or compiled (upper case): every symbol registered now belongs to it.
    QString currentUnit() const;
    // Changes the unit that registrations are attributed to (a host registering a unit another unit
    // needs first); give the old name back afterwards.
    void setCurrentUnit(const QString &name);
    // The file the compiler reads now (the main script's file name, or a used unit's while it compiles).
    QString currentFileName() const;
    // Whether a type of that name is visible to the compile now (e.g. a unit registered already).
    bool isTypeKnown(const QString &name) const;
    // A class visible to the compile now, registered or prepared (nullptr when none).
    ClassInfo *classInfo(const QString &name) const;
    // Binds a prepared unit and the units it builds on; a unit already bound is skipped.
    [[nodiscard]] bool bindUnit(const PreparedUnit &unit);
    // Ends the compile with one of the host's errors, attributed to the file being compiled now.
    [[noreturn]] void raiseCompileError(HostCompileError code, const QString &param);
    static QString compileErrorText(HostCompileError code, const QString &param);
    bool registerFunction(const QString &declaration, NativeFn fn);
    bool registerConstant(const QString &name, const QString &typeName, const Value &value);
    // One constant of the table per value (false, nothing declared, when the counts differ). With
    // `standIns` a declaration of the script may take a constant's name (it hides the constant).
    bool registerConstants(const ConstantTable &table, const std::vector<Value> &values, bool standIns = false);
    bool registerType(const QString &name, const QString &declaration);
    // A global variable the host can set before execute() and read after it (by name).
    bool registerVariable(const QString &name, const QString &typeName);
    ClassInfo *registerClass(const QString &name, const QString &parentName);
    bool registerMethod(ClassInfo *cls, const QString &declaration, NativeFn fn);
    bool registerConstructor(ClassInfo *cls, const QString &declaration, NativeFn fn);
    // "Name: Type" or "Items[Index: Integer]: Type" (add "; default" to let obj[i] stand for it);
    // a missing getter or setter makes it write- or read-only.
    bool registerProperty(ClassInfo *cls, const QString &declaration, NativeFn getter, NativeFn setter);
    // Wraps a host object for the script; `release` runs when the script's last reference goes (or at
    // its Free, or at the end of the run). A null `native` is nil.
    static Value wrapObject(ClassInfo *cls, void *native, std::function<void(void *)> release = {});
    static void *nativeObject(const Value &v);
    // Releases a host object's native part now, as the script's Free does (its release function may
    // throw); the script object stays, freed.
    static void freeObject(const Value &v);
    // The script object wrapping a host object in the run going on on this thread (nil when none):
    // what a host passes as Sender when its object fires an event. A host object handed out again
    // with wrapObject (without release) is likewise the same script object while that one lives.
    static Value findObject(const void *native);
    // Gives a host object of the run going on on this thread a stop function: a stop of the run (stop(),
    // or the host's token) calls it on the stopping thread while the object lives, under a lock that
    // keeps the object from being released meanwhile, so a blocking call of the object (a request)
    // ends at once. It must not wait for the run's thread.
    static void setStopFunction(const Value &object, std::function<void(void *)> stop);

    // ---- compile ----
    [[nodiscard]] bool compile(const QString &source, const QString &fileName = QString());
    bool isCompiled() const { return bool(program_); }
    const QList<CompileMessage> &messages() const { return messages_; }
    // "Error: text (unit - position)" of the first message that is not a hint, the unit without its
    // file extension; empty when none.
    QString firstErrorText() const;
    // Names the last compile declared (the script's, its units' and the host's), also after a
    // failed compile up to its error.
    const QList<SymbolInfo> &symbols() const { return symbols_; }
    // Whether compiles describe their names for symbols() (on by default; a host that only runs
    // scripts saves the work).
    void setSymbolsWanted(bool on) { symbolsWanted_ = on; }

    // ---- run ----
    [[nodiscard]] bool execute();
    // Requests the engine's own stop (any thread).
    void stop();
    // A fresh stop source for the engine's next runs: only the engine's owner calls it, never while
    // a run goes on.
    void resetStop();
    bool stopRequested() const;
    // The stop source of the host's run (e.g. its worker's): observed by every later execute().
    void setStopToken(std::stop_token token);
    bool isRunning() const { return running_.load(); }
    const RunError &runError() const { return runError_; }
    // Globals registered with registerVariable (valid after compile; values persist until the next run).
    [[nodiscard]] bool setVariable(const QString &name, const Value &v);
    Value variable(const QString &name) const;

private:
    friend class ScriptDebugger;
    friend PreparedUnit prepareUnit(const QString &, const std::function<void(ScriptEngine &)> &,
                                    const std::vector<PreparedUnit> &, QString *);
    Compiler *compiler() const { return compiler_; }
    bool guarded(const std::function<void()> &f);
    void collectSymbols(const Compiler &c, const ProgramData &prog);

    UnitRegisterHandler unitRegister_;
    UnitSourceHandler unitSource_;
    IncludeHandler include_;
    OutputHandler output_;
    ProcBeginHandler procBegin_;
    ProcEndHandler procEnd_;
    std::function<void(const QString &, int, int)> codeLine_;
    QStringList defines_;
    RunLimits limits_;
    void *hostData_ = nullptr;

    std::unique_ptr<ProgramData> program_;
    Compiler *compiler_ = nullptr;          // only while compiling
    QList<CompileMessage> messages_;
    QList<SymbolInfo> symbols_;
    bool symbolsWanted_ = true;
    std::function<void(const QString &, int)> lineHandler_;
    RunError runError_;
    QHash<QString, int> hostVars_;
    std::vector<Value> globals_;

    mutable std::mutex stopMutex_;          // guards the two stop members
    std::stop_source ownStop_;
    std::stop_token hostStop_;
    std::atomic<bool> running_{false};
    ScriptDebugger *debugger_ = nullptr;    // attached by ScriptDebugger
};

} // namespace pscript
