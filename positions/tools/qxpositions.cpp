// qxpositions: the position monitor without its window, over the data root ($QUORVEX_HOME, or --data).
//
//   qxpositions [--data DIR] [--lang ru|en] column TITLE CODE
//   qxpositions [--data DIR] [--lang ru|en] site HOST QUERY...
//   qxpositions [--data DIR] [--lang ru|en] scan [--threads N] [--engine-base CODE=URL]...
//   qxpositions [--data DIR] [--lang ru|en] list
//   qxpositions [--data DIR] [--lang ru|en] pack
//   qxpositions [--data DIR] [--lang ru|en] load [--service-base URL]
//
// column adds an engine column of engine CODE (0-8), and a query column first when there is none.
// site adds the site (or takes the one of that host) and its queries, each with an empty region setting
// of depth 30 per engine column. scan checks every query in every engine column with the settings of
// dataparam.ini; --engine-base points engine CODE's search host at URL. Each check prints
// "HOST<TAB>QUERY<TAB>COLUMN<TAB>POSITION<TAB>PAGE<TAB>COUNT<TAB>DATE", each failure "failed: TEXT".
// SIGTERM, SIGHUP or Ctrl+C during a scan stops it as the window's Stop does: each query checked by
// then keeps its values.
// list prints the latest values the same way; pack keeps one history row per day and series.
// load runs the window's loader without the window (making the default columns with their region lists
// on a first start): "status<TAB>PERCENT<TAB>TEXT" per step, "skipped<TAB>ID" per section whose id
// cannot name a file, then "column<TAB>NAME<TAB>REGIONS" and "site<TAB>ID<TAB>QUERIES"; --service-base
// points every service endpoint, the region sources included, at URL.
// Exit 0 when the command reached its end, 1 when it ended with an error, 3 on bad arguments.
#include "foundation/core/ConsoleOutput.h"
#include "foundation/core/DataFolder.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/threads/MultiThreadItem.h"
#include "foundation/threads/TerminationSignals.h"
#include "foundation/threads/ThreadsListAction.h"
#include "positions/check/PositionScaners.h"
#include "positions/history/PositionHistory.h"
#include "positions/history/PositionMonitorGraphScaner.h"
#include "positions/history/PositionMonitorHLoader.h"
#include "positions/loader/PositionLoaderStrings.h"
#include "positions/loader/PositionMonitorLoader.h"
#include "positions/regions/YandexRegionImporter.h"
#include "positions/report/ExcelPositionMonitorReporter.h"
#include "shell/reports/ExcelReportOptions.h"
#include "shell/sections/SiteSections.h"
#include "settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/cache/GlobalErrorsLogList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// Returns the bad-arguments exit code, so a command can end with "return usage();" and main passes
// the 3 on. The text goes to stderr, which keeps stdout free for the tab-separated lines.
int usage()
{
    std::fputs("usage: qxpositions [--data DIR] [--lang ru|en] column TITLE CODE\n"
               "       qxpositions [--data DIR] [--lang ru|en] site HOST QUERY...\n"
               "       qxpositions [--data DIR] [--lang ru|en] scan [--threads N] [--engine-base CODE=URL]...\n"
               "       qxpositions [--data DIR] [--lang ru|en] list|pack\n"
               "       qxpositions [--data DIR] [--lang ru|en] load [--service-base URL]\n"
               "       qxpositions [--data DIR] [--lang ru|en] history HOST\n"
               "       qxpositions [--data DIR] [--lang ru|en] graph HOST COLUMN [--interval N] [--from D] [--to D]\n"
               "       qxpositions [--data DIR] [--lang ru|en] report OUT.xlsx [--site HOST]...\n"
               "       (--today yyyy-MM-dd before the command sets the model's date)\n",
               stderr);
    return 3;
}

// The write and the flush happen under one mutex, so lines printed from several threads do not
// mix, and a reader at the other end of a pipe gets each line as soon as it is made.
void out(const QString &line)
{
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Gives the settings store's endpoint name for an engine code. Codes 0 and 1, like any code
// outside 2-8, give nullptr, which scan answers with usage. Text that is no number converts to 0
// and so ends the same way.
const char *endpointOf(int code)
{
    switch (code) {
    case 2: return "yandex.search";
    case 3: return "google.search";
    case 4: return "rambler.search";
    case 5: return "yahoo.search";
    case 6: return "bing.search";
    case 7: return "mail.search";
    case 8: return "aport.search";
    default: return nullptr;
    }
}

// The two lists most commands work on, loaded from one folder for one language as the object is
// built. The column and site pointers handed around in the commands point into these lists, so
// they must not outlive the Model.
struct Model {
    Model(const QString &folder, const QString &lang) : columns(folder, lang), sites(folder, lang)
    {
        columns.LoadList();
        for (const QString &id : columns.SkippedIds())
            std::fprintf(stderr, "column skipped, not a column id: [%s]\n", qPrintable(id));
        sites.LoadList();
    }
    // Picks the engine columns in list order and leaves out the others, such as the query column
    // addColumn makes. The vector is a fresh snapshot of non-owning pointers: a column added later
    // is not in it.
    std::vector<TPositionColumnListElement *> engineColumns() const
    {
        std::vector<TPositionColumnListElement *> list;
        for (int32_t i = 0; i < columns.GetCount(); ++i)
            if (columns.GetColumn(i)->ColumnType == qx::pctEngine)
                list.push_back(columns.GetColumn(i));
        return list;
    }
    TPositionColumnListElements columns;
    TPositionURLListElements sites;
};

// Serves both as the scanners' OnUnitDone hook and as the printer of list, so a fresh check and a
// stored one look the same. A pair with no current value prints nothing.
void printCheck(TPositionQueryElement *q, TPositionColumnListElement *c)
{
    // Held until the line is out, because d points into data of the site that must not change
    // while its fields are read. The mutex inside out is taken second; out takes no site lock, so
    // the two cannot deadlock here.
    std::lock_guard lock(q->Site->Lock());
    const auto *d = q->Site->GetData(c->ID, {TPositionURLListDataElement::kEngine}, q->Text);
    if (!d || !d->Current)
        return;
    out(QStringList{q->Site->Text, q->Text, c->Text, QString::number(d->Current->Position),
                    QString::number(d->Current->Page), QString::number(d->Current->CountAll), d->Current->Date}
            .join(u'\t'));
}

int addColumn(Model &m, const QString &title, const QString &codeText)
{
    bool ok = false;
    const int code = codeText.toInt(&ok);
    // The ok flag is needed because toInt gives 0 for text that is no number, and 0 is an accepted
    // code.
    if (!ok || code < 0 || code > 8 || title.trimmed().isEmpty())
        return usage();
    // A list that is still empty gets its query column first, so the engine column becomes the
    // second one. With one column or more already there, this step is skipped.
    if (m.columns.GetCount() == 0) {
        TPositionColumnListElement *q = m.columns.AddColumn(qx::str::pm_col_query.Text(), true);
        q->ColumnType = qx::pctQuery;
        q->Width = 220;
    }
    TPositionColumnListElement *c = m.columns.AddColumn(title, true);
    // Leaves before SaveList, so nothing is written by this command when the title is refused.
    if (!c) {
        std::fprintf(stderr, "a column of that name exists\n");
        return 1;
    }
    c->ColumnType = qx::pctEngine;
    c->EngineType = uint8_t(code);
    // The display position starts out equal to the index the list gave the new column.
    c->Position = c->Index;
    c->ActiveInGraphPaint = true;
    m.columns.SaveList();
    m.columns.MarkDefaultsMade();
    out(c->ID);
    return 0;
}

// Can be repeated for the same host: a known site, a known query and an existing region setting
// are each kept, and what is lacking is added. On success the site's ID is printed.
int addSite(Model &m, const QString &host, const QStringList &queries)
{
    if (host.trimmed().isEmpty() || queries.isEmpty())
        return usage();
    TPositionURLListElement *site = m.sites.GetURL(host.trimmed(), -1);
    // Remembered before site is filled in below, since afterwards a new site cannot be told from
    // an old one, and the failed save needs to know.
    const bool fresh = !site;
    if (!site) {
        QString error;
        site = m.sites.AddURL(host.trimmed(), QString(), true, &error);
        if (!site) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    for (const QString &text : queries) {
        TPositionQueryElement *q = site->GetQuery(text);
        if (!q)
            q = site->AddNewQuery(text);
        // Adds a setting just for the columns this query has none for. With two queries and one
        // engine column a first run adds two settings; after a second engine column is made, the
        // same command adds two more and leaves the first two as they were.
        for (TPositionColumnListElement *c : m.engineColumns())
            if (!q->GetQueryData(c->ID))
                q->AddRegion(c->ID, QString(), 30, QString());
    }
    site->SetModified();
    // A second variable, separate from the one AddURL filled in the block above.
    QString error;
    if (!site->SaveData(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        // A new site that could not be saved is not left half made.
        if (fresh)
            m.sites.DeleteURL(site->Index);
        return 1;
    }
    out(site->ID);
    return 0;
}

// Options are read first and applied to the settings store, then each query is paired with the
// engine columns. One thread uses a single worker that takes the whole list; more threads use a
// runner that hands out queries from a queue. Both print through printCheck and both give 1 if
// anything failed.
int scan(Model &m, QStringList args)
{
    int threads = 1;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--threads") && !args.isEmpty()) {
            bool ok = false;
            threads = args.takeFirst().toInt(&ok);
            if (!ok || threads < 1)
                return usage();
        } else if (a == QLatin1String("--engine-base") && !args.isEmpty()) {
            const QString pair = args.takeFirst();
            const qsizetype eq = pair.indexOf(u'=');
            const char *endpoint = eq > 0 ? endpointOf(pair.left(eq).toInt()) : nullptr;
            if (!endpoint)
                return usage();
            // Changes the store main has installed, before any worker is made, so the checks start
            // with the new address.
            qx::TSettingsStore::Instance()->SetEndpoint(QString::fromLatin1(endpoint), pair.mid(eq + 1));
            // Code 5 has a second endpoint for its English search, and both have to point at the
            // given base.
            if (pair.left(eq).toInt() == 5)
                qx::TSettingsStore::Instance()->SetEndpoint(QStringLiteral("yahoo.search.en"), pair.mid(eq + 1));
        } else {
            return usage();
        }
    }
    std::vector<TPositionColumnListElement *> columns = m.engineColumns();
    std::vector<TPositionQueryElement *> queries;
    // Flattens the queries of the sites into one list of raw pointers. The sites keep ownership,
    // so no query may be removed while the scan runs.
    for (int32_t i = 0; i < m.sites.GetCount(); ++i)
        for (const auto &q : m.sites.GetURL(i)->Queries)
            queries.push_back(q.get());
    // Nothing to check counts as success and gives 0. It also means neither a worker nor the event
    // loop is started for an empty job.
    if (queries.empty() || columns.empty())
        return 0;
    if (threads == 1) {
        auto worker = qx::MakeWorker<TPositionMonitorScaner>(nullptr, nullptr, columns, queries);
        worker->OnUnitDone = printCheck;
        // Declared after the worker, so it is destroyed first and the signal handling ends while
        // the worker still exists.
        const qx::RunStopOnSignals stop([] { qx::StopWorkers(); });
        worker->ProcessAction();
        // The wait lets the event loop in now and then, where a termination signal is read.
        while (!worker->WaitFor(50))
            QCoreApplication::processEvents();
        // Two sources of trouble are joined: the text the worker ended with and the summary of its
        // failed checks. Empty entries are removed, so a list left empty means success.
        QStringList failed{worker->ResultText(), worker->Failures().Summary()};
        failed.removeAll(QString());
        for (const QString &text : failed)
            out(QStringLiteral("failed: ") + text);
        return failed.isEmpty() ? 0 : 1;
    }
    TObjList queue, extra;
    // The queue holds one entry per query, and the columns travel beside it in extra. With 10
    // queries and 3 columns the queue has 10 entries, not 30.
    for (TPositionQueryElement *q : queries)
        queue.Add(static_cast<TObject *>(q));
    for (TPositionColumnListElement *c : columns)
        extra.Add(c);
    TThreadsListAction runner(&queue, threads, nullptr, &extra);
    qx::ScanFailures unitFailures;
    // Called by the runner to get a worker for a row. Each one gets the same print hook and the
    // same failure collector, so the summary at the end covers the whole run.
    runner.OnCreateThread = [&unitFailures](TMultiThreadObject *&worker, TMultiThreadItem *row) {
        auto *w = new TPositionMonitorMultiScaner(row);
        w->OnUnitDone = printCheck;
        w->Failures = &unitFailures;
        worker = w;
    };
    // Queued on purpose: a run that finishes before exec is entered would lose a direct quit, and
    // the loop would then never end. A queued one waits until the loop is running.
    QObject::connect(&runner, &TThreadsListAction::RunFinished, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The lambda holds a reference to runner, so this guard is declared after it and goes away
    // before it.
    const qx::RunStopOnSignals stop([&runner] { runner.Abort(); });
    runner.Start();
    // A run already over needs no event loop, so exec is skipped.
    if (!runner.AllDone())
        QCoreApplication::exec();
    // Failures the runner itself recorded are printed one by one, those the workers gathered as
    // one summary line. Either kind makes the result 1.
    const auto failures = runner.Failures();
    for (const auto &f : failures)
        out(QStringLiteral("failed: ") + f.pageText + QStringLiteral(": ") + f.message);
    if (unitFailures.Count() > 0)
        out(QStringLiteral("failed: ") + unitFailures.Summary());
    return failures.isEmpty() && unitFailures.Count() == 0 ? 0 : 1;
}

// Prints in the order site, query, column, and reads stored values without starting a check.
int list(Model &m)
{
    for (int32_t i = 0; i < m.sites.GetCount(); ++i)
        for (const auto &q : m.sites.GetURL(i)->Queries)
            for (TPositionColumnListElement *c : m.engineColumns())
                printCheck(q.get(), c);
    return 0;
}

// Prints each site's name with the number of history rows it holds after packing.
int pack(Model &m)
{
    for (int32_t i = 0; i < m.sites.GetCount(); ++i) {
        TPositionURLListElement *site = m.sites.GetURL(i);
        site->PackHistory({}, nullptr);
        out(site->Text + u'\t' + QString::number(site->History.size()));
    }
    return 0;
}

// The site's history loaded through the history worker; false (with the message printed) when it failed.
bool loadHistory(TPositionURLListElement *site)
{
    // Receives the worker's error text. It is read after WaitFor has returned, when the worker has
    // finished with it; an empty text means success.
    qx::ScanProgress progress;
    auto loader = qx::MakeWorker<TPositionMonitorHLoader>(&progress, true, std::vector{site});
    loader->ProcessAction();
    loader->WaitFor();
    if (!progress.resultText.isEmpty()) {
        std::fprintf(stderr, "%s\n", progress.resultText.toUtf8().constData());
        return false;
    }
    return true;
}

// Prints the message itself when the host is unknown, so a caller has just to test for null and
// return 1.
TPositionURLListElement *siteOf(Model &m, const QString &host)
{
    TPositionURLListElement *site = m.sites.GetURL(host, -1);
    if (!site)
        std::fprintf(stderr, "no such site: %s\n", qPrintable(host));
    return site;
}

// Two workers run one after the other: the first loads the site's history, the second turns it
// into a tree of columns, their queries and their checks. The tree is walked once the second has
// finished.
int history(Model &m, const QString &host)
{
    TPositionURLListElement *site = siteOf(m, host);
    if (!site || !loadHistory(site))
        return 1;
    qx::PositionHistoryModel rows;
    qx::ScanProgress progress;
    // Gets the addresses of rows and of the model's columns, so both have to live until WaitFor
    // returns.
    auto worker = qx::MakeWorker<TPositionMonitorHistoryCreater>(&progress, &rows, &m.columns, site);
    worker->ProcessAction();
    worker->WaitFor();
    if (!progress.resultText.isEmpty()) {
        std::fprintf(stderr, "%s\n", progress.resultText.toUtf8().constData());
        return 1;
    }
    for (const auto &column : rows.Rows()) {
        out(QStringLiteral("column\t%1\t%2").arg(column->columnId, column->columnName));
        for (const auto &query : column->children) {
            out(QStringLiteral("query\t") + query->query);
            for (const auto &check : query->children)
                out(QStringLiteral("check\t%1\t%2\t%3\t%4\t%5\t%6")
                        .arg(check->columnId, check->query, QString::number(check->recNo), check->check->Date,
                             QString::number(check->check->Position), QString::number(check->check->Page)));
        }
    }
    return 0;
}

// Stands in for the chart: each point becomes an output line, while the colours and the grouping
// limit have no meaning in text and are dropped.
struct PrintedChart : qx::HistoryChartSink {
    void SetDateGroupLimit(int) override {}
    void AddData(const QString &date, const QString &title, int64_t value, TColor, TColor, int, bool) override
    {
        out(QStringLiteral("point\t%1\t%2\t%3").arg(title, date, QString::number(value)));
    }
};

// Host and column are looked up before the options are read, so an unknown host is reported ahead
// of a wrong column, and either one ahead of a bad option. The points reach stdout through
// PrintedChart while the worker runs.
int graph(Model &m, QStringList args)
{
    if (args.size() < 2)
        return usage();
    TPositionURLListElement *site = siteOf(m, args.takeFirst());
    TPositionColumnListElement *column = m.columns.GetColumn(args.takeFirst(), -1);
    if (!site)
        return 1;
    if (!column || column->ColumnType != qx::pctEngine) {
        std::fputs("no such engine column\n", stderr);
        return 1;
    }
    int interval = 2;
    // Both stay null dates unless their option is given, and they are handed to the worker in that
    // state.
    QDate from, to;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // Options come in name and value pairs, so a name with nothing after it is a bad argument.
        if (args.isEmpty())
            return usage();
        const QString value = args.takeFirst();
        bool ok = true;
        if (a == QLatin1String("--interval"))
            interval = value.toInt(&ok);
        else if (a == QLatin1String("--from"))
            ok = (from = QDate::fromString(value, Qt::ISODate)).isValid();
        else if (a == QLatin1String("--to"))
            ok = (to = QDate::fromString(value, Qt::ISODate)).isValid();
        else
            ok = false;
        // One test for the three value conversions and for an unknown option name, which also
        // clears ok.
        if (!ok)
            return usage();
    }
    if (!loadHistory(site))
        return 1;
    std::vector<qx::PositionGraphRecord> records;
    // One record per query of the site, filled with the line of the chosen column. The records
    // keep raw query pointers, so the site must stay in place until the worker is done.
    for (const auto &q : site->Queries) {
        qx::PositionGraphRecord r;
        r.query = q.get();
        q->ReadGraphData(column->ColumnId(), r.line);
        records.push_back(r);
    }
    PrintedChart chart;
    qx::ScanProgress wait;
    auto worker = qx::MakeWorker<TPositionMonitorGraphScaner>(&wait, column->ColumnId(), &chart, records, site);
    // Interval and dates are set between making the worker and ProcessAction, so they are in place
    // before it starts.
    worker->FInterval = interval;
    worker->FStartDate = from;
    worker->FEndDate = to;
    worker->ProcessAction();
    worker->WaitFor();
    if (!wait.resultText.isEmpty()) {
        std::fprintf(stderr, "%s\n", wait.resultText.toUtf8().constData());
        return 1;
    }
    return 0;
}

// Progress steps are printed as they come, while the closing error is kept in a field that load
// reads after the loader has finished.
struct ConsoleLoaderView : qx::PositionLoaderView {
    QString error;
    void DoURLStatus(const QString &text, int percent) override
    {
        // The text is put in last, so a percent sign with a digit inside it is not taken for a
        // placeholder.
        out(QStringLiteral("status\t%1\t%2").arg(percent).arg(text));
    }
    void FinishedAction(const QString &e) override { error = e; }
};

// Works on lists of its own that start unloaded, since filling them is the loader's job; that is
// why main does not build a Model for this command.
int load(const QString &lang, QStringList args)
{
    QString serviceBase;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--service-base") && !args.isEmpty())
            serviceBase = args.takeFirst();
        else
            return usage();
    }
    qx::TSettingsStore &store = *qx::TSettingsStore::Instance();
    // Comes before the loop over EndpointNames, so that the region sources are registered by then
    // and are redirected too.
    qx::RegisterRegionEndpoints(store);
    // The whois endpoints keep their own addresses; the others the store knows get the given base.
    if (!serviceBase.isEmpty())
        for (const QString &name : store.EndpointNames())
            if (!name.startsWith(QStringLiteral("whois.")))
                store.SetEndpoint(name, serviceBase);
    const QString folder = qx::DataPath(QStringLiteral("projects/engines/"));
    // On a first start the folder does not exist yet, and mkpath makes the parent folders as well.
    QDir().mkpath(folder);
    // The language suffix is part of the file name: "_en" gives mr_sectlist_en.bin, and an empty
    // one gives mr_sectlist.bin.
    TPositionMonitorSections sections(folder + QStringLiteral("mr_sectlist") + lang + QStringLiteral(".bin"));
    TPositionColumnListElements columns(folder, lang);
    TPositionURLListElements sites(folder, lang, &sections);
    ConsoleLoaderView view;
    auto loader = qx::MakeWorker<TPositionMonitorLoader>(&view, nullptr, &sites, &columns, nullptr, &sections,
                                                         lang == QLatin1String("_en"));
    loader->ProcessAction();
    (void)loader->WaitFor();
    // Skipped sections and damaged sites are reported before the error test, so they show even
    // when the load failed. By themselves they do not change the exit code.
    for (const QString &id : loader->SkippedIds())
        out(QStringLiteral("skipped\t") + id);
    for (const QString &text : loader->DamagedSites())
        std::fprintf(stderr, "%s\n", qPrintable(text));
    if (!view.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(view.error));
        return 1;
    }
    for (int32_t i = 0; i < columns.GetCount(); ++i)
        out(QStringLiteral("column\t%1\t%2").arg(columns.GetColumn(i)->Text).arg(columns.GetColumn(i)->Regions.GetCount()));
    for (int32_t i = 0; i < sites.GetCount(); ++i)
        out(QStringLiteral("site\t%1\t%2").arg(sites.GetURL(i)->ID).arg(sites.GetURL(i)->Queries.size()));
    return 0;
}

// The workbook of the named sites (every site when none is named) over every engine column, with the
// report dialog's default options; 1 with the message when nothing was written.
int report(Model &m, QStringList args)
{
    if (args.isEmpty())
        return usage();
    const QString file = args.takeFirst();
    std::vector<TPositionURLListElement *> chosen;
    // Each round needs two arguments, the option and its host. A host that is not known ends the
    // command before any history is read.
    while (!args.isEmpty()) {
        if (args.size() < 2 || args.takeFirst() != QLatin1String("--site"))
            return usage();
        TPositionURLListElement *site = m.sites.GetURL(args.takeFirst(), -1);
        if (!site) {
            std::fputs("no such site\n", stderr);
            return 1;
        }
        chosen.push_back(site);
    }
    if (chosen.empty())
        for (int32_t i = 0; i < m.sites.GetCount(); ++i)
            chosen.push_back(m.sites.GetURL(i));
    // The histories are loaded one site at a time ahead of the reporter. The first failure ends
    // the command, so no workbook is started from partly loaded data.
    for (TPositionURLListElement *site : chosen)
        if (!loadHistory(site))
            return 1;
    // The reporter wants a view for its progress; this one drops it, so stdout carries just the
    // final report line.
    struct QuietStatus : qx::ReportStatusView {
        void Status(const QString &, int) override {}
    } status;
    auto worker = qx::MakeWorker<TExcelPositionMonitorReporter>(&status, chosen);
    worker->FPositionColumns = m.engineColumns();
    worker->FReportFile = file;
    // The dialog's defaults apply except for openOnComplete. ApplyTo has to run before
    // ProcessAction for them to reach the creater in time.
    qx::ExcelReportOptions options;
    options.openOnComplete = false;
    options.ApplyTo(worker->Creater());
    worker->ProcessAction();
    (void)worker->WaitFor();
    // An empty error text alone is not taken as success: the file must exist too. When it does not
    // and the worker gave no reason, a general message is printed instead.
    if (!worker->ResultText().isEmpty() || !QFileInfo::exists(file)) {
        std::fprintf(stderr, "%s\n", qPrintable(worker->ResultText().isEmpty() ? QStringLiteral("nothing was written")
                                                                               : worker->ResultText()));
        return 1;
    }
    out(QStringLiteral("report\t") + file);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString lang;
    // Reads the options in front of the command and stops at the first argument without two
    // dashes. In "--lang en scan --threads 4" the loop takes --lang, and --threads is left for
    // scan.
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--data") && !args.isEmpty())
            qputenv("QUORVEX_HOME", QDir(args.takeFirst()).absolutePath().toUtf8());
        else if (a == QLatin1String("--lang") && !args.isEmpty())
            lang = args.takeFirst() == QLatin1String("en") ? QStringLiteral("_en") : QString();
        else if (a == QLatin1String("--today") && !args.isEmpty()) {
            const QDate today = QDate::fromString(args.takeFirst(), QStringLiteral("yyyy-MM-dd"));
            if (!today.isValid())
                return usage();
            qx::SetPositionToday(today);
        } else
            return usage();
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    // The driver speaks the language it is given: its texts and the captions it writes (the English
    // lists get English captions).
    // A data folder not prepared by the program yet reads the shipped language file.
    QString projects = qx::DataPath(QStringLiteral("projects/"));
    // The shipped folder is chosen when the data root lacks the English language file and a
    // shipped folder is known; otherwise the data root's own folder is used.
    if (!QFileInfo::exists(projects + QStringLiteral("list/language.en.bin")) && !qx::ShippedProjectsDir().isEmpty())
        projects = qx::ShippedProjectsDir() + u'/';
    TLacaleAppObject language(projects);
    language.UseLanguage(lang.isEmpty() ? TLacaleAppObject::Russian : TLacaleAppObject::English);
    // Done before a command runs, because addColumn writes a caption taken from these texts into
    // the column list.
    language.SetConstantValues();
    qx::TSettingsStore store(qx::DataPath(QStringLiteral("dataparam.ini")));
    store.LoadAll();
    qx::TSettingsStore::SetInstance(&store);
    std::unique_ptr<TCashClass> cache;
    // Without a cache folder the pointer stays null, no instance is set, and the command runs
    // without one. Where the folder exists, loading is waited for, so a command does not start on
    // a half-read cache.
    if (QDir(TCashClass::DefaultFolder()).exists()) {
        cache = std::make_unique<TCashClass>(TCashClass::DefaultFolder());
        cache->LoadCash();
        cache->WaitLoaded();
        TCashClass::SetInstance(cache.get());
    }
    int rc = 0;
    if (command == QLatin1String("load")) {
        rc = load(lang, args);
    } else {
        // The Model lives in this block, so it is gone before the cache and the settings store are
        // detached below.
        Model model(qx::DataPath(QStringLiteral("projects/engines/")), lang);
        // The number of arguments is checked here for the commands with a simple form, and a
        // mismatch falls through to usage. scan, graph and report read their own arguments.
        if (command == QLatin1String("column") && args.size() == 2)
            rc = addColumn(model, args[0], args[1]);
        else if (command == QLatin1String("site") && args.size() >= 2)
            rc = addSite(model, args[0], args.mid(1));
        else if (command == QLatin1String("scan"))
            rc = scan(model, args);
        else if (command == QLatin1String("list") && args.isEmpty())
            rc = list(model);
        else if (command == QLatin1String("pack") && args.isEmpty())
            rc = pack(model);
        else if (command == QLatin1String("history") && args.size() == 1)
            rc = history(model, args[0]);
        else if (command == QLatin1String("graph"))
            rc = graph(model, args);
        else if (command == QLatin1String("report"))
            rc = report(model, args);
        else
            rc = usage();
    }
    // Cache errors go to stderr for information and leave the exit code as the command set it.
    if (cache) {
        for (const QString &e : cache->Errors().Snapshot())
            std::fprintf(stderr, "%s\n", e.toUtf8().constData());
        TCashClass::SetInstance(nullptr);
    }
    // The store is a local of main, so the global pointer is cleared before the object is
    // destroyed. The cache above is detached for the same reason.
    qx::TSettingsStore::SetInstance(nullptr);
    return rc;
}
