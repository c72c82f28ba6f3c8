/*
 * Registers three dialogs with the window catalog, each as an object name, a factory that builds
 * the dialog for a given parent, and the object name of a button in it. Nothing is constructed at
 * registration; a dialog comes into being when its factory is called.
 */
#include "sitemonitor/ui/dialogs/MonitorDialogsCatalog.h"

#include "foundation/ui/locale/WindowCatalog.h"
#include "sitemonitor/ui/dialogs/AddNewURLinMonitopParamForm.h"
#include "sitemonitor/ui/dialogs/AddNewValueInMonitorParamsForm.h"
#include "sitemonitor/ui/dialogs/SetHintWindowForm.h"

namespace qx {

void RegisterMonitorDialogsInCatalog()
{
    RegisterCatalogWindow({QStringLiteral("TAddNewURLinMonitopParamForm"),
                           [](QWidget *parent) -> QWidget * {
                               return new TAddNewURLinMonitopParamForm(parent, nullptr, nullptr, QString());
                           },
                           QStringLiteral("Button2")});
    RegisterCatalogWindow({QStringLiteral("TAddNewValueInMonitorParamsForm"),
                           [](QWidget *parent) -> QWidget * {
                               // A null column opens the dialog as for a new column, so the
                               // factory needs no stored data.
                               return new TAddNewValueInMonitorParamsForm(parent, nullptr, nullptr, nullptr);
                           },
                           QStringLiteral("Button2")});
    RegisterCatalogWindow({QStringLiteral("TSetHintWindowForm"),
                           [](QWidget *parent) -> QWidget * { return new TSetHintWindowForm(parent, QString(), 1); },
                           QStringLiteral("Button2")});
}

} // namespace qx
