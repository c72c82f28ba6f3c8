#include "foundation/errlog/AppGlobalExceptionLog.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/threads/ThreadObject.h"
#include "shell/settings/SettingsStore.h"
#include "web/ui/proxy/ProxyListControllerForm.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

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
    settings.LoadAll();

    // Windows that headless libraries open through hooks.
    qx::RegisterProxyListWindow();

    QMainWindow window;
    window.setObjectName(QStringLiteral("TQuorvexAppForm"));
    window.setWindowTitle(QStringLiteral("Quorvex"));
    auto *label = new QLabel(QStringLiteral("Quorvex\n%1").arg(qx::DataRoot()), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(900, 600);
    window.show();
    const int code = app.exec();
    // No worker may still be running (or blocked in a GUI-thread step) when the statics go.
    qx::DrainWorkers();
    return code;
}
