#include "foundation/errlog/AppGlobalExceptionLog.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiNumbers.h"
#include "shell/settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/cache/FreeTempClass.h"
#include "web/cache/GlobalErrorsLogList.h"
#include "web/cache/VariableListClass.h"
#include "web/params/EngineGates.h"
#include "web/params/SiteParamRows.h"
#include "web/ui/captcha/KaptchaWaiterForm.h"
#include "web/ui/proxy/ProxyListControllerForm.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <memory>
#include <stdexcept>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    qx::FixNumericLocale();
    QApplication::setApplicationName(QStringLiteral("Quorvex"));

    QString error;
    if (!qx::PrepareDataRoot(&error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Quorvex"), error);
        return 1;
    }
    // From here on fatal signals and uncaught exceptions are recorded in the data folder's log.
    qx::InstallExceptionLog();

    // The settings store lives from before the first window to after the last.
    qx::TSettingsStore settings(qx::DataPath(QStringLiteral("dataparam.ini")));
    qx::TSettingsStore::SetInstance(&settings);
    // Every outside address with its default (before the load, so saved overrides apply), and the
    // fetch of every site parameter.
    qx::RegisterWebEndpoints(settings);
    qx::RegisterSiteParameterFetches();

    // The module objects: no error seen yet, both engine gates free, the one parameter cache (its
    // folder must exist), the temporary folder emptied.
    TGlobalErrorsLogList::SetNewErrorFlag(false);
    qx::ReleaseEngineGates();
    std::unique_ptr<TCashClass> cache;
    try {
        cache = std::make_unique<TCashClass>(TCashClass::DefaultFolder());
    } catch (const std::runtime_error &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Quorvex"), QString::fromUtf8(e.what()));
        return 1;
    }
    TCashClass::SetInstance(cache.get());
    TFreeTempClass freeTemp(qx::DataPath(QStringLiteral("projects/freeTemp/")));

    cache->Variables().DeclareIn(settings);
    settings.LoadAll();
    cache->Variables().LoadFrom(settings);
    cache->LoadOptList();
    cache->LoadCash();

    // Windows that headless libraries open through hooks.
    qx::RegisterProxyListWindow();
    qx::RegisterCaptchaDialog();

    QMainWindow window;
    window.setObjectName(QStringLiteral("TQuorvexAppForm"));
    window.setWindowTitle(QStringLiteral("Quorvex"));
    auto *label = new QLabel(QStringLiteral("Quorvex\n%1").arg(qx::DataRoot()), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(900, 600);
    window.show();
    const int code = app.exec();
    TCashClass::SetInstance(nullptr);
    return code;
}
