#pragma once
// Program strings of the settings store (keys in [Const_List] of the language file).
#include "foundation/locale/ProgramString.h"

namespace qx::str {

// The proxy menu built from the settings' proxy list (the settings window, the proxy list window).
extern TProgramString opt_noproxies;          // "У вас нет ни одного прокси сервера"
extern TProgramString opt_addproxymenu;       // "Добавить прокси сервера"
extern TProgramString opt_proxypassunreadable; // a proxy whose stored password cannot be read back

} // namespace qx::str
