#include "HostUnitTable.h"
#include "script/stdlib/StockUnits.h"

namespace qx {

namespace {
void registerClasses(pscript::ScriptEngine &e, TScriptExecClass &) { pscript::RegisterClassesUnit(e); }
void registerSysUtils(pscript::ScriptEngine &e, TScriptExecClass &) { pscript::RegisterSysUtilsUnit(e); }
void registerComObj(pscript::ScriptEngine &e, TScriptExecClass &) { pscript::RegisterComObjUnit(e); }
} // namespace

const std::array<HostUnitEntry, 13> &HostUnitTable()
{
    // GRAPHICS, HTTP, REGEXT, APPLIB and OBJELEMENTS get their declarations with the general and web
    // host units; until then a script naming them compiles against what the other units declare.
    static const std::array<HostUnitEntry, 13> table{{
        {"SYSTEM", &RegisterSystemHostRoutines, false},
        {"FULLCHECKLIST", &RegisterFullCheckListUnit, false},
        {"CLASSES", &registerClasses, false},
        {"SYSUTILS", &registerSysUtils, false},
        {"COMOBJ", &registerComObj, false},
        {"GRAPHICS", nullptr, true},
        {"HTTP", nullptr, true},
        {"REGEXT", nullptr, true},
        {"APPLIB", nullptr, false},
        {"POSINGINES", &RegisterPosEnginesUnit, false},
        {"KEYGENLIST", &RegisterKeyGenListUnit, false},
        {"OBJELEMENTS", nullptr, false},
        {"POSITIONMONITORLIB", &RegisterPositionMonitorLibUnit, false},
    }};
    return table;
}

} // namespace qx
