#include "audits/ui/backlink/CheckLinkSetOnURLForm.h"
#include "audits/ui/complex/FullSeoAnalizForm.h"
#include "audits/ui/masscheck/MassCheckParamsForm.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/threads/ThreadObject.h"
#include "positions/scripthost/PositionProgramScriptHost.h"
#include "script/ui/editor/ScriptRedactorForm.h"
#include "script/ui/output/ScriptResultForm.h"
#include "shell/services/CommandLineInfo.h"
#include "shell/services/ModuleObjects.h"
#include "shell/services/SessionBus.h"
#include "settings/SettingsStore.h"
#include "shell/ui/OptForm.h"
#include "shell/ui/ProxyCheckerCommand.h"
#include "shell/ui/QuorvexStartup.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "positions/regions/YandexRegionImporter.h"
#include "positions/ui/competitors/FindConcurentForm.h"
#include "positions/ui/dialogs/PositionSiteDialogs.h"
#include "positions/ui/history/PositionGraphWindowForm.h"
#include "positions/ui/history/PositionHistoryForm.h"
#include "sitemap/ui/SiteMapFormNew.h"
#include "sitemap/ui/SiteMapPosterForm.h"
#include "sitemonitor/scripthost/MonitorProgramScriptHost.h"
#include "sitemonitor/ui/passive/PassiveModeProgress.h"
#include "sitemonitor/ui/window/MonitorFullAnalizURLForm.h"
#include "texttools/ui/content/ContentAnalizForm.h"
#include "texttools/ui/keygen/KeyWordsGeneratorFromTextForm.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"
#include "texttools/ui/baselist/BlackListWordsForm.h"
#include "texttools/ui/synbase/SynonimizerBaseControlForm.h"
#include "web/cache/CashClass.h"
#include "web/cache/FreeTempClass.h"
#include "web/cache/GlobalErrorsLogList.h"
#include "web/cache/VariableListClass.h"
#include "web/params/EngineGates.h"
#include "web/params/SiteParamRows.h"
#include "web/ui/captcha/KaptchaWaiterForm.h"
#include "web/ui/proxycheck/CheckProxyServiceForm.h"
#include "web/ui/proxy/ProxyListControllerForm.h"

#include <QApplication>
#include <QIcon>

#include <memory>
#include <optional>

int main(int argc, char *argv[])
{
    // --help and --version answer on standard output without a window (or a display).
    if (const std::optional<int> code = qx::AnswerInfoOptions(argc, argv))
        return *code;
    // A desktop without a session bus gets none started for the program (shell/services/SessionBus.h).
    qx::RefuseSessionBusStart();
    // The application first, so that a fatal start can still show its message.
    QApplication app(argc, argv);
    qx::FixNumericLocale();
    QApplication::setApplicationName(QStringLiteral("Quorvex"));
    // The desktop entry and the icon carry this id: the dock matches the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(QX_APP_ID));
    // The desktop's icon theme may restyle the icon; the renderings built in are the fallback. The
    // splash, the tray and About show the window icon.
    QIcon builtIn;
    for (const char *size : {"16x16", "32x32", "48x48", "256x256"})
        builtIn.addFile(QStringLiteral(":/appicon/%1/" QX_APP_ID ".png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(QX_APP_ID), builtIn));

    // Windows that headless libraries open through hooks.
    qx::RegisterProxyListWindow();
    qx::RegisterCaptchaDialog();
    qx::RegisterProxyCheckerWindow();
    qx::RegisterScriptResultWindow();
    // Modal tools of the main menu.
    qx::RegisterBackLinkChecker();
    qx::RegisterProxyCheckerCommand();
    // The service windows.
    qx::RegisterSiteMapWindow();
    qx::RegisterSiteMapPosterWindow();
    qx::RegisterSynonimizerWindow();
    // The synonymizer's base list and black-list editor, and its dictionary check before it opens.
    qx::RegisterSynBaseListWindows();
    // The synonym base editor (the synonymizer's "base:" link and base commands).
    qx::RegisterSynBaseControlWindow();
    qx::RegisterFullSeoAnalizWindow();
    // The content analysis, and the stop-word editor (main menu "N39").
    qx::RegisterContentAnalizWindow();
    qx::RegisterKeyWordsGeneratorWindow();
    qx::RegisterMassCheckWindow();
    qx::RegisterServiceFactory(qx::kServiceParamsMonitor, [] { return new TMonitorFullAnalizURLForm; });
    // "run:passivemode": the site monitor's passive run in its corner window.
    qx::RegisterPassiveModeRun();
    qx::RegisterPositionMonitorWindow();
    qx::RegisterFindConcurentWindow();
    qx::RegisterPositionDialogs();
    qx::RegisterPositionHistoryWindow();
    qx::RegisterPositionGraphWindow();
    // The script editor's settings are page 7 of the settings window, which also keeps its code templates.
    qx::SetScriptEditorSettingsOpener([](QWidget *) {
        if (TOptForm *settings = TOptForm::Instance())
            settings->ShowOptionsForm(7, false);
    });
    qx::SetScriptRedactorTemplates([]() -> qx::TReplacedRedactorClass * {
        TOptForm *settings = TOptForm::Instance();
        return settings ? &settings->ReplacedList() : nullptr;
    });

    // Scripted columns of the site monitor and script engines of position checks run on the
    // program's script host, with the shipped units of the data folder.
    qx::UseProgramScriptHostInMonitor(qx::DataRoot());
    qx::UseProgramScriptHostInPositions(qx::DataRoot());

    // The program-wide objects, created in this order at start and freed in it at the end: no error
    // seen yet and both engine gates free, the one parameter cache (its folder must exist; its
    // constructor says so), the temporary folder emptied.
    std::unique_ptr<TCashClass> cache;
    std::unique_ptr<TFreeTempClass> freeTemp;
    qx::RegisterModuleObject({QStringLiteral("cache"),
                              [&cache] {
                                  TGlobalErrorsLogList::SetNewErrorFlag(false);
                                  qx::ReleaseEngineGates();
                                  cache = std::make_unique<TCashClass>(TCashClass::DefaultFolder());
                                  TCashClass::SetInstance(cache.get());
                              },
                              [&cache] {
                                  TCashClass::SetInstance(nullptr);
                                  cache.reset();
                              }});
    qx::RegisterModuleObject({QStringLiteral("freeTemp"),
                              [&freeTemp] {
                                  freeTemp = std::make_unique<TFreeTempClass>(qx::TempFolder());
                              },
                              [&freeTemp] { freeTemp.reset(); }});

    // Once the settings are loaded: the program variables are settings of their own, then the cache
    // reads its options and its table.
    qx::RegisterSettingsStep([&cache] {
        qx::TSettingsStore *settings = qx::TSettingsStore::Instance();
        if (!cache || !settings)
            return;
        // Every outside address with its default (before the load, so saved overrides apply), and the
        // fetch of every site parameter.
        qx::RegisterWebEndpoints(*settings);
        qx::RegisterRegionEndpoints(*settings);
        qx::RegisterSiteParameterFetches();
        cache->Variables().DeclareIn(*settings);
        settings->LoadAll();
        cache->Variables().LoadFrom(*settings);
        cache->LoadOptList();
        cache->LoadCash();
    });
    qx::RegisterErrorList({[] { return TGlobalErrorsLogList::TakeNewErrorFlag(); },
                           [&cache] { return cache ? cache->Errors().Snapshot() : QStringList(); }});
    // No worker may still be running (or blocked in a GUI-thread step) when the module objects go.
    qx::RegisterWorkerDrain([] { qx::DrainWorkers(); });

    return qx::RunQuorvex(app);
}
