/*
 * Turns a flat list of compiler symbols into hover hints and completion lists. A compile feeds in
 * routine rows and uses lists first; SetData then takes the symbols, builds upper-case hash
 * indexes holding positions in m_symbols, and makes the collected rows current. Hints and
 * completion cut a dotted chain from the line, find the type of its first element, and walk member
 * by member from one record or class type to the next. Lookups return pointers into m_symbols, so
 * a result must not be kept past the next SetData.
 */
#include "CompileInfo.h"

namespace qx {

namespace {
using Symbol = pscript::SymbolInfo;

// Only ASCII letters, digits and the underscore count, so an accented letter ends a word although
// Qt calls it a letter.
bool isIdentChar(QChar c)
{
    return c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetterOrNumber());
}

// "Name: Type" of a record field.
void splitField(const QString &field, QString &name, QString &type)
{
    // The first colon separates the parts: "Pos: TPoint" gives "Pos" and "TPoint". Without a colon
    // the whole text is the name and the type stays empty.
    const int colon = field.indexOf(QLatin1Char(':'));
    name = (colon < 0 ? field : field.left(colon)).trimmed();
    type = colon < 0 ? QString() : field.mid(colon + 1).trimmed();
}

bool isRecordOrClass(const Symbol &s) { return s.shape == Symbol::Record || s.shape == Symbol::Class; }
} // namespace

// Cuts a declaration by text search, not by parsing. "function Max(A, B: Integer): Integer;" loses
// its semicolon and first word, then gives name "Max", parameters "A, B: Integer" and result
// "Integer". A declaration without a space yields empty parts, and one that doesn't start with
// "function" counts as a procedure.
RoutineDeclParts SplitRoutineDecl(const QString &declaration)
{
    RoutineDeclParts p;
    QString d = declaration.trimmed();
    if (d.endsWith(QLatin1Char(';'))) d.chop(1);
    p.isFunction = d.startsWith(QLatin1String("function"), Qt::CaseInsensitive);
    const int sp = d.indexOf(QLatin1Char(' '));
    QString rest = sp < 0 ? QString() : d.mid(sp + 1).trimmed();
    const int open = rest.indexOf(QLatin1Char('('));
    QString tail;
    if (open >= 0) {
        // Searching from the end keeps parentheses inside the parameter text, such as those of a
        // default value, from ending the list early.
        const int close = rest.lastIndexOf(QLatin1Char(')'));
        p.name = rest.left(open).trimmed();
        // When the closing parenthesis is absent, everything after the opening one becomes the
        // parameters and the result stays empty.
        p.parameters = rest.mid(open + 1, (close < 0 ? rest.size() : close) - open - 1).trimmed();
        tail = close < 0 ? QString() : rest.mid(close + 1);
    } else {
        // Without parentheses the first colon starts the result: "Now: TDateTime" gives the name
        // "Now" and a tail of ": TDateTime".
        const int colon = rest.indexOf(QLatin1Char(':'));
        p.name = (colon < 0 ? rest : rest.left(colon)).trimmed();
        tail = colon < 0 ? QString() : rest.mid(colon);
    }
    tail = tail.trimmed();
    if (tail.startsWith(QLatin1Char(':'))) p.result = tail.mid(1).trimmed();
    return p;
}

// ---- feeding ----------------------------------------------------------------------------------------

void TCompileInfoClass::SetData(const QList<Symbol> &symbols)
{
    // Rows must have been added before this call; those added later wait in m_pendingRows for the
    // next one. Until then lookups keep working on the rows that belong to the current symbols.
    m_rows = m_pendingRows;
    m_pendingRows.clear();
    m_symbols = symbols;
    m_consts.clear();
    m_vars.clear();
    m_procs.clear();
    m_types.clear();
    m_locals.clear();
    // The stored hint was worked out from the old symbols and would otherwise be given again for
    // the same chain.
    ForgetLastHint();
    for (int i = 0; i < m_symbols.size(); ++i) {
        const Symbol &s = m_symbols[i];
        const QString up = s.name.toUpper();
        // Names that belong to a routine go under its upper-case name and stay out of the global
        // indexes. The list may mix routines of the same name from several units, which is why
        // GetProcVarByName compares the unit as well.
        if (!s.routine.isEmpty()) {
            m_locals[s.routine.toUpper()].append(i);
            continue;
        }
        QHash<QString, int> *index = nullptr;
        switch (s.kind) {
        case Symbol::Constant: index = &m_consts; break;
        case Symbol::Variable: index = &m_vars; break;
        case Symbol::Routine: index = &m_procs; break;
        case Symbol::TypeName: index = &m_types; break;
        // Other kinds, such as a label outside a routine, get no index entry and can be reached
        // only through m_symbols.
        default: break;
        }
        // The first declaration of a name wins; a later one with the same name in any unit stays
        // in m_symbols but is not found by name.
        if (index && !index->contains(up)) index->insert(up, i);
    }
    // A function's result is a local named Result unless the routine declares one itself.
    const QList<Symbol> copy = m_symbols;
    // Walks a copy because the loop appends to m_symbols, which could move its elements and leave
    // the iteration pointing at freed memory. The indexes hold numbers rather than pointers, so
    // they stay right as the list grows.
    for (const Symbol &s : copy) {
        // Routines with row 0 have no source rows a lookup could fall into, so a Result for them
        // could not be reached.
        if (s.kind != Symbol::Routine || !s.routine.isEmpty() || s.row == 0) continue;
        const RoutineDeclParts parts = SplitRoutineDecl(s.declaration);
        if (!parts.isFunction || parts.result.isEmpty()) continue;
        QList<int> &locals = m_locals[s.name.toUpper()];
        bool has = false;
        for (int i : locals) has = has || m_symbols[i].name.compare(QLatin1String("RESULT"), Qt::CaseInsensitive) == 0;
        if (has) continue;
        Symbol r;
        r.kind = Symbol::Variable;
        r.name = QStringLiteral("Result");
        r.unit = s.unit;
        r.fileName = s.fileName;
        r.row = s.row;
        r.col = s.col;
        r.position = s.position;
        r.typeName = parts.result;
        r.routine = s.name;
        // The shape is copied at once, since the pointer into m_symbols may no longer be valid
        // after the append below.
        if (const Symbol *t = GetGlobalTypeByName(parts.result)) r.shape = t->shape;
        m_symbols.append(r);
        locals.append(m_symbols.size() - 1);
    }
}

// Splits at the first dot: "Unit1.DoIt" becomes unit "UNIT1" and routine "DOIT". A name without a
// dot serves as both unit and routine.
void TCompileInfoClass::AddProcPosition(const QString &unitAndName, int firstRow, int lastRow)
{
    TProcVarsList r;
    const int dot = unitAndName.indexOf(QLatin1Char('.'));
    r.ProcName = (dot < 0 ? unitAndName : unitAndName.mid(dot + 1)).toUpper();
    r.UnitName = (dot < 0 ? unitAndName : unitAndName.left(dot)).toUpper();
    r.FirstRow = firstRow;
    r.LastRow = lastRow;
    m_pendingRows.append(r);
}

// Each unit has one element, to which further names are added, repeats included. The lists grow
// across compiles until CleanupUnits empties them.
void TCompileInfoClass::AddNewUsesList(const QString &unitName, const QString &usedName)
{
    const QString up = unitName.toUpper();
    for (TUsesListElement &e : m_uses) {
        if (e.UnitName == up) {
            e.Used.append(usedName);
            return;
        }
    }
    m_uses.append({up, {usedName}});
}

void TCompileInfoClass::CleanupUnits() { m_uses.clear(); }

// ---- lookups ----------------------------------------------------------------------------------------

bool TCompileInfoClass::IdentifierIsUnitName(const QString &ident, const QString &unitName) const
{
    const QString up = unitName.toUpper();
    for (const TUsesListElement &e : m_uses)
        if (e.UnitName == up)
            for (const QString &n : e.Used)
                if (n.compare(ident, Qt::CaseInsensitive) == 0) return true;
    return false;
}

const Symbol *TCompileInfoClass::global(const QHash<QString, int> &index, const QString &name) const
{
    const auto it = index.constFind(name.toUpper());
    return it == index.constEnd() ? nullptr : &m_symbols[*it];
}

// Finds the routine by row and then the name among its locals. Both end rows belong to the
// routine. When ranges overlap and the first routine lacks the name, the search goes on with the
// next. The two flags are written only on success, so callers must initialize them.
const Symbol *TCompileInfoClass::GetProcVarByName(const QString &name, const QString &unitName, int row,
                                                  bool *isConst, bool *isLabel) const
{
    const QString upName = name.toUpper(), upUnit = unitName.toUpper();
    for (const TProcVarsList &r : m_rows) {
        if (r.UnitName != upUnit || row < r.FirstRow || row > r.LastRow) continue;
        for (int i : m_locals.value(r.ProcName)) {
            const Symbol &s = m_symbols[i];
            if (s.unit.toUpper() != upUnit || s.name.toUpper() != upName) continue;
            // A parameter passed by value is reported as constant, in line with GetDeclAsString,
            // which writes "const" before such parameters.
            if (isConst) *isConst = s.kind == Symbol::Parameter && !s.byReference;
            if (isLabel) *isLabel = s.kind == Symbol::Label;
            return &s;
        }
    }
    return nullptr;
}

const Symbol *TCompileInfoClass::recordOrClass(const QString &typeName) const
{
    const Symbol *t = FindType(typeName);
    // A function type stands for what it returns: a variable of a type "function: TPoint" leads on
    // to the members of TPoint. This is done once, so a function type returning another function
    // type gives null.
    if (t && t->shape == Symbol::Procedural && !t->baseType.isEmpty()) t = FindType(t->baseType);
    return t && isRecordOrClass(*t) ? t : nullptr;
}

// The first kind that knows the name decides, even when its type has no members: a global Integer
// variable gives null and the later kinds are not tried. The order matches the one GetHintData
// uses for a single word.
const Symbol *TCompileInfoClass::typeOfFirst(const QString &up, const QString &unitName, int row, bool withConsts) const
{
    if (withConsts)
        if (const Symbol *c = GetGlobalConstByName(up)) return recordOrClass(c->typeName);
    if (const Symbol *v = GetGlobalVarByName(up)) return recordOrClass(v->typeName);
    bool isLabel = false;
    // A label has no type, so a chain starting with one ends here.
    if (const Symbol *l = GetProcVarByName(up, unitName, row, nullptr, &isLabel)) return isLabel ? nullptr : recordOrClass(l->typeName);
    if (const Symbol *p = GetGlobalProcByName(up)) return recordOrClass(SplitRoutineDecl(p->declaration).result);
    // A type name may start a chain itself, which also serves casts, where GetWordAtPosition
    // leaves the type name in front of the member.
    if (const Symbol *t = GetGlobalTypeByName(up)) return recordOrClass(t->name);
    return nullptr;
}

// The type of a member (own members before the ancestors'); with `answer`, also its hint text.
bool TCompileInfoClass::memberType(const Symbol &type, const QString &upMember, const Symbol **next, THintGetDataParam *answer) const
{
    QString memberTypeName;
    bool found = false;
    if (type.shape == Symbol::Record) {
        for (const QString &f : type.members) {
            QString n, t;
            splitField(f, n, t);
            if (n.toUpper() != upMember) continue;
            found = true;
            memberTypeName = t;
            if (answer) answer->Text = QStringLiteral("var ") + type.name + QLatin1Char('.') + n + QStringLiteral(": ") + t;
            break;
        }
    } else {
        // Members of the root class come first in the list, so going backwards meets a redeclared
        // member of the derived class before the inherited one.
        for (int i = type.classMembers.size() - 1; i >= 0; --i) {
            const Symbol::Member &m = type.classMembers[i];
            if (m.name.toUpper() != upMember) continue;
            found = true;
            memberTypeName = m.type;
            if (answer) answer->Text = ClassMemberToStr(m, m.declaringClass + QLatin1Char('.'));
            break;
        }
    }
    if (!found) return false;
    if (answer) {
        // Members carry no place of their own here, so the answer points at the type that was
        // searched, also when an ancestor declares the member.
        answer->UnitName = type.unit;
        answer->Position = type.position;
        answer->WithPlace = type.row > 0;
    }
    *next = recordOrClass(memberTypeName);
    return true;
}

// ---- hints ------------------------------------------------------------------------------------------

QString TCompileInfoClass::GetWordAtPosition(const QString &line, int position, bool forward)
{
    QString right, left;
    int i = position - 1; // 0-based index of the position
    if (!forward) {
        for (int k = i; k >= 0 && k < line.size() && isIdentChar(line[k]); ++k) right += line[k];
        // The character at the position already went to the right part; without this step it would
        // be taken twice.
        --i;
    }
    for (int k = i; k >= 0 && k < line.size(); --k) {
        const QChar c = line[k];
        // Only closing parentheses are skipped. An opening one ends the chain, so of "Foo(1).Bar"
        // the chain is "1.Bar".
        if (c == QLatin1Char(')')) continue;
        if (!isIdentChar(c) && c != QLatin1Char('.')) break;
        left.prepend(c);
    }
    QString chain = (left + right).trimmed();
    // A dot may be left at either end, as in "Form1." with the caret behind it, which gives
    // "Form1".
    if (chain.startsWith(QLatin1Char('.'))) chain.remove(0, 1);
    if (chain.endsWith(QLatin1Char('.'))) chain.chop(1);
    return chain;
}

void TCompileInfoClass::GetHintData(const QString &line, int column, THintGetDataParam &answer, const QString &unitName, int row)
{
    const QString chain = GetWordAtPosition(line, column, false).toUpper();
    const QString unit = unitName.toUpper();
    // Mouse moves over one word ask for the same chain again and get the stored answer, including
    // an empty one for an unknown name.
    if (m_hasLast && chain == m_lastChain && unit == m_lastUnit) {
        answer = m_lastAnswer;
        return;
    }
    answer = THintGetDataParam{};
    answer.UnitName = unit;
    m_lastChain = chain;
    m_lastUnit = unit;
    m_lastRow = row;
    m_hasLast = true;
    // Stored before the early return below, so that an empty chain has its own answer and not that
    // of the previous chain.
    m_lastAnswer = answer;
    if (chain.isEmpty()) return;
    QStringList parts = chain.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString first = parts.takeFirst();
    auto place = [&](const Symbol &s) {
        answer.UnitName = s.unit;
        answer.Position = s.position;
        answer.WithPlace = s.row > 0;   // names the host registered have no place in a file
    };
    if (parts.isEmpty()) {
        if (IdentifierIsUnitName(first, unit)) {
            // The chain was made upper-case, so the unit shows as "Unit MATH in MATH.pas", while
            // the other hints use the declared spelling. With no file check set, the unit counts
            // as not found.
            const QString file = m_unitFile ? m_unitFile(first) : QString();
            answer.Text = !file.isEmpty() ? QStringLiteral("Unit %1 in %1.pas").arg(first)
                                          : QStringLiteral("Unit %1.pas NOT FOUND!").arg(first);
            answer.UnitName = first;
        } else if (const Symbol *c = GetGlobalConstByName(first)) {
            answer.Text = QStringLiteral("const ") + c->name + (c->typeName.isEmpty() ? QString() : QStringLiteral(": ") + c->typeName);
            place(*c);
        } else if (const Symbol *v = GetGlobalVarByName(first)) {
            answer.Text = QStringLiteral("var ") + v->name + (v->typeName.isEmpty() ? QString() : QStringLiteral(": ") + v->typeName);
            place(*v);
        } else if (bool isConst = false, isLabel = false; const Symbol *l = GetProcVarByName(first, unit, row, &isConst, &isLabel)) {
            answer.Text = (isLabel ? QStringLiteral("Label ") : isConst ? QStringLiteral("const ") : QStringLiteral("var ")) + l->name
                          + (isLabel || l->typeName.isEmpty() ? QString() : QStringLiteral(": ") + l->typeName);
            place(*l);
        } else if (const Symbol *p = GetGlobalProcByName(first)) {
            answer.Text = TPSProcedureToStr(*p);
            place(*p);
        } else if (const Symbol *t = GetGlobalTypeByName(first)) {
            answer.Text = QStringLiteral("type ") + TPSTypeToStr(*t);
            place(*t);
        }
    } else {
        const Symbol *type = typeOfFirst(first, unit, row, true);
        // Each step needs a record or class to look in. Only the last member is asked for a text;
        // if any step before it fails, the answer keeps its empty text. For "a.b.c", b only
        // supplies the type in which c is searched.
        for (int k = 0; type && k < parts.size(); ++k) {
            const bool last = k + 1 == parts.size();
            THintGetDataParam member = answer;
            const Symbol *next = nullptr;
            if (!memberType(*type, parts[k], &next, last ? &member : nullptr)) break;
            if (last) answer = member;
            type = next;
        }
    }
    m_lastAnswer = answer;
}

// ---- declaration texts ------------------------------------------------------------------------------

QString TCompileInfoClass::GetDeclAsString(const QString &parameters)
{
    QStringList out;
    for (QString p : parameters.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p.isEmpty()) continue;
        if (!p.startsWith(QLatin1String("var "), Qt::CaseInsensitive) && !p.startsWith(QLatin1String("out "), Qt::CaseInsensitive)
            && !p.startsWith(QLatin1String("const "), Qt::CaseInsensitive))
            p.prepend(QStringLiteral("const "));
        out << p;
    }
    return out.join(QStringLiteral("; "));
}

QString TCompileInfoClass::TPSProcedureToStr(const Symbol &routine) const
{
    const RoutineDeclParts p = SplitRoutineDecl(routine.declaration);
    QString s = p.isFunction ? QStringLiteral("function ") : QStringLiteral("procedure ");
    s += routine.name;
    const QString params = GetDeclAsString(p.parameters);
    if (!params.isEmpty()) s += QLatin1Char('(') + params + QLatin1Char(')');
    if (p.isFunction) s += QStringLiteral(": ") + p.result;
    return s + QLatin1Char(';');
}

QStringList TCompileInfoClass::GetTypesConsts(const Symbol &type) const
{
    QStringList values;
    for (const Symbol &s : m_symbols)
        if (s.kind == Symbol::Constant && s.routine.isEmpty() && s.typeName.compare(type.name, Qt::CaseInsensitive) == 0)
            values << s.name;
    // When no global constant has this type, the member names stored with the type itself are
    // used.
    return values.isEmpty() ? type.members : values;
}

// Gives "Name: description". AllParametersList cuts this text at its first colon, so the name must
// stay in front of it.
QString TCompileInfoClass::TPSTypeToStr(const Symbol &t) const
{
    QString s = t.name;
    switch (t.shape) {
    case Symbol::Record: return s + QStringLiteral(": record");
    case Symbol::Class:
        s += QStringLiteral(": class");
        if (!t.ancestors.isEmpty()) s += QLatin1Char('(') + t.ancestors.first() + QLatin1Char(')');
        return s;
    case Symbol::Procedural: {
        const QString params = GetDeclAsString(t.parameters);
        // A base type means the type returns a value; without one it is a procedure type.
        if (!t.baseType.isEmpty()) {
            s += QStringLiteral(": function ");
            return params.isEmpty() ? s + QStringLiteral(": ") + t.baseType
                                    : s + QLatin1Char('(') + params + QStringLiteral("): ") + t.baseType;
        }
        s += QStringLiteral(": procedure ");
        return params.isEmpty() ? s : s + QLatin1Char('(') + params + QLatin1Char(')');
    }
    case Symbol::DynArray: return s + QStringLiteral(": array of ") + t.baseType;
    case Symbol::StaticArray:
        // Bounds 0 and 9 with Integer give ": array [0..9] of Integer".
        return s + QStringLiteral(": array [%1..%2] of ").arg(t.low).arg(t.high) + t.baseType;
    case Symbol::Set: return s + QStringLiteral(": set of ") + t.baseType;
    case Symbol::Enumeration: {
        const QStringList values = GetTypesConsts(t);
        // Only the ends are shown: an enumeration of Red, Green and Blue named TColor reads
        // "TColor: Red..Blue".
        return values.isEmpty() ? s : s + QStringLiteral(": ") + values.first() + QStringLiteral("..") + values.last();
    }
    default: return s;
    }
}

// The prefix goes between the kind word and the name: with "TList." a method Add becomes "function
// TList.Add(const Item: Integer): Integer". A method without a type is a procedure, and index
// parameters of a property stand in square brackets.
QString TCompileInfoClass::ClassMemberToStr(const Symbol::Member &m, const QString &prefix)
{
    QString s;
    switch (m.kind) {
    case Symbol::Member::Property: s = QStringLiteral("property "); break;
    case Symbol::Member::Constructor: s = QStringLiteral("constructor "); break;
    default: s = m.type.isEmpty() ? QStringLiteral("procedure ") : QStringLiteral("function "); break;
    }
    s += prefix + m.name;
    if (m.kind == Symbol::Member::Property) {
        if (!m.indexParameters.isEmpty()) s += QLatin1Char('[') + GetDeclAsString(m.indexParameters) + QLatin1Char(']');
    } else if (!m.parameters.isEmpty()) {
        s += QLatin1Char('(') + GetDeclAsString(m.parameters) + QLatin1Char(')');
    }
    if (!m.type.isEmpty()) s += QStringLiteral(": ") + m.type;
    return s;
}

// ---- completion -------------------------------------------------------------------------------------

QList<TComplListItem> TCompileInfoClass::CreateComplListOfType(const Symbol &type) const
{
    QList<TComplListItem> list;
    if (type.shape == Symbol::Record) {
        for (const QString &f : type.members) {
            QString n, t;
            splitField(f, n, t);
            if (n.isEmpty()) n = QStringLiteral("Unknow");
            list.append({QStringLiteral("var"), n, QStringLiteral(": ") + (t.isEmpty() ? QStringLiteral("UnTyped") : t) + QLatin1Char(';'),
                         TComplListItem::Variable});
        }
        return list;
    }
    if (type.shape != Symbol::Class) return list;
    // classMembers hold the root class's members first; each class gives properties, constructors, methods
    for (int from = 0; from < type.classMembers.size();) {
        int to = from;
        while (to < type.classMembers.size() && type.classMembers[to].declaringClass == type.classMembers[from].declaringClass) ++to;
        // Three passes sort the run by kind and keep the declared order within a kind: Create,
        // Caption, Show becomes Caption, Create, Show when Caption is a property and Create a
        // constructor.
        for (int pass = 0; pass < 3; ++pass) {
            for (int i = from; i < to; ++i) {
                const Symbol::Member &m = type.classMembers[i];
                const int want = m.kind == Symbol::Member::Property ? 0 : m.kind == Symbol::Member::Constructor ? 1 : 2;
                if (want != pass) continue;
                TComplListItem e;
                e.Name = m.name;
                if (m.kind == Symbol::Member::Property) {
                    e.KindWord = QStringLiteral("property");
                    e.KindNo = TComplListItem::Property;
                    if (!m.indexParameters.isEmpty()) e.Decl = QLatin1Char('[') + GetDeclAsString(m.indexParameters) + QLatin1Char(']');
                } else {
                    e.KindWord = m.kind == Symbol::Member::Constructor ? QStringLiteral("constructor")
                                 : m.type.isEmpty()                      ? QStringLiteral("procedure")
                                                                         : QStringLiteral("function");
                    // Constructors share the number of procedures, so only KindWord tells them
                    // apart.
                    e.KindNo = m.kind == Symbol::Member::Method && !m.type.isEmpty() ? TComplListItem::Function : TComplListItem::Procedure;
                    if (!m.parameters.isEmpty()) e.Decl = QLatin1Char('(') + GetDeclAsString(m.parameters) + QLatin1Char(')');
                }
                if (!m.type.isEmpty()) e.Decl += QStringLiteral(": ") + m.type;
                e.Decl += QLatin1Char(';');
                list.append(e);
            }
        }
        from = to;
    }
    return list;
}

// Scans the symbols once per kind, so constants come first, then variables, routines and types,
// each in symbol order. It reads m_symbols and not the indexes, so a name declared in two units
// appears twice.
QList<TComplListItem> TCompileInfoClass::AllParametersList(const QString *unitFilter) const
{
    QList<TComplListItem> list;
    const QString filter = unitFilter ? unitFilter->toUpper() : QString();
    // Leaves out everything local to a routine, including the Result entries SetData adds.
    auto wanted = [&](const Symbol &s) { return s.routine.isEmpty() && (!unitFilter || s.unit.toUpper() == filter); };
    auto typed = [](const Symbol &s) { return QStringLiteral(": ") + (s.typeName.isEmpty() ? QStringLiteral("Unknow") : s.typeName) + QLatin1Char(';'); };
    for (const Symbol &s : m_symbols)
        if (s.kind == Symbol::Constant && wanted(s)) list.append({QStringLiteral("constant"), s.name, typed(s), TComplListItem::Constant});
    for (const Symbol &s : m_symbols)
        if (s.kind == Symbol::Variable && wanted(s)) list.append({QStringLiteral("var"), s.name, typed(s), TComplListItem::Variable});
    for (const Symbol &s : m_symbols) {
        if (s.kind != Symbol::Routine || s.name.isEmpty() || !wanted(s)) continue;
        const RoutineDeclParts p = SplitRoutineDecl(s.declaration);
        QString decl;
        const QString params = GetDeclAsString(p.parameters);
        if (!params.isEmpty()) decl = QLatin1Char('(') + params + QLatin1Char(')');
        if (p.isFunction) decl += QStringLiteral(": ") + p.result;
        list.append({p.isFunction ? QStringLiteral("function") : QStringLiteral("procedure"), s.name, decl + QLatin1Char(';'),
                     p.isFunction ? TComplListItem::Function : TComplListItem::Procedure});
    }
    for (const Symbol &s : m_symbols) {
        if (s.kind != Symbol::TypeName || !wanted(s)) continue;
        const QString text = TPSTypeToStr(s);
        const int colon = text.indexOf(QLatin1Char(':'));
        list.append({QStringLiteral("type"), s.name, colon < 0 ? QString() : text.mid(colon + 1).trimmed(), TComplListItem::Type});
    }
    return list;
}

bool TCompileInfoClass::LinkedParams(const QString &line, int caretColumn, const QString &unitName, int row,
                                     QList<TComplListItem> &list, QString *unitList) const
{
    list.clear();
    const QString unit = unitName.toUpper();
    // A 0-based caret column equals the 1-based position of the character left of the caret, so it
    // is passed on unchanged. With the caret at column 6 behind "Form1." the search starts at the
    // dot and gives "FORM1"; column 0 gives an empty chain and false.
    QStringList parts = GetWordAtPosition(line, caretColumn, true).toUpper().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return false;
    if (IdentifierIsUnitName(parts.first(), unit)) {
        if (parts.size() == 1) {
            const QString u = parts.first();
            list = AllParametersList(&u);
            if (unitList) *unitList = u;
            return true;
        }
        // The unit prefix is dropped, and the next name is looked up among the names of all units.
        parts.removeFirst();
    }
    // Constants are not considered here, unlike in hints.
    const Symbol *type = typeOfFirst(parts.takeFirst(), unit, row, false);
    for (const QString &member : parts) {
        const Symbol *next = nullptr;
        // Checked before each member, because the previous one may have had a type without
        // members. `list` was cleared at the start, so it is empty on every false return.
        if (!type || !memberType(*type, member, &next, nullptr)) return false;
        type = next;
    }
    if (!type) return false;
    list = CreateComplListOfType(*type);
    return true;
}

} // namespace qx
