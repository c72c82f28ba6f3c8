#pragma once
// The windows and dialogs of the program that a test can open on their own, registered by the ui
// library that builds them. The language walk opens each in English and in Russian and checks its
// texts; a dialog with an accepting button names it so the walk can check that Enter presses it.
//
// A ui library registers its windows in one function of its own (RegisterProxyWindowsInCatalog ...);
// the walk calls those functions and also opens every service window of the shell's registry.
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace qx {

struct TCatalogWindow {
    QString name;                              // the window's class name ("TProxyModiftForm")
    std::function<QWidget *(QWidget *)> make;  // builds it (not shown) with that parent
    QString acceptButton;                      // objectName of the accepting button; empty: none
};

// Adds a window, or replaces the one of the same name.
void RegisterCatalogWindow(TCatalogWindow window);
QList<TCatalogWindow> CatalogWindows();

} // namespace qx
