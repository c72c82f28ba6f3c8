/*
 * Holds the pointer in an atomic; SetInstance only swaps it and deletes nothing.
 */
#include "ShellServices.h"

#include <atomic>

namespace qx {

namespace {
std::atomic<TShellServices *> g_services{nullptr};
}

TShellServices *TShellServices::Instance() { return g_services.load(); }

void TShellServices::SetInstance(TShellServices *services) { g_services.store(services); }

} // namespace qx
