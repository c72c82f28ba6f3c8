// qxmonitor: the site-parameter monitor's folder from the command line.
//   qxmonitor init                      load the monitor (the default columns on first use)
//   qxmonitor add HOST...               add sites
//   qxmonitor scan [--threads N] [--column TITLE]... [--service-base URL]
//                                       measure the columns of every site; prints "HOST<TAB>TITLE<TAB>VALUE<TAB>DATE"
//                                       per stored value and "HOST<TAB>TITLE<TAB>failed: TEXT" per failure
//   qxmonitor list                      current and previous value per site and column
//   qxmonitor load | pack               load or pack every site's history
//   qxmonitor report OUT.xlsx [--site HOST]... [--column TITLE]...
//                                       the history of the chosen sites (all when none) as a workbook, with
//                                       the chosen number columns (else every number column but the
//                                       by-hand and engine-update ones); exit 2 for an unknown site or column
// The data root is $QUORVEX_HOME (prepared as the program does); settings and endpoints come from its
// dataparam.ini, the language from its language choice. Exit 0 when the run reached its end (failed
// values are listed), 1 when it ended with an error, 2 on bad arguments. SIGTERM, SIGHUP or SIGINT stop a
// scan as the window's Abort does: every site measured keeps its values, the one being measured what it
// got.
#include "foundation/core/ConsoleOutput.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/threads/MainThreadQueue.h"
#include "foundation/threads/TerminationSignals.h"
#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/ThreadsListAction.h"
#include "settings/SettingsStore.h"
#include "shell/progress/ScanFailures.h"
#include "sitemonitor/history/FullParamsMonitorHLoader.h"
#include "sitemonitor/loader/FullParamsMonitorLoader.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/MonitorFiles.h"
#include "sitemonitor/model/URLListElements.h"
#include "sitemonitor/report/ExcelFullAnalizMonitorReporter.h"
#include "sitemonitor/scan/FullParamsMonitorMultiScaner.h"
#include "sitemonitor/scan/FullParamsMonitorScaner.h"
#include "web/cache/CashClass.h"
#include "web/console/ToolEnvironment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace {

// Returns the exit code for bad arguments, so that callers can print the help and leave in one
// statement.
int usage()
{
    std::fprintf(stderr, "usage: qxmonitor init | add HOST... | scan [--threads N] [--column TITLE]... "
                         "[--service-base URL] | list | load | pack | report OUT.xlsx [--site HOST]... [--column TITLE]...\n");
    return 2;
}

// Blocks the main thread until done() holds, while still running what workers have queued for it.
// The queue is served before each test, so a finish report delivered in that pass ends the wait at
// once. A done() that never turns true keeps this loop going for good.
void serveUntil(const std::function<bool()> &done)
{
    TMainThreadQueue &queue = TMainThreadQueue::Instance();
    queue.EnsureNotifier();
    while (true) {
        queue.Serve();
        if (done())
            return;
        QEventLoop loop;
        // A 5 ms event loop lets Qt events through and keeps the wait from spinning at full load.
        // The timer is tied to the loop object, so it cannot fire into a loop that is gone.
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        // The application's own event loop is never entered in this tool, so pending deleteLater
        // calls are delivered by hand between the short loops.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The model reports section changes through this interface; with no section list on screen, they
// are dropped.
struct NoSections : qx::MonitorSections {
    void LoadList() override {}
    void IncSectionCount(const QString &, bool) override {}
    void DecSectionCount(const QString &, bool) override {}
};

struct Finished : qx::MonitorLoaderView {
    bool done = false;
    QString result;
    void FinishedLoad(const QString &text) override
    {
        result = text;
        // Set after the text, so whoever sees done can already read the result. An empty result
        // means success.
        done = true;
    }
};

// One shared buffered stream for all results. Text stays in the buffer until a flush, which the
// scan does per line and main does once at the end.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

class Monitor {
public:
    Monitor(const QString &folder, const QString &suffix, bool russian)
        : sites(folder, suffix, &sections), columns(folder, suffix), m_russian(russian)
    {
    }
    // Loads the folder; false with the reason on stderr.
    bool load()
    {
        // Declared before the loader that reports into it, so it is still there when the loader is
        // destroyed.
        Finished view;
        TFullParamsMonitorLoader loader(&view, &sections, &sites, &columns, nullptr, nullptr, m_russian);
        loader.ProcessLoad();
        serveUntil([&] { return view.done; });
        // Skipped ids and damaged sites are only warnings: the load still counts as good. Only a
        // non-empty result text makes it fail.
        for (const QString &id : loader.SkippedIds())
            err() << "skipped an entry with an invalid id: " << id << '\n';
        for (const QString &text : loader.DamagedSites())
            err() << text << '\n';
        if (!view.result.isEmpty()) {
            err() << view.result << '\n';
            return false;
        }
        return true;
    }

    // Must stay above sites, which is constructed with its address and so is also destroyed before
    // it.
    NoSections sections;
    TURLListElements sites;
    TColumnListElements columns;

private:
    bool m_russian;
};

// Collects plain pointers into the model's list, in list order; the caller owns nothing.
std::vector<TURLListElement *> allSites(const TURLListElements &sites)
{
    std::vector<TURLListElement *> list;
    for (int i = 0; i < sites.GetCount(); ++i)
        list.push_back(sites.GetURL(i));
    return list;
}

// Measures the chosen columns of every site, with one scanner for all sites or, above one thread,
// with a runner that hands sites out to workers. Returns 0 when the run reached its end, even if
// single values failed, and 1 when it did not or a title is unknown.
int scan(Monitor &m, int threads, const QStringList &titles)
{
    std::vector<TColumnListElement *> columns;
    // Walking the model instead of the titles keeps the monitor's column order and takes a column
    // once even if its title was given twice.
    for (int i = 0; i < m.columns.GetCount(); ++i) {
        TColumnListElement *c = m.columns.GetColumn_2(i);
        if (titles.isEmpty() || titles.contains(c->Title()))
            columns.push_back(c);
    }
    // Runs before any measuring, so one mistyped title stops the command instead of quietly
    // narrowing the scan.
    for (const QString &t : titles)
        if (!m.columns.GetColumn(t, -1)) {
            err() << "no column titled " << t << '\n';
            return 1;
        }
    // Workers call print from their own threads in a threaded run; without the lock their lines
    // could mix on the shared stream.
    std::mutex lock;
    auto print = [&](const qx::ScanEvent &e) {
        std::lock_guard guard(lock);
        if (e.error.isEmpty())
            out() << e.host << '\t' << e.title << '\t' << e.value << '\t' << e.date << '\n';
        else
            out() << e.host << '\t' << e.title << '\t' << "failed: " << e.error << '\n';
        // Flushed per line so that a reader of the pipe sees each value while the scan is still
        // going.
        out().flush();
    };
    const std::vector<TURLListElement *> sites = allSites(m.sites);
    if (threads <= 1) {
        qx::ScanProgress progress;
        auto worker = qx::MakeWorker<TFullParamsMonitorScaner>(&progress, sites, columns, nullptr, nullptr);
        worker->OnEvent = print;
        // In place before the run starts and kept until the function returns, so a signal is
        // caught during the whole scan.
        const qx::RunStopOnSignals stop([] { qx::StopWorkers(); });
        worker->ProcessAction();
        serveUntil([&] { return progress.canClose; });
        // The run's message: its error (the run did not reach its end), then what it could not measure.
        if (!progress.resultText.isEmpty())
            err() << progress.resultText << '\n';
        // The exit code comes from the worker's own text, because the progress text also holds
        // values that could not be measured, and those must not turn the code into 1.
        return worker->ResultText().isEmpty() ? 0 : 1;
    }
    // With no sites there is nothing to queue, so the threaded branch ends before creating a
    // runner.
    if (sites.empty())
        return 0;
    // Sites are the work items; the columns travel beside them as the extra list given to the
    // runner. Both are declared ahead of the runner, so they outlast it.
    TObjList queue, extra;
    for (auto *s : sites)
        queue.Add(s);
    for (auto *c : columns)
        extra.Add(c);
    // Read once here, so every worker scans with the same settings.
    const qx::ScanSettings settings = qx::ScanSettings::FromStore();
    TThreadsListAction runner(&queue, threads, nullptr, &extra);
    qx::ScanFailures failures;
    // The runner asks for a worker through this callback and takes it from the reference
    // parameter, so leaving worker unset would hand nothing back.
    runner.OnCreateThread = [&](TMultiThreadObject *&worker, TMultiThreadItem *row) {
        auto *w = new TFullParamsMonitorMultiScaner(row, settings);
        w->OnEvent = print;
        w->Failures = &failures;
        worker = w;
    };
    // Holds a reference to the runner and is declared after it, so the handler is gone before the
    // runner is destroyed.
    const qx::RunStopOnSignals stop([&runner] { runner.Abort(); });
    runner.Start();
    serveUntil([&] { return runner.AllDone(); });
    // Two kinds of failure are reported: the runner's are workers that ended with an error and
    // decide the exit code, while the summary lists values that could not be measured and leaves
    // it at 0.
    for (const auto &f : runner.Failures())
        err() << f.pageText << ": " << f.message << '\n';
    if (failures.Count() > 0)
        err() << failures.Summary() << '\n';
    return runner.Failures().isEmpty() ? 0 : 1;
}

// Loads the history of every site when load is true and packs it otherwise, then prints each
// address with its history count. Unlike in a scan, any progress text here is an error.
int history(Monitor &m, bool load)
{
    qx::ScanProgress progress;
    auto worker = qx::MakeWorker<TFullParamsMonitorHLoader>(&progress, allSites(m.sites), load);
    worker->ProcessAction();
    serveUntil([&] { return progress.canClose; });
    if (!progress.resultText.isEmpty()) {
        err() << progress.resultText << '\n';
        return 1;
    }
    for (int i = 0; i < m.sites.GetCount(); ++i)
        out() << m.sites.GetURL(i)->URL() << '\t' << m.sites.GetURL(i)->HistoryList().GetCount() << '\n';
    return 0;
}

// Prints a line for each site and each number or text column, with empty fields where nothing is
// stored, so the rows stay regular. A number stored as 5 on 01.01.2024 reads 5 (01.01.2024). Text
// columns have no previous value, and other types are skipped.
void list(Monitor &m)
{
    for (int i = 0; i < m.sites.GetCount(); ++i) {
        TURLListElement *site = m.sites.GetURL(i);
        for (int j = 0; j < m.columns.GetCount(); ++j) {
            TColumnListElement *c = m.columns.GetColumn_2(j);
            QString now, prev;
            if (c->FType == 0) {
                if (TURLListDataElement *d = site->GetParamData(c->ColumnID())) {
                    if (d->FNowElement)
                        now = QString::number(d->FNowElement->FValue) + " (" + d->FNowElement->FDate + ")";
                    if (d->FPrevElement)
                        prev = QString::number(d->FPrevElement->FValue) + " (" + d->FPrevElement->FDate + ")";
                }
            } else if (c->FType == 1) {
                if (TURLListStringDataElement *t = site->GetStrParamData(c->ColumnID()))
                    now = t->FValue + " (" + t->FDate + ")";
            } else {
                continue;
            }
            out() << site->URL() << '\t' << c->Title() << '\t' << now << '\t' << prev << '\n';
        }
    }
}

// Columns a report leaves out unless asked for: the ones kept by hand, the engines' update dates.
struct SilentStatus : qx::ReportStatusView {
    bool done = false;
    QString result;
    // Progress steps are dropped, since report() waits only for the final text.
    void Status(const QString &, int) override {}
    void Finished(const QString &text) override
    {
        result = text;
        done = true;
    }
};

// Resolves all names first, so an unknown site or column gives 2 before any history is read. Then
// it loads the history of the chosen sites and only after that runs the reporter over them. Sites
// and columns follow the order on the command line.
int report(Monitor &m, const QString &file, const QStringList &hosts, const QStringList &titles)
{
    std::vector<TURLListElement *> sites;
    for (const QString &host : hosts) {
        TURLListElement *site = m.sites.GetURL_2(host, -1);
        if (!site) {
            err() << "no site " << host << '\n';
            return 2;
        }
        sites.push_back(site);
    }
    if (hosts.isEmpty())
        sites = allSites(m.sites);
    std::vector<TColumnListElement *> columns;
    for (const QString &title : titles) {
        TColumnListElement *c = m.columns.GetColumn(title, -1);
        // A text or address column exists but cannot be reported, so it gets the same answer as an
        // unknown title.
        if (!c || c->FType != 0) {
            err() << "no number column titled " << title << '\n';
            return 2;
        }
        columns.push_back(c);
    }
    if (titles.isEmpty())
        for (int i = 0; i < m.columns.GetCount(); ++i)
            if (qx::ReportedByDefault(m.columns.GetColumn_2(i)))
                columns.push_back(m.columns.GetColumn_2(i));
    {
        // The braces end the loader's life before the reporter starts; what it loaded stays in the
        // site objects.
        qx::ScanProgress progress;
        auto loader = qx::MakeWorker<TFullParamsMonitorHLoader>(&progress, sites, true);
        loader->ProcessAction();
        serveUntil([&] { return progress.canClose; });
        if (!progress.resultText.isEmpty()) {
            err() << progress.resultText << '\n';
            return 1;
        }
    }
    SilentStatus status;
    auto reporter = qx::MakeWorker<TExcelFullAnalizMonitorReporter>(&status, sites);
    // Everything the reporter needs is filled in before ProcessAction starts the run.
    reporter->FReportColumns = columns;
    reporter->FReportFile = file;
    TExcelReportCreater &book = reporter->Creater();
    book.FNotes = true;
    book.FShowDeviations = true;
    book.FSortOrder = 0;
    book.FDateFrom = book.FDateTo = -1.0;
    book.FOpenAfterSave = false;
    reporter->ProcessAction();
    serveUntil([&] { return status.done; });
    if (!status.result.isEmpty()) {
        err() << status.result << '\n';
        return 1;
    }
    return 0;
}

} // namespace

// Arguments are checked in full before any folder is opened, so a usage error touches no data.
// Then come the settings, the folder lock, the cache and the monitor, in that order, and each
// failing step ends with 1.
int main(int argc, char *argv[])
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    int threads = 1;
    QStringList titles;
    QString serviceBase;
    QString reportFile;
    QStringList reportHosts;
    if (command == "report") {
        if (args.isEmpty())
            return usage();
        reportFile = args.takeFirst();
        // Options come as name and value pairs; a name left without its value ends in the usage
        // text.
        while (!args.isEmpty()) {
            const QString a = args.takeFirst();
            if (args.isEmpty())
                return usage();
            if (a == "--site")
                reportHosts << args.takeFirst();
            else if (a == "--column")
                titles << args.takeFirst();
            else
                return usage();
        }
    } else if (command == "scan") {
        while (!args.isEmpty()) {
            const QString a = args.takeFirst();
            if (args.isEmpty())
                return usage();
            const QString v = args.takeFirst();
            bool ok = true;
            if (a == "--threads")
                threads = v.toInt(&ok);
            else if (a == "--column")
                titles << v;
            else if (a == "--service-base")
                serviceBase = v;
            else
                return usage();
            // Checked after each pair: text that is no number clears ok, and 0 or a negative count
            // is refused too.
            if (!ok || threads < 1)
                return usage();
        }
    } else if ((command == "add" && args.isEmpty()) ||
               (command != "add" && command != "init" && command != "list" && command != "load" &&
                command != "pack") ||
               (command != "add" && !args.isEmpty())) {
        // Reached by add without hosts, by an unknown command, and by stray arguments after a
        // command that takes none.
        return usage();
    }

    QString error;
    qx::ToolEnvironment env;
    if (!env.Open(&error)) {
        err() << error << '\n';
        return 1;
    }
    qx::TSettingsStore &store = env.Store();
    // Redirects every service to the given base except the whois ones, which keep their own
    // endpoints. This must come before any scan reads its endpoints.
    if (!serviceBase.isEmpty())
        for (const QString &name : store.EndpointNames())
            if (!name.startsWith("whois."))
                store.SetEndpoint(name, serviceBase);
    TLacaleAppObject &language = env.Language();
    const bool russian = env.Russian();

    const QString folder = qx::MonitorFolder();
    // Held until main returns, so it outlasts the monitor below and no other holder can take the
    // folder in the middle of a command.
    auto held = qx::MonitorFolderLock::Acquire(folder, &error);
    if (!held) {
        err() << error << '\n';
        return 1;
    }
    if (!env.OpenCache(&error)) {
        err() << error << '\n';
        return 1;
    }

    int rc = 0;
    {
        // Lives in its own block so that it is destroyed before the cache and settings instances
        // are cleared below.
        Monitor m(folder, language.GetLanguagePriffex(), russian);
        try {
            // Every command starts with a load; init does nothing more than that and prints the
            // counts.
            if (!m.load()) {
                rc = 1;
            } else if (command == "init") {
                out() << m.columns.GetCount() << " columns, " << m.sites.GetCount() << " sites\n";
            } else if (command == "add") {
                // One pass: the site index is written once, however many sites come.
                QList<TURLListElement *> added;
                QStringList skipped;
                const bool ok = m.sites.AddURLs(args, &added, &skipped, &error);
                // A host that is already there is only mentioned; it does not change the exit
                // code.
                for (const QString &host : skipped)
                    err() << host << " is already monitored\n";
                // Printed before ok is looked at, so a failed call still shows the sites that got
                // in. Those still marked modified are left out.
                for (TURLListElement *site : added)
                    if (!site->Modified())
                        out() << site->URL() << '\t' << site->SiteID() << '\n';
                if (!ok) {
                    err() << error << '\n';
                    rc = 1;
                }
            } else if (command == "scan") {
                rc = scan(m, threads, titles);
            } else if (command == "list") {
                list(m);
            } else if (command == "report") {
                rc = report(m, reportFile, reportHosts, titles);
            } else {
                // Only load and pack are left here, as the argument check has refused every other
                // word.
                rc = history(m, command == "load");
            }
        } catch (const std::exception &e) {
            err() << e.what() << '\n';
            rc = 1;
        }
        out().flush();
    }
    TCashClass::SetInstance(nullptr);
    qx::TSettingsStore::SetInstance(nullptr);
    return rc;
}
