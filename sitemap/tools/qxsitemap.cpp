// qxsitemap: crawls a site into its link database, in the data root ($QUORVEX_HOME or
// ~/.local/share/quorvex/), so the result can be read with sqlite3 before the sitemap window exists.
//
//   qxsitemap crawl HOST[:PORT] [--restart] [--threads N] [--set Key=Value]...
//
// The project is added when the list has none for the host. --set stores a scan parameter of the
// project (its mUlList.ini key, e.g. UseOnlyWorkLinks=0) before the crawl. SIGINT or SIGTERM stops the
// crawl cleanly: the links not yet visited go to the pending table for the next run. Prints the counters
// and the database file; exit 0 unless a critical error was recorded (1), 2 for bad arguments.
//
//   qxsitemap generate HOST [--split N] [--gzip] [--format 0-3] [--standard 0|1] [--template TEXT]
//                           [--encode-host] [--target FILE]
//
// Writes the site's sitemap files from its link database: into the site's output folder, or with
// --target into that one file (a .zip of the parts when split) as the generation dialog does. Prints
// the files written; exit 1 when the run failed.
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapNewFileCreater.h"
#include "sitemap/lib/SiteMapNewScaner.h"

#include "foundation/core/DataFolder.h"
#include "foundation/threads/MainThreadQueue.h"
#include "settings/SettingsStore.h"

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
    std::fprintf(stderr, "usage: qxsitemap crawl HOST[:PORT] [--restart] [--threads N] [--set Key=Value]...\n"
                         "       qxsitemap generate HOST[:PORT] [--split N] [--gzip] [--format 0-3] [--standard 0|1]\n"
                         "                 [--template TEXT] [--encode-host] [--target FILE]\n");
    return 2;
}

void print(const QString &text) { std::printf("%s\n", text.toUtf8().constData()); }

int generate(const QStringList &args)
{
    TSiteMapGenerateFileObj::DialogChoice choice;
    bool target = false;
    for (int i = 2; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--split") && hasValue) {
            choice.Split = true;
            choice.EntriesPerPart = args[++i].toLongLong(&ok);
        } else if (a == QLatin1String("--gzip")) {
            choice.Gzip = true;
        } else if (a == QLatin1String("--format") && hasValue) {
            choice.Format = args[++i].toInt(&ok);
            ok = ok && choice.Format >= 0 && choice.Format <= 3;
        } else if (a == QLatin1String("--standard") && hasValue) {
            choice.StandardEntries = args[++i].toInt(&ok) != 0;
        } else if (a == QLatin1String("--template") && hasValue) {
            choice.Template = args[++i];
        } else if (a == QLatin1String("--encode-host")) {
            choice.EncodeHost = true;
        } else if (a == QLatin1String("--target") && hasValue) {
            target = true;
            choice.TargetFile = args[++i];
        } else {
            return usage();
        }
        if (!ok)
            return usage("bad value");
    }
    QString error;
    if (!qx::PrepareDataRoot(&error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    TSiteMapItemsNew list;
    list.LoadAll();
    TSiteMapItemNew *site = list.GetURL(args[1], -1);
    if (!site) {
        std::fprintf(stderr, "no site %s in the list\n", args[1].toUtf8().constData());
        return 1;
    }
    TSiteMapGenerateFileObj &g = site->Generator;
    if (!target) {
        g.SkipBroken = choice.SkipBroken;
        g.StandardEntries = choice.StandardEntries;
        g.Gzip = choice.Gzip;
        g.Split = choice.Split;
        g.EntriesPerPart = choice.EntriesPerPart;
        g.Format = choice.Format;
        g.Template = choice.Template;
        g.EncodeHost = choice.EncodeHost;
    }
    choice.UseSiteParams = false;
    if (!g.StartGenerate(target ? &choice : nullptr, false) || !g.WaitForRun())
        return 1;
    TSiteMapNewFileCreaterSuspend *run = g.CurrentRun();
    for (const QString &f : run->WrittenFiles())
        print(f);
    if (!run->Warning().isEmpty())
        std::fprintf(stderr, "%s\n", run->Warning().toUtf8().constData());
    if (!run->ResultText().isEmpty()) {
        std::fprintf(stderr, "%s\n", run->ResultText().toUtf8().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("generate"))
        return generate(args);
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
