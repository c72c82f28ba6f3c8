/*
 * Sets up a compile, keeps its symbol tables, takes in what the host registers and then runs the
 * main script through the parser. Scopes are searched from the innermost outwards; with a shared
 * library the outermost scope holds the built-ins and the one above it takes the script's own
 * declarations. Most registration calls hand a declaration text in script syntax to the same
 * parser through a temporary token stream, then declare the result under the current unit name.
 * Errors leave as a thrown CompileError, so a compile stops at the first one. Exporting marks
 * symbols and types as shared and moves the symbols out of the compiler.
 */
#include "Compiler_p.h"
#include "PreparedUnit_p.h"
#include "ExprNodes_p.h"

namespace pscript {

namespace {
// Both bounds are inclusive and passed as signed 64-bit numbers, so an unsigned type cannot be
// given an upper bound above INT64_MAX.
Type *intType(TypePool &p, const char *name, IK ik, int64_t lo, int64_t hi)
{
    Type *t = p.make(TK::Int, QString::fromLatin1(name));
    t->ik = ik;
    t->lo = lo;
    t->hi = hi;
    return t;
}
// The kind alone does not identify a type: Double and TDateTime are both made with FK::Double and
// are still two Type objects.
Type *floatType(TypePool &p, const char *name, FK fk)
{
    Type *t = p.make(TK::Float, QString::fromLatin1(name));
    t->fk = fk;
    return t;
}
} // namespace

const SystemLibrary &SystemLibrary::instance()
{
    // Built once per process and only read afterwards, by any number of threads.
    static const SystemLibrary *lib = [] {
        // The library is not freed, because later compiles hold plain pointers to its types and
        // symbols. The static initialiser runs once, and threads that arrive meanwhile wait for
        // it.
        auto *l = new SystemLibrary;
        l->data = std::make_unique<ProgramData>();
        // The null library selects the constructor branch that creates the built-ins. The
        // three-argument constructor would call instance() again while this static is still being
        // initialised.
        Compiler c(*l->data, {}, {}, nullptr);
        c.exportSystem(*l);
        return l;
    }();
    return *lib;
}

// Takes the finished built-ins out of the compiler that made them. The scope map holds plain
// pointers, so the symbols themselves have to move to the library too, or they would be destroyed
// with the compiler.
void Compiler::exportSystem(SystemLibrary &lib)
{
    lib.scope = scopes_[0]->map;
    // The flags are set while syms_ still holds the symbols; the move below takes them away.
    for (auto &s : syms_) s->shared = true;
    for (auto &t : prog.types.all) t->shared = true;
    lib.symbols = std::move(syms_);
    // The order of this list is a contract with the constructor, which reads it back by position.
    lib.types = {tInt, tInt64, tByte, tShortInt, tWord, tSmallInt, tCardinal, tUInt64, tBool, tChar, tStr, tWideStr,
                 tSingle, tDouble, tExtended, tCurrency, tDateTime, tVariant, tNil, tTObject, tException, tConstArray, tPointer};
}

Compiler::Compiler(ProgramData &pd, QSet<QString> defines, CompileHooks hooks)
    : Compiler(pd, std::move(defines), std::move(hooks), &SystemLibrary::instance())
{
}

// Has two branches: with a library it borrows the shared types and symbols and returns early,
// without one it creates them. The built-in type pointers have no initial value of their own, so
// each branch is responsible for filling them.
Compiler::Compiler(ProgramData &pd, QSet<QString> defines, CompileHooks hooks, const SystemLibrary *lib)
    : prog(pd), defines_(std::move(defines)), hooks_(std::move(hooks))
{
    scopes_.push_back(std::make_unique<Scope>());
    mainCtx.init = &prog.mainFrame;
    prog.mainFrame.resize(1);
    // The main context has no routine, so declare() gives symbols made in it a null owner, which
    // marks them as global.
    rc = &mainCtx;
    if (lib) {
        // the built-in library is shared: its scope is the outermost one
        Type **mine[] = {&tInt, &tInt64, &tByte, &tShortInt, &tWord, &tSmallInt, &tCardinal, &tUInt64, &tBool, &tChar,
                         &tStr, &tWideStr, &tSingle, &tDouble, &tExtended, &tCurrency, &tDateTime, &tVariant, &tNil,
                         &tTObject, &tException, &tConstArray, &tPointer};
        // The two lists are paired by index alone: 0 is tInt and 22 is tPointer in both. A new
        // built-in type must be put at the same place in both lists, or the types after it are
        // mixed up.
        for (size_t n = 0; n < lib->types.size(); ++n) *mine[n] = lib->types[n];
        // The map belongs to this compile, but the symbols it points to are the library's own and
        // are shared with other compiles, so they must not be changed.
        scopes_[0]->map = lib->scope;
        prog.base = lib->data.get();
        prog.exceptionClass = lib->data->exceptionClass;
        // A separate scope lets a script reuse a built-in's name: declare() looks for duplicates
        // in the innermost scope only, and lookup() then finds the script's symbol first.
        pushScope();
        return;
    }
    auto &P = prog.types;
    tInt = intType(P, "Integer", IK::S32, INT32_MIN, INT32_MAX);
    tInt64 = intType(P, "Int64", IK::S64, INT64_MIN, INT64_MAX);
    tUInt64 = intType(P, "UInt64", IK::U64, 0, INT64_MAX);
    tByte = intType(P, "Byte", IK::U8, 0, 255);
    tShortInt = intType(P, "ShortInt", IK::S8, -128, 127);
    tWord = intType(P, "Word", IK::U16, 0, 65535);
    tSmallInt = intType(P, "SmallInt", IK::S16, -32768, 32767);
    tCardinal = intType(P, "Cardinal", IK::U32, 0, UINT32_MAX);
    tBool = P.make(TK::Bool, QStringLiteral("Boolean"));
    tBool->lo = 0;
    tBool->hi = 1;
    tChar = P.make(TK::Char, QStringLiteral("Char"));
    tChar->lo = 0;
    tChar->hi = 65535;
    tStr = P.make(TK::Str, QStringLiteral("string"));
    tWideStr = P.make(TK::Str, QStringLiteral("WideString"));
    tSingle = floatType(P, "Single", FK::Single);
    tDouble = floatType(P, "Double", FK::Double);
    tExtended = floatType(P, "Extended", FK::Extended);
    tCurrency = floatType(P, "Currency", FK::Currency);
    tDateTime = floatType(P, "TDateTime", FK::Double);
    tVariant = P.make(TK::Variant, QStringLiteral("Variant"));
    tNil = P.make(TK::Nil, QStringLiteral("nil"));
    tConstArray = P.make(TK::ArrayOfConst, QStringLiteral("array of const"));
    // The elements of an "array of const" are variants, so one such array can hold values of
    // different types.
    tConstArray->base = tVariant;
    // Pointer has the same kind as nil but is an object of its own, so code that compares Type
    // pointers can tell the two apart.
    tPointer = P.make(TK::Nil, QStringLiteral("Pointer"));

    // Several names may lead to one Type: "LongInt" is the very same object as "Integer", which
    // keeps the name it was made with. The position is empty because no source text declares these
    // names.
    auto addT = [&](const char *n, Type *t) {
        Symbol *s = declare(QString::fromLatin1(n), Symbol::TypeName, SrcPos{});
        s->type = t;
    };
    addT("Integer", tInt); addT("LongInt", tInt); addT("Int64", tInt64); addT("UInt64", tUInt64);
    addT("Byte", tByte); addT("ShortInt", tShortInt); addT("Word", tWord); addT("SmallInt", tSmallInt);
    addT("Cardinal", tCardinal); addT("LongWord", tCardinal); addT("DWord", tCardinal);
    addT("NativeInt", tInt64); addT("NativeUInt", tUInt64);
    addT("Boolean", tBool); addT("ByteBool", tBool); addT("WordBool", tBool); addT("LongBool", tBool);
    addT("Char", tChar); addT("WideChar", tChar); addT("AnsiChar", tChar);
    addT("AnsiString", tStr); addT("WideString", tWideStr); addT("UnicodeString", tStr);
    addT("ShortString", tStr); addT("PChar", tStr); addT("RawByteString", tStr); addT("UTF8String", tStr);
    addT("Single", tSingle); addT("Double", tDouble); addT("Real", tDouble); addT("Extended", tExtended);
    addT("Currency", tCurrency); addT("TDateTime", tDateTime); addT("TDate", tDateTime); addT("TTime", tDateTime);
    addT("Variant", tVariant); addT("OleVariant", tVariant); addT("Pointer", tPointer);

    auto addC = [&](const char *n, Type *t, const Value &v) { addConst(QString::fromLatin1(n), t, v); };
    addC("True", tBool, Value::fromBool(true));
    addC("False", tBool, Value::fromBool(false));
    addC("MaxInt", tInt, Value::fromInt(INT32_MAX));
    addC("MaxLongInt", tInt, Value::fromInt(INT32_MAX));
    addC("MaxInt64", tInt64, Value::fromInt(INT64_MAX));

    // Comes last because registration texts name types such as Integer and string, which must
    // already be in the scope when those texts are parsed.
    registerBuiltins();
}

Compiler::~Compiler() = default;

// tok is the single token of lookahead, and prevTok keeps the one just left behind.
void Compiler::next()
{
    prevTok = tok;
    tok = ts_->next();
}

// Tests before it advances, so a failure is reported at the offending token. On success tok stands
// on the token after the symbol.
void Compiler::expectSym(const char *s, const QString &err)
{
    if (!isSym(s)) error(err);
    next();
}

void Compiler::expectKw(KW k, const QString &err)
{
    if (!isKw(k)) error(err);
    next();
}

QString Compiler::expectIdent()
{
    // isIdent() refuses keywords, so a reserved word used as a name ends here as well.
    if (!isIdent()) error(QStringLiteral("Identifier expected"));
    QString s = tok.text;
    next();
    return s;
}

// Expects the name in upper case already, since the maps are keyed that way; this is what makes
// script names case-insensitive. Answers null for an unknown name and leaves the error to the
// caller.
Symbol *Compiler::lookup(const QString &upper) const
{
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
        auto f = (*it)->map.constFind(upper);
        if (f != (*it)->map.constEnd()) return f.value();
    }
    return nullptr;
}

Symbol *Compiler::declare(const QString &name, Symbol::Kind kind, const SrcPos &pos)
{
    return declare(name, name.toUpper(), kind, pos);
}

Symbol *Compiler::declare(const QString &name, const QString &up, Symbol::Kind kind, const SrcPos &pos)
{
    // Only the innermost scope is checked for a duplicate, so a local name may hide one from
    // further out.
    Scope &sc = *scopes_.back();
    if (sc.map.contains(up)) {
        Symbol *old = sc.map.value(up);
        // a forward routine gets its body; a unit's name or a host's stand-in may be taken by a
        // declaration (it hides them)
        if (!(old->kind == Symbol::Routine_ && old->routine && old->routine->forward && kind == Symbol::Routine_)
            && old->kind != Symbol::Unit && !old->standIn)
            errorAt(QStringLiteral("Duplicate identifier '%1'").arg(name), pos);
    }
    Symbol *s = newSym();
    s->kind = kind;
    s->name = name;
    s->unit = unitName_;
    s->pos = pos;
    s->level = sc.level;
    s->owner = rc ? rc->r : nullptr;
    s->declared = true;
    // The new symbol takes over the map entry, but one it replaces is not freed, so nodes already
    // built with the old symbol keep a valid pointer.
    sc.map.insert(up, s);
    order_.push_back(s);
    return s;
}

std::vector<const Symbol *> Compiler::declaredSymbols() const { return order_; }

QString Compiler::currentFileName() const
{
    const int f = tok.pos.file;
    // The file index is checked on both sides, so a position that belongs to no file gives an
    // empty name.
    return f >= 0 && f < int(prog.files.size()) ? prog.files[size_t(f)].name : QString();
}

void Compiler::pushScope()
{
    auto s = std::make_unique<Scope>();
    // The level is copied, not raised: opening a scope does not by itself mean a deeper routine.
    s->level = scopes_.back()->level;
    scopes_.push_back(std::move(s));
}

void Compiler::popScope() { scopes_.pop_back(); }

void Compiler::withText(const QString &text, const std::function<void()> &f)
{
    // Registration texts are compiled from a stream of their own; the parse position is restored after.
    TokenStream *savedTs = ts_;
    Token savedTok = tok, savedPrev = prevTok;
    // The stream gets the compile's defines but an empty include handler, so a registration text
    // cannot reach the host's include files.
    auto stream = std::make_unique<TokenStream>(prog, defines_, IncludeHandler());
    // The text gets a file entry of its own, so an error position inside it leads to a readable
    // name: the prefix and the first 80 characters of the text.
    prog.files.push_back({QStringLiteral("<registration> ") + text.left(80), unitName_});
    stream->pushFile(text, int(prog.files.size()) - 1);
    ts_ = stream.get();
    // A destructor does the restoring so that it also happens when f throws. It is declared after
    // the stream and therefore runs before the stream is freed, which keeps ts_ from pointing to a
    // dead one.
    struct Restore {
        Compiler &c; TokenStream *ts; Token t, p;
        ~Restore() { c.ts_ = ts; c.tok = t; c.prevTok = p; }
    } restore{*this, savedTs, savedTok, savedPrev};
    next();
    f();
    streams_.push_back(std::move(stream));
}

Routine *Compiler::addNative(const QString &decl, NativeFn fn, bool method)
{
    Routine *r = nullptr;
    withText(decl, [&] {
        // The first keyword decides whether parseParams reads a result type, as in "function
        // PadL(S: string; I: LongInt): string;".
        bool isFunc = isKw(KW::Function);
        if (!isFunc && !isKw(KW::Procedure)) error(QStringLiteral("'PROCEDURE' expected"));
        next();
        const SrcPos pos = tok.pos;
        const QString name = expectIdent();
        auto sig = parseParams(isFunc);
        r = prog.newRoutine();
        r->name = name;
        r->unit = unitName_;
        r->sig = sig;
        r->native = std::move(fn);
        r->method = method;
        // A procedure has no result type, hence the null test. A result of a heap kind gets its
        // default value prepared here; other kinds leave resultInit as it was.
        if (sig->result && sig->result->isHeapKind()) r->resultInit = defaultValue(sig->result);
        // A method gets no symbol in the scope, since it is reached through its class; the caller
        // stores the returned routine there.
        if (!method) {
            Symbol *s = declare(name, Symbol::Routine_, pos);
            s->routine = r;
        }
    });
    return r;
}

void Compiler::addConst(const QString &name, Type *type, const Value &v)
{
    addConst(name, name.toUpper(), type, v);
}

void Compiler::addConst(const QString &name, const QString &upper, Type *type, const Value &v, bool standIn)
{
    // a prepared unit is read by many threads at once: its constants must not share counted storage
    if (preparing && v.t == VT::Heap && v.h) error(QStringLiteral("A prepared unit cannot declare structured constants"));
    Symbol *s = declare(name, upper, Symbol::Const, SrcPos{});
    s->type = type;
    s->cval = v;
    s->standIn = standIn;
}

Type *Compiler::addType(const QString &name, const QString &declText)
{
    Type *t = nullptr;
    withText(declText, [&] { t = parseType(name); });
    Symbol *s = declare(name, Symbol::TypeName, SrcPos{});
    // The text may be a plain alias that yields an existing type. A shared type is read by other
    // threads and a named one keeps its first name, so only a nameless type of this compile is
    // named here.
    if (t->name.isEmpty() && !t->shared) t->name = name;
    s->type = t;
    return t;
}

Type *Compiler::parseTypeText(const QString &text)
{
    Type *t = nullptr;
    withText(text, [&] { t = parseType(); });
    return t;
}

// Answers null both for an unknown name and for a name that stands for something other than a
// type.
Type *Compiler::findType(const QString &name)
{
    Symbol *s = lookup(name.toUpper());
    return s && s->kind == Symbol::TypeName ? s->type : nullptr;
}

int Compiler::addGlobal(const QString &name, Type *type)
{
    if (preparing) error(QStringLiteral("A prepared unit cannot declare variables"));
    Symbol *s = declare(name, Symbol::Global, SrcPos{});
    s->type = type;
    // The slot is the index the default value is about to get: with three globals present the new
    // one takes slot 3 and its value is then pushed to index 3. The two steps must stay in this
    // order.
    s->slot = int(prog.globalsInit.size());
    prog.globalsInit.push_back(defaultValue(type));
    return s->slot;
}

ClassInfo *Compiler::addClass(const QString &name, const QString &parent)
{
    prog.classes.push_back(std::make_unique<ClassInfo>());
    ClassInfo *ci = prog.classes.back().get();
    ci->name = name;
    if (!parent.isEmpty()) {
        // The search covers the outer scopes too, so a built-in class can be the parent. The
        // parent must have been registered before its descendant.
        Symbol *ps = lookup(parent.toUpper());
        if (!ps || ps->kind != Symbol::TypeName || ps->type->k != TK::Class)
            error(QStringLiteral("Unknown class '%1'").arg(parent));
        ci->parent = ps->type->cls;
    }
    // The type and the class info point to each other, so either can be reached from the other;
    // addMethod and addProperty rely on the way back to see whether the class is shared.
    Type *t = prog.types.make(TK::Class, name);
    t->cls = ci;
    t->unit = unitName_;
    ci->type = t;
    Symbol *s = declare(name, Symbol::TypeName, SrcPos{});
    s->type = t;
    return ci;
}

void Compiler::addMethod(ClassInfo *cls, const QString &decl, NativeFn fn, bool constructor)
{
    if (cls->type && cls->type->shared) error(QStringLiteral("Class '%1' belongs to a prepared unit").arg(cls->name));
    QString text = decl.trimmed();
    if (constructor) {
        // "constructor Create(...)" is read as a function answering the class
        if (text.startsWith(QLatin1String("constructor"), Qt::CaseInsensitive)) text = text.mid(11);
        // For a class TFoo, "constructor Create(A: Integer);" becomes "function Create(A:
        // Integer): TFoo;". The closing semicolons are stripped first because the result type has
        // to stand before the last one. The class name is then parsed as a type, so the class must
        // already be declared.
        QString head = text.trimmed();
        while (head.endsWith(QLatin1Char(';'))) head = head.left(head.size() - 1).trimmed();
        text = QStringLiteral("function ") + head + QStringLiteral(": ") + cls->name + QStringLiteral(";");
    }
    Routine *r = addNative(text, std::move(fn), true);
    ClassMethod m;
    m.routine = r;
    m.isConstructor = constructor;
    cls->methods.insert(r->name.toUpper(), m);
}

void Compiler::addProperty(ClassInfo *cls, const QString &decl, NativeFn getter, NativeFn setter)
{
    if (cls->type && cls->type->shared) error(QStringLiteral("Class '%1' belongs to a prepared unit").arg(cls->name));
    // "Name: Type", "Items[Index: Integer]: Type" or "Strings[Index: Integer]: string; default"
    withText(decl, [&] {
        // The leading keyword is optional: "property Count: Integer" and "Count: Integer" read the
        // same.
        acceptKw(KW::Property);
        ClassProp p;
        p.name = expectIdent();
        if (acceptSym("[")) {
            do {
                // Each index parameter carries its own type: "X: Integer; Y: Integer" is accepted,
                // while "X, Y: Integer" fails at the comma.
                Param pr;
                pr.name = expectIdent();
                expectSym(":", QStringLiteral("colon (':') expected"));
                pr.type = parseType();
                p.indexParams.push_back(pr);
            } while (acceptSym(";") || acceptSym(","));
            expectSym("]", QStringLiteral("Closing square bracket (']') expected"));
        }
        expectSym(":", QStringLiteral("colon (':') expected"));
        p.type = parseType();
        // "default" is matched by its text because it arrives as an ordinary identifier, not as a
        // keyword.
        if (acceptSym(";") && isIdent() && tok.text.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0) {
            if (p.indexParams.empty()) error(QStringLiteral("Only an indexed property can be the default"));
            next();
            p.isDefault = true;
        }
        // Either function may be empty; the property then has no routine for that direction. The
        // getter takes the index parameters and answers the property's type.
        if (getter) {
            Routine *r = prog.newRoutine();
            r->name = p.name;
            r->sig = std::make_shared<Signature>();
            r->sig->params = p.indexParams;
            r->sig->result = p.type;
            r->native = std::move(getter);
            r->method = true;
            if (p.type->isHeapKind()) r->resultInit = defaultValue(p.type);
            p.getter = r;
        }
        if (setter) {
            Routine *r = prog.newRoutine();
            r->name = p.name;
            r->sig = std::make_shared<Signature>();
            r->sig->params = p.indexParams;
            // The new value comes after the indexes: for "Items[Index: Integer]: string" the
            // setter's argument 0 is the index and argument 1 the string.
            Param v;
            v.name = QStringLiteral("Value");
            v.type = p.type;
            r->sig->params.push_back(v);
            r->native = std::move(setter);
            r->method = true;
            p.setter = r;
        }
        cls->props.insert(p.name.toUpper(), p);
    });
}

void Compiler::bindPrepared(const std::shared_ptr<const PreparedUnitData> &unit)
{
    if (!unit || bound_.contains(unit.get())) return;
    // The units this one builds on are bound first, so their symbols come earlier in the
    // declaration order. A unit reached along two paths is skipped the second time.
    for (const auto &u : unit->uses) bindPrepared(u);
    bound_.insert(unit.get());
    Scope &sc = *scopes_.back();
    for (const auto &[up, sym] : unit->exported) {
        auto it = sc.map.constFind(up);
        if (it != sc.map.constEnd() && it.value()->kind != Symbol::Unit)
            error(QStringLiteral("Duplicate identifier '%1'").arg(sym->name));
        // The scope gets the unit's own symbol, not a copy, so the compile must treat it as
        // read-only.
        sc.map.insert(up, sym);
        order_.push_back(sym);
    }
    prog.linked.push_back(unit->data.get());
    // linked holds a plain pointer; this shared pointer is what keeps the unit's data alive for as
    // long as the program uses it.
    prog.keep.push_back(unit);
}

void Compiler::exportPrepared(PreparedUnitData &unit)
{
    // order_ also lists symbols bound from other prepared units. Those belong to their own units,
    // so only symbols owned by this compiler are exported.
    QSet<const Symbol *> mine;
    for (auto &s : syms_) mine.insert(s.get());
    for (const Symbol *s : order_)
        if (mine.contains(s)) unit.exported.emplace_back(s->name.toUpper(), const_cast<Symbol *>(s));
    for (auto &s : syms_) s->shared = true;
    for (auto &t : prog.types.all) t->shared = true;
    unit.symbols = std::move(syms_);
    // The symbols now belong to the unit, so declaredSymbols() must no longer hand out pointers to
    // them.
    order_.clear();
}

void Compiler::compileMain(const QString &text, const QString &fileName)
{
    prog.files.push_back({fileName, QString()});
    auto stream = std::make_unique<TokenStream>(prog, defines_, hooks_.include);
    stream->pushFile(text, int(prog.files.size()) - 1);
    // The plain pointer stays valid after the move below, which passes on ownership without moving
    // the stream object itself.
    ts_ = stream.get();
    streams_.push_back(std::move(stream));
    unitName_.clear();
    // The first token is read before the host registers anything. Each registration text restores
    // it afterwards, so parsing continues at the start of the script.
    next();

    // the implicit SYSTEM unit goes to the host first
    if (hooks_.registerUnit) {
        // The unit name is set around the call because declare() and addNative() stamp it on what
        // they create; it is cleared again for the script's own declarations.
        unitName_ = QStringLiteral("SYSTEM");
        hooks_.registerUnit(QStringLiteral("SYSTEM"));
        unitName_.clear();
        doneUnits_.insert(QStringLiteral("SYSTEM"));
    }

    if (isKw(KW::Unit)) error(QStringLiteral("'PROGRAM' expected"));
    // The program heading is optional, and the names in its parentheses are read and dropped.
    if (acceptKw(KW::Program)) {
        expectIdent();
        if (acceptSym("(")) {
            do { expectIdent(); } while (acceptSym(","));
            expectSym(")", QStringLiteral("Closing parenthesis (')') expected"));
        }
        semicolon();
    }
    if (isKw(KW::Uses)) parseUses();
    parseDeclarations(false);
    if (!isKw(KW::Begin)) error(QStringLiteral("'BEGIN' expected"));
    Stmt *body = parseCompound();
    // Can be checked only once the whole body is read, since a label may be set anywhere in it.
    // The error points to the label's declaration.
    for (Symbol *l : mainCtx.labels)
        if (!l->labelSet) errorAt(QStringLiteral("Label '%1' not set").arg(l->name), l->pos);
    // Jumps are checked after the body because a goto may name a label that stands further down.
    checkGotos(mainCtx);
    // The period is tested but not consumed, so the parser asks for no token after it.
    if (!isSym(".")) error(QStringLiteral("period ('.') expected"));
    prog.initBlocks.push_back(body);
    // forward declarations without bodies
    for (auto &r : prog.routines)
        if (r->forward) errorAt(QStringLiteral("Unsatisfied forward %1").arg(r->name), r->pos);
}

} // namespace pscript
