// Every declaration of the program's host units, as the reference table (data/declarations.tsv) lists
// them, read by the engine from the real units prepared once and bound per compile: the names
// attributed to their units, parameters and ancestors as written, property access as declared and
// calls of every kind compiling.
#include "script/bench/HostUnitDeclarations.h"
#include <QFile>
#include <QMap>
#include <QMultiMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using pscript::ScriptEngine;
using pscript::SymbolInfo;

// One name the units declare: a unit-level name (owner empty) or a member of class `owner`.
struct DeclaredName {
    QString unit;     // upper case
    QString owner;    // class of a member; empty for unit-level names
    QString name;
    QString kind;     // "type", "const", "class", "routine", "constructor", "method", "property"
    bool writable = false;   // properties: has a setter
    bool indexed = false;    // properties: has an index
    QString typeName;        // properties and constants: the type; classes: the ancestor
    QString declaration;     // routines, methods, constructors, properties: the text as registered
};

// SYSUTILS names the engine's own library and the stock unit declare (tested with them) are not the
// host unit's symbols; IsValidIdent there has the later form whose AllowDots defaults to False.
bool fromEngineLibrary(const DeclaredName &n, const SymbolInfo *s)
{
    return n.unit == QLatin1String("SYSUTILS") && (!s || n.name == QLatin1String("IsValidIdent"));
}

void bindUnits(ScriptEngine &e)
{
    e.setUnitRegisterHandler([](ScriptEngine &eng, const QString &unit) { return hostdecl::BindHostUnit(eng, unit); });
}

const QString kUsesAll = QStringLiteral(
    "uses Classes, SysUtils, ComObj, Graphics, HTTP, RegExt, AppLib, ObjElements, FullCheckList, PosingInes, "
    "KeyGenList, PositionMonitorLib;\n");

// Every name the program's host units declare, as the reference table lists them.
const std::vector<DeclaredName> &declaredNames()
{
    static const std::vector<DeclaredName> names = [] {
        std::vector<DeclaredName> out;
        QFile f(QStringLiteral(QX_SOURCE_DIR "/script/tests/hostdecl/data/declarations.tsv"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            const QStringList c = QString::fromUtf8(line).split(QLatin1Char('\t'));
            EXPECT_EQ(c.size(), 8) << line.constData();
            if (c.size() != 8) continue;
            out.push_back({c[0], c[1], c[2], c[3], c[4] == QLatin1String("1"), c[5] == QLatin1String("1"), c[6], c[7]});
        }
        return out;
    }();
    return names;
}

QString memberName(const QString &member)
{
    static const QRegularExpression re(QStringLiteral("^(?:function|procedure|constructor|property)\\s+([A-Za-z_][A-Za-z0-9_]*)"));
    return re.match(member).captured(1);
}

TEST(HostDeclarations, ScriptNamingEveryUnitCompiles)
{
    ScriptEngine e;
    bindUnits(e);
    EXPECT_TRUE(e.compile(hostdecl::AllUnitsScript(), QStringLiteral("AllUnits"))) << e.firstErrorText().toStdString();
}

TEST(HostDeclarations, EveryDeclaredNameIsListedWithItsUnit)
{
    const std::vector<DeclaredName> &names = declaredNames();
    ASSERT_GT(names.size(), 400u);
    {
        ScriptEngine e;
        bindUnits(e);
        ASSERT_TRUE(e.compile(kUsesAll + QStringLiteral("begin\nend."))) << e.firstErrorText().toStdString();
        QMap<QString, const SymbolInfo *> byName;   // upper-case name -> symbol
        for (const SymbolInfo &s : e.symbols()) byName.insert(s.name.toUpper(), &s);
        for (const DeclaredName &n : names) {
            const QString key = (n.owner.isEmpty() ? n.name : n.owner).toUpper();
            const SymbolInfo *s = byName.value(key);
            if (fromEngineLibrary(n, s)) continue;
            if (!s) {
                ADD_FAILURE() << key.toStdString() << " is not listed";
                continue;
            }
            EXPECT_EQ(s->unit.toStdString(), n.unit.toStdString()) << key.toStdString();
            if (n.owner.isEmpty()) continue;
            bool listed = false;
            for (const QString &member : s->members) listed = listed || memberName(member).compare(n.name, Qt::CaseInsensitive) == 0;
            EXPECT_TRUE(listed) << n.owner.toStdString() << "." << n.name.toStdString() << " is not among "
                                << s->members.join(QLatin1Char(' ')).toStdString();
        }
    }
}

// The outline of a routine declaration: kind, name, each parameter as "mode name" and whether it has a
// result. Types are left out (the engine names aliases by their base type).
QString outline(const QString &declaration)
{
    static const QRegularExpression head(QStringLiteral("^\\s*(function|procedure|constructor)\\s+(\\w+)\\s*(?:\\((.*)\\))?\\s*(:\\s*[^;]+)?;?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(declaration);
    if (!m.hasMatch()) return QStringLiteral("unreadable: ") + declaration;
    QStringList params;
    for (const QString &group : m.captured(3).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString names = group.section(QLatin1Char(':'), 0, 0).trimmed();
        QString mode;
        QString list = names;
        for (const char *word : {"const ", "var ", "out "})
            if (names.startsWith(QLatin1String(word), Qt::CaseInsensitive)) {
                mode = QString::fromLatin1(word);
                list = names.mid(mode.size());
            }
        for (const QString &n : list.split(QLatin1Char(','))) params << mode.toLower() + n.trimmed().toLower();
    }
    return m.captured(1).toLower() + QLatin1Char(' ') + m.captured(2).toLower() + QLatin1Char('(') + params.join(QStringLiteral("; "))
           + QLatin1Char(')') + (m.capturedLength(4) > 0 ? QStringLiteral(": result") : QString());
}

// What the engine made of each declaration (as its symbols describe it) has the parameters, modes and
// result the text has: odd spacing, a missing ";" or a leading blank change nothing; classes have the
// ancestor they were registered with.
TEST(HostDeclarations, DeclarationsAreReadWithTheirParametersAndAncestors)
{
    ScriptEngine e;
    bindUnits(e);
    ASSERT_TRUE(e.compile(kUsesAll + QStringLiteral("begin\nend."))) << e.firstErrorText().toStdString();
    QMap<QString, const SymbolInfo *> byName;
    for (const SymbolInfo &s : e.symbols()) byName.insert(s.name.toUpper(), &s);
    for (const DeclaredName &n : declaredNames()) {
        const SymbolInfo *s = byName.value((n.owner.isEmpty() ? n.name : n.owner).toUpper());
        if (fromEngineLibrary(n, s)) continue;
        if (!s) {
            ADD_FAILURE() << n.name.toStdString() << " is not listed";
            continue;
        }
        if (n.kind == QLatin1String("class")) {
            EXPECT_EQ(s->ancestors.value(0).toStdString(), n.typeName.toStdString()) << n.name.toStdString();
        } else if (n.kind == QLatin1String("routine")) {
            EXPECT_EQ(outline(s->declaration).toStdString(), outline(n.declaration).toStdString()) << n.unit.toStdString();
        } else if (n.kind == QLatin1String("method") || n.kind == QLatin1String("constructor")) {
            QString read;   // the class's own member comes before inherited ones of the same name
            for (const QString &member : s->members)
                if (read.isEmpty() && memberName(member).compare(n.name, Qt::CaseInsensitive) == 0) read = member;
            EXPECT_EQ(outline(read).toStdString(), outline(n.declaration).toStdString()) << n.owner.toStdString();
        }
    }
}

// Each property is read into a variable of its type; only the read/write ones can be assigned.
TEST(HostDeclarations, PropertiesAreReadOnlyOrReadWriteAsDeclared)
{
    ScriptEngine e;
    bindUnits(e);
    int properties = 0;
    for (const DeclaredName &n : declaredNames()) {
        if (n.kind != QLatin1String("property")) continue;
        ++properties;
        const QString access = n.owner + QLatin1Char('.') + n.name + (n.indexed ? QStringLiteral("[0]") : QString());
        const QString head = kUsesAll + QStringLiteral("var o: %1; v: %2;\nbegin\n  o := nil;\n").arg(n.owner, n.typeName);
        const QString prop = QStringLiteral("o.") + n.name + (n.indexed ? QStringLiteral("[0]") : QString());
        EXPECT_TRUE(e.compile(head + QStringLiteral("  v := %1;\nend.").arg(prop))) << access.toStdString() << ": " << e.firstErrorText().toStdString();
        EXPECT_EQ(e.compile(head + QStringLiteral("  %1 := v;\nend.").arg(prop)), n.writable)
            << access.toStdString() << (n.writable ? " is read/write" : " is read-only") << ": " << e.firstErrorText().toStdString();
    }
    EXPECT_GT(properties, 50) << "the log of declared names lost the properties";
}

// Calls as scripts write them, and the mistakes the declarations must refuse.
TEST(HostDeclarations, CallsOfEveryKind)
{
    struct Case { const char *code; bool compiles; };
    const Case cases[] = {
        {"h := THttpClass.Create; h.SetTimeOut(1000);", true},                              // method
        {"h.RangeEnd := h.RangeEnd + 1; s := h.Data;", true},                              // property read and write
        {"h.Data := s;", false},                                                          // read-only property
        {"h.OnBeginQuery := @Started; h.OnFinishQuery := nil;", true},                    // event property
        {"h.OnBeginQuery := @Finished;", false},                                          // wrong signature
        {"h.LinkExtractor := TLinkExtractor.Create; s := h.LinkExtractor.InSideLinks.Text;", true},   // class-typed
        {"if GetFromCash('k', 'id', s, False) then Writeln(s);", true},                   // var parameter
        {"GetFromCash('k', 'id', 'v', False);", false},                                    // constant for a var parameter
        {"ParseURL(fCheckUrl, s, s, s, s, s, s, s);", true},                               // function as a statement
        {"s := Fetch(s, ',') + SeparateLeft(s, ',');", true},
        {"if _StrToInt64('12', i) then AddTrafValueData(i);", true},
        {"if _StrToInt64('12', 12) then;", false},
        {"x := TLinkExtractorEx.Create('<a>'); s := x.Items[0].Name + TLinkExElement.Create(x, 'a').hRef;", true},
        {"x.Items[0] := TLinkExElement.Create(x, 'a');", true},                           // indexed read/write
        {"SetResultData(s, i, AppTempPath); SetResultEngineQueryAnaliz(1, 2, 3, fpCheckQueryString);", true},
        {"fCheckUrl := 'x';", false},                                                     // run-input constant
        {"if DoChangeProxyDataOnEngineTime and iOnlyPositionCheck and kIgnoreStopWords then PostNewResultData(kShablonsText);", true},
        {"AddURLElement(1, 'u', 't', False);", false},                                    // argument missing
        {"w := TContentWordItem.Create; w.FReg := 0.5; w.WordName := 'a'; w.IsRediclire := True;", true},   // inherited property
        {"if ikNOINDEX in TLinkExtractor.Create.RobotsData then s := IntToStr(ikSOCKS5Proxy);", true},
        {"o := TObjectsStream.Create('f.dat', fmCreate); o.WriteDataInt64(i); i := o.GetCurrentDataInt64; o.Free;", true},
        {"b := TBitmap.Create; if LoadAnyPictureFile('a.png', b, 16) then RescaleImageBitmap(b, b, 8);", true},
        {"l := TObjectsList.Create; l.Add(l); l.Items[0] := nil; i := l.Count; l.Free;", true},
        {"l.Count := 1;", false},                                                          // a method, not a property
    };
    const QString head = kUsesAll + QStringLiteral(
        "var h: THttpClass; s: string; i: Int64; x: TLinkExtractorEx; w: TContentWordItem; o: TObjectsStream;\n"
        "  b: TBitmap; l: TObjectsList;\n"
        "procedure Started(Sender: TObject; const URL: string);\nbegin\nend;\n"
        "procedure Finished(Sender: TObject; const URL,status: string);\nbegin\nend;\n"
        "begin\n");
    {
        ScriptEngine e;
        bindUnits(e);
        for (const Case &c : cases)
            EXPECT_EQ(e.compile(head + QString::fromLatin1(c.code) + QStringLiteral("\nend.")), c.compiles)
                << c.code << ": " << e.firstErrorText().toStdString();
    }
}

// GRAPHICS, HTTP and REGEXT register the units they build on first, once per compile, in any order.
TEST(HostDeclarations, UnitsBuildingOnOthersRegisterThemOnce)
{
    {
        for (const char *uses : {"HTTP", "Graphics, HTTP", "HTTP, Classes, RegExt", "RegExt, Graphics", "Classes, Graphics, RegExt, HTTP"}) {
            ScriptEngine e;
            bindUnits(e);
            ASSERT_TRUE(e.compile(QStringLiteral("uses %1;\nvar s: TStrings; i: TIcon;\nbegin\nend.").arg(QLatin1String(uses))))
                << uses << ": " << e.firstErrorText().toStdString();
            QMultiMap<QString, QString> unitOf;
            for (const SymbolInfo &s : e.symbols()) unitOf.insert(s.name, s.unit.toUpper());
            EXPECT_EQ(unitOf.values(QStringLiteral("TStrings")), QStringList{QStringLiteral("CLASSES")}) << uses;
            EXPECT_EQ(unitOf.values(QStringLiteral("TIcon")), QStringList{QStringLiteral("GRAPHICS")}) << uses;
        }
    }
}

} // namespace

