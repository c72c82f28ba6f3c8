#include "ShellWindowsCatalog.h"

#include "AboutForm.h"
#include "ExcelReportWindowForm.h"
#include "FormatExportForm.h"
#include "GraphWaitWindowCreateForm.h"
#include "ModifyCashParamForm.h"
#include "ModifyVariable.h"
#include "OptForm.h"
#include "UpdateForm.h"
#include "UpdateMonitorParamsOptionsForm.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "settings/SettingsStore.h"
#include "shell/services/ServiceTypes.h"

namespace qx {

void RegisterShellWindowsInCatalog()
{
    using Make = std::function<QWidget *(QWidget *)>;
    const struct {
        const char *name;
        Make make;
        const char *accept;
    } windows[] = {
        {"TOptForm",
         [](QWidget *parent) -> QWidget * {
             TSettingsStore *store = TSettingsStore::Instance();
             return store ? new TOptForm(*store, DataRoot(), parent) : nullptr;
         },
         "Button2"},
        {"Taboutform", [](QWidget *parent) -> QWidget * { return new Taboutform(parent, [](const QString &) {}); },
         "Button1"},
        {"TUpdateForm", [](QWidget *parent) -> QWidget * { return new TUpdateForm(parent); }, "Button1"},
        {"TAutoUpdaterFormViewerForm",
         [](QWidget *parent) -> QWidget * {
             return new TAutoUpdaterFormViewerForm(QStringLiteral("01.01.2026"), QString(), parent);
         },
         "Button2"},
        {"TFormatExportForm", [](QWidget *parent) -> QWidget * { return new TFormatExportForm(parent); }, "Button1"},
        {"TModifyCashParamForm", [](QWidget *parent) -> QWidget * { return new TModifyCashParamForm(parent); },
         "Button2"},
        {"TModifyVariable",
         [](QWidget *parent) -> QWidget * { return new TModifyVariable(QString(), QString(), QString(), parent); },
         "Button2"},
        {"TExcelReportWindowForm", [](QWidget *parent) -> QWidget * { return new TExcelReportWindowForm(parent); },
         "Button1"},
        {"TGraphWaitWindowCreateForm",
         [](QWidget *parent) -> QWidget * { return new TGraphWaitWindowCreateForm(parent); }, ""},
        {"TUpdateMonitorParamsOptionsForm",
         [](QWidget *parent) -> QWidget * {
             return new TUpdateMonitorParamsOptionsForm(parent, kServiceParamsMonitor, {});
         },
         "Button2"},
    };
    for (const auto &w : windows)
        RegisterCatalogWindow({QString::fromLatin1(w.name), w.make, QString::fromLatin1(w.accept)});
}

} // namespace qx
