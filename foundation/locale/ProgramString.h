#pragma once
// Program-wide strings live in the foundation's core (foundation/core/ProgramString.h), so that the
// core's own texts are program strings too; this name stays for the code that includes it from here.
#include "foundation/core/ProgramString.h"
