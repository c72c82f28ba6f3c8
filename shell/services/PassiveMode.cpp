/*
 * Compares the first real argument with the passive-mode word and separately keeps an atomic flag,
 * false until SetPassiveMode changes it.
 */
#include "PassiveMode.h"

#include "foundation/locale/FixedWords.h"

#include <atomic>

namespace qx {

namespace {
std::atomic<bool> g_passive{false};
}

bool IsPassiveModeCommandLine(const QStringList &arguments)
{
    return arguments.size() >= 2 && arguments.at(1) == QLatin1String(words::kRunPassiveMode);
}

bool PassiveMode() { return g_passive.load(); }

void SetPassiveMode(bool on) { g_passive.store(on); }

} // namespace qx
