#pragma once
// The single-pass compiler: it reads tokens, keeps the symbol tables and builds the node tree
// directly (Pascal declares before use, so every name is resolved as soon as it is read).
#include "Lexer_p.h"
#include "Nodes_p.h"
#include <QHash>
#include <QSet>

namespace pscript {

struct SymbolInfo;

struct Symbol {
    enum Kind { Const, TypeName, Global, Local, Routine_, Unit, Label, WithField, ClassName, Intrinsic } kind = Const;
    QString name;          // as declared
    QString unit;          // declaring unit, upper case ("" for the main script)
    SrcPos pos;
    Type *type = nullptr;
    Value cval;            // constants
    int slot = 0;          // variables
    int level = 0;         // 0 global, 1.. routine nesting
    bool byRef = false;    // var/out parameter slot
    bool isConstParam = false;
    Routine *routine = nullptr;
    int intrinsic = 0;
    Expr *withBase = nullptr;
    int fieldIndex = -1;
    ClassInfo *cls = nullptr;
    // labels
    bool labelSet = false;
    const void *labelBlock = nullptr;   // statement list the label stands in
    Routine *owner = nullptr;   // routine whose local it is (nullptr: global)
    bool declared = false;     // made by a declaration (listed in the compile information)
    bool used = false;         // named somewhere after its declaration (never set on shared symbols)
    bool shared = false;       // belongs to the built-in library, read by every thread
    bool isVarDecl = false;    // declared in a var section
    bool standIn = false;      // a host's stand-in that a declaration of the script may replace
    const SymbolInfo *preparedInfo = nullptr;   // a prepared unit's description of it
};

struct Scope {
    QHash<QString, Symbol *> map;
    int level = 0;
};

struct CompileHooks {
    std::function<bool(const QString &upperName)> registerUnit;      // host units, asked first
    std::function<bool(const QString &name, QString &fileName, QString &text, QString &error)> unitSource;
    IncludeHandler include;
    std::function<void(const QString &unitAndName, int row)> procBegin;
    std::function<void(int row)> procEnd;
    std::function<void(const QString &fileName, int row, int position)> codeLine;   // each statement with a line event
};

class Compiler;
struct PreparedUnitData;

// The built-in types, routines and classes, compiled once and shared (read-only) by every compile.
struct SystemLibrary {
    std::unique_ptr<ProgramData> data;
    QHash<QString, Symbol *> scope;
    std::vector<std::unique_ptr<Symbol>> symbols;
    std::vector<Type *> types;
    static const SystemLibrary &instance();
};

class Compiler {
public:
    Compiler(ProgramData &prog, QSet<QString> defines, CompileHooks hooks);
    // lib == nullptr builds the library itself
    Compiler(ProgramData &prog, QSet<QString> defines, CompileHooks hooks, const SystemLibrary *lib);
    void exportSystem(SystemLibrary &lib);
    // every symbol the compile declared so far (also after a failed compile), in declaration order
    std::vector<const Symbol *> declaredSymbols() const;
    ~Compiler();

    // Compiles the main script; throws CompileError.
    void compileMain(const QString &text, const QString &fileName);

    // Registration (built-ins and host units). Declarations use script syntax.
    Routine *addNative(const QString &decl, NativeFn fn, bool method = false);
    void addConst(const QString &name, Type *type, const Value &v);
    void addConst(const QString &name, const QString &upper, Type *type, const Value &v, bool standIn = false);
    Type *addType(const QString &name, const QString &declText);
    int addGlobal(const QString &name, Type *type);
    ClassInfo *addClass(const QString &name, const QString &parent);
    void addMethod(ClassInfo *cls, const QString &decl, NativeFn fn, bool constructor);
    void addProperty(ClassInfo *cls, const QString &decl, NativeFn getter, NativeFn setter);
    Type *parseTypeText(const QString &text);
    Type *findType(const QString &name);
    QString currentUnit() const { return unitName_; }
    void setCurrentUnit(const QString &upperName) { unitName_ = upperName; }
    // file of the text being read now (the main script's, a unit's, an include's)
    QString currentFileName() const;
    SrcPos currentPos() const { return tok.pos; }
    // Adds the symbols of a prepared unit (and of the units it builds on) to this compile; a unit
    // already bound is skipped.
    void bindPrepared(const std::shared_ptr<const PreparedUnitData> &unit);
    // Hands every symbol, type and routine made so far to a prepared unit.
    void exportPrepared(PreparedUnitData &unit);
    bool preparing = false;            // building a prepared unit: no variables

    // Built-in types
    Type *tInt, *tInt64, *tByte, *tShortInt, *tWord, *tSmallInt, *tCardinal, *tUInt64;
    Type *tBool, *tChar, *tStr, *tWideStr, *tSingle, *tDouble, *tExtended, *tCurrency, *tDateTime;
    Type *tVariant, *tNil, *tTObject, *tException, *tConstArray, *tPointer;

    ProgramData &prog;

    // ---- internals shared by the compile files ----
    // tokens
    Token tok;
    Token prevTok;
    void next();
    [[noreturn]] void error(const QString &text) const { throw CompileError{text, tok.pos}; }
    [[noreturn]] void errorAt(const QString &text, const SrcPos &p) const { throw CompileError{text, p}; }
    bool isSym(const char *s) const { return tok.is(s); }
    bool isKw(KW k) const { return tok.k == Tok::Ident && tok.kw == k; }
    void expectSym(const char *s, const QString &err);
    void expectKw(KW k, const QString &err);
    QString expectIdent();
    void semicolon() { expectSym(";", QStringLiteral("Semicolon (';') expected")); }
    bool acceptSym(const char *s) { if (isSym(s)) { next(); return true; } return false; }
    bool acceptKw(KW k) { if (isKw(k)) { next(); return true; } return false; }
    bool isIdent() const { return tok.k == Tok::Ident && tok.kw == KW::None; }

    // depth guard against deeply nested input
    struct DepthGuard {
        Compiler &c;
        explicit DepthGuard(Compiler &cc) : c(cc) { if (++c.depth_ > 300) c.error(QStringLiteral("Expression too complex")); }
        ~DepthGuard() { --c.depth_; }
    };

    // symbols
    Symbol *lookup(const QString &upper) const;
    Symbol *declare(const QString &name, Symbol::Kind kind, const SrcPos &pos);
    Symbol *declare(const QString &name, const QString &upper, Symbol::Kind kind, const SrcPos &pos);
    Symbol *newSym() { syms_.push_back(std::make_unique<Symbol>()); return syms_.back().get(); }
    void pushScope();
    void popScope();
    int level() const { return scopes_.back()->level; }

    // declarations (CompileDecl.cpp)
    void parseUses();
    void useUnit(const QString &name, const SrcPos &pos);
    void compileUnitText(const QString &text, const QString &fileName, const QString &upperName);
    void parseDeclarations(bool inInterface);
    void parseConstSection();
    void parseTypeSection();
    void parseVarSection();
    void parseLabelSection();
    void parseRoutine(bool isFunction, bool inInterface);
    std::shared_ptr<Signature> parseParams(bool isFunction);
    Type *parseType(const QString &name = {});
    Value parseConstValue(Type *&type);
    Value parseTypedConst(Type *type);
    Value defaultValue(Type *t);
    void spendCells(int64_t n);     // array elements and record fields made while compiling
    int64_t maxCells = 32ll << 20;
    int64_t cellsMade_ = 0;
    int allocSlot(Type *t);
    Type *makeArrayType(TK k, Type *elem);

    // statements (CompileStmt.cpp)
    Stmt *parseStatement();
    Stmt *parseCompound();
    Stmt *parseStatementList(KW end1, KW end2 = KW::None, KW end3 = KW::None);
    Stmt *parseAssignOrCall();
    Stmt *parseIf();
    Stmt *parseWhile();
    Stmt *parseRepeat();
    Stmt *parseFor();
    Stmt *parseCase();
    Stmt *parseTry();
    Stmt *parseRaise();
    Stmt *parseWith();
    Stmt *parseGoto();
    Stmt *makeAssign(Expr *lhs, Expr *rhs, const SrcPos &pos);

    // expressions (CompileExpr.cpp)
    Expr *parseExpr();
    Expr *parseSimple();
    Expr *negate(Expr *a, const SrcPos &pos);
    Expr *parseTerm();
    Expr *parseFactor();
    Expr *parseDesignator(bool wantStmt, Stmt **asStmt);
    Expr *parseIdentifierExpr(bool wantStmt, Stmt **asStmt);
    Expr *parseSetConstructor(Type *want);
    Expr *parsePostfix(Expr *e, bool wantStmt, Stmt **asStmt);
    std::vector<Expr *> parseArgs(const Signature &sig, const SrcPos &callPos);
    Expr *makeCall(Routine *r, std::vector<Expr *> args, const SrcPos &pos);
    Expr *intrinsic(int id, const SrcPos &pos, bool wantStmt, Stmt **asStmt);
    Expr *coerce(Expr *e, Type *to, const SrcPos &pos, bool isExplicit = false);
    Expr *toStore(Expr *e, Type *to, const SrcPos &pos);
    Expr *binary(int op, Expr *a, Expr *b, const SrcPos &pos);
    Expr *constant(Type *t, const Value &v, const SrcPos &pos);
    Expr *fold(Expr *e);
    Expr *varExpr(Symbol *s, const SrcPos &pos);
    bool sameType(Type *a, Type *b) const;
    bool assignable(Type *from, Type *to) const;
    Type *commonIntType(Type *a, Type *b);
    Expr *typeCast(Type *t, Expr *e, const SrcPos &pos);
    Expr *classMember(Expr *obj, ClassInfo *cls, const QString &name, const SrcPos &pos, bool wantStmt, Stmt **asStmt);
    void registerBuiltins();
    void registerDialectBuiltins();   // the Pascal Script dialect's own standard routines

    // the routine being compiled
    struct RoutineCtx {
        Routine *r = nullptr;
        Symbol *sym = nullptr;
        std::vector<Value> *init = nullptr;
        int loopDepth = 0;
        std::vector<Symbol *> labels;
        struct Goto { Symbol *label; SrcPos pos; std::vector<const void *> blocks; };
        std::vector<Goto> gotos;
    };
    std::vector<const void *> openBlocks;   // statement lists being read, innermost last
    void checkGotos(RoutineCtx &ctx);
    RoutineCtx *rc = nullptr;
    RoutineCtx mainCtx;
    int tmpCounter = 0;

private:
    QSet<QString> defines_;
    CompileHooks hooks_;
    std::vector<std::unique_ptr<Symbol>> syms_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<std::unique_ptr<TokenStream>> streams_;
    TokenStream *ts_ = nullptr;
    QString unitName_;                 // unit being compiled (upper case; "" for the main script)
    QSet<QString> doneUnits_;
    QSet<const void *> bound_;         // prepared units bound so far
    std::vector<const Symbol *> order_; // declared and bound symbols, in order
    QStringList unitsInProgress_;
    int depth_ = 0;
    bool inDeclText_ = false;
    friend struct DeclTextScope;
public:
    // switches the token source to a registration text for the duration of a call
    void withText(const QString &text, const std::function<void()> &f);
    int depthValue() const { return depth_; }
};

// Intrinsic routines the compiler handles itself.
enum Intrinsic {
    inWrite = 1, inWriteln, inInc, inDec, inLength, inHigh, inLow, inSetLength, inOrd, inChr, inSucc, inPred,
    inExit, inBreak, inContinue, inAssigned, inInclude, inExclude, inCopy, inAbs, inSqr, inRound, inTrunc,
    inSizeOf, inFormat, inMin, inMax, inRandom, inHalt, inStr, inDefault, inConcat, inOdd, inRaiseException
};

} // namespace pscript
