/*
 * Ties the proxy checker window to the program: a factory makes it for menu command N127, and two
 * hooks lead from it to the settings page and the help.
 */
#include "ProxyCheckerCommand.h"

#include "OptForm.h"
#include "ServiceWindow.h"
#include "shell/services/ShellServices.h"
#include "web/ui/proxycheck/CheckProxyServiceForm.h"

namespace {

// The checker's page of the settings window.
constexpr int kProxyCheckerSettingsPage = 11;

} // namespace

void qx::RegisterProxyCheckerCommand()
{
    RegisterCommandFactory(QStringLiteral("N127"), [](QWidget *owner) -> QDialog * {
        return new TCheckProxyServiceForm(owner);
    });
    TCheckProxyServiceForm::SetOptionsPageHook([] {
        // Both hooks look up their target when called, and do nothing if it does not exist.
        if (TOptForm *settings = TOptForm::Instance(); settings && !settings->isVisible())
            settings->ShowOptionsForm(kProxyCheckerSettingsPage, false);
    });
    TCheckProxyServiceForm::SetHelpHook([] {
        if (TShellServices *shell = TShellServices::Instance())
            shell->N16Click();
    });
}
