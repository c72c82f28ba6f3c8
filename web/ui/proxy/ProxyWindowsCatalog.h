#pragma once
// The proxy windows in the catalog of windows a test can open (foundation/ui/locale/WindowCatalog.h).
namespace qx {
void RegisterProxyWindowsInCatalog();
}
