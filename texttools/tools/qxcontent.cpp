// qxcontent: one content analysis without a window, under $QUORVEX_HOME (a test tool, not installed).
//
//   qxcontent [--method GET|POST] URL
//
// Prints the size, IP, speed and time labels, the summaries (HTML), then each word list as a "# title",
// "# keywords", "# h1" or "# body" line followed by its rows, columns split by tabs. Exits 1 with the
// error on stderr.
#include "foundation/core/ConsoleOutput.h"
#include "foundation/threads/ThreadObject.h"
#include "texttools/content/ContentAnalizModel.h"
#include "texttools/content/ContentScaner.h"
#include "texttools/content/ContentStrings.h"
#include "web/console/ToolEnvironment.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream &out()
{
    // One stream serves every caller, so text stays in order, and what is still buffered goes out
    // when the static is destroyed at exit.
    static QTextStream s(stdout);
    return s;
}
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Keeps what the scanner reports, so main can read it once the worker is gone. Progress calls are
// ignored.
class ConsoleView : public qx::ContentScanView {
public:
    explicit ConsoleView(QString url) : m_url(std::move(url)) {}
    // The scanner is built without an address and asks for it here.
    QString StartBeginMake(TContentScaner *) override { return m_url; }
    void SetStatus(const QString &, int, int) override {}
    void ShowResults(const qx::ContentResults &r) override { results = r; shown = true; }
    void HideResults() override {}
    // Each call overwrites the one before, so the last one decides whether the run counts as
    // failed.
    void HideStatusBar(const QString &e) override { error = e; }

    qx::ContentResults results;
    // Tells a run that delivered results from one that ended without an error but also without
    // results.
    bool shown = false;
    QString error;

private:
    QString m_url;
};

// Goes through the list model so that CellText formats the cells and `kind` decides the columns.
// An empty list still prints its heading line.
void printList(const char *title, qx::ContentListModel::Kind kind, const std::vector<qx::ContentRow> &rows)
{
    out() << "# " << title << '\n';
    qx::ContentListModel model(kind);
    model.SetRows(rows);
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.CellText(r, c);
        out() << cells.join(u'\t') << '\n';
    }
}

int usage()
{
    err() << "usage: qxcontent [--method GET|POST] URL\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString method, url;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--method")) {
            if (args.isEmpty())
                return usage();
            method = args.takeFirst().toUpper();
            if (method != QLatin1String("GET") && method != QLatin1String("POST"))
                return usage();
        } else if (a.startsWith(QLatin1String("--")) || !url.isEmpty()) {
            // A second address is refused as well as an unknown option: "URL1 URL2" ends here
            // because url is already filled.
            return usage();
        } else {
            url = a.trimmed();
        }
    }
    if (url.isEmpty())
        return usage();

    QString error;
    qx::ToolEnvironment env;
    // The && stops at the first step that fails, so `error` holds that step's message. The
    // settings are read from the store further down, after this has succeeded.
    if (!env.Open(&error) || !env.OpenCache(&error)) {
        err() << error << '\n';
        return 1;
    }
    if (!qx::ContentUrlUsable(url)) {
        err() << qx::str::ca_nourl.Text() << '\n';
        return 1;
    }
    // The stored settings are the base; the command line replaces the method only when --method
    // was given.
    qx::ContentScanSettings settings = qx::ContentScanSettings::FromStore();
    if (!method.isEmpty())
        settings.method = method;
    ConsoleView view(url);
    {
        // The worker holds a pointer to `view`, so `view` is declared outside this block and
        // outlives it. WaitFor has to return before the results are read below.
        auto worker = qx::MakeWorker<TContentScaner>(&view, settings);
        worker->ProcessAction();
        (void)worker->WaitFor();
    }
    // An error wins even if results were shown: nothing goes to stdout then. Without either, the
    // fixed "no result" text is printed.
    if (!view.error.isEmpty() || !view.shown) {
        err() << (view.error.isEmpty() ? QStringLiteral("no result") : view.error) << '\n';
        return 1;
    }
    const qx::ContentResults &r = view.results;
    for (const QString &line : {r.sizeLabel, r.ipLabel, r.speedLabel, r.timeLabel, r.titleSummary, r.keywordsSummary,
                                r.keywordsRelevance, r.h1Summary, r.bodyCountLabel, r.cleanCountLabel, r.stopWordsLabel})
        out() << line << '\n';
    printList("title", qx::ContentListModel::Kind::Words, r.title);
    printList("keywords", qx::ContentListModel::Kind::Words, r.keywords);
    printList("h1", qx::ContentListModel::Kind::Words, r.h1);
    printList("body", qx::ContentListModel::Kind::Body, r.body);
    // Empties the stream's buffer while main is still running instead of leaving that to the
    // destruction of the static.
    out().flush();
    return 0;
}
