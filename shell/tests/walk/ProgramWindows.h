#pragma once
// What the program's entry (app/main.cpp) registers of the windows: the service windows, the modal tools
// of the main menu and the hooks the libraries open windows through, and every ui library's windows in
// the catalog. The walks over the windows and over the menus start from it.
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace qx::walk {

void RegisterProgramWindows();

// A window of the walk: its name ("TOptForm", "service 7", "command N127"), its maker (given the parent)
// and the object name of its accepting button (empty: none).
struct Walked {
    QString name;
    std::function<QWidget *(QWidget *)> make;
    QString accept;
};
// Every registered window: the catalog's, the service windows and the modal tools of the main menu.
QList<Walked> WindowsToWalk();

} // namespace qx::walk
