/*
 * Finds a unit by name in the host unit table and runs its registration against one of three
 * script hosts. The hosts sit in one function-local static, so the engines bound through here
 * share them and their temporary folder. The choice of host decides which run inputs a
 * registration can find.
 */
#include "HostUnitDeclarations.h"
#include "script/host/HostUnitTable.h"
#include "script/host/ScriptExecClass.h"
#include "script/host/ScriptRunRecords.h"
#include <QTemporaryDir>

namespace hostdecl {

namespace {

class RunCaller : public qx::TScriptRunCaller {
public:
    explicit RunCaller(qx::ScriptCallerKind kind) : m_kind(kind) {}
    qx::ScriptCallerKind Kind() const override { return m_kind; }

private:
    qx::ScriptCallerKind m_kind;
};

// Hosts the registrations read their run inputs from: none, a keyword-generator run with a site under
// check and a competitor request, and a position check.
struct RunHosts {
    // Declared before the hosts because they take its path in their initializers, and members are
    // built in declaration order.
    QTemporaryDir dir;
    RunCaller generator{qx::ScriptCallerKind::KeywordGenerator};
    RunCaller positionCheck{qx::ScriptCallerKind::PositionCheck};
    qx::TFindConcurentsRequest request;
    qx::TScriptExecClass bare{nullptr, {}, dir.path()};
    qx::TScriptExecClass run{nullptr, {}, dir.path()};
    qx::TScriptExecClass position{nullptr, {}, dir.path()};
    RunHosts()
    {
        run.Slots().siteInputs = qx::TSetSeoScanItem{};
        run.Slots().request = &request;
        run.Slots().caller = &generator;
        position.Slots().caller = &positionCheck;
    }
};

RunHosts &hosts()
{
    static RunHosts h;
    return h;
}

} // namespace

bool BindHostUnit(pscript::ScriptEngine &e, const QString &upperName, bool withRunInputs)
{
    for (const qx::HostUnitEntry &u : qx::HostUnitTable()) {
        if (upperName != QLatin1String(u.name)) continue;
        RunHosts &h = hosts();
        // Switching the run inputs off picks the bare host, whatever the unit is.
        qx::TScriptExecClass &host = !withRunInputs ? h.bare : upperName == QLatin1String("POSITIONMONITORLIB") ? h.position : h.run;
        u.registration(e, host);
        return true;
    }
    return false;
}

} // namespace hostdecl
