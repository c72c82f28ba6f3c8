#pragma once
// What the script editor knows of the last compile: a copy of the compiler's names, the rows of every
// routine and which units each unit uses. It answers hover hints (what a word chain names) and the
// completion lists (members of an expression's type, or every global name). Headless: the editor
// window's glue (script/ui/aids) turns mouse points and carets into the calls below.
#include "script/engine/ScriptEngine.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qx {

// The answer of a hint lookup.
struct THintGetDataParam {
    QString Text;        // empty when nothing was found
    QString UnitName;    // unit that declares the name
    int Position = 0;    // its declaring position
    bool WithPlace = true;
};

// Rows of one routine of the last compile.
struct TProcVarsList {
    QString ProcName;    // upper case
    QString UnitName;    // upper case
    int FirstRow = 0;
    int LastRow = 0;
};

// A unit and the names its uses clause lists.
struct TUsesListElement {
    QString UnitName;    // upper case
    QStringList Used;
};

// One entry of a completion list.
struct TComplListItem {
    enum Kind : int { Property = 0, Variable = 1, Constant = 2, Type = 3, Procedure = 4, Function = 5 };
    QString KindWord;    // "var", "property", "function", ...
    QString Name;
    QString Decl;        // ": Integer;", "(const S: string): Boolean;"
    int KindNo = Variable;
    int Last = -1;       // kept for the list window
    bool operator==(const TComplListItem &) const = default;
};

class TCompileInfoClass {
public:
    using Symbol = pscript::SymbolInfo;

    // ---- feeding (the editor-mode host) ----
    // Takes the names of the compile that just ended; the rows collected during it become the rows
    // lookups use.
    void SetData(const QList<Symbol> &symbols);
    void AddProcPosition(const QString &unitAndName, int firstRow, int lastRow);
    void AddNewUsesList(const QString &unitName, const QString &usedName);
    void CleanupUnits();

    // Whether the editor text still matches the snapshot (the editor clears it on every change).
    bool IsValid() const { return m_valid; }
    void SetValid(bool valid) { m_valid = valid; }
    // Whether the host finds a unit's file (the unit hint tells which).
    void SetUnitFileCheck(std::function<QString(const QString &name)> fn) { m_unitFile = std::move(fn); }

    // ---- lookups (names compared upper-case) ----
    bool IdentifierIsUnitName(const QString &ident, const QString &unitName) const;
    const Symbol *GetGlobalConstByName(const QString &name) const { return global(m_consts, name); }
    const Symbol *GetGlobalVarByName(const QString &name) const { return global(m_vars, name); }
    const Symbol *GetGlobalProcByName(const QString &name) const { return global(m_procs, name); }
    const Symbol *GetGlobalTypeByName(const QString &name) const { return global(m_types, name); }
    const Symbol *FindType(const QString &name) const { return GetGlobalTypeByName(name); }
    // A parameter, local variable or label of the routine whose rows hold `row` in `unitName`.
    const Symbol *GetProcVarByName(const QString &name, const QString &unitName, int row,
                                   bool *isConst = nullptr, bool *isLabel = nullptr) const;
    const QList<TProcVarsList> &ProcRows() const { return m_rows; }
    const QList<Symbol> &Symbols() const { return m_symbols; }

    // ---- hints ----
    // The word chain ("a.b.c") at a 1-based position of a line. Without `forward` (hints) the word under
    // the position counts whole; with it (completion) only what lies left of the position and at it.
    static QString GetWordAtPosition(const QString &line, int position, bool forward);
    void GetHintData(const QString &line, int column, THintGetDataParam &answer, const QString &unitName, int row);
    void ForgetLastHint() { m_lastChain.clear(); m_lastUnit.clear(); m_hasLast = false; }

    // ---- declaration texts ----
    // Parameters as "const A: Integer; var B: string".
    static QString GetDeclAsString(const QString &parameters);
    QString TPSProcedureToStr(const Symbol &routine) const;
    QString TPSTypeToStr(const Symbol &type) const;
    // The constants whose type is that enumeration, in declaration order.
    QStringList GetTypesConsts(const Symbol &type) const;
    static QString ClassMemberToStr(const Symbol::Member &m, const QString &prefix);

    // ---- completion ----
    // Members of a record or class type: fields; or the ancestors' members first, then the class's own.
    QList<TComplListItem> CreateComplListOfType(const Symbol &type) const;
    // Every global name, or those declared in one unit (upper case).
    QList<TComplListItem> AllParametersList(const QString *unitFilter) const;
    // The list after "." for the chain left of a caret column (0-based) of a line; false when the chain
    // names no record or class. `unitList` tells the caller to show AllParametersList for that unit.
    [[nodiscard]] bool LinkedParams(const QString &line, int caretColumn, const QString &unitName, int row,
                                    QList<TComplListItem> &list, QString *unitList = nullptr) const;

private:
    const Symbol *global(const QHash<QString, int> &index, const QString &name) const;
    const Symbol *recordOrClass(const QString &typeName) const;
    // The record or class type a first chain element names (variables, locals, function results, types).
    const Symbol *typeOfFirst(const QString &upperName, const QString &unitName, int row, bool withConsts) const;
    // Finds a member (own members before the ancestors'); `next` is its type when that is a record or
    // class. With `answer`, also the member's hint text.
    bool memberType(const Symbol &type, const QString &upperMember, const Symbol **next, THintGetDataParam *answer) const;

    QList<Symbol> m_symbols;
    QHash<QString, int> m_consts, m_vars, m_procs, m_types;
    QHash<QString, QList<int>> m_locals;          // "ROUTINE" -> locals, parameters, labels, Result
    QList<TProcVarsList> m_rows;                  // of the last finished compile
    QList<TProcVarsList> m_pendingRows;           // of the compile in progress
    QList<TUsesListElement> m_uses;
    std::function<QString(const QString &)> m_unitFile;
    QString m_lastChain, m_lastUnit;
    int m_lastRow = 0;
    bool m_hasLast = false;
    THintGetDataParam m_lastAnswer;
    bool m_valid = false;
};

// Parts of a routine declaration "function Name(params): Type;".
struct RoutineDeclParts {
    bool isFunction = false;
    QString name, parameters, result;
};
RoutineDeclParts SplitRoutineDecl(const QString &declaration);

} // namespace qx
