/*
 * Registers each history window by name with a factory that the catalog can call with a parent
 * alone, after the chart windows have registered themselves.
 */
#include "sitemonitor/ui/history/HistoryWindowsCatalog.h"

#include "foundation/ui/locale/WindowCatalog.h"
#include "shell/ui/charts/GraphParamsForm.h"
#include "sitemonitor/ui/history/HistoryGraphWindoForm.h"
#include "sitemonitor/ui/history/MonitorURLHistoryForm.h"

namespace qx {

void RegisterMonitorHistoryWindowsInCatalog()
{
    RegisterChartWindowsInCatalog();
    // Both factories pass null for the columns and the site, so these constructors must keep
    // accepting null for either.
    RegisterCatalogWindow({QStringLiteral("TMonitorURLHistoryForm"),
                           [](QWidget *parent) -> QWidget * { return new TMonitorURLHistoryForm(parent, nullptr, nullptr); },
                           QString()});
    RegisterCatalogWindow({QStringLiteral("THistoryGraphWindoForm"),
                           [](QWidget *parent) -> QWidget * { return new THistoryGraphWindoForm(parent, nullptr, nullptr); },
                           QString()});
}

} // namespace qx
