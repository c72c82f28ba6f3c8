#pragma once
// The shell's windows and dialogs in the catalog of windows a test can open
// (foundation/ui/locale/WindowCatalog.h). The settings window is made over the settings store in force.
namespace qx {
void RegisterShellWindowsInCatalog();
}
