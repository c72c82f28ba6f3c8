#pragma once
// Inside of a prepared unit: what one run of a unit's registration calls produced, kept for the
// whole process and shared read-only by every compile that binds it.
#include "Compiler_p.h"
#include "ScriptEngine.h"

namespace pscript {

struct PreparedUnitData {
    QString name;                                        // upper case
    std::unique_ptr<ProgramData> data;                   // routines, classes, types, registration texts
    std::vector<std::unique_ptr<Symbol>> symbols;        // owned
    std::vector<std::pair<QString, Symbol *>> exported;  // upper-case name and symbol, in declaration order
    std::vector<std::shared_ptr<const PreparedUnitData>> uses;
    std::vector<std::unique_ptr<SymbolInfo>> infos;      // what symbols() lists for each exported name
};

} // namespace pscript
