#pragma once
// What the proxy list windows hand to the proxy checker.
#include "web/proxy/ProxyWindowHooks.h"

namespace qx {

// The proxies the checker may take. One whose stored password cannot be read is left out: checked
// without it, it would go out with the user name alone. `refused` gets the message saying how many
// were left out and why (empty when none was).
QVector<ProxyCheckEntry> CheckableProxies(const QVector<ProxyCheckEntry> &proxies, QString *refused);

} // namespace qx
