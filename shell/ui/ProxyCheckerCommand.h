#pragma once
// "&Проверка прокси серверов" (Services > Extras, and the quick-start page's link to it): the proxy
// checker window, shown modally by the main window. Its "&Параметры сервиса" opens the settings window
// on the checker's page (unless the settings window is already showing, as when the checker was opened
// from its proxy list), its help command the program's help pages.
namespace qx {

// Registers the checker as the maker of the menu item N127 and gives the window its settings and help
// commands; the program's entry calls it once.
void RegisterProxyCheckerCommand();

} // namespace qx
