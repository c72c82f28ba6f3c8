#include "HostUnitDeclarations.h"
#include "HostDeclarer.h"
#include "script/engine/HostObjects.h"
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace hostdecl {

using pscript::ClassInfo;
using pscript::NativeCall;
using pscript::PreparedUnit;
using pscript::ScriptEngine;
using pscript::Value;

namespace {

thread_local DeclarationLog *activeLog = nullptr;
thread_local ProbeState *activeProbe = nullptr;

int dummyNative = 0;   // the native part of every object the fixture's constructors make

void nothing(NativeCall &) {}

} // namespace

ProbeState *&ActiveProbe() { return activeProbe; }

DeclarationLog::DeclarationLog() : outer_(activeLog) { activeLog = this; }
DeclarationLog::~DeclarationLog() { activeLog = outer_; }

// ---------------------------------------------------------------------------------------------
// Declarations the engine refuses today (see ProbeGaps); the builders leave them out.
const QStringList &KnownGaps()
{
    static const QStringList gaps = {
    };
    return gaps;
}

QString RoutineName(const QString &declaration)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(?:function|procedure|constructor)\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(declaration).captured(1);
}

bool Declarer::skip(const QString &key)
{
    if (ProbeState *p = activeProbe) {
        p->current = key;
        return p->skip.contains(key);
    }
    return KnownGaps().contains(key);
}

void Declarer::log(const QString &owner, const QString &name, const char *kind, const QString &declaration, bool writable,
                   bool indexed, const QString &typeName)
{
    if (activeLog)
        activeLog->add({unit_, owner, name, QString::fromLatin1(kind), writable, indexed, typeName, declaration});
}

void Declarer::type(const char *name, const char *declaration)
{
    const QString n = QString::fromLatin1(name);
    if (skip(unit_ + QStringLiteral("|type ") + n)) return;
    e_.registerType(n, QString::fromUtf8(declaration));
    log({}, n, "type");
}

void Declarer::constant(const char *name, const char *typeName, const Value &value)
{
    const QString n = QString::fromLatin1(name);
    if (skip(unit_ + QStringLiteral("|const ") + n)) return;
    e_.registerConstant(n, QString::fromLatin1(typeName), value);
    log({}, n, "const", {}, false, false, QString::fromLatin1(typeName));
}

void Declarer::routine(const char *declaration)
{
    const QString d = QString::fromUtf8(declaration);
    if (skip(unit_ + QLatin1Char('|') + d)) return;
    e_.registerFunction(d, nothing);
    log({}, RoutineName(d), "routine", d);
}

ClassInfo *Declarer::cls(const char *name, const char *parent)
{
    const QString n = QString::fromLatin1(name);
    if (skip(unit_ + QStringLiteral("|class ") + n)) return nullptr;
    ClassInfo *c = e_.registerClass(n, QString::fromLatin1(parent));
    log({}, n, "class", {}, false, false, QString::fromLatin1(parent));
    return c;
}

void Declarer::constructor(ClassInfo *cls, const char *declaration)
{
    if (!cls) return;
    const QString d = QString::fromUtf8(declaration);
    const QString clsName = pscript::className(cls);
    if (skip(unit_ + QLatin1Char('|') + clsName + QLatin1Char('.') + d)) return;
    e_.registerConstructor(cls, d, [cls](NativeCall &c) {
        ClassInfo *k = c.constructedClass() ? c.constructedClass() : cls;
        c.result() = ScriptEngine::wrapObject(k, &dummyNative);
    });
    log(clsName, RoutineName(d), "constructor", d);
}

void Declarer::method(ClassInfo *cls, const char *declaration)
{
    if (!cls) return;
    const QString d = QString::fromUtf8(declaration);
    const QString clsName = pscript::className(cls);
    if (skip(unit_ + QLatin1Char('|') + clsName + QLatin1Char('.') + d)) return;
    e_.registerMethod(cls, d, nothing);
    log(clsName, RoutineName(d), "method", d);
}

void Declarer::property(ClassInfo *cls, const char *declaration, Access access)
{
    if (!cls) return;
    const QString d = QString::fromUtf8(declaration);
    const QString clsName = pscript::className(cls);
    if (skip(unit_ + QLatin1Char('|') + clsName + QLatin1Char('.') + d)) return;
    const bool rw = access == Access::ReadWrite;
    e_.registerProperty(cls, d, nothing, rw ? pscript::NativeFn(nothing) : pscript::NativeFn());
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(\\[[^\\]]*\\])?\\s*:\\s*([^;]+)"));
    const auto m = re.match(d);
    log(clsName, m.captured(1), "property", d, rw, m.capturedLength(2) > 0, m.captured(3).trimmed());
}

// ---------------------------------------------------------------------------------------------

const std::vector<HostUnit> &HostUnits()
{
    static const std::vector<HostUnit> units = {
        {"SYSTEM", DeclareSystem, nullptr, {}},
        {"SYSUTILS", DeclareSysUtils, nullptr, {}},
        {"CLASSES", DeclareClasses, nullptr, {}},
        {"COMOBJ", DeclareComObj, nullptr, {}},
        {"GRAPHICS", DeclareGraphics, nullptr, {"CLASSES"}},
        {"APPLIB", DeclareAppLib, nullptr, {}},
        {"OBJELEMENTS", DeclareObjElements, nullptr, {}},
        {"HTTP", DeclareHttp, nullptr, {"CLASSES", "GRAPHICS"}},
        {"REGEXT", DeclareRegExt, nullptr, {"CLASSES"}},
        {"FULLCHECKLIST", DeclareFullCheckList, DeclareFullCheckListRunInputs, {}},
        {"POSINGINES", DeclarePosingInes, DeclarePosingInesRunInputs, {}},
        {"KEYGENLIST", DeclareKeyGenList, DeclareKeyGenListRunInputs, {}},
        {"POSITIONMONITORLIB", DeclarePositionMonitorLib, DeclarePositionMonitorLibRunInputs, {}},
    };
    return units;
}

const HostUnit *FindHostUnit(const QString &upperName)
{
    for (const HostUnit &u : HostUnits())
        if (upperName == QLatin1String(u.name)) return &u;
    return nullptr;
}

namespace {

// Units registered at most once per compile, and the type that tells they are there already.
const char *guardType(const HostUnit &u)
{
    if (qstrcmp(u.name, "CLASSES") == 0) return "TNotifyEvent";
    if (qstrcmp(u.name, "GRAPHICS") == 0) return "TIcon";
    return nullptr;
}

// A unit another unit builds on is registered under its own name ("Classes", "Graphics").
void registerUsed(ScriptEngine &e, const HostUnit &u)
{
    for (const char *dep : u.uses)
        if (const HostUnit *d = FindHostUnit(QString::fromLatin1(dep))) registerUsed(e, *d);
    if (const char *g = guardType(u); g && e.isTypeKnown(QString::fromLatin1(g))) return;
    const QString own = e.currentUnit();
    e.setCurrentUnit(QString::fromLatin1(u.name));
    u.build(e);
    e.setCurrentUnit(own);
}

std::vector<PreparedUnit> preparedUses(const HostUnit &u)
{
    std::vector<PreparedUnit> uses;
    if (qstrcmp(u.name, "SYSTEM") != 0) uses.push_back(PreparedHostUnit(QStringLiteral("SYSTEM")));
    for (const char *dep : u.uses) uses.push_back(PreparedHostUnit(QString::fromLatin1(dep)));
    return uses;
}

} // namespace

bool RegisterHostUnit(ScriptEngine &e, const QString &upperName)
{
    const HostUnit *u = FindHostUnit(upperName);
    if (!u) return false;
    registerUsed(e, *u);
    if (u->runInputs) u->runInputs(e);
    return true;
}

PreparedUnit PreparedHostUnit(const QString &upperName, QString *error)
{
    struct Entry { PreparedUnit unit; QString error; bool done = false; };
    static QMutex mutex;
    static QHash<QString, Entry> prepared;
    const HostUnit *u = FindHostUnit(upperName);
    if (!u) return nullptr;
    {
        QMutexLocker lock(&mutex);
        const Entry &en = prepared[upperName];
        if (en.done) {
            if (error) *error = en.error;
            return en.unit;
        }
    }
    // prepared outside the lock: a unit prepares the units it uses first
    const std::vector<PreparedUnit> uses = preparedUses(*u);
    Entry fresh;
    fresh.unit = pscript::prepareUnit(QString::fromLatin1(u->name), u->build, uses, &fresh.error);
    fresh.done = true;
    QMutexLocker lock(&mutex);
    Entry &en = prepared[upperName];
    if (!en.done) en = fresh;   // another thread may have been first: keep one
    if (error) *error = en.error;
    return en.unit;
}

bool BindHostUnit(ScriptEngine &e, const QString &upperName, bool withRunInputs)
{
    const HostUnit *u = FindHostUnit(upperName);
    if (!u) return false;
    const PreparedUnit p = PreparedHostUnit(upperName);
    if (!p || !e.bindUnit(p)) e.raiseCompileError(pscript::HostCompileError::UnitNotFound, QString::fromLatin1(u->name));
    if (withRunInputs && u->runInputs) u->runInputs(e);
    return true;
}

std::vector<Gap> ProbeGaps()
{
    std::vector<Gap> gaps;
    for (const HostUnit &u : HostUnits()) {
        const std::vector<PreparedUnit> uses = preparedUses(u);
        ProbeState state;
        for (;;) {
            QString error;
            ProbeState *outer = activeProbe;
            activeProbe = &state;
            const PreparedUnit p = pscript::prepareUnit(QString::fromLatin1(u.name), [&u](ScriptEngine &e) {
                u.build(e);
                if (u.runInputs) u.runInputs(e);
            }, uses, &error);
            activeProbe = outer;
            if (p) break;
            gaps.push_back({state.current, error});
            if (state.current.isEmpty() || state.skip.contains(state.current)) break;   // not one declaration's fault
            state.skip << state.current;
        }
    }
    return gaps;
}

} // namespace hostdecl
