/*
 * Keeps the window entries in one process-wide list, built on first use; registering a known name
 * overwrites that entry in its place.
 */
#include "WindowCatalog.h"

namespace qx {

namespace {
QList<TCatalogWindow> &catalog()
{
    static QList<TCatalogWindow> c;
    return c;
}
} // namespace

void RegisterCatalogWindow(TCatalogWindow window)
{
    for (TCatalogWindow &known : catalog())
        if (known.name == window.name) {
            known = std::move(window);
            return;
        }
    catalog().append(std::move(window));
}

QList<TCatalogWindow> CatalogWindows() { return catalog(); }

} // namespace qx
