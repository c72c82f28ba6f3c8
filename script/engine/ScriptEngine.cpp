/*
 * Connects a host program with its scripts: it compiles source into a ProgramData, takes the
 * host's declarations while a compile is going on, and runs the result. Declarations go through
 * guarded() to the Compiler that compile() or prepareUnit() keeps in compiler_ for its own
 * duration; at other times they are refused. A successful compile leaves program_, globals_ and
 * the slots in hostVars_, after which the host may set its variables and call execute(), which
 * reports through runError_. Stops from the engine and from the host's token are joined into one
 * stop source per run.
 */
#include "ScriptEngine.h"
#include "ScriptDebugger.h"
#include "Compiler_p.h"
#include "ExprNodes_p.h"
#include "PreparedUnit_p.h"
#include <QRegularExpression>
#include <algorithm>

namespace pscript {

// What symbols() lists for one declared name; false for names it does not list.
bool makeSymbolInfo(const Symbol *s, const ProgramData &prog, SymbolInfo &si);

ScriptEngine::ScriptEngine() = default;
ScriptEngine::~ScriptEngine() = default;

QString ScriptEngine::currentUnit() const { return compiler_ ? compiler_->currentUnit() : QString(); }

// Unit names are kept in upper case, as in prepareUnit(). Outside a compile the call does nothing.
void ScriptEngine::setCurrentUnit(const QString &name)
{
    if (compiler_) compiler_->setCurrentUnit(name.toUpper());
}

QString ScriptEngine::currentFileName() const { return compiler_ ? compiler_->currentFileName() : QString(); }

bool ScriptEngine::isTypeKnown(const QString &name) const { return compiler_ && compiler_->findType(name); }

// Gives null outside a compile, for an unknown name and for a name whose type is not a class, so
// callers need only one test.
ClassInfo *ScriptEngine::classInfo(const QString &name) const
{
    Type *t = compiler_ ? compiler_->findType(name) : nullptr;
    return t && t->k == TK::Class ? t->cls : nullptr;
}

bool ScriptEngine::bindUnit(const PreparedUnit &unit)
{
    // A null unit, which prepareUnit() returns after an error, is refused here before the compiler
    // sees it.
    return unit && guarded([&] { compiler_->bindPrepared(unit); });
}

QString ScriptEngine::compileErrorText(HostCompileError code, const QString &param)
{
    switch (code) {
    case HostCompileError::InternalError: return QStringLiteral("Internal error (%1)").arg(param);
    case HostCompileError::UnitNotFound: return QStringLiteral("Unit '%1' not found or contains errors").arg(param);
    case HostCompileError::FileNotFound: return QStringLiteral("File '%1' not found!").arg(param);
    }
    return param;
}

void ScriptEngine::raiseCompileError(HostCompileError code, const QString &param)
{
    const QString text = compileErrorText(code, param);
    // During a compile the error carries the place being read, and compile() reports its text
    // unchanged. Outside one there is no place to give, so a plain runtime_error is thrown to the
    // host.
    if (compiler_) throw CompileError{text, compiler_->currentPos()};
    throw std::runtime_error(text.toStdString());
}

namespace {
// Host methods and properties work on the object's native part: a freed object (or one made by an
// ancestor's constructor without one) is refused before the host routine runs.
NativeFn checkedMethod(NativeFn fn)
{
    // An empty function stays empty instead of being wrapped into a callable one. A property
    // without a setter thus still reaches addProperty() without one.
    if (!fn) return fn;
    return [fn = std::move(fn)](NativeCall &c) {
        Value &self = c.arg(0);
        auto *o = self.t == VT::Heap ? static_cast<ObjectObj *>(self.h) : nullptr;
        // The null test must come first, and raise() has to leave the function, since the
        // following tests read through the pointer.
        if (!o || o->freed) c.raise(QStringLiteral("Access violation: the object was freed"), QStringLiteral("EAccessViolation"));
        if (o->ownerGone()) c.raise(QStringLiteral("Access violation: the object's owner was freed"), QStringLiteral("EAccessViolation"));
        if (!o->native) c.raise(QStringLiteral("Access violation: the object was not made by its own class's constructor"), QStringLiteral("EAccessViolation"));
        fn(c);
    };
}
} // namespace

// Runs the host's declarations once against a compiler of their own and keeps the result for later
// binding with bindUnit(). A throwaway engine carries that compiler, so the build function uses
// the same register calls as during a normal compile. On failure the result is null and the text
// goes to error, if the caller gave one.
PreparedUnit prepareUnit(const QString &name, const std::function<void(ScriptEngine &)> &build,
                         const std::vector<PreparedUnit> &uses, QString *error)
{
    auto unit = std::make_shared<PreparedUnitData>();
    unit->name = name.toUpper();
    unit->data = std::make_unique<ProgramData>();
    unit->uses = uses;
    Compiler c(*unit->data, {}, {});
    c.preparing = true;
    c.setCurrentUnit(unit->name);
    ScriptEngine eng;
    eng.compiler_ = &c;
    // The compiler is a local object that the engine only points to. The guard is declared last,
    // so the pointer is cleared before either of them is destroyed, also when an exception leaves
    // the function.
    struct Detach { ScriptEngine &e; ~Detach() { e.compiler_ = nullptr; } } detach{eng};
    try {
        // Used units are bound before the build function runs, so its declarations can refer to
        // their names.
        for (const auto &u : uses) c.bindPrepared(u);
        build(eng);
    } catch (CompileError &e) {
        // The file index of an error can lie outside the file list, for instance when it is
        // negative; the message then goes out without a file name.
        const int f = e.pos.file;
        const QString where = f >= 0 && f < int(unit->data->files.size()) ? unit->data->files[size_t(f)].name : QString();
        if (error) *error = where.isEmpty() ? e.text : e.text + QStringLiteral(" in ") + where;
        return nullptr;
    } catch (std::exception &e) {
        if (error) *error = QString::fromUtf8(e.what());
        return nullptr;
    }
    c.exportPrepared(*unit);
    unit->infos.reserve(unit->exported.size());
    for (auto &[up, sym] : unit->exported) {
        SymbolInfo si;
        if (makeSymbolInfo(sym, *unit->data, si)) {
            // Each description has its own allocation, so the pointer kept in the symbol stays
            // valid as the list grows. collectSymbols() later copies from it instead of describing
            // the name again.
            unit->infos.push_back(std::make_unique<SymbolInfo>(std::move(si)));
            sym->preparedInfo = unit->infos.back().get();
        }
    }
    return unit;
}

// Compares names without regard to case and searches this unit's own classes only, not those of
// the units it uses.
ClassInfo *preparedClass(const PreparedUnit &unit, const QString &name)
{
    if (!unit) return nullptr;
    const QString up = name.toUpper();
    for (const auto &cls : unit->data->classes)
        if (cls->name.toUpper() == up) return cls.get();
    return nullptr;
}

// False means only that no compile is going on. A declaration that is wrong does not return false
// but throws through the host's code up to compile() or prepareUnit().
bool ScriptEngine::guarded(const std::function<void()> &f)
{
    if (!compiler_) return false;
    f();   // a CompileError in a host declaration ends the compile like any other error
    return true;
}

bool ScriptEngine::registerFunction(const QString &declaration, NativeFn fn)
{
    return guarded([&] { compiler_->addNative(declaration, std::move(fn)); });
}

namespace {

// The type a constant is registered with: a plain name is looked up directly, anything else parsed.
Type *constantType(Compiler &c, const QString &typeName)
{
    Type *t = c.findType(typeName.trimmed());
    return t ? t : c.parseTypeText(typeName);
}

// The value as the constant's type holds it.
Value constantValue(const Type *t, const Value &value)
{
    Value v = value;
    // A string constant given a value of another kind becomes an empty string; the value is not
    // converted to text.
    if (t->k == TK::Str && v.t != VT::Str) v.setStr(QString());
    if (t->k == TK::Bool) v.setBool(value.i != 0);
    // The value is fitted to the integer kind of the declared type, so the constant cannot hold a
    // number outside what that type stores.
    if (t->k == TK::Int) v.setInt(wrapInt(t->ik, value.i));
    // An integer is converted, so 3 becomes 3.0. Other values that are not floats become 0.
    if (t->k == TK::Float && v.t != VT::Float) v.setFloat(value.t == VT::Int ? (long double)value.i : 0);
    return v;
}

} // namespace

bool ScriptEngine::registerConstant(const QString &name, const QString &typeName, const Value &value)
{
    return guarded([&] {
        Type *t = constantType(*compiler_, typeName);
        compiler_->addConst(name, t, constantValue(t, value));
    });
}

ConstantTable &ConstantTable::add(const QString &name, const QString &typeName)
{
    // The upper-case name is worked out once here, so a table registered in many compiles does not
    // convert its names each time. Returning the table allows chained calls.
    entries_.push_back({name, name.toUpper(), typeName});
    return *this;
}

bool ScriptEngine::registerConstants(const ConstantTable &table, const std::vector<Value> &values, bool standIns)
{
    // Values belong to entries by position, so a different count is refused before anything is
    // declared.
    if (values.size() != table.entries_.size()) return false;
    return guarded([&] {
        // each type name of the table is resolved once
        QHash<QString, Type *> types;
        for (size_t i = 0; i < values.size(); ++i) {
            const ConstantTable::Entry &e = table.entries_[i];
            // The reference points into the hash and is used up within this pass, before the next
            // lookup can insert and move the entries. Types belong to the current compile, which
            // is why the hash is not kept between calls.
            Type *&t = types[e.typeName];
            if (!t) t = constantType(*compiler_, e.typeName);
            compiler_->addConst(e.name, e.upper, t, constantValue(t, values[i]), standIns);
        }
    });
}

bool ScriptEngine::registerType(const QString &name, const QString &declaration)
{
    return guarded([&] { compiler_->addType(name, declaration); });
}

bool ScriptEngine::registerVariable(const QString &name, const QString &typeName)
{
    return guarded([&] {
        Type *t = compiler_->parseTypeText(typeName);
        // The slot number is remembered under the upper-case name. setVariable() and variable()
        // find the cell through it, and execute() uses it to tell host variables from the script's
        // own.
        hostVars_.insert(name.toUpper(), compiler_->addGlobal(name, t));
    });
}

// Returns null when no compile is going on. The register calls for members accept that null and
// answer false, so a host need not test it at once.
ClassInfo *ScriptEngine::registerClass(const QString &name, const QString &parentName)
{
    ClassInfo *c = nullptr;
    guarded([&] { c = compiler_->addClass(name, parentName); });
    return c;
}

bool ScriptEngine::registerMethod(ClassInfo *cls, const QString &declaration, NativeFn fn)
{
    // Matches a declaration of Free without parameters, in any case and spacing, such as
    // "PROCEDURE free ;". One with parameters does not match and is registered as an ordinary
    // method.
    static const QRegularExpression freeDecl(QStringLiteral("^\\s*procedure\\s+Free\\s*;?\\s*$"), QRegularExpression::CaseInsensitiveOption);
    if (freeDecl.match(declaration).hasMatch()) {
        // a class's own Free still releases the object's native part, after the host's routine
        NativeFn release = [fn = std::move(fn)](NativeCall &c) {
            Value &self = c.arg(0);
            auto *o = self.t == VT::Heap ? static_cast<ObjectObj *>(self.h) : nullptr;
            if (!o || o->freed || !o->release) return;   // freed already, or the host's own object
            // The host's routine runs first, while the native part still exists; only then is it
            // released.
            if (fn) fn(c);
            o->releaseNative();
        };
        return cls && guarded([&] { compiler_->addMethod(cls, declaration, std::move(release), false); });
    }
    return cls && guarded([&] { compiler_->addMethod(cls, declaration, checkedMethod(std::move(fn)), false); });
}

bool ScriptEngine::registerConstructor(ClassInfo *cls, const QString &declaration, NativeFn fn)
{
    // The function is passed on without checkedMethod(), which refuses an object that has no
    // native part yet.
    return cls && guarded([&] { compiler_->addMethod(cls, declaration, std::move(fn), true); });
}

bool ScriptEngine::registerProperty(ClassInfo *cls, const QString &declaration, NativeFn getter, NativeFn setter)
{
    // Getter and setter get the same check of the object as methods do, so reading a property of a
    // freed object raises a script exception instead of reaching the host's routine.
    return cls && guarded([&] { compiler_->addProperty(cls, declaration, checkedMethod(std::move(getter)), checkedMethod(std::move(setter))); });
}

// Gives the script a value for a native object. With a release function a new script object is
// made each time; without one, an object this run already knows for the same pointer is used
// again, so that comparisons in the script see one identity.
Value ScriptEngine::wrapObject(ClassInfo *cls, void *native, std::function<void(void *)> release)
{
    if (!native) return Value::fromHeap(nullptr);   // no object: the script sees nil
    // a host object handed out again is the script object it was before (so `a.Canvas = a.Canvas`)
    if (!release && currentRunObjects) {
        auto it = currentRunObjects->byNative.find(native);
        if (it != currentRunObjects->byNative.end()) {
            ObjectObj *o = it->second;
            // The known object is reused only if it is not freed and its class is the wanted one
            // or a descendant. If the pointer is known under a class that does not inherit from
            // cls, a second script object is made for it.
            if (!o->freed && o->cls && (!cls || o->cls->inheritsFrom(cls))) return Value::fromHeap(o);
        }
    }
    auto *o = new ObjectObj;
    o->cls = cls;
    o->native = native;
    o->release = std::move(release);
    o->track();
    return Value::fromHeap(o);
}

// Only looks up and does not create: a pointer unknown to the current run, a freed object, or a
// call outside a run gives nil.
Value ScriptEngine::findObject(const void *native)
{
    if (native && currentRunObjects) {
        auto it = currentRunObjects->byNative.find(native);
        if (it != currentRunObjects->byNative.end() && !it->second->freed) return Value::fromHeap(it->second);
    }
    return Value::fromHeap(nullptr);
}

void *ScriptEngine::nativeObject(const Value &v)
{
    const Value *c = const_cast<Value &>(v).deref();
    if (c->t != VT::Heap || !c->h) return nullptr;
    // Heap values are not all objects, since records and arrays live there too. The dynamic_cast
    // turns those into null instead of reading them as an ObjectObj.
    auto *o = dynamic_cast<ObjectObj *>(c->h);
    // An object whose owner was freed is treated as gone, as in checkedMethod(), even if its own
    // pointer is still set.
    return o && !o->ownerGone() ? o->native : nullptr;
}

void ScriptEngine::freeObject(const Value &v)
{
    const Value *c = const_cast<Value &>(v).deref();
    auto *o = c->t == VT::Heap && c->h ? dynamic_cast<ObjectObj *>(c->h) : nullptr;
    // Only the native part is released. The script object stays for as long as values refer to it.
    if (o) o->releaseNative();
}

// Compiles the main source with everything the host registers on the way. The program is built in
// a local ProgramData and becomes program_ only at the end, so a failed compile leaves none, and
// execute() then answers that the script is not compiled.
bool ScriptEngine::compile(const QString &source, const QString &fileName)
{
    messages_.clear();
    hostVars_.clear();
    globals_.clear();
    program_.reset();
    auto prog = std::make_unique<ProgramData>();
    QSet<QString> defs;
    // Defines are trimmed and put in upper case, and the set drops duplicates: " debug" and
    // "Debug" both count as DEBUG once.
    for (const QString &d : defines_) defs.insert(d.trimmed().toUpper());

    CompileHooks hooks;
    // The hook is set only if the host gave a handler, so the compiler can tell the two cases
    // apart. The handler receives this engine, whose register calls work because compiler_ is set
    // below.
    if (unitRegister_) hooks.registerUnit = [this](const QString &up) { return unitRegister_(*this, up); };
    hooks.unitSource = unitSource_;
    hooks.include = include_;
    hooks.procBegin = procBegin_;
    hooks.procEnd = procEnd_;
    hooks.codeLine = codeLine_;

    symbols_.clear();
    Compiler c(*prog, defs, hooks);
    c.maxCells = limits_.maxCells;
    compiler_ = &c;
    // The pointer refers to a local object, so it is cleared on every way out, also if something
    // throws past the catch blocks.
    struct Reset { Compiler *&p; ~Reset() { p = nullptr; } } reset{compiler_};
    bool ok = true;
    try {
        c.compileMain(source, fileName);
    } catch (CompileError &e) {
        CompileMessage m;
        m.typeWord = QStringLiteral("Error");
        m.text = e.text;
        m.row = e.pos.row;
        m.col = e.pos.col;
        m.position = e.pos.off;
        if (e.pos.file >= 0 && e.pos.file < int(prog->files.size())) m.unitName = prog->files[size_t(e.pos.file)].name;
        messages_.push_back(m);
        ok = false;
    } catch (std::bad_alloc &) {
        // This handler must stand before the one for std::exception, from which bad_alloc derives;
        // otherwise lack of memory would be reported as an internal error.
        CompileMessage m;
        m.typeWord = QStringLiteral("Error");
        m.text = QStringLiteral("Out of memory");
        m.unitName = fileName;
        messages_.push_back(m);
        ok = false;
    } catch (std::exception &e) {
        // a host handler failed: the compile ends with the engine's internal error at the place read now
        const SrcPos p = c.currentPos();
        CompileMessage m;
        m.typeWord = QStringLiteral("Error");
        m.text = compileErrorText(HostCompileError::InternalError, QString::fromUtf8(e.what()));
        m.row = p.row;
        m.col = p.col;
        m.position = p.off;
        m.unitName = p.file >= 0 && p.file < int(prog->files.size()) ? prog->files[size_t(p.file)].name : fileName;
        messages_.push_back(m);
        ok = false;
    }
    // Symbols are collected after a failed compile too, with what was declared up to the error. It
    // has to happen here, while the compiler and the program still exist.
    if (symbolsWanted_) collectSymbols(c, *prog);
    // The debugger receives names and slots only from a good compile, as only such a program can
    // be run.
    if (ok && debugger_) debugger_->compiled(c);
    if (ok) {
        for (const Symbol *s : c.declaredSymbols()) {
            // Hints are given for variable declarations that were not used, and only after
            // success: after an error the rest of the source may not have been read, and unused
            // would mean little.
            if (!s->isVarDecl || s->used) continue;
            CompileMessage m;
            m.typeWord = QStringLiteral("Hint");
            m.kind = MessageKind::Hint;
            m.text = QStringLiteral("Variable '%1' never used").arg(s->name);
            m.row = s->pos.row;
            m.col = s->pos.col;
            m.position = s->pos.off;
            if (s->pos.file >= 0 && s->pos.file < int(prog->files.size())) m.unitName = prog->files[size_t(s->pos.file)].name;
            messages_.push_back(m);
        }
    }
    if (!ok) {
        // Without a program there are no cells, so the slots collected during this compile are
        // dropped and setVariable() answers false.
        hostVars_.clear();
        return false;
    }
    program_ = std::move(prog);
    // The cells exist from now on, so the host can set its variables before the first run.
    globals_ = program_->globalsInit;
    return true;
}

namespace {
// Writes parameters as they would be declared, for example "const A: T; var B; C: T". A value
// parameter has no word in front, and one without a type shows only its name.
QString paramsText(const Signature &sig)
{
    QStringList parts;
    for (const Param &p : sig.params) {
        QString t;
        switch (p.mode) {
        case PMode::Const: t = QStringLiteral("const "); break;
        case PMode::Var: t = QStringLiteral("var "); break;
        case PMode::Out: t = QStringLiteral("out "); break;
        default: break;
        }
        t += p.name;
        if (p.type) t += QStringLiteral(": ") + p.type->displayName();
        parts << t;
    }
    return parts.join(QStringLiteral("; "));
}
void describeShape(const Type &t, SymbolInfo &si)
{
    const QString baseName = t.base ? t.base->displayName() : QString();
    switch (t.k) {
    case TK::Record: si.shape = SymbolInfo::Record; break;
    case TK::Class:
        si.shape = SymbolInfo::Class;
        if (t.cls)
            for (const ClassInfo *c = t.cls->parent; c; c = c->parent) si.ancestors << c->name;
        break;
    case TK::Proc:
        si.shape = SymbolInfo::Procedural;
        if (t.sig) {
            si.parameters = paramsText(*t.sig);
            if (t.sig->result) si.baseType = t.sig->result->displayName();
        }
        break;
    case TK::DynArray: case TK::OpenArray: si.shape = SymbolInfo::DynArray; si.baseType = baseName; break;
    case TK::StaticArray: si.shape = SymbolInfo::StaticArray; si.baseType = baseName; si.low = t.lo; si.high = t.hi; break;
    case TK::Set: si.shape = SymbolInfo::Set; si.baseType = baseName; break;
    // The bounds are the ordinals of the first and last name: three names give 0 and 2.
    case TK::Enum: si.shape = SymbolInfo::Enumeration; si.low = 0; si.high = t.enumNames.size() - 1; break;
    default: break;
    }
}
} // namespace

bool makeSymbolInfo(const Symbol *s, const ProgramData &prog, SymbolInfo &si)
{
    {
        switch (s->kind) {
        case Symbol::Const: si.kind = SymbolInfo::Constant; break;
        case Symbol::Global: si.kind = SymbolInfo::Variable; break;
        // Parameters are the slots from 1 to the parameter count, the same rule the debugger uses.
        // With two parameters, slot 3 is a variable, and so is slot 0.
        case Symbol::Local: si.kind = s->owner && s->slot <= int(s->owner->sig->params.size()) && s->slot > 0 ? SymbolInfo::Parameter : SymbolInfo::Variable; break;
        case Symbol::TypeName: si.kind = SymbolInfo::TypeName; break;
        case Symbol::Routine_: si.kind = SymbolInfo::Routine; break;
        case Symbol::Unit: si.kind = SymbolInfo::Unit; break;
        case Symbol::Label: si.kind = SymbolInfo::Label; break;
        default: return false;
        }
        si.name = s->name;
        si.unit = s->unit;
        const QString file = s->pos.file >= 0 && s->pos.file < int(prog.files.size()) ? prog.files[size_t(s->pos.file)].name : QString();
        // Names declared by the host come from a registration text, not from a file the user can
        // open, so their place is left unset. The same holds for names without a row.
        if (s->pos.row > 0 && !file.startsWith(QLatin1String("<registration>"))) {
            si.fileName = file;
            si.row = s->pos.row;
            si.col = s->pos.col;
            si.position = s->pos.off;
        }
        if (s->type) {
            si.typeName = s->type->displayName();
            describeShape(*s->type, si);
        }
        si.byReference = s->byRef;
        si.used = s->used;
        if (s->owner) si.routine = s->owner->name;
        if (s->kind == Symbol::TypeName && s->type) {
            const Type *t = s->type;
            if (t->k == TK::Record) {
                for (const Field &f : t->fields) si.members << f.name + QStringLiteral(": ") + f.type->displayName();
            } else if (t->k == TK::Enum) {
                si.members = t->enumNames;
            } else if (t->k == TK::Class && t->cls) {
                // The text list starts with the class itself and climbs to the root, so a member
                // declared again in a descendant comes before the inherited one.
                for (const ClassInfo *ci = t->cls; ci; ci = ci->parent) {
                    for (auto it = ci->methods.constBegin(); it != ci->methods.constEnd(); ++it) {
                        const Routine *r = it.value().routine;
                        // A constructor is announced by its own word, and its result type is left
                        // out below even if its signature has one.
                        QString d = it.value().isConstructor ? QStringLiteral("constructor ")
                                    : r->sig->result ? QStringLiteral("function ") : QStringLiteral("procedure ");
                        d += r->name;
                        if (!r->sig->params.empty()) d += QLatin1Char('(') + paramsText(*r->sig) + QLatin1Char(')');
                        if (r->sig->result && !it.value().isConstructor) d += QStringLiteral(": ") + r->sig->result->displayName();
                        si.members << d + QLatin1Char(';');
                    }
                    for (auto it = ci->props.constBegin(); it != ci->props.constEnd(); ++it) {
                        const ClassProp &p = it.value();
                        QString d = QStringLiteral("property ") + p.name;
                        if (!p.indexParams.empty()) {
                            // The index parameters are put into a temporary signature only so that
                            // paramsText() can write them.
                            Signature ix;
                            ix.params = p.indexParams;
                            d += QLatin1Char('[') + paramsText(ix) + QLatin1Char(']');
                        }
                        si.members << d + QStringLiteral(": ") + p.type->displayName() + QLatin1Char(';');
                    }
                }
                std::vector<const ClassInfo *> chain;
                // Inserting at the front turns the climb around: if C derives from B and B from A,
                // the chain is A, B, C, and inherited members come first in classMembers.
                for (const ClassInfo *ci = t->cls; ci; ci = ci->parent) chain.insert(chain.begin(), ci);
                for (const ClassInfo *ci : chain) {
                    QList<SymbolInfo::Member> own;
                    for (auto it = ci->methods.constBegin(); it != ci->methods.constEnd(); ++it) {
                        const Routine *r = it.value().routine;
                        SymbolInfo::Member m;
                        m.kind = it.value().isConstructor ? SymbolInfo::Member::Constructor : SymbolInfo::Member::Method;
                        m.name = r->name;
                        m.declaringClass = ci->name;
                        m.parameters = paramsText(*r->sig);
                        if (r->sig->result && !it.value().isConstructor) m.type = r->sig->result->displayName();
                        own << m;
                    }
                    for (auto it = ci->props.constBegin(); it != ci->props.constEnd(); ++it) {
                        SymbolInfo::Member m;
                        m.kind = SymbolInfo::Member::Property;
                        m.name = it.value().name;
                        m.declaringClass = ci->name;
                        m.type = it.value().type->displayName();
                        Signature ix;
                        ix.params = it.value().indexParams;
                        m.indexParameters = paramsText(ix);
                        m.readable = it.value().getter != nullptr;
                        m.writable = it.value().setter != nullptr;
                        own << m;
                    }
                    // Each class's members are sorted by themselves before being appended. The
                    // order is by name within a class, while the classes keep their order from
                    // root to descendant.
                    std::sort(own.begin(), own.end(), [](const SymbolInfo::Member &a, const SymbolInfo::Member &b) {
                        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
                    });
                    si.classMembers += own;
                }
            }
        }
        // A full declaration is written only for routines that have a signature; for others the
        // field keeps its default.
        if (s->kind == Symbol::Routine_ && s->routine && s->routine->sig) {
            const Signature &sig = *s->routine->sig;
            si.declaration = (sig.result ? QStringLiteral("function ") : QStringLiteral("procedure ")) + s->name;
            if (!sig.params.empty()) si.declaration += QLatin1Char('(') + paramsText(sig) + QLatin1Char(')');
            if (sig.result) si.declaration += QStringLiteral(": ") + sig.result->displayName();
            si.declaration += QLatin1Char(';');
        }
    }
    return true;
}

// Appends to symbols_, which compile() has emptied beforehand. Kinds that makeSymbolInfo() refuses
// are skipped, so the list can be shorter than the compiler's.
void ScriptEngine::collectSymbols(const Compiler &c, const ProgramData &prog)
{
    const auto declared = c.declaredSymbols();
    symbols_.reserve(qsizetype(declared.size()));
    for (const Symbol *s : declared) {
        if (s->preparedInfo) {   // a prepared unit's name: described once when the unit was prepared
            symbols_.push_back(*s->preparedInfo);
            continue;
        }
        SymbolInfo si;
        if (makeSymbolInfo(s, prog, si)) symbols_.push_back(std::move(si));
    }
}

QString ScriptEngine::firstErrorText() const
{
    for (const auto &m : messages_)
        if (m.kind != MessageKind::Hint)
        {
            QString unit = m.unitName;
            // The extension is cut from the file name: main.pas becomes main. A dot in front of a
            // slash belongs to a folder, as in v1.2/main, and a leading dot starts the name; both
            // are left alone.
            const int dot = unit.lastIndexOf(QLatin1Char('.'));
            if (dot > 0 && !unit.mid(dot).contains(QLatin1Char('/'))) unit.truncate(dot);
            return QStringLiteral("%1: %2 (%3 - %4)").arg(m.typeWord, m.text, unit).arg(m.position);
        }
    return QString();
}

bool ScriptEngine::setVariable(const QString &name, const Value &v)
{
    auto it = hostVars_.constFind(name.toUpper());
    // Only names registered with registerVariable() in the last successful compile are found, not
    // the script's own globals.
    if (it == hostVars_.constEnd() || size_t(it.value()) >= globals_.size()) return false;
    Value &cell = globals_[size_t(it.value())];
    // The value must have the same tag as the cell, as nothing is converted: an integer for a
    // float variable is refused. An Empty cell, such as that of an unset variant, takes any value.
    if (cell.t != v.t && cell.t != VT::Empty) return false;
    cell = v;
    return true;
}

// Returns a copy of the cell. After a run it holds what the script left there, because execute()
// clears only the cells that are not host variables.
Value ScriptEngine::variable(const QString &name) const
{
    auto it = hostVars_.constFind(name.toUpper());
    if (it == hostVars_.constEnd() || size_t(it.value()) >= globals_.size()) return Value();
    return globals_[size_t(it.value())];
}

void ScriptEngine::stop()
{
    std::lock_guard<std::mutex> lock(stopMutex_);
    // Callbacks run on this thread inside request_stop(), with stopMutex_ held. A stop function of
    // a host object must therefore not call back into engine methods that lock this mutex.
    ownStop_.request_stop();
}

void ScriptEngine::resetStop()
{
    std::lock_guard<std::mutex> lock(stopMutex_);
    // A stop source cannot be taken back once stopped, so a fresh one replaces it. A run going on
    // still listens to the old source, which is why this belongs between runs.
    ownStop_ = std::stop_source();
}

bool ScriptEngine::stopRequested() const
{
    std::lock_guard<std::mutex> lock(stopMutex_);
    return ownStop_.stop_requested() || hostStop_.stop_requested();
}

void ScriptEngine::setStopToken(std::stop_token token)
{
    std::lock_guard<std::mutex> lock(stopMutex_);
    // A run copies the token when it starts, so a new token counts from the next execute() on.
    hostStop_ = std::move(token);
}

namespace {
// Runs a host handler inside a run: its exception ends the run with its text.
template <class F> void hostStep(F &&f)
{
    // RunAbort is passed on first and unchanged, so a halt or stop raised inside a handler keeps
    // its meaning instead of becoming an error text.
    try {
        f();
    } catch (RunAbort &) {
        throw;
    } catch (std::exception &e) {
        throw RunAbort{QString::fromUtf8(e.what()), false};
    } catch (...) {
        throw RunAbort{QStringLiteral("External exception"), false};
    }
}
} // namespace

// Runs the compiled program once on the calling thread and returns whether it ended without error.
// Much of the body sets up local objects whose destructors undo the setup; they are destroyed in
// reverse order, so the order of their declarations matters.
bool ScriptEngine::execute()
{
    runError_ = RunError();
    if (!program_) {
        runError_.text = QStringLiteral("Script is not compiled");
        return false;
    }
    // the run's own stop source follows the engine's and the host's
    std::stop_source runStop;
    std::stop_token ownToken, hostToken;
    {
        // Both tokens are copied under the mutex, so a resetStop() or setStopToken() from another
        // thread cannot change them halfway through.
        std::lock_guard<std::mutex> lock(stopMutex_);
        ownToken = ownStop_.get_token();
        hostToken = hostStop_;
    }
    // a stop also calls the stop functions of the run's host objects (their blocking calls end at once)
    RunStoppers stoppers;
    // The lambda refers to runStop and stoppers, which are declared before the callbacks below and
    // so outlive them. The destructor of a stop_callback waits for a call still running on another
    // thread.
    auto forward = [&runStop, &stoppers] {
        runStop.request_stop();
        stoppers.stopAll();
    };
    std::stop_callback<decltype(forward)> fromOwn(ownToken, forward);
    std::stop_callback<decltype(forward)> fromHost(hostToken, forward);
    // A stop_callback whose token is already stopped calls its function in the constructor, so a
    // stop made before execute() is seen here and no statement runs.
    if (runStop.stop_requested()) {
        runError_.text = QStringLiteral("Stopped");
        runError_.stopped = true;
        if (debugger_) {
            // The debugger's start and end handlers are still called as a pair. The null context
            // tells it that there are no frames to show.
            debugger_->runStarted(nullptr);
            debugger_->runEnded();
        }
        return false;
    }
    ProgramData &prog = *program_;
    // every run starts from the declared values; host variables keep what the host set
    std::vector<bool> isHostVar(globals_.size(), false);
    // The slots are marked up front because the same marks are needed twice: here to reset the
    // script's own globals and at the end to clear them.
    for (int slot : hostVars_) if (size_t(slot) < isHostVar.size()) isHostVar[size_t(slot)] = true;
    for (size_t k = 0; k < globals_.size(); ++k)
        if (!isHostVar[k]) globals_[k] = prog.globalsInit[k];
    Ctx c;
    c.prog = &prog;
    c.globals = globals_.data();
    c.stop = runStop.get_token();
    c.limits = limits_;
    // A limit of zero or less means no limit.
    c.stepsLeft = limits_.maxSteps > 0 ? limits_.maxSteps : INT64_MAX;
    // a stop from any thread ends the statement countdown at once
    auto endCountdown = [&c] { c.countdown.store(-1, std::memory_order_relaxed); };
    // The callback writes into the context, so it is declared after it and removed before the
    // context goes away. If a stop came in since the check above, it runs at once.
    std::stop_callback<decltype(endCountdown)> onStop(c.stop, endCountdown);
    // the host's handlers may fail: that ends the run with their error (the script cannot catch it)
    if (output_) c.output = [this](const QString &line) { hostStep([&] { output_(line); }); };
    c.host = hostData_;
    c.link = std::make_shared<RunLink>();
    // The link is shared and can outlive this call. Its context pointer is set back to null at the
    // end of the run, so a later holder can see that the run is over.
    c.link->ctx = &c;
    c.link->thread = std::this_thread::get_id();
    RunObjects objects;
    objects.stoppers = &stoppers;
    // A host method may start another run inside this one. The outer run's object table and memory
    // budget are remembered here and put back at the end.
    RunObjects *outerObjects = currentRunObjects;
    currentRunObjects = &objects;
    // the run's memory budget: only what this run makes counts against its limit
    CellBudget *outerCells = currentCells;
    currentCells = new CellBudget;
    struct EndRun {
        Ctx &c; RunObjects &objects; RunObjects *outer; CellBudget *outerCells;
        // The link is cut first. The objects are released while this run's table and budget are
        // still the current ones, and only then do the outer ones return.
        ~EndRun()
        {
            c.link->ctx = nullptr;
            objects.releaseAll();
            currentRunObjects = outer;
            currentCells->release();
            currentCells = outerCells;
        }
    } endRun{c, objects, outerObjects, outerCells};
    std::function<void(const SrcPos &)> hook;
    if (lineHandler_ || debugger_) {
        // The host's own line handler comes before the debugger, so a pause at this line starts
        // after the handler has returned. A failure in either one, the idle handler's included,
        // ends the run through hostStep().
        hook = [&](const SrcPos &p) {
            const QString file = p.file >= 0 && p.file < int(prog.files.size()) ? prog.files[size_t(p.file)].name : QString();
            hostStep([&] {
                if (lineHandler_) lineHandler_(file, p.row);
                if (debugger_) debugger_->line(c, p, file);
            });
        };
        c.lineHook = &hook;
    }
    // the debugger hears of the run's start and, whatever happens, of its end
    struct DebugRun {
        ScriptDebugger *d;
        ~DebugRun() { if (d) d->runEnded(); }
    } debugRun{nullptr};
    if (debugger_) {
        debugger_->runStarted(&c);
        // Set only after runStarted(), so that each start is matched by one end. The guard is
        // destroyed before the context, and the debugger drops its pointer in time.
        debugRun.d = debugger_;
    }
    char base = 0;
    c.stackBase = &base;
    running_.store(true);
    // Declared after debugRun and therefore destroyed before it: when the debugger's end handler
    // is called, running_ is already false.
    struct Done { std::atomic<bool> &r; ~Done() { r.store(false); } } done{running_};

    auto place = [&](const SrcPos &p) {
        runError_.row = p.row;
        runError_.col = p.col;
        runError_.position = p.off;
        if (p.file >= 0 && p.file < int(prog.files.size())) runError_.unitName = prog.files[size_t(p.file)].name;
    };
    bool ok = true;
    try {
        // All the init blocks share this one main frame.
        Value *frame = c.stack.push(prog.mainFrame);
        c.fp = frame;
        for (Stmt *s : prog.initBlocks) {
            // Each block starts again at depth 0 and outside any routine, which error reports and
            // step over rely on.
            c.routine = 0;
            c.depth = 0;
            s->exec(c);
        }
    } catch (ScriptThrow &t) {
        ok = false;
        // An exception without an object still gives an error, with the general text. Its routine
        // and place come from the throw itself, because the current statement may have moved on
        // while the script unwound.
        auto *o = static_cast<ObjectObj *>(t.obj.h);
        runError_.text = o ? o->message : QStringLiteral("Exception");
        runError_.exceptionClass = o && o->cls ? o->cls->name : QString();
        runError_.routine = t.routine;
        place(t.pos);
    } catch (RunAbort &a) {
        // A halt is a regular end: the result stays true and no error is recorded.
        if (!a.halt) {
            ok = false;
            runError_.text = a.text;
            runError_.stopped = a.stopped;
            runError_.routine = c.routine;
            if (c.cur) place(c.cur->pos);
        }
    } catch (std::bad_alloc &) {
        ok = false;
        runError_.text = QStringLiteral("Out of memory");
        if (c.cur) place(c.cur->pos);
    } catch (std::exception &e) {
        ok = false;
        runError_.text = QString::fromUtf8(e.what());
        if (c.cur) place(c.cur->pos);
    } catch (...) {
        ok = false;
        runError_.text = QStringLiteral("External exception");
        if (c.cur) place(c.cur->pos);
    }
    // Text written without a closing line end is still waiting here and is handed over as a last
    // line, also after an error. The output function turns failures into RunAbort, so that is the
    // only type to catch, and an earlier error keeps its text.
    if (!c.outLine.isEmpty() && c.output) {
        try {
            c.output(c.outLine);
        } catch (RunAbort &a) {
            if (ok) runError_.text = a.text;
            ok = false;
        }
    }
    // The stack is emptied first, so references held by frames are gone before the globals and the
    // remaining objects are released.
    c.stack.popTo({0, 0});
    // the script's own globals go now, so host objects they hold are released with the run
    for (size_t k = 0; k < globals_.size(); ++k)
        if (!isHostVar[k]) globals_[k].clear();
    // what the script left alive goes now; a release that failed (a new file that could not be
    // written) fails a run that went well so far
    objects.releaseAll();
    // The objects are gone now, so a stop arriving from here on must not reach their stop
    // functions.
    stoppers.clear();
    // Only a run that went well takes over the release error; otherwise the first cause stays in
    // runError_.
    if (ok && !objects.firstError.isEmpty()) {
        ok = false;
        runError_.text = objects.firstError;
        runError_.exceptionClass = objects.firstErrorClass;
    }
    return ok;
}

} // namespace pscript
