/*
 * Fills the program's window registries and then flattens them into one list that a walk can open
 * entry by entry. The registration step comes first, because the listing step reads whatever the
 * catalog, the service factories and the commands hold at that moment. The two share no variables
 * here, only those registries. Each list entry pairs a label with a factory, so no window is built
 * until a caller invokes it.
 */
#include "ProgramWindows.h"

#include "audits/ui/backlink/CheckLinkSetOnURLForm.h"
#include "audits/ui/complex/FullSeoAnalizForm.h"
#include "audits/ui/masscheck/MassCheckParamsForm.h"
#include "foundation/ui/components/SelectRegionForm.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "positions/ui/competitors/AddEnginePositionForm.h"
#include "positions/ui/competitors/FindConcurentForm.h"
#include "positions/ui/dialogs/PositionSiteDialogs.h"
#include "positions/ui/history/PositionGraphWindowForm.h"
#include "positions/ui/history/PositionHistoryForm.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "script/ui/editor/ScriptEditorCatalog.h"
#include "script/ui/output/ScriptResultForm.h"
#include "shell/services/ServiceTypes.h"
#include "shell/ui/ProxyCheckerCommand.h"
#include "shell/ui/QuickStartForm.h"
#include "shell/ui/ServiceWindow.h"
#include "shell/ui/ShellWindowsCatalog.h"
#include "sitemap/ui/SiteMapFormNew.h"
#include "sitemap/ui/SiteMapPosterForm.h"
#include "sitemonitor/ui/dialogs/MonitorDialogsCatalog.h"
#include "sitemonitor/ui/history/HistoryWindowsCatalog.h"
#include "sitemonitor/ui/passive/PassiveModeProgress.h"
#include "sitemonitor/ui/window/MonitorFullAnalizURLForm.h"
#include "texttools/ui/baselist/BlackListWordsForm.h"
#include "texttools/ui/content/ContentAnalizForm.h"
#include "texttools/ui/keygen/KeyWordsGeneratorFromTextForm.h"
#include "texttools/ui/synbase/SynonimizerBaseControlForm.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"
#include "web/ui/captcha/KaptchaWaiterForm.h"
#include "web/ui/htmlview/HtmlTextViewForm.h"
#include "web/ui/proxy/ProxyWindowsCatalog.h"
#include "web/ui/proxycheck/CheckProxyServiceForm.h"

namespace qx::walk {

// A window whose registration is missing here drops out of the walk without an error, since
// WindowsToWalk lists only what it finds registered. A new window in the program needs its call
// added here too.
void RegisterProgramWindows()
{
    RegisterQuickStartWindow();
    RegisterShellWindowsInCatalog();
    RegisterProxyWindowsInCatalog();
    RegisterProxyCheckerWindowsInCatalog();
    RegisterScriptOutputInCatalog();
    RegisterScriptEditorInCatalog();
    RegisterHtmlViewInCatalog();
    RegisterCaptchaInCatalog();
    RegisterMonitorHistoryWindowsInCatalog();
    RegisterMonitorDialogsInCatalog();
    RegisterPassiveWindowInCatalog();
    // The services' windows and the modal tools of the main menu, as the program's entry registers them.
    RegisterSiteMapWindow();
    RegisterSiteMapPosterWindow();
    RegisterSynonimizerWindow();
    RegisterSynBaseListWindows();
    RegisterSynBaseControlWindow();
    RegisterFullSeoAnalizWindow();
    RegisterMassCheckWindow();
    // Registered directly with a lambda; the form is created without a parent, so whoever calls
    // the factory must see to its lifetime.
    RegisterServiceFactory(kServiceParamsMonitor, [] { return new TMonitorFullAnalizURLForm; });
    RegisterPositionMonitorWindow();
    RegisterFindConcurentWindow();
    RegisterPositionDialogs();
    RegisterPositionHistoryWindow();
    RegisterPositionGraphWindow();
    RegisterEngineEditorInCatalog();
    RegisterSelectRegionFormInCatalog();
    RegisterBackLinkChecker();
    RegisterProxyCheckerCommand();
    RegisterContentAnalizWindow();
    RegisterKeyWordsGeneratorWindow();
}

// Entries come in a fixed order of sources: catalog windows, services by ascending type, then
// commands.
QList<Walked> WindowsToWalk()
{
    QList<Walked> out;
    for (const TCatalogWindow &w : CatalogWindows())
        out << Walked{w.name, w.make, w.acceptButton};
    // Type 0 is not visited, and types without a factory are skipped, so labels can have gaps:
    // factories for 1 and 3 alone give "service 1" and "service 3". The wrapper drops the owner
    // argument because a service factory takes none, and it copies make because that variable ends
    // with the iteration.
    for (int type = 1; type < kServiceTypeCount; ++type)
        if (ServiceFactory make = ServiceFactoryFor(type))
            out << Walked{QStringLiteral("service %1").arg(type), [make](QWidget *) -> QWidget * { return make(); },
                          QString()};
    // Unlike services, command factories receive the owner from the walk.
    for (const QString &item : RegisteredCommands())
        if (CommandFactory make = CommandFactoryFor(item))
            out << Walked{QStringLiteral("command %1").arg(item), [make](QWidget *owner) -> QWidget * { return make(owner); },
                          QString()};
    return out;
}

} // namespace qx::walk
