/*
 * Turns Pascal source into a list of tree paths, each a chain of tokens from the top down, such as
 * group and item, or class, section and member. Comments are blanked first, then the scanner walks
 * the tokens, with section() choosing a handler by the current word and the handler moving the
 * parser past what it read. Text it does not recognise is skipped, not reported as an error. A
 * raised stop flag makes atEnd() true, which ends the handlers' loops and marks the result as
 * incomplete.
 */
#include "CodeTreeScanner.h"

#include "foundation/scripttext/ExpParser.h"

#include <QHash>
#include <QSet>

namespace qx {

// Overwrites comments with spaces and keeps line breaks, so "a{x}b" becomes "a   b" and each
// offset and line number still fits the original text. Strings are stepped over first, because a
// "//" or "{" inside quotes opens no comment. A doubled quote reads as two strings side by side,
// which ends at the same place.
QString BlankComments(const QString &text)
{
    QString out = text;
    const qsizetype n = out.size();
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != QLatin1Char('\n') && out[k] != QLatin1Char('\r')) out[k] = QLatin1Char(' ');
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = out[i];
        if (c == QLatin1Char('\'')) {   // a string ends at its quote or its line
            ++i;
            while (i < n && out[i] != QLatin1Char('\'') && out[i] != QLatin1Char('\n') && out[i] != QLatin1Char('\r')) ++i;
            if (i < n && out[i] == QLatin1Char('\'')) ++i;
        } else if (c == QLatin1Char('{')) {
            // Braces do not nest, so the first "}" closes the comment; without one the rest of the
            // text is blanked.
            qsizetype e = out.indexOf(QLatin1Char('}'), i + 1);
            e = e < 0 ? n : e + 1;
            blank(i, e);
            i = e;
        } else if (c == QLatin1Char('(') && i + 1 < n && out[i + 1] == QLatin1Char('*')) {
            // The search starts after the star, so that "(*)" does not close itself.
            qsizetype e = out.indexOf(QLatin1String("*)"), i + 2);
            e = e < 0 ? n : e + 2;
            blank(i, e);
            i = e;
        } else if (c == QLatin1Char('/') && i + 1 < n && out[i + 1] == QLatin1Char('/')) {
            qsizetype e = i;
            while (e < n && out[e] != QLatin1Char('\n') && out[e] != QLatin1Char('\r')) ++e;
            blank(i, e);
            i = e;
        } else {
            ++i;
        }
    }
    return out;
}

namespace {

using namespace codetree;

const QString kUses = QStringLiteral("Uses");
const QString kConstsVars = QStringLiteral("Consts\\Vars");
const QString kTypes = QStringLiteral("Types");
const QString kRecords = QStringLiteral("Records");
const QString kProcedures = QStringLiteral("procedures");
const QString kProperties = QStringLiteral("Properties");
const QString kMethods = QStringLiteral("Methods");

// Expects upper case. These words end a list of declarations. CLASS is among them so that "class
// function TFoo.Bar" after a var block is not read as a variable name; section() then steps over
// CLASS and meets the routine word.
bool isSectionWord(const QString &upper)
{
    static const QSet<QString> words = {
        QStringLiteral("CONST"), QStringLiteral("VAR"), QStringLiteral("THREADVAR"), QStringLiteral("RESOURCESTRING"),
        QStringLiteral("TYPE"), QStringLiteral("USES"), QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"),
        QStringLiteral("CONSTRUCTOR"), QStringLiteral("DESTRUCTOR"), QStringLiteral("BEGIN"), QStringLiteral("ASM"),
        QStringLiteral("IMPLEMENTATION"), QStringLiteral("INTERFACE"), QStringLiteral("END"), QStringLiteral("INITIALIZATION"),
        QStringLiteral("FINALIZATION"), QStringLiteral("LABEL"), QStringLiteral("EXPORTS"), QStringLiteral("CLASS"),
    };
    return words.contains(upper);
}

// 0 means no routine word. Callers use the result as a condition, so the images returned here must
// not be 0.
int routineImage(const QString &upper)
{
    if (upper == QLatin1String("FUNCTION")) return Function;
    if (upper == QLatin1String("PROCEDURE")) return Procedure;
    if (upper == QLatin1String("CONSTRUCTOR") || upper == QLatin1String("DESTRUCTOR")) return Constructor;
    return 0;
}

class Scanner {
public:
    Scanner(const QString &text, const std::atomic<bool> *stop) : m_text(BlankComments(text)), m_p(m_text), m_stop(stop) {}

    // Each call of section() must move at least one token on, or this loop would not end.
    bool run(QList<TCodeTreePath> &out)
    {
        m_out = &out;
        while (!atEnd()) section();
        return !stopped();
    }

private:
    // Relaxed order is enough because the flag carries no other data with it. A null pointer means
    // the scan cannot be stopped.
    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }
    bool atEnd() const { return m_p.Token() == toEOF || stopped(); }
    void next() { m_p.NextToken(); }
    bool isSym() const { return m_p.Token() == toSymbol; }
    bool is(int ch) const { return m_p.Token() == ch; }
    QString up() const { return isSym() ? m_p.TokenString().toUpper() : QString(); }
    bool word(const char *w) const { return isSym() && m_p.TokenSymbolIs(QLatin1String(w)); }

    // Line and position come from the parser's current token, so this must be called before next()
    // moves off the name. Groups and other non-zero kinds stand for no place in the text and keep
    // the default line and position.
    TElementToken token(const QString &name, int image, int level, int kind = 0) const
    {
        TElementToken t;
        t.Name = name;
        t.Image = image;
        t.Level = level;
        t.Kind = kind;
        t.Free = false;
        if (kind == 0) {
            t.Line = m_p.SourceLine();
            t.Position = int(m_p.SourcePos());
        }
        return t;
    }
    TElementToken group(const QString &name, int level = 0) const { return token(name, Group, level, -1); }
    void add(TCodeTreePath path) { m_out->append(std::move(path)); }

    // Skips a bracket group starting at "(" or "[" (the current token), nesting counted.
    void skipGroup()
    {
        // For "(a[1])" the depth goes 1, 2, 1, 0, and the parser ends up after the last bracket.
        // Round and square brackets share one counter.
        int depth = 0;
        while (!atEnd()) {
            if (is('(') || is('[')) ++depth;
            else if (is(')') || is(']')) --depth;
            next();
            if (depth <= 0) return;
        }
    }
    // Skips to the next ";" outside brackets and past it.
    void skipToSemicolon()
    {
        // Brackets are skipped whole because a parameter list such as "(A: Integer; B: string)"
        // holds semicolons that do not end the declaration.
        while (!atEnd() && !is(';')) {
            if (is('(') || is('[')) skipGroup();
            else next();
        }
        if (is(';')) next();
    }
    // From a block opener (begin, asm, try, case; record with `record`) to past its matching end. A
    // record's variant part has a "case" without an "end" of its own.
    void skipBlock(bool record = false)
    {
        // For "begin case x of 1: ; end; end" the depth goes 1, 2, 1, 0. The ";" or "." after the
        // last end is left for the caller. If the current word opens no block, just that one token
        // is consumed.
        int depth = 0;
        while (!atEnd()) {
            const QString u = up();
            if (u == QLatin1String("RECORD")
                || (!record && (u == QLatin1String("BEGIN") || u == QLatin1String("TRY") || u == QLatin1String("CASE")
                                || u == QLatin1String("ASM"))))
                ++depth;
            else if (u == QLatin1String("END"))
                --depth;
            next();
            if (depth <= 0) return;
        }
    }

    void section()
    {
        const QString u = up();
        if (u == QLatin1String("IMPLEMENTATION")) {
            // Until this word is met, routine() treats a routine as a bare heading and does not
            // skip a body.
            m_implementation = true;
            next();
        } else if (u == QLatin1String("USES")) {
            next();
            while (!atEnd() && !is(';')) {
                if (isSym()) add({group(kUses), token(m_p.TokenString(), UnitName, 1)});
                next();
            }
            next();
        } else if (u == QLatin1String("CONST") || u == QLatin1String("RESOURCESTRING")) {
            next();
            while (!atEnd() && isSym() && !isSectionWord(up())) {
                // Taken before next(), while the name is still current, but reported only if ":"
                // or "=" follows.
                const TElementToken t = token(m_p.TokenString(), Field, 1);
                next();
                if (is(':') || is('=')) add({group(kConstsVars), t});
                skipToSemicolon();
            }
        } else if (u == QLatin1String("VAR") || u == QLatin1String("THREADVAR")) {
            next();
            varList(kConstsVars, 0, nullptr);
        } else if (u == QLatin1String("TYPE")) {
            next();
            typeSection();
        } else if (routineImage(u)) {
            routine(routineImage(u));
        } else if (u == QLatin1String("BEGIN") || u == QLatin1String("ASM")) {
            skipBlock();
        } else {
            next();
        }
    }

    // Name lists "a, b: T;" until a word that opens another section; each name an item below the group.
    void varList(const QString &groupName, int level, const TElementToken *owner)
    {
        // Names wait here until a ":" shows that they are declarations: "V1, W1: string;" gives
        // two paths, one for each name. Names not followed by ":" are dropped. The check for a
        // section word applies only while no name is waiting, that is, at the start of a
        // declaration.
        QList<TElementToken> names;
        while (!atEnd()) {
            if (isSym()) {
                if (names.isEmpty() && isSectionWord(up())) return;
                names << token(m_p.TokenString(), Field, level + 1);
                next();
                if (is(',')) {
                    next();
                    continue;
                }
                if (is(':')) {
                    for (const TElementToken &n : names) add(path(groupName, level, owner, n));
                }
                names.clear();
                skipToSemicolon();
            } else {
                names.clear();
                next();
            }
        }
    }

    TCodeTreePath path(const QString &groupName, int level, const TElementToken *owner, TElementToken item) const
    {
        // With an owner the path has three levels, and both the group and the item carry the
        // owner's name and place.
        TElementToken g = group(groupName, level);
        if (owner) {
            g.ParentName = item.ParentName = owner->Name;
            g.ParentLine = item.ParentLine = owner->Line;
            g.ParentPosition = item.ParentPosition = owner->Position;
            return {*owner, g, item};
        }
        return {g, item};
    }

    void typeSection()
    {
        while (!atEnd() && isSym() && !isSectionWord(up())) {
            const TElementToken name = token(m_p.TokenString(), Field, 1);
            next();
            // Without "=" this is no type declaration; skipping to the semicolon lets the loop go
            // on with the next name.
            if (!is('=')) {
                skipToSemicolon();
                continue;
            }
            next();
            if (word("packed")) next();
            const QString u = up();
            if (u == QLatin1String("RECORD")) {
                add({group(kRecords), name});
                skipBlock(true);
                skipToSemicolon();
            } else if (u == QLatin1String("CLASS") || u == QLatin1String("INTERFACE") || u == QLatin1String("DISPINTERFACE")) {
                next();
                classBody(name, u == QLatin1String("CLASS"));
            } else {
                add({group(kTypes), name});
                skipToSemicolon();
            }
        }
    }

    // The position after `from` where "Type.Method" last stands, or -1.
    int lastQualified(const QString &typeName, const QString &method)
    {
        // The table is built once, on the first method met, by a second parser over the whole
        // text, so m_p keeps its place. Any dotted pair counts, not only a routine heading, and a
        // later insert replaces an earlier one, so the last position stays. A stop may leave the
        // table partly filled.
        if (!m_qualifiedDone) {
            m_qualifiedDone = true;
            TExpParser p(m_text);
            QString prev;
            bool dot = false;
            for (int t = p.Token(); t != toEOF && !stopped(); t = p.NextToken()) {
                if (t == toSymbol) {
                    const QString name = p.TokenString().toUpper();
                    if (dot && !prev.isEmpty()) {
                        const qsizetype end = p.SourcePos() + name.size();
                        // The end of the text counts as a line break. A name followed by another
                        // dot or a comma, for example, is not taken.
                        const QChar after = end < m_text.size() ? m_text[end] : QChar(u'\n');
                        if (after.isSpace() || after == u'(' || after == u':' || after == u';')
                            m_qualified.insert(prev + u'.' + name, int(p.SourcePos()));
                    }
                    prev = name;
                    dot = false;
                } else if (t == '.' && !prev.isEmpty()) {
                    dot = true;
                } else {
                    prev.clear();
                    dot = false;
                }
            }
        }
        return m_qualified.value(typeName.toUpper() + u'.' + method.toUpper(), -1);
    }

    void classBody(TElementToken type, bool isClass)
    {
        // Set before the type is reported. The same token heads the paths of its members, and
        // since image and level are part of the tree's key, a difference would give the class a
        // second node.
        type.Image = isClass ? Class : Interface;
        type.Level = 0;
        if (isClass && word("of")) {   // a class reference
            skipToSemicolon();
            return;
        }
        // Must be checked before the ancestor list is skipped: "TFoo = class;" is not listed,
        // while "TFoo = class(TBar);" reaches the same semicolon later and is a full type.
        if (is(';')) {                 // a forward declaration
            next();
            return;
        }
        if (is('(')) skipGroup();
        add({type});
        if (is(';')) {                 // "TFoo = class(TBar);"
            next();
            return;
        }
        // Class members that stand before the first visibility word go under Published. Interfaces
        // use the fixed Properties and Methods groups instead.
        QString sectionName = isClass ? QStringLiteral("Published") : QString();
        while (!atEnd()) {
            const QString u = up();
            if (u == QLatin1String("END")) {
                next();
                skipToSemicolon();
                return;
            }
            if (is('[')) {
                skipGroup();
                continue;
            }
            if (isClass && (u == QLatin1String("PRIVATE") || u == QLatin1String("PROTECTED") || u == QLatin1String("PUBLIC")
                            || u == QLatin1String("PUBLISHED"))) {
                sectionName = u.left(1) + u.mid(1).toLower();
                next();
                continue;
            }
            // Only the word itself is skipped, so the next turn sees "private" after "strict" or
            // "function" after "class".
            if (u == QLatin1String("STRICT") || u == QLatin1String("CLASS")) {
                next();
                continue;
            }
            if (u == QLatin1String("PROPERTY")) {
                next();
                if (isSym()) add(path(isClass ? sectionName : kProperties, 1, &type, token(m_p.TokenString(), Field, 2)));
                skipToSemicolon();
                continue;
            }
            if (const int image = routineImage(u)) {
                next();
                if (isSym()) {
                    TElementToken m = token(m_p.TokenString(), image, 2);
                    // The qualified name must stand after the declaration to count as its body. A
                    // name that was not found gives -1, which is below any position.
                    m.Implemented = lastQualified(type.Name, m.Name) > m.Position;
                    add(path(isClass ? sectionName : kMethods, 1, &type, m));
                }
                skipToSemicolon();
                // directives after the declaration: "virtual; abstract;", "overload;"
                while (isSym() && !isSectionWord(up()) && !m_p.TokenSymbolIs(QStringLiteral("property"))
                       && !isVisibility(up()) && isDirective(up()))
                    skipToSemicolon();
                continue;
            }
            if (isSym() && isClass) {
                // Fields are collected like variables: "A, B: Integer;" gives two members. A lone
                // word without ":" is dropped, such as the "default" after an indexed property.
                QList<TElementToken> names;
                while (isSym()) {
                    names << token(m_p.TokenString(), Field, 2);
                    next();
                    if (!is(',')) break;
                    next();
                }
                if (is(':'))
                    for (const TElementToken &n : names) add(path(sectionName, 1, &type, n));
                skipToSemicolon();
                continue;
            }
            next();
        }
    }

    static bool isVisibility(const QString &u)
    {
        return u == QLatin1String("PRIVATE") || u == QLatin1String("PROTECTED") || u == QLatin1String("PUBLIC") || u == QLatin1String("PUBLISHED");
    }
    static bool isDirective(const QString &u)
    {
        static const QSet<QString> words = {
            QStringLiteral("VIRTUAL"), QStringLiteral("DYNAMIC"), QStringLiteral("OVERRIDE"), QStringLiteral("ABSTRACT"),
            QStringLiteral("OVERLOAD"), QStringLiteral("REINTRODUCE"), QStringLiteral("STDCALL"), QStringLiteral("CDECL"),
            QStringLiteral("REGISTER"), QStringLiteral("SAFECALL"), QStringLiteral("PASCAL"), QStringLiteral("MESSAGE"),
            QStringLiteral("STATIC"), QStringLiteral("INLINE"), QStringLiteral("FINAL"), QStringLiteral("DEPRECATED"),
        };
        return words.contains(u);
    }

    void routine(int image)
    {
        next();
        if (!isSym()) return;
        TElementToken r = token(m_p.TokenString(), image, 1);
        next();
        // Lower case because Pascal ignores case in names. The image is part of the key, so a
        // procedure and a function of one name are not taken for overloads.
        const QString key = r.Name.toLower() + u'/' + QString::number(image);
        if (is('.')) {         // a method's body: its name follows the class name; listed with its class
            next();
            if (isSym()) next();
        } else if (!m_implementation) {
            const auto first = m_interfaceRoutines.constFind(key);
            if (first == m_interfaceRoutines.constEnd()) {
                m_interfaceRoutines.insert(key, r);
                add({group(kProcedures), r});
            } else {   // overloads go below the first
                // A second "Foo" gives the path procedures, Foo, Foo. The middle token is the
                // stored first declaration, unchanged, so the tree finds the node it already has.
                r.Level = 2;
                r.ParentName = first->Name;
                r.ParentLine = first->Line;
                r.ParentPosition = first->Position;
                add({group(kProcedures), *first, r});
            }
        } else if (!m_interfaceRoutines.contains(key)) {
            // Reached only in the implementation part, for a routine the interface did not
            // declare; a declared one already has its node.
            add({group(kProcedures), r});
        }
        if (is('(')) skipGroup();
        skipToSemicolon();
        if (!m_implementation) return;
        const QString u = up();
        // Returns with the directive still current; section() does not know the word and steps
        // over it.
        if (u == QLatin1String("EXTERNAL") || u == QLatin1String("STDCALL") || u == QLatin1String("CDECL")) return;
        if (u == QLatin1String("FORWARD")) return;
        // Passing over everything up to the body keeps the routine's local declarations out of the
        // tree. With a nested routine the first body found is the inner one, and section() later
        // skips the outer begin.
        while (!atEnd() && up() != QLatin1String("BEGIN") && up() != QLatin1String("ASM")) {
            if (is('(') || is('[')) skipGroup();
            else next();
        }
        skipBlock();
    }

    // Must stay declared before m_p, which is built from it.
    QString m_text;
    TExpParser m_p;
    const std::atomic<bool> *m_stop;
    QList<TCodeTreePath> *m_out = nullptr;
    bool m_implementation = false;
    // The first interface declaration for each name and image, used to place overloads and to
    // recognise bodies of routines already listed.
    QHash<QString, TElementToken> m_interfaceRoutines;
    bool m_qualifiedDone = false;
    QHash<QString, int> m_qualified;
};

} // namespace

// A stopped scan still returns the paths found so far. The caller has to pass the complete flag on
// to the tree, or declarations that were not reached would be removed as gone.
QList<TCodeTreePath> ScanCodeTree(const QString &text, const std::atomic<bool> *stop, bool *complete)
{
    QList<TCodeTreePath> out;
    Scanner s(text, stop);
    const bool done = s.run(out);
    if (complete) *complete = done;
    return out;
}

} // namespace qx
