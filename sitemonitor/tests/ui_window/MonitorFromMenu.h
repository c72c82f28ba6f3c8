#pragma once
// The monitor as the user reaches it in the main window: the service registered as the program's entry
// registers it, the window opened by its main-menu item, and a main-menu group opened so that it binds
// its items to the window.
#include "foundation/testsupport/WaitFor.h"
#include "shell/services/ServiceTypes.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceWindow.h"
#include "sitemonitor/ui/window/MonitorFullAnalizURLForm.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

namespace qx::test {

// While it lives, the main window opens the monitor (and keeps its runtime files in a folder of its own).
class MonitorInMainWindow {
public:
    MonitorInMainWindow()
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qx::RegisterServiceFactory(qx::kServiceParamsMonitor, [] { return new TMonitorFullAnalizURLForm; });
    }
    ~MonitorInMainWindow() { qx::RegisterServiceFactory(qx::kServiceParamsMonitor, {}); }

    // Opens the monitor from the main menu and waits until it loaded; null when it did not.
    static TMonitorFullAnalizURLForm *Open(TQuorvexAppForm &main)
    {
        main.Hooks().launch = [](const QString &, const QStringList &) { return true; };
        QAction *item = main.findChild<QAction *>(QStringLiteral("N50"));
        if (!item)
            return nullptr;
        item->trigger();
        auto *monitor = qobject_cast<TMonitorFullAnalizURLForm *>(main.ServiceWindow(qx::kServiceParamsMonitor));
        return monitor && WaitFor([&] { return monitor->LoadState() == 2; }) ? monitor : nullptr;
    }
    // Opens the main-menu group `name` as the user does; false when it is not shown.
    static bool OpenGroup(TQuorvexAppForm &main, const char *name)
    {
        QMenu *group = main.findChild<QMenu *>(QLatin1String(name));
        if (!group || !group->menuAction()->isVisible())
            return false;
        emit group->aboutToShow();
        return true;
    }

private:
    QTemporaryDir m_runtime;
};

} // namespace qx::test
