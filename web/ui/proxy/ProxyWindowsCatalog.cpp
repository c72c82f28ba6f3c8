#include "ProxyWindowsCatalog.h"

#include "AddNewProxyListForm.h"
#include "ProxyListControllerForm.h"
#include "ProxyModiftForm.h"
#include "SaveProxyListForm.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "web/proxy/ProxySwitcher.h"

namespace qx {

void RegisterProxyWindowsInCatalog()
{
    RegisterCatalogWindow({QStringLiteral("TProxyListControllerForm"), [](QWidget *parent) -> QWidget * {
                               // The window shows a list it does not own: an empty one that goes with it.
                               auto *list = new TProxySwitcherList();
                               auto *w = new TProxyListControllerForm(list, parent);
                               QObject::connect(w, &QObject::destroyed, [list] { delete list; });
                               return w;
                           }, QString()});
    RegisterCatalogWindow({QStringLiteral("TProxyModiftForm"),
                           [](QWidget *parent) -> QWidget * { return new TProxyModiftForm(parent); },
                           QStringLiteral("Button2")});
    RegisterCatalogWindow({QStringLiteral("TAddNewProxyListForm"),
                           [](QWidget *parent) -> QWidget * { return new TAddNewProxyListForm(parent); },
                           QStringLiteral("Button2")});
    RegisterCatalogWindow({QStringLiteral("TSaveProxyListForm"),
                           [](QWidget *parent) -> QWidget * { return new TSaveProxyListForm(parent); },
                           QStringLiteral("Button2")});
}

} // namespace qx
