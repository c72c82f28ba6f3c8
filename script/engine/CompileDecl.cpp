// Declarations: units and uses, constants, types, variables, labels and routines.
#include "Compiler_p.h"
#include "ExprNodes_p.h"

namespace pscript {

// Parses declarations in one pass and turns them into symbols, types, storage slots and routine
// bodies. parseUses gives each name to useUnit, which may compile that unit at once through
// compileUnitText and so meet further uses clauses. parseDeclarations sends each section to its
// parser, and parseRoutine calls it again for local declarations. They share the current token,
// the scopes, unitName_ and rc, the context of the routine being compiled, whose r is null outside
// routines; code that switches these has to put them back. Names are declared as they are met, so
// a name must come before its use.
void Compiler::parseUses()
{
    expectKw(KW::Uses, QStringLiteral("'USES' expected"));
    do {
        const SrcPos pos = tok.pos;
        const QString name = expectIdent();
        // The file name after `in` is checked to be a string and then skipped; the unit is found
        // by its name alone.
        if (acceptKw(KW::In)) {
            if (tok.k != Tok::Str) error(QStringLiteral("String Expected"));
            next();
        }
        useUnit(name, pos);
    } while (acceptSym(","));
    semicolon();
}

// Makes a unit available by one of three ways: it is already done, the host registers it natively,
// or its source is fetched and compiled here. The host is asked first, so a native unit wins over
// a source of the same name.
void Compiler::useUnit(const QString &name, const SrcPos &pos)
{
    const QString up = name.toUpper();
    // Must come before any work on the unit. If A uses B and B uses A, A is still in
    // unitsInProgress_ when B's clause is read, and the error stops what would be an endless
    // descent.
    if (unitsInProgress_.contains(up) || (up == unitName_ && !up.isEmpty()))
        errorAt(QStringLiteral("Circular unit reference to '%1'").arg(name), pos);
    // A unit used from several places is compiled and initialized once.
    if (doneUnits_.contains(up)) return;
    if (unitsInProgress_.size() > 32) errorAt(QStringLiteral("Units nested too deeply"), pos);

    const QString savedUnit = unitName_;
    // Set for the time of the hook, because types made meanwhile take their unit from unitName_.
    // It is put back before the unit's own symbol is declared.
    unitName_ = up;
    bool registered = false;
    if (hooks_.registerUnit) registered = hooks_.registerUnit(up);
    unitName_ = savedUnit;
    if (registered) {
        doneUnits_.insert(up);
        // The symbol lets a script write Unit.TypeName; parseType compares its unit with that of
        // the type. A name that already means something is left alone.
        if (!lookup(up)) { Symbol *s = declare(name, Symbol::Unit, pos); s->unit = up; }
        return;
    }
    QString fileName = name, text, err;
    // The hook may replace fileName, which starts as the unit name, and may give its own message
    // in err. The general message is used only if err stays empty.
    if (!hooks_.unitSource || !hooks_.unitSource(name, fileName, text, err)) {
        if (err.isEmpty()) err = QStringLiteral("Unit '%1' not found or contains errors").arg(name);
        errorAt(err, pos);
    }
    unitsInProgress_.push_back(up);
    compileUnitText(text, fileName, up);
    unitsInProgress_.removeLast();
    // Marked as done only after the whole text has compiled; until then the name counts as in
    // progress.
    doneUnits_.insert(up);
    if (!lookup(up)) { Symbol *s = declare(name, Symbol::Unit, pos); s->unit = up; }
}

// Compiles a unit in the middle of its user's uses clause. The token stream, both tokens, the unit
// name and the routine context are saved first and restored at the end, so the caller goes on
// right behind the unit's name.
void Compiler::compileUnitText(const QString &text, const QString &fileName, const QString &upperName)
{
    TokenStream *savedTs = ts_;
    Token savedTok = tok, savedPrev = prevTok;
    const QString savedUnit = unitName_;
    RoutineCtx *savedRc = rc;
    auto stream = std::make_unique<TokenStream>(prog, defines_, hooks_.include);
    prog.files.push_back({fileName, upperName});
    // The index of the file just added, so the entry must be pushed before this line.
    stream->pushFile(text, int(prog.files.size()) - 1);
    // The pointer is taken before the move below empties `stream`. streams_ then owns the stream,
    // which therefore lives on after this method returns.
    ts_ = stream.get();
    streams_.push_back(std::move(stream));
    unitName_ = upperName;
    // Unit-level statements count as main-level code, so variables become globals and labels are
    // collected in mainCtx.
    rc = &mainCtx;
    next();

    // The unit header may be left out, but if it is there it must carry the name the unit was
    // asked for, whatever the case.
    if (acceptKw(KW::Unit)) {
        const SrcPos p = tok.pos;
        const QString n = expectIdent();
        if (n.toUpper() != upperName) errorAt(QStringLiteral("Unit name mismatch ('%1')").arg(n), p);
        semicolon();
    }
    // Without an `interface` part this is false, so the routines that follow need bodies. With it,
    // headings are taken as forward and completed after `implementation`.
    bool inInterface = acceptKw(KW::Interface);
    if (isKw(KW::Uses)) parseUses();
    parseDeclarations(inInterface);
    if (acceptKw(KW::Implementation)) {
        if (isKw(KW::Uses)) parseUses();
        parseDeclarations(false);
    }
    Stmt *init = nullptr;
    if (acceptKw(KW::Initialization)) {
        init = parseStatementList(KW::End, KW::Finalization);
        if (acceptKw(KW::Finalization)) parseStatementList(KW::End);
        expectKw(KW::End, QStringLiteral("'END' expected"));
    } else if (isKw(KW::Begin)) {
        init = parseCompound();
    } else {
        expectKw(KW::End, QStringLiteral("'END' expected"));
    }
    // The final period is only tested, not consumed: reading on would take a token from beyond the
    // unit's end.
    if (!isSym(".")) error(QStringLiteral("period ('.') expected"));
    for (Symbol *l : mainCtx.labels)
        if (!l->labelSet) errorAt(QStringLiteral("Label '%1' not set").arg(l->name), l->pos);
    checkGotos(mainCtx);
    // Emptied after the checks, so that the labels and gotos of this unit are not mixed with those
    // of code compiled later.
    mainCtx.labels.clear();
    mainCtx.gotos.clear();
    // Added when the unit is complete. Units it uses were compiled earlier, from its uses clause,
    // so their blocks stand before this one.
    if (init) prog.initBlocks.push_back(init);

    ts_ = savedTs;
    tok = savedTok;
    prevTok = savedPrev;
    unitName_ = savedUnit;
    rc = savedRc;
}

// Accepts the sections in any order and number, and stops at the first token that starts none of
// them, leaving it for the caller to judge.
void Compiler::parseDeclarations(bool inInterface)
{
    for (;;) {
        if (isKw(KW::Const)) parseConstSection();
        else if (isKw(KW::Type)) parseTypeSection();
        else if (isKw(KW::Var)) parseVarSection();
        else if (isKw(KW::Label)) parseLabelSection();
        else if (isKw(KW::Procedure) || isKw(KW::Function)) parseRoutine(isKw(KW::Function), inInterface);
        else if (isKw(KW::Uses)) error(QStringLiteral("'BEGIN' expected"));
        else break;
    }
}

// Charges the cells of the new value to the compile budget through the callback, so a huge type
// fails with an error instead of using up memory.
Value Compiler::defaultValue(Type *t)
{
    return defaultValueOf(t, [this](int64_t n) { spendCells(n); });
}

void Compiler::spendCells(int64_t n)
{
    // The sum runs over the whole compilation and is not lowered here, so many medium arrays reach
    // the limit just as one large array does.
    cellsMade_ += n;
    if (cellsMade_ > maxCells) error(QStringLiteral("Out of memory"));
}

// A slot number is the index of its start value in rc->init. In a fresh routine index 0 is already
// taken, so the first call returns 1 and sets nslots to 2.
int Compiler::allocSlot(Type *t)
{
    auto &init = *rc->init;
    init.push_back(defaultValue(t));
    if (rc->r) rc->r->nslots = int(init.size());
    return int(init.size()) - 1;
}

Type *Compiler::makeArrayType(TK k, Type *elem)
{
    Type *t = prog.types.make(k);
    t->base = elem;
    return t;
}

// ---- const ----

Value Compiler::parseConstValue(Type *&type)
{
    const SrcPos p = tok.pos;
    Expr *e = parseExpr();
    // The cast below is valid only for a constant node, so this test has to come first. The type
    // goes back through the reference parameter.
    if (!e->isConstant()) errorAt(QStringLiteral("Constant expected"), p);
    type = e->type;
    return static_cast<ConstExpr *>(e)->v;
}

// Follows the structure of the type: arrays and records read a list in parentheses and call this
// method for each part, anything else is one constant expression. A two-dimensional array is thus
// written as ((1, 2, 3), (4, 5, 6)).
Value Compiler::parseTypedConst(Type *type)
{
    DepthGuard g(*this);
    if (type->k == TK::StaticArray) {
        expectSym("(", QStringLiteral("opening parenthesis ('(')expected"));
        auto *a = new ArrayObj;
        // The array gets an owner at once, because parsing an element can fail before the list is
        // complete.
        Value holder = Value::fromHeap(a);
        const int64_t n = type->hi - type->lo + 1;
        // The cells are charged before the loop, so a type that is too large is refused before its
        // elements are read.
        spendCells(n);
        for (int64_t k = 0; k < n; ++k) {
            a->cells().push_back(parseTypedConst(type->base));
            // The list must have exactly as many elements as the type: a comma is demanded between
            // two of them, and after the last only the parenthesis fits.
            if (k + 1 < n) expectSym(",", QStringLiteral("comma (',') expected"));
        }
        a->recount();
        expectSym(")", QStringLiteral("Closing parenthesis (')') expected"));
        return holder;
    }
    if (type->k == TK::Record) {
        expectSym("(", QStringLiteral("opening parenthesis ('(')expected"));
        // Starts from the default record, so fields the script leaves out keep their default
        // values. The fields may come in any order.
        Value v = defaultValue(type);
        auto *a = static_cast<ArrayObj *>(v.h);
        while (!isSym(")")) {
            const SrcPos p = tok.pos;
            const QString f = expectIdent();
            int idx = type->fieldIndex(f.toUpper());
            if (idx < 0) errorAt(QStringLiteral("Unknown identifier '%1'").arg(f), p);
            expectSym(":", QStringLiteral("colon (':') expected"));
            a->cells()[size_t(idx)] = parseTypedConst(type->fields[size_t(idx)].type);
            if (!acceptSym(";")) break;
        }
        expectSym(")", QStringLiteral("Closing parenthesis (')') expected"));
        return v;
    }
    const SrcPos p = tok.pos;
    // The expression is converted to the declared type first, and the test for a constant looks at
    // the converted node, since that is the one whose value is taken.
    Expr *e = coerce(parseExpr(), type, p);
    e = toStore(e, type, p);
    if (!e->isConstant()) errorAt(QStringLiteral("Constant expected"), p);
    Value v = static_cast<ConstExpr *>(e)->v;
    if (type->k == TK::Variant) return v;
    return v;
}

// Handles two kinds: a constant with a type gets storage like a variable, one without is only a
// value kept in its symbol. In both cases the name is declared after its value is parsed, so it
// cannot refer to itself.
void Compiler::parseConstSection()
{
    next();
    do {
        const SrcPos pos = tok.pos;
        const QString name = expectIdent();
        if (acceptSym(":")) {
            Type *t = parseType();
            expectSym("=", QStringLiteral("'=' expected"));
            Value v = parseTypedConst(t);
            Symbol *s = declare(name, Symbol::Global, pos);
            s->type = t;
            // The slot is the index the value gets in the push below. This is global storage even
            // inside a routine, so a local typed constant is not set up again on each call.
            s->slot = int(prog.globalsInit.size());
            s->level = 0;
            prog.globalsInit.push_back(v);
        } else {
            expectSym("=", QStringLiteral("'=' expected"));
            Type *t = nullptr;
            Value v = parseConstValue(t);
            Symbol *s = declare(name, Symbol::Const, pos);
            s->type = t;
            s->cval = v;
        }
        semicolon();
    } while (isIdent());
}

// ---- type ----

void Compiler::parseTypeSection()
{
    next();
    do {
        const SrcPos pos = tok.pos;
        const QString name = expectIdent();
        expectSym("=", QStringLiteral("'=' expected"));
        acceptKw(KW::Type);
        Type *t = parseType(name);
        // An alias such as TMyInt = Integer gets the existing type object back, and a shared one
        // must not take the alias's name. Other types are completed only where the name or unit is
        // still empty.
        if (!t->shared) {
            if (t->name.isEmpty()) t->name = name;
            if (t->unit.isEmpty()) t->unit = unitName_;
        }
        Symbol *s = declare(name, Symbol::TypeName, pos);
        s->type = t;
        semicolon();
    } while (isIdent());
}

// Reads the parameter list and, for functions, the result type. Routine headings and procedural
// types both use it, so a change here affects both.
std::shared_ptr<Signature> Compiler::parseParams(bool isFunction)
{
    auto sig = std::make_shared<Signature>();
    if (acceptSym("(")) {
        if (!isSym(")")) {
            do {
                PMode mode = PMode::Value;
                if (acceptKw(KW::Var)) mode = PMode::Var;
                else if (acceptKw(KW::Const)) mode = PMode::Const;
                else if (isIdent() && tok.text.compare(QLatin1String("out"), Qt::CaseInsensitive) == 0) {
                    // `out` is not a keyword token but an identifier recognized by its text, in
                    // any case; what follows decides whether it is a modifier.
                    next();
                    if (isIdent() || isSym(",")) mode = PMode::Out;
                    else error(QStringLiteral("Identifier expected"));
                }
                QStringList names;
                names << expectIdent();
                while (acceptSym(",")) names << expectIdent();
                Type *t = nullptr;
                if (acceptSym(":")) {
                    if (isKw(KW::Array)) {
                        next();
                        expectKw(KW::Of, QStringLiteral("'OF' expected"));
                        // Only a parameter can be an `array of const`, and its plain `array of`
                        // form is an open array, unlike the dynamic array parseType makes from the
                        // same words.
                        if (acceptKw(KW::Const)) t = tConstArray;
                        else t = makeArrayType(TK::OpenArray, parseType());
                    } else {
                        t = parseType();
                    }
                } else {
                    error(QStringLiteral("colon (':') expected"));
                }
                bool hasDef = false;
                Value def;
                if (acceptSym("=")) {
                    const SrcPos p = tok.pos;
                    // The default is converted to the parameter's type here, once, so the stored
                    // value already has the form the parameter needs.
                    Expr *e = toStore(coerce(parseExpr(), t, p), t, p);
                    if (!e->isConstant()) errorAt(QStringLiteral("Constant expected"), p);
                    def = static_cast<ConstExpr *>(e)->v;
                    hasDef = true;
                }
                // Names in one group share type, mode and default: `A, B: Integer = 1` gives two
                // parameters, each with default 1.
                for (auto &n : names) {
                    Param p;
                    p.name = n;
                    p.type = t;
                    p.mode = mode;
                    p.hasDefault = hasDef;
                    p.def = def;
                    sig->params.push_back(p);
                }
            } while (acceptSym(";"));
        }
        expectSym(")", QStringLiteral("Closing parenthesis (')') expected"));
    }
    if (isFunction) {
        expectSym(":", QStringLiteral("colon (':') expected"));
        sig->result = parseType();
    }
    return sig;
}

// `name` is given only by a type section and goes to newly made types; an existing type that is
// merely named is returned as it is, not copied. An identifier that is neither a type nor a unit
// falls through to the subrange at the end.
Type *Compiler::parseType(const QString &name)
{
    DepthGuard g(*this);
    const SrcPos pos = tok.pos;
    acceptKw(KW::Packed);
    if (isKw(KW::String)) {
        next();
        if (acceptSym("[")) {
            // The length is parsed but not kept, so string[20] is the same type as string.
            parseExpr();
            expectSym("]", QStringLiteral("Closing square bracket (']') expected"));
        }
        return tStr;
    }
    if (isSym("(")) {
        // enumeration
        next();
        Type *t = prog.types.make(TK::Enum, name);
        t->unit = unitName_;
        int64_t n = 0;
        // Each name becomes a constant in the current scope. Values count up from 0, or from an
        // explicit one: (a, b = 5, c) gives 0, 5 and 6, with hi ending at 6.
        do {
            const SrcPos p = tok.pos;
            const QString v = expectIdent();
            if (acceptSym("=")) {
                Type *ct = nullptr;
                Value cv = parseConstValue(ct);
                if (!ct->isOrdinal()) errorAt(QStringLiteral("Integer expected"), p);
                n = cv.i;
            }
            t->enumNames << v;
            Symbol *s = declare(v, Symbol::Const, p);
            s->type = t;
            s->cval = Value::fromInt(n);
            t->hi = n;
            ++n;
        } while (acceptSym(","));
        expectSym(")", QStringLiteral("Closing parenthesis (')') expected"));
        t->lo = 0;
        return t;
    }
    if (isKw(KW::Set)) {
        next();
        expectKw(KW::Of, QStringLiteral("'OF' expected"));
        Type *b = parseType();
        // A set can hold the ordinals 0..255 at most, so the base type's bounds must lie in that
        // range; Char is let through whatever its bounds.
        if (!b->isOrdinal() || b->lo < 0 || b->hi > 255) {
            if (b->isOrdinal() && (b->k == TK::Char)) { /* set of Char: 0..255 */ }
            else if (!b->isOrdinal() || b->lo < 0 || b->hi > 255) errorAt(QStringLiteral("Type mismatch"), pos);
        }
        Type *t = prog.types.make(TK::Set, name);
        t->base = b;
        return t;
    }
    if (isKw(KW::Array)) {
        next();
        if (acceptSym("[")) {
            std::vector<Type *> dims;
            do {
                const SrcPos p = tok.pos;
                Type *it = parseType();
                if (!it->isOrdinal()) errorAt(QStringLiteral("Integer expected"), p);
                // The difference is formed unsigned because hi - lo could overflow for extreme
                // bounds. It also limits one dimension to 2^24 + 1 elements, which keeps the
                // product below small enough.
                if (it->hi < it->lo || uint64_t(it->hi) - uint64_t(it->lo) > (1u << 24)) errorAt(QStringLiteral("Array too large"), p);
                dims.push_back(it);
            } while (acceptSym(","));
            expectSym("]", QStringLiteral("Closing square bracket (']') expected"));
            expectKw(KW::Of, QStringLiteral("'OF' expected"));
            Type *elem = parseType();
            int64_t total = 1;
            for (Type *d : dims) {
                total *= (d->hi - d->lo + 1);
                // Tested after every factor: the total is at most 2^22 before the next
                // multiplication by at most 2^24 + 1, so it cannot overflow 64 bits.
                if (total > (1 << 22)) errorAt(QStringLiteral("Array too large"), pos);
            }
            // Built from the last dimension outwards. For array[0..1, 0..2] the first pass makes
            // the row 0..2 of the element type, the second an array 0..1 of such rows. Only the
            // outermost type gets the name.
            for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
                Type *t = prog.types.make(TK::StaticArray);
                t->index = *it;
                t->lo = (*it)->lo;
                t->hi = (*it)->hi;
                t->base = elem;
                elem = t;
            }
            elem->name = name;
            return elem;
        }
        expectKw(KW::Of, QStringLiteral("'OF' expected"));
        if (isKw(KW::Const)) error(QStringLiteral("Type mismatch"));
        Type *t = makeArrayType(TK::DynArray, parseType());
        t->name = name;
        return t;
    }
    if (isKw(KW::Record)) {
        next();
        Type *t = prog.types.make(TK::Record, name);
        t->unit = unitName_;
        while (!isKw(KW::End)) {
            QStringList names;
            QList<SrcPos> poss;
            poss << tok.pos;
            names << expectIdent();
            while (acceptSym(",")) { poss << tok.pos; names << expectIdent(); }
            expectSym(":", QStringLiteral("colon (':') expected"));
            Type *ft = parseType();
            for (int n = 0; n < names.size(); ++n) {
                // Compared in upper case, since names ignore case: `X` and `x` in one record are
                // duplicates.
                if (t->fieldIndex(names[n].toUpper()) >= 0)
                    errorAt(QStringLiteral("Duplicate identifier '%1'").arg(names[n]), poss[n]);
                t->fields.push_back({names[n], ft});
            }
            if (t->fields.size() > 4096) error(QStringLiteral("Record too large"));
            // The semicolon before `end` is optional; without one the record has to end here.
            if (!acceptSym(";")) break;
        }
        expectKw(KW::End, QStringLiteral("'END' expected"));
        return t;
    }
    if (isKw(KW::Procedure) || isKw(KW::Function)) {
        bool isFunc = isKw(KW::Function);
        next();
        Type *t = prog.types.make(TK::Proc, name);
        t->sig = parseParams(isFunc);
        if (acceptKw(KW::Of)) {
            expectKw(KW::Object, QStringLiteral("'OBJECT' expected"));
            t->ofObject = true;
        }
        return t;
    }
    if (isKw(KW::Class)) error(QStringLiteral("Class declarations are not supported in scripts"));
    if (isSym("^")) error(QStringLiteral("Pointer types are not supported in scripts"));
    // a type name, or a subrange of constants
    if (isIdent()) {
        Symbol *s = lookup(tok.text.toUpper());
        if (s && s->kind == Symbol::TypeName) {
            next();
            return s->type;
        }
        if (s && s->kind == Symbol::Unit) {
            // Unit.TypeName
            next();
            expectSym(".", QStringLiteral("period ('.') expected"));
            const QString tn = tok.text;
            Symbol *t = isIdent() ? lookup(tn.toUpper()) : nullptr;
            // The lookup goes by the bare name, so the type found must also belong to the unit
            // written before the period.
            if (!t || t->kind != Symbol::TypeName || t->unit != s->unit) error(QStringLiteral("Unknown type '%1'").arg(tn));
            next();
            return t->type;
        }
        if (!s) error(QStringLiteral("Unknown type '%1'").arg(tok.text));
    }
    Type *lt = nullptr;
    const SrcPos lp = tok.pos;
    Value lo = parseConstValue(lt);
    if (!lt->isOrdinal()) errorAt(QStringLiteral("Type mismatch"), lp);
    expectSym("..", QStringLiteral("'..' expected"));
    Type *ht = nullptr;
    Value hi = parseConstValue(ht);
    if (!ht->isOrdinal()) errorAt(QStringLiteral("Type mismatch"), lp);
    if (hi.i < lo.i) errorAt(QStringLiteral("Invalid range"), lp);
    Type *t = prog.types.make(lt->k, name);
    *t = *lt;
    // Name and bounds are set after the copy of the lower bound's type, which would otherwise
    // overwrite them.
    t->name = name;
    t->lo = lo.i;
    t->hi = hi.i;
    if (lt->k == TK::Int) {
        // Picks the first integer kind that holds both bounds: 0..200 fits U8, -1..200 needs S16,
        // 0..70000 needs S32 and 0..3000000000 needs U32.
        t->ik = (lo.i >= 0 && hi.i <= 255) ? IK::U8 : (lo.i >= -128 && hi.i <= 127) ? IK::S8
              : (lo.i >= 0 && hi.i <= 65535) ? IK::U16 : (lo.i >= -32768 && hi.i <= 32767) ? IK::S16
              : (lo.i >= INT32_MIN && hi.i <= INT32_MAX) ? IK::S32 : (lo.i >= 0 && hi.i <= UINT32_MAX) ? IK::U32 : IK::S64;
    }
    return t;
}

// ---- var / label ----

void Compiler::parseVarSection()
{
    next();
    do {
        QStringList names;
        QList<SrcPos> poss;
        poss << tok.pos;
        names << expectIdent();
        while (acceptSym(",")) { poss << tok.pos; names << expectIdent(); }
        expectSym(":", QStringLiteral("colon (':') expected"));
        Type *t = parseType();
        Value init;
        bool hasInit = false;
        // A start value is accepted only for a single name; after `A, B: Integer` an equals sign
        // fails at the semicolon.
        if (names.size() == 1 && acceptSym("=")) {
            init = parseTypedConst(t);
            hasInit = true;
        }
        for (int n = 0; n < names.size(); ++n) {
            // Inside a routine the variable gets a slot in the routine's frame, outside it one in
            // the global list.
            if (rc->r) {
                Symbol *s = declare(names[n], Symbol::Local, poss[n]);
                s->isVarDecl = true;
                s->type = t;
                s->slot = allocSlot(t);
                // Replaces the default that allocSlot stored, so the slot's start value is the one
                // the script gave.
                if (hasInit) (*rc->init)[size_t(s->slot)] = init;
            } else {
                Symbol *s = declare(names[n], Symbol::Global, poss[n]);
                s->type = t;
                s->slot = int(prog.globalsInit.size());
                s->level = 0;
                prog.globalsInit.push_back(hasInit ? init : defaultValue(t));
            }
        }
        semicolon();
    } while (isIdent());
}

void Compiler::parseLabelSection()
{
    next();
    do {
        const SrcPos p = tok.pos;
        QString name;
        // Labels may be numbers as well as names; the number's text serves as the name.
        if (tok.k == Tok::Int) { name = tok.text; next(); }
        else name = expectIdent();
        Symbol *s = declare(name, Symbol::Label, p);
        // Recorded so that the end of the routine or unit can report labels that were declared but
        // never set.
        rc->labels.push_back(s);
    } while (acceptSym(","));
    semicolon();
}

// ---- routines ----

void Compiler::parseRoutine(bool isFunction, bool inInterface)
{
    const int startRow = tok.pos.row;
    next();
    const SrcPos pos = tok.pos;
    const QString name = expectIdent();
    if (isSym(".")) error(QStringLiteral("Methods are not supported in scripts"));
    auto sig = parseParams(isFunction);
    semicolon();
    bool isForward = inInterface;
    // directives
    for (;;) {
        if (isIdent()) {
            const QString d = tok.text.toUpper();
            if (d == QLatin1String("FORWARD")) { isForward = true; next(); semicolon(); continue; }
            // These words are accepted and have no effect on the routine.
            if (d == QLatin1String("OVERLOAD") || d == QLatin1String("STDCALL") || d == QLatin1String("REGISTER")
                || d == QLatin1String("CDECL") || d == QLatin1String("INLINE") || d == QLatin1String("PASCAL")) {
                next();
                semicolon();
                continue;
            }
            if (d == QLatin1String("EXTERNAL")) error(QStringLiteral("External routines are not supported"));
        }
        break;
    }

    Routine *r = nullptr;
    // Looks only in the innermost scope, so a local routine may have the name of an outer forward
    // one without completing it.
    Symbol *existing = scopes_.back()->map.value(name.toUpper());
    if (existing && existing->kind == Symbol::Routine_ && existing->routine && existing->routine->forward
        && !existing->routine->native) {
        r = existing->routine;
        // the full declaration may repeat or omit the parameter list
        if (!sig->params.empty() || sig->result) {
            // Parameter names are not compared, and r->sig stays in use, so the body sees the
            // names of the first heading.
            bool same = sig->params.size() == r->sig->params.size() && (sig->result == nullptr) == (r->sig->result == nullptr);
            for (size_t n = 0; same && n < sig->params.size(); ++n)
                same = sig->params[n].mode == r->sig->params[n].mode && sameType(sig->params[n].type, r->sig->params[n].type);
            if (!same) errorAt(QStringLiteral("Forward Parameter Mismatch"), pos);
        }
        if (isForward) errorAt(QStringLiteral("Duplicate identifier '%1'").arg(name), pos);
    } else {
        r = prog.newRoutine();
        r->name = name;
        r->unit = unitName_;
        r->sig = sig;
        r->pos = pos;
        // One level deeper than the surrounding code. The symbol is declared before the body is
        // parsed, which makes recursive calls possible.
        r->level = level() + 1;
        Symbol *s = declare(name, Symbol::Routine_, pos);
        s->routine = r;
    }
    if (isForward) { r->forward = true; return; }
    r->forward = false;
    if (r->level > 16) errorAt(QStringLiteral("Routines nested too deeply"), pos);
    if (hooks_.procBegin) hooks_.procBegin(unitName_ + QLatin1Char('.') + name.toUpper(), startRow);

    // Lives on the stack while rc points to it, so rc must be set back before this method returns.
    RoutineCtx ctx;
    ctx.r = r;
    ctx.init = &r->init;
    r->init.clear();
    // Slot 0 is reserved before any parameter is added. For F(A: Integer; var B: string): Boolean,
    // A gets slot 1, B slot 2, Result slot 3, and locals start at 4.
    r->init.resize(1);
    r->nslots = 1;
    RoutineCtx *saved = rc;
    rc = &ctx;
    pushScope();
    scopes_.back()->level = r->level;
    for (auto &p : r->sig->params) {
        Symbol *s = declare(p.name, Symbol::Local, pos);
        s->type = p.type;
        s->byRef = p.byRef();
        s->isConstParam = p.mode == PMode::Const;
        // A by-reference slot will hold a reference to the caller's variable, so no default of the
        // parameter's own type is built for it.
        s->slot = allocSlot(p.byRef() ? tNil : p.type);
    }
    if (r->sig->result) {
        Symbol *s = declare(QStringLiteral("Result"), Symbol::Local, pos);
        s->type = r->sig->result;
        s->slot = allocSlot(r->sig->result);
        r->resultSlot = s->slot;
    }
    ctx.sym = lookup(name.toUpper());
    parseDeclarations(false);
    if (!isKw(KW::Begin)) error(QStringLiteral("'BEGIN' expected"));
    r->body = parseCompound();
    r->bodyOnly = r->body->only();
    // slot 0 holds only the static link; a Variant slot (Empty at first) may later own a string
    r->trivial = true;
    // The start values show what the slots can hold: with only integers, booleans, floats and
    // procedure values the routine stays trivial, and a single slot of another kind clears the
    // flag.
    for (size_t k = 1; k < r->init.size(); ++k) {
        const VT t = r->init[k].t;
        if (t != VT::Int && t != VT::Bool && t != VT::Float && t != VT::Proc) r->trivial = false;
    }
    for (Symbol *l : ctx.labels)
        if (!l->labelSet) errorAt(QStringLiteral("Label '%1' not set").arg(l->name), l->pos);
    // Runs after the body is complete, since a goto may jump forward to a label that is set
    // further down.
    checkGotos(ctx);
    semicolon();
    popScope();
    rc = saved;
    // The closing semicolon has been read by now, so prevTok gives the row where the routine ends;
    // startRow was taken at its first keyword.
    if (hooks_.procEnd) hooks_.procEnd(prevTok.pos.row);
}

} // namespace pscript
