#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiNumbers.h"
#include "shell/services/ModuleObjects.h"
#include "shell/ui/QuorvexStartup.h"
#include "web/ui/proxy/ProxyListControllerForm.h"

#include <QApplication>
#include <QDir>
#include <stdexcept>

int main(int argc, char *argv[])
{
    // The application first, so that a fatal start can still show its message.
    QApplication app(argc, argv);
    qx::FixNumericLocale();
    QApplication::setApplicationName(QStringLiteral("Quorvex"));

    // Windows that headless libraries open through hooks.
    qx::RegisterProxyListWindow();

    // The program-wide objects, created in this order at start and freed in it at the end. Until the
    // parameter cache is linked in, its folder check stands in for it.
    qx::RegisterModuleObject({QStringLiteral("cache"),
                              [] {
                                  if (!QDir(qx::DataPath(QStringLiteral("projects/cash/"))).exists())
                                      throw std::runtime_error("Fatal error! Project path not corrected!");
                              },
                              {}});

    return qx::RunQuorvex(app);
}
