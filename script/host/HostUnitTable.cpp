/*
 * Maps each host unit's name to the function that registers it, in one constant table built on
 * first use and shared by the whole process.
 */
#include "HostUnitTable.h"

namespace qx {

// The count is part of the type, so a new unit means raising it here, below and in the header.
const std::array<HostUnitEntry, 13> &HostUnitTable()
{
    static const std::array<HostUnitEntry, 13> table{{
        {"SYSTEM", &RegisterSystemHostRoutines},
        {"FULLCHECKLIST", &RegisterFullCheckListUnit},
        {"CLASSES", &RegisterClassesHostUnit},
        {"SYSUTILS", &RegisterSysUtilsHostUnit},
        {"COMOBJ", &RegisterComObjHostUnit},
        {"GRAPHICS", &RegisterGraphicsHostUnit},
        {"HTTP", &RegisterHttpHostUnit},
        {"REGEXT", &RegisterRegExtHostUnit},
        {"APPLIB", &RegisterAppLibHostUnit},
        {"POSINGINES", &RegisterPosEnginesUnit},
        {"KEYGENLIST", &RegisterKeyGenListUnit},
        {"OBJELEMENTS", &RegisterObjElementsHostUnit},
        {"POSITIONMONITORLIB", &RegisterPositionMonitorLibUnit},
    }};
    return table;
}

} // namespace qx
