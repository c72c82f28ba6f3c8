#include "sitemonitor/ui/dialogs/MonitorDialogsCatalog.h"

#include "foundation/ui/locale/WindowCatalog.h"
#include "sitemonitor/ui/dialogs/AddNewURLinMonitopParamForm.h"

namespace qx {

void RegisterMonitorDialogsInCatalog()
{
    RegisterCatalogWindow({QStringLiteral("TAddNewURLinMonitopParamForm"),
                           [](QWidget *parent) -> QWidget * {
                               return new TAddNewURLinMonitopParamForm(parent, nullptr, nullptr, QString());
                           },
                           QStringLiteral("Button2")});
}

} // namespace qx
