#pragma once
// The site monitor's dialogs for the walk over every window.
namespace qx {
void RegisterMonitorDialogsInCatalog();
} // namespace qx
