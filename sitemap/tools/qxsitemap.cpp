// qxsitemap: crawls a site into its link database, in the data root ($QUORVEX_HOME or
// ~/.local/share/quorvex/), so the result can be read with sqlite3 before the sitemap window exists.
//
//   qxsitemap crawl HOST[:PORT] [--restart] [--threads N] [--set Key=Value]...
//
// The project is added when the list has none for the host. --set stores a scan parameter of the
// project (its mUlList.ini key, e.g. UseOnlyWorkLinks=0) before the crawl. SIGINT or SIGTERM stops the
// crawl cleanly: the links not yet visited go to the pending table for the next run. Prints the counters
// and the database file; exit 0 unless a critical error was recorded (1), 2 for bad arguments.
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapNewScaner.h"

#include "foundation/core/DataFolder.h"
#include "foundation/threads/MainThreadQueue.h"
#include "shell/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> g_stop{false};

void onSignal(int) { g_stop = true; }

int usage(const char *why = nullptr)
{
    if (why)
        std::fprintf(stderr, "%s\n", why);
    std::fprintf(stderr, "usage: qxsitemap crawl HOST[:PORT] [--restart] [--threads N] [--set Key=Value]...\n");
    return 2;
}

void print(const QString &text) { std::printf("%s\n", text.toUtf8().constData()); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2 || args[0] != QLatin1String("crawl"))
        return usage();
    const QString host = args[1];
    bool restart = false;
    int threads = -1;
    QStringList sets;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--restart")) {
            restart = true;
        } else if (args[i] == QLatin1String("--threads") && i + 1 < args.size()) {
            bool ok = false;
            threads = args[++i].toInt(&ok);
            if (!ok)
                return usage("--threads takes a number");
        } else if (args[i] == QLatin1String("--set") && i + 1 < args.size() && args[i + 1].contains('=')) {
            sets << args[++i];
        } else {
            return usage();
        }
    }

    QString error;
    if (!qx::PrepareDataRoot(&error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    qx::TSettingsStore settings(qx::DataPath(QStringLiteral("dataparam.ini")));
    TSiteMapItemsNew list;
    settings.LoadAll();
    list.AssignServiceParams(settings.Snapshot());
    if (threads >= 0)
        list.Options.MaxScanThreads = threads;
    list.LoadAll();
    TSiteMapItemNew *project = list.GetURL(host, -1);
    if (!project) {
        project = list.AddURL(host);
        if (!project)
            return usage("the site is a host with an optional :port (no scheme, no path)");
    }
    {
        auto lock = list.LockIni();
        for (const QString &s : sets) {
            const int eq = s.indexOf('=');
            list.ListFile().WriteString(project->Id(), s.left(eq).trimmed(), s.mid(eq + 1).trimmed());
        }
        project->Params.LoadParams(list.ListFile(), project->Id());
    }
    if (!project->SaveParams() || !project->SaveData(&error)) {
        std::fprintf(stderr, "cannot write the project: %s\n", error.toUtf8().constData());
        return 1;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    TSiteMapNewScaner *scanner = project->Scanner();
    scanner->StartScaning(restart);
    bool stopping = false;
    while (scanner->Scanning()) {
        TMainThreadQueue::Instance().ServeUntil([&] { return !scanner->Scanning() || (g_stop && !stopping); }, 200);
        if (g_stop && !stopping) {
            stopping = true;
            scanner->StopScaning();
        }
    }
    project->CloseDb();

    const auto &st = project->Stats;
    print(QStringLiteral("site: %1").arg(project->URL));
    print(QStringLiteral("database: %1").arg(project->GetDbFileName()));
    print(QStringLiteral("links found: %1").arg(st.LinksFound.load()));
    print(QStringLiteral("links processed: %1").arg(st.LinksProcessed.load()));
    print(QStringLiteral("broken links: %1").arg(st.BrokenLinks.load()));
    print(QStringLiteral("broken outside links: %1").arg(st.BrokenOutsideLinks.load()));
    print(QStringLiteral("broken images: %1").arg(st.BrokenImages.load()));
    print(QStringLiteral("bytes loaded: %1").arg(st.BytesLoaded.load()));
    print(QStringLiteral("stopped: %1").arg(stopping ? "yes" : "no"));
    const QStringList errors = project->CriticalErrors();
    for (const QString &e : errors)
        std::fprintf(stderr, "%s\n", e.toUtf8().constData());
    return errors.isEmpty() ? 0 : 1;
}
