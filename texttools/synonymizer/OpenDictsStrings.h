#pragma once
// Texts of the build from the system's open dictionaries.
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString opendictsbuildingpercent;
extern TProgramString opendictsbuildcaption; // the window's title while it builds
extern TProgramString opendictsmissingpackages;
extern TProgramString opendictslistfailed;
extern TProgramString opendictscannotread;
extern TProgramString opendictscannotwrite;
extern TProgramString opendictsnotreadback;
extern TProgramString opendictsnoanalyses;
extern TProgramString opendictsstagelisting;
extern TProgramString opendictsstagemorphy;
extern TProgramString opendictsstagecheck;
extern TProgramString opendictsstagebase;
extern TProgramString opendictsstageplace;
extern TProgramString opendictsfailed;
extern TProgramString dictsfailedfiles;
extern TProgramString opendictsbroadbasetitle;
} // namespace qx::str
