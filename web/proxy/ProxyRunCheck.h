#pragma once
// A run told to use its service's proxy server list while the list has no ticked server would send
// every request directly, without a word: the run asks first (NoProxiesQuestion) and starts only on yes.
#include "foundation/locale/ProgramString.h"

#include <QString>

class TProxySwitcherList;

namespace qx::str {
extern TProgramString proxy_run_no_proxies; // the question, for a yes/no or an OK/cancel box
}

namespace qx {

// Whether the run would go direct although told to use proxies: `useProxies` on and `list` missing or
// without a ticked (active) proxy server.
bool ProxiesMissing(bool useProxies, const TProxySwitcherList *list);
// "This run is set to use ... Start without a proxy server?" in the program's language.
QString NoProxiesQuestion();

} // namespace qx
