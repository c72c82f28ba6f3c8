/*
 * Registers the shell's dialogs in the window catalog, each as a name, a maker and a button name,
 * so that they can be built without the program state they normally work on. Makers supply neutral
 * arguments: empty strings, empty progress, a section host without content or a queue of one item.
 * Where such an object must live as long as its dialog, its lifetime is tied to the dialog's
 * destroyed signal.
 */
#include "ShellWindowsCatalog.h"

#include "AboutForm.h"
#include "ChangeIconURLForm.h"
#include "ExcelReportWindowForm.h"
#include "FormatExportForm.h"
#include "GraphWaitWindowCreateForm.h"
#include "LoadingProgrammForm.h"
#include "ModifyCashParamForm.h"
#include "ModifyVariable.h"
#include "MonitorProgressForm.h"
#include "MoveURLinSectionMonitForm.h"
#include "OptForm.h"
#include "SectionHost.h"
#include "SectionMonitorUsedForm.h"
#include "UpdateForm.h"
#include "UpdateMonitorParamsOptionsForm.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ui/locale/SelectFirstStartLanguageForm.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "foundation/ui/runner/ThreadsListActionForm.h"
#include "foundation/threads/ThreadsListAction.h"
#include "foundation/core/ObjList.h"
#include "settings/SettingsStore.h"
#include "shell/services/ServiceTypes.h"

namespace qx {

namespace {

// The section dialogs opened on their own: an owner with no sections and no sites, which goes
// with the dialog.
class CatalogSectionHost : public TSectionHost {
public:
    // The dialog gets no window from its host; its parent widget is passed to its constructor
    // separately.
    QWidget *SectionHostWindow() override { return nullptr; }
    // This and SectionsList() hand out addresses of the host's own members, so the host must
    // outlive the dialog's use of them.
    QTabBar *TabSet1() override { return &m_tabs; }
    TSiteSectionElements *SectionsList() override { return &m_sections; }
    void RenameSection(const QString &, const QString &) override {}
    void ClearCurrentSectionName() override {}
    void TabSet1Click() override {}
    void UpdateSectionsListItems() override {}
    int SelectedSitesCount() override { return 0; }
    void SetNewSectionList(const QStringList &) override {}
    QStringList FocusedItemSections() override { return {}; }
    bool CheckForSection(const QString &) override { return false; }

private:
    // Held by value and without a parent, so it is destroyed with the host and no widget tree
    // deletes it a second time.
    QTabBar m_tabs;
    TSiteSectionElements m_sections{QString()};
};

template <class Dialog>
QWidget *withOwnHost(const std::function<Dialog *(TSectionHost *)> &make)
{
    // Made before the dialog, whose constructor already takes the host.
    auto *host = new CatalogSectionHost;
    Dialog *dialog = make(host);
    // QWidget emits destroyed from its base destructor, after the dialog's own destructor has run,
    // so the host is still there while that one executes. Deleting the host earlier would leave
    // the dialog with a dangling pointer.
    QObject::connect(dialog, &QObject::destroyed, [host] { delete host; });
    return dialog;
}

// The threads list over a queue of one item that goes with it. Shown, it starts no worker: the run
// ends at once, quietly.
QWidget *threadsListWindow(QWidget *parent)
{
    // Shared ownership lets the lambda connected below keep the queue after this function returns;
    // the window itself receives just a raw pointer.
    auto queue = std::make_shared<TObjList>();
    // Static because the queue is given its address, which must stay valid after this function
    // returns.
    static int item = 0;
    queue->Add(&item);
    auto *window = new TThreadsListActionForm(queue.get(), 1, nullptr, nullptr, parent);
    // Both hooks are set before the caller receives the window, so they are in place by the time
    // it is shown. The first swallows messages, and the second leaves the thread reference as it
    // was, so no worker is created.
    window->Runner().OnShowMessage = [](const QString &) {};
    window->Runner().OnCreateThread = [](TMultiThreadObject *&, TMultiThreadItem *) {};
    // The slot body is empty on purpose: its capture holds the last reference to the queue, which
    // is released when the connection goes away with the window.
    QObject::connect(window, &QObject::destroyed, [queue] {});
    return window;
}

} // namespace

void RegisterShellWindowsInCatalog()
{
    using Make = std::function<QWidget *(QWidget *)>;
    // Makers are stored as functions, so filling this table builds no window. An empty last field
    // means that no button name is given for that window.
    const struct {
        const char *name;
        Make make;
        const char *accept;
    } windows[] = {
        {"TOptForm",
         [](QWidget *parent) -> QWidget * {
             // The store is looked up when the maker runs, not at registration. Without a store
             // the maker returns null, so callers must be ready for a missing window.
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
        {"TSectionMonitorUsedForm",
         [](QWidget *parent) -> QWidget * {
             // The template argument is spelled out because a lambda does not let the compiler
             // deduce Dialog through std::function. The parent is captured by value, and the
             // lambda is called before withOwnHost returns.
             return withOwnHost<TSectionMonitorUsedForm>(
                 [parent](TSectionHost *host) { return new TSectionMonitorUsedForm(host, false, nullptr, parent); });
         },
         "Button1"},
        {"TMoveURLinSectionMonitForm",
         [](QWidget *parent) -> QWidget * {
             return withOwnHost<TMoveURLinSectionMonitForm>(
                 [parent](TSectionHost *host) { return new TMoveURLinSectionMonitForm(host, parent); });
         },
         "Button5"},
        {"TLoadingProgrammForm",
         [](QWidget *parent) -> QWidget * { return new TLoadingProgrammForm(DataRoot() + QStringLiteral("/PosWND.ini"), parent); },
         ""},
        {"TSelectFirstStartLanguageForm",
         [](QWidget *parent) -> QWidget * {
             // DataRoot() is read each time the maker runs, so the path follows the data folder in
             // force at that moment.
             return new TSelectFirstStartLanguageForm(DataRoot() + QStringLiteral("/projects"), parent);
         },
         "Button1"},
        {"TThreadsListActionForm", threadsListWindow, ""},
        {"TChangeIconURLForm",
         [](QWidget *parent) -> QWidget * { return new TChangeIconURLForm(QByteArray(), parent); }, "Button2"},
        {"TFullMonitorScanerForm",
         [](QWidget *parent) -> QWidget * { return new TFullMonitorScanerForm(parent, [] { return qx::ScanProgress(); }); },
         ""},
        {"TLoadHistoryURLAndPackDbForm",
         [](QWidget *parent) -> QWidget * {
             // The progress callback returns a default-constructed ScanProgress at each call, so
             // the window can be shown with no scan running.
             return new TLoadHistoryURLAndPackDbForm(parent, [] { return qx::ScanProgress(); }, true);
         },
         ""},
    };
    // The table is local to this function, so each entry is passed on with its own QString copies
    // and a copy of the maker. Windows are registered in table order.
    for (const auto &w : windows)
        RegisterCatalogWindow({QString::fromLatin1(w.name), w.make, QString::fromLatin1(w.accept)});
}

} // namespace qx
