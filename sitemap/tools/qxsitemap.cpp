// qxsitemap: crawls a site into its link database, in the data root ($QUORVEX_HOME or
// ~/.local/share/quorvex/), so the result can be read with sqlite3 before the sitemap window exists.
//
//   qxsitemap crawl HOST[:PORT] [--restart] [--threads N] [--set Key=Value]...
//
// The project is added when the list has none for the host. --set stores a scan parameter of the
// project (its mUlList.ini key, e.g. UseOnlyWorkLinks=0) before the crawl. SIGINT or SIGTERM stops the
// crawl cleanly: the links not yet visited go to the pending table for the next run. Prints the counters
// and the database file; exit 0 unless a critical error was recorded (1), 2 for bad arguments. A site
// that another crawl holds (the window's, another console's) is not crawled: the message says so, exit 1.
//
//   qxsitemap generate HOST [--split N] [--gzip] [--format 0-3] [--standard 0|1] [--template TEXT]
//                           [--encode-host] [--target FILE]
//
// Writes the site's sitemap files from its link database: into the site's output folder, or with
// --target into that one file (a .zip of the parts when split) as the generation dialog does. Prints
// the files written; exit 1 when the run failed.
//
//   qxsitemap ftp HOST --server H --port P --user U --password-file F --folder DIR [--file-name N]
//                      [--index-name N] [--tls off|try|require] [--off]
//
// Sets the site's FTP account (the project is added when missing); the password is read from the file
// and stored protected.
//
//   qxsitemap upload HOST [--ca-file F] [LOCAL[<<||>>REMOTE]]...
//
// Uploads the listed files, or without any the site's generated files, and prints the final status.
//
//   qxsitemap chain [--action N] [--no-generate] [--no-upload] [--ca-file F] [--power-bus ADDRESS]
//                   [--countdown S] HOST...
//
// Crawls the first site with the completion action N (9, the chain, by default); every site given is
// an entry of the shown scan queue, checked, so the chain goes on with the next. Prints "start KIND HOST"
// and "end KIND HOST [error: TEXT]" for every job (crawl, generate, upload) and "action: TEXT" for
// sounds, opened paths and power steps; a generation that failed or was stopped ends the chain with
// "halted HOST: REASON". A power step counts down S seconds (60) and then asks logind
// on the bus ADDRESS only; without --power-bus it is only printed. Exit 0 when every job ended without
// error. SIGINT or SIGTERM stops every job as the user's stop does (the action becomes 0).
//
//   qxsitemap announce URL [--kind 0-3]
//
// Announces the site's sitemap (kind 0 sitemap.xml, 1 sitemap.xml.gz, 2 sitemap-index.xml, 3
// sitemap-index.xml.gz) to the engines of projects/engines/index.ini as the announcer window does.
// Prints the robots.txt line, "NAME<TAB>STATE<TAB>STATUS" per engine and "result: TEXT". Exit 0 when
// the run reached every engine, 1 when the sitemap is absent or the run stopped (SIGINT, SIGTERM).
//
//   qxsitemap open-with FILE [--run NAME]
//
// Prints "app: NAME<TAB>PROGRAM" for every program the open-with menu offers for the file, in its
// order; with --run starts that entry on the file as the menu does (exit 1 when it is not offered).
//
//   qxsitemap add TEXT [--section NAME]
//
// Adds a site as the site dialog's OK does: the host of the typed address (scheme, path and user
// dropped, a port of its own kept, IDN decoded), refused for "localhost", a duplicate or a host that
// does not answer; the favicon found is kept. Prints "added HOST" or the dialog's message (exit 1).
//
//   qxsitemap links HOST [--tab pages|outside|images] list
//   qxsitemap links HOST [--tab ...] add [--broken TEXT] [--freq N] [--priority N] [--date YYYY-MM-DD] < FILE
//
// The link-database editor's list of the tab (pages by default): a row a line as the editor decodes
// it (id, URL, original, target, size, last change, frequency, priority, scan date, broken, error; TAB
// between). "add" adds the lines of standard input as the editor's "add links" dialog does (frequency
// and priority by their index, the date today unless given) and prints "Добавлено ссылок [N]"; a
// database error prints "Error in get database link!" (exit 1).
#include "foundation/core/ConsoleOutput.h"
#include "sitemap/lib/LogindPower.h"
#include "sitemap/lib/OpenWithApplications.h"
#include "sitemap/lib/SiteMapPoster.h"
#include "sitemap/lib/SiteMapDBEditModel.h"
#include "sitemap/lib/SiteMapFTPActioner.h"
#include "sitemap/lib/SitemapStrings.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapNewFileCreater.h"
#include "sitemap/lib/SiteMapNewScaner.h"
#include "sitemap/lib/SiteMapSiteDialogModel.h"
#include "sitemap/lib/SiteMapWindowModel.h"

#include "foundation/core/DataFolder.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/threads/MainThreadQueue.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <clocale>
#include <thread>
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
                         "                 [--template TEXT] [--encode-host] [--target FILE]\n"
                         "       qxsitemap ftp HOST --server H --port P --user U --password-file F --folder DIR\n"
                         "                 [--file-name N] [--index-name N] [--tls off|try|require] [--off]\n"
                         "       qxsitemap upload HOST [--ca-file F] [LOCAL[<<||>>REMOTE]]...\n"
                         "       qxsitemap chain [--action N] [--no-generate] [--no-upload] [--ca-file F]\n"
                         "                 [--power-bus ADDRESS] [--countdown S] HOST...\n"
                         "       qxsitemap announce URL [--kind 0-3]\n"
                         "       qxsitemap open-with FILE [--run NAME]\n"
                         "       qxsitemap add TEXT [--section NAME]\n"
                         "       qxsitemap links HOST [--tab pages|outside|images] list\n"
                         "       qxsitemap links HOST [--tab ...] add [--broken TEXT] [--freq N] [--priority N]\n"
                         "                 [--date YYYY-MM-DD] < FILE\n");
    return 2;
}

void print(const QString &text) { std::printf("%s\n", text.toUtf8().constData()); }

// The list's sites; a site whose file cannot be read (or is cut short) is named on stderr and left out,
// one whose file is missing or empty is named and kept, as the window tells them.
void loadSites(TSiteMapItemsNew &list)
{
    for (const TSiteMapItemsNew::TSkippedProject &skipped : list.LoadAll()) {
        if (skipped.Shown)
            std::fprintf(stderr, "%s\n", qPrintable(skipped.Error));
        else
            std::fprintf(stderr, "%s %s\n", qPrintable(qx::str::smw_skipped_projects.Text()), qPrintable(skipped.Error));
    }
}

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
    loadSites(list);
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

bool openList(TSiteMapItemsNew &list, qx::TSettingsStore *settings = nullptr)
{
    QString error;
    if (!qx::PrepareDataRoot(&error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return false;
    }
    if (settings) {
        settings->LoadAll();
        list.AssignServiceParams(settings->Snapshot());
    }
    loadSites(list);
    return true;
}

TSiteMapItemNew *siteOf(TSiteMapItemsNew &list, const QString &host, bool add)
{
    TSiteMapItemNew *site = list.GetURL(host, -1);
    if (!site && add)
        site = list.AddURL(host);
    if (!site)
        std::fprintf(stderr, "no site %s in the list\n", host.toUtf8().constData());
    return site;
}

bool saveSite(TSiteMapItemNew *site)
{
    QString error;
    site->Modified = true;
    // The site's file and its address in the list first, its settings in the list after.
    if (!site->SaveData(&error) || !site->SaveParams(&error)) {
        std::fprintf(stderr, "cannot write the project: %s\n", error.toUtf8().constData());
        return false;
    }
    return true;
}

int ftp(const QStringList &args)
{
    TSiteMapItemsNew list;
    if (!openList(list))
        return 1;
    QString server, port = QStringLiteral("21"), user, passwordFile, folder = QStringLiteral("/"), fileName, indexName;
    int tls = -1;
    bool off = false;
    for (int i = 2; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool v = i + 1 < args.size();
        if (a == QLatin1String("--server") && v)
            server = args[++i];
        else if (a == QLatin1String("--port") && v)
            port = args[++i];
        else if (a == QLatin1String("--user") && v)
            user = args[++i];
        else if (a == QLatin1String("--password-file") && v)
            passwordFile = args[++i];
        else if (a == QLatin1String("--folder") && v)
            folder = args[++i];
        else if (a == QLatin1String("--file-name") && v)
            fileName = args[++i];
        else if (a == QLatin1String("--index-name") && v)
            indexName = args[++i];
        else if (a == QLatin1String("--tls") && v) {
            const QString t = args[++i];
            tls = t == QLatin1String("off") ? 0 : t == QLatin1String("try") ? 1 : t == QLatin1String("require") ? 2 : -2;
            if (tls == -2)
                return usage("--tls is off, try or require");
        } else if (a == QLatin1String("--off"))
            off = true;
        else
            return usage();
    }
    TSiteMapItemNew *site = siteOf(list, args[1], true);
    if (!site)
        return usage("the site is a host with an optional :port (no scheme, no path)");
    TSiteMapFTPInfo &f = site->FTPInfo;
    f.UseFTP = !off;
    if (!off) {
        if (server.isEmpty())
            return usage("--server is needed");
        QString password;
        if (!passwordFile.isEmpty()) {
            QFile pf(passwordFile);
            if (!pf.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read the password file\n");
                return 1;
            }
            password = QString::fromUtf8(pf.readAll());
            while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
                password.chop(1);
        }
        f.Host = server;
        f.Port = port;
        f.UserName = user;
        f.Password = password;
        f.RemoteFolder = folder;
        if (!fileName.isEmpty())
            f.RemoteFileName = fileName;
        if (!indexName.isEmpty())
            f.IndexFileName = indexName;
        if (tls >= 0)
            f.Tls = tls;
    }
    return saveSite(site) ? 0 : 1;
}

QString kindName(qx::TSiteMapJobKind kind)
{
    switch (kind) {
    case qx::TSiteMapJobKind::Crawl: return QStringLiteral("crawl");
    case qx::TSiteMapJobKind::SiteRun: return QStringLiteral("generate");
    case qx::TSiteMapJobKind::Upload: return QStringLiteral("upload");
    default: return QStringLiteral("job");
    }
}

// The jobs' starts and ends as lines; false in `ok` once one failed.
void watchJobs(TSiteMapItemsNew &list, bool *ok)
{
    list.OnJobEvent = [ok](qx::TSiteMapJobKind kind, TSiteMapItemNew *site, bool started, const QString &error) {
        QString line = (started ? QStringLiteral("start ") : QStringLiteral("end ")) + kindName(kind) + QLatin1Char(' ')
                       + site->URL;
        if (!started && !error.isEmpty()) {
            line += QStringLiteral(" error: ") + error;
            *ok = false;
        }
        print(line);
        std::fflush(stdout);
    };
}

bool anyJob(const TSiteMapItemsNew &list)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetURL(i)->FInProcess())
            return true;
    return false;
}

// Serves the jobs until none runs; a signal stops them all as the user's stop does.
void serveJobs(TSiteMapItemsNew &list)
{
    bool stopping = false;
    while (anyJob(list)) {
        TMainThreadQueue::Instance().ServeUntil([&] { return !anyJob(list) || (g_stop && !stopping); }, 200);
        if (g_stop && !stopping) {
            stopping = true;
            list.AbortAll();
        }
    }
}

int upload(const QStringList &args)
{
    TSiteMapItemsNew list;
    if (!openList(list))
        return 1;
    QString caFile;
    QStringList files;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--ca-file") && i + 1 < args.size())
            caFile = args[++i];
        else
            files << args[i];
    }
    TSiteMapItemNew *site = siteOf(list, args[1], false);
    if (!site)
        return 1;
    site->FTPInfo.CaFile = caFile;
    if (!site->FTPInfo.UseFTP) {
        std::fprintf(stderr, "the site has no FTP account in use\n");
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    if (!site->FTPInfo.StartUpload(files.isEmpty() ? nullptr : &files, false))
        return 1;
    serveJobs(list);
    (void)site->FTPInfo.WaitForUpload();
    const QString error = site->FTPInfo.CurrentUpload()->ResultText();
    print(QStringLiteral("status: ") + (site->StatusText().isEmpty() ? QStringLiteral("done") : site->StatusText()));
    print(QStringLiteral("sent: %1 of %2 bytes").arg(site->FTPInfo.BytesSent.load()).arg(site->FTPInfo.TotalSize.load()));
    return error.isEmpty() ? 0 : 1;
}

// The console's desktop: every action is a line; a power step counts down and goes to logind only on
// the bus it was given.
class ConsoleDesktop : public TSiteMapDesktop {
public:
    QString PowerBus;
    int Countdown = 60;

    void Beep(int32_t kind) override { print(QStringLiteral("action: beep %1").arg(kind)); }
    void PlaySoundFile(const QString &file, std::function<void()> finished) override
    {
        print(QStringLiteral("action: sound ") + file);
        if (finished)
            finished();
    }
    void OpenPath(const QString &path, int32_t mode) override
    {
        print(QStringLiteral("action: open %1 (show mode %2)").arg(path).arg(mode));
    }
    void Power(int32_t code, std::function<void()> cancelled) override
    {
        const QString method = qx::LogindPower::MethodOf(code);
        print(QStringLiteral("action: %1 in %2 s").arg(method).arg(Countdown));
        std::fflush(stdout);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(Countdown);
        while (std::chrono::steady_clock::now() < end && !g_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (g_stop) {
            print(QStringLiteral("action: %1 cancelled").arg(method));
            if (cancelled)
                cancelled();
            return;
        }
        if (PowerBus.isEmpty()) {
            print(QStringLiteral("action: %1 not sent (no --power-bus)").arg(method));
            return;
        }
        QString error;
        if (qx::LogindPower::Request(code, PowerBus, &error))
            print(QStringLiteral("action: %1 sent").arg(method));
        else
            print(QStringLiteral("action: %1 error: %2").arg(method, error));
    }
};

class ConsoleQueue : public TSiteMapScanQueue {
public:
    QVector<Entry> Entries;
    bool QueueShown() const override { return true; }
    QVector<Entry> QueueEntries() const override { return Entries; }
};

int chain(const QStringList &args)
{
    int action = 9;
    bool generate = true, uploadFiles = true;
    QString caFile;
    ConsoleDesktop desktop;
    QStringList hosts;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool v = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--action") && v) {
            action = args[++i].toInt(&ok);
            ok = ok && action >= 0 && action <= 9;
        } else if (a == QLatin1String("--no-generate")) {
            generate = false;
        } else if (a == QLatin1String("--no-upload")) {
            uploadFiles = false;
        } else if (a == QLatin1String("--ca-file") && v) {
            caFile = args[++i];
        } else if (a == QLatin1String("--power-bus") && v) {
            desktop.PowerBus = args[++i];
        } else if (a == QLatin1String("--countdown") && v) {
            desktop.Countdown = args[++i].toInt(&ok);
            ok = ok && desktop.Countdown >= 0;
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            hosts << a;
        }
        if (!ok)
            return usage("bad value");
    }
    if (hosts.isEmpty())
        return usage("chain needs a site");
    qx::TSettingsStore settings(qx::DataPath(QStringLiteral("dataparam.ini")));
    TSiteMapItemsNew list;
    if (!openList(list, &settings))
        return 1;
    ConsoleQueue queue;
    QList<TSiteMapItemNew *> sites;
    for (const QString &h : hosts) {
        TSiteMapItemNew *site = siteOf(list, h, true);
        if (!site)
            return usage("a site is a host with an optional :port (no scheme, no path)");
        site->FTPInfo.CaFile = caFile;
        QString why;
        // The site's file and its address in the list first, its settings in the list after.
        if (!site->SaveData(&why) || !site->SaveParams(&why)) {
            std::fprintf(stderr, "cannot write the project: %s\n", why.toUtf8().constData());
            return 1;
        }
        sites << site;
        queue.Entries.push_back({site->Id(), true});
    }
    TSiteMapNewCompleteAction &c = list.CompleteAction();
    c.CreateSiteMapFiles = generate;
    c.UploadFilesToServer = uploadFiles;
    list.Window = &queue;
    list.SetDesktop(&desktop);
    list.SetFCompliteAction(action);
    bool ok = true;
    watchJobs(list, &ok);
    list.OnChainHalted = [](TSiteMapItemNew *site, const QString &why) {
        print(QStringLiteral("halted ") + (site ? site->URL : QString()) + QStringLiteral(": ") + why);
        std::fflush(stdout);
    };
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    TSiteMapNewScaner *first = sites.first()->Scanner();
    first->StartScaning(false);
    if (!first->Scanning() && !first->StartFailure().isEmpty()) {
        std::fprintf(stderr, "%s\n", first->StartFailure().toUtf8().constData());
        ok = false;
    }
    serveJobs(list);
    list.OnJobEvent = nullptr;
    list.OnChainHalted = nullptr;
    list.Window = nullptr;
    list.SetDesktop(nullptr);
    for (TSiteMapItemNew *site : sites)
        site->CloseDb();
    return ok ? 0 : 1;
}

// The announcer's window steps, printed at the end.
struct AnnounceHost : TSiteMapPosterHost {
    QVector<TEngineItem> engines;
    QString result;
    bool finished = false;
    void UpdateEnginesStatus() override
    {
        for (TEngineItem &e : engines) {
            e.State = TEngineItem::Waiting;
            e.Status = qx::str::smp_waiting;
        }
    }
    void EngineChanged(int index, int state, const QString &status) override
    {
        engines[index].State = state;
        engines[index].Status = status;
    }
    void CompliteProcessing(const QString &text) override
    {
        result = text;
        finished = true;
    }
};

int announce(const QStringList &args)
{
    const QString url = args[1];
    int kind = 0;
    for (int i = 2; i < args.size(); ++i) {
        bool ok = false;
        if (args[i] == QLatin1String("--kind") && i + 1 < args.size() && (kind = args[++i].toInt(&ok), ok) && kind >= 0 &&
            kind <= 3)
            continue;
        return usage("--kind takes 0 to 3");
    }
    QString error;
    if (!qx::PrepareDataRoot(&error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    qx::TSettingsStore settings(qx::DataPath(QStringLiteral("dataparam.ini")));
    settings.LoadAll();
    print(qx::SiteMapRobotsLine(url, kind));
    const QString site = qx::SiteMapAnnouncedSite(url);
    if (site.isEmpty()) {
        print(QStringLiteral("result: ") + QString(qx::str::smp_enter_site));
        return 1;
    }
    const qx::SiteMapEngineList list(qx::DataRoot());
    (void)list.EnsureFolder();
    AnnounceHost host;
    host.engines = list.Load();
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    {
        auto poster = qx::MakeWorker<TSiteMapPoster>(&host, kind, settings.GetMimeTypesList(), site, host.engines);
        poster->ProcessPost();
        bool stopping = false;
        while (!host.finished) {
            TMainThreadQueue::Instance().ServeUntil([&] { return host.finished || (g_stop && !stopping); }, 200);
            if (g_stop && !stopping) {
                stopping = true;
                poster->StopClicked();
            }
        }
    }
    bool all = true;
    for (const TEngineItem &e : host.engines) {
        print(e.Name + QLatin1Char('\t') + QString::number(e.State) + QLatin1Char('\t') + e.Status);
        all = all && e.State >= TEngineItem::Failed;
    }
    print(QStringLiteral("result: ") + QString(host.result).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    return all && host.result == QString(qx::str::smp_done) ? 0 : 1;
}

int openWith(const QStringList &args)
{
    const QString file = args[1];
    QString run;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--run") && i + 1 < args.size())
            run = args[++i];
        else
            return usage();
    }
    const QList<qx::OpenWithEntry> apps = qx::OpenWithApplications(file);
    bool offered = run.isEmpty();
    for (const qx::OpenWithEntry &app : apps) {
        print(QStringLiteral("app: ") + app.Name + QLatin1Char('\t') + app.Program);
        if (!run.isEmpty() && !offered && (app.Name == run || app.DesktopId == run)) {
            offered = true;
            if (!qx::StartOpenWith(app, file)) {
                std::fprintf(stderr, "cannot start %s\n", app.Program.toUtf8().constData());
                return 1;
            }
        }
    }
    if (!offered)
        std::fprintf(stderr, "%s is not offered for the file\n", run.toUtf8().constData());
    return offered ? 0 : 1;
}

} // namespace

int add(const QStringList &args)
{
    QString section;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--section") && i + 1 < args.size())
            section = args[++i];
        else
            return usage();
    }
    TSiteMapItemsNew list;
    if (!openList(list))
        return 1;
    if (!section.isEmpty() && !list.Sections()->GetExistsItem(section, -1)) {
        std::fprintf(stderr, "no section %s\n", section.toUtf8().constData());
        return 2;
    }
    const qx::TNewSiteResult r = qx::AddNewSite(list, args[1], section, list.Options.TimeoutMs);
    if (!r.site) {
        print(QStringLiteral("message: ") + QString(r.error).replace(QLatin1String("\r\n"), QLatin1String(" ")));
        return 1;
    }
    QString why;
    // The site's file and its address in the list first, its settings in the list after: a program
    // killed in between leaves no entry without an address.
    if (!r.site->SaveData(&why) || !r.site->SaveParams(&why)) {
        std::fprintf(stderr, "not saved: %s\n", why.toUtf8().constData());
        list.DeleteURL(r.site->Index);
        return 1;
    }
    if (!list.Sections()->SaveList(&why))
        std::fprintf(stderr, "sections not saved: %s\n", why.toUtf8().constData());
    print(QStringLiteral("added ") + r.site->URL + (r.site->Favicon.isEmpty() ? QString() : QStringLiteral(" (icon)")));
    return 0;
}

int links(const QStringList &args)
{
    int tab = qx::kEditPagesTab;
    QString command;
    qx::EditLinkParams params;
    params.date = QDate::currentDate();
    for (int i = 2; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--tab") && hasValue) {
            const QString t = args[++i];
            tab = t == QLatin1String("outside") ? qx::kEditOutsideTab : t == QLatin1String("images") ? qx::kEditImagesTab : 0;
            ok = t == QLatin1String("pages") || tab != 0;
        } else if (a == QLatin1String("list") || a == QLatin1String("add")) {
            command = a;
        } else if (command == QLatin1String("add") && a == QLatin1String("--broken") && hasValue) {
            params.broken = true;
            params.errorText = args[++i];
        } else if (command == QLatin1String("add") && a == QLatin1String("--freq") && hasValue) {
            params.freqIndex = args[++i].toInt(&ok);
        } else if (command == QLatin1String("add") && a == QLatin1String("--priority") && hasValue) {
            params.priorityIndex = args[++i].toInt(&ok);
        } else if (command == QLatin1String("add") && a == QLatin1String("--date") && hasValue) {
            params.date = QDate::fromString(args[++i], QStringLiteral("yyyy-MM-dd"));
            ok = params.date.isValid();
        } else {
            return usage();
        }
        if (!ok)
            return usage("bad value");
    }
    if (command.isEmpty())
        return usage("links needs list or add");
    QString error;
    if (!qx::PrepareDataRoot(&error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    TSiteMapItemsNew list;
    loadSites(list);
    TSiteMapItemNew *site = siteOf(list, args[1], false);
    if (!site)
        return 1;
    qx::SiteMapDBEditor editor(site);
    editor.SetActiveTab(tab);
    if (command == QLatin1String("add")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return 1;
        const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        int added = 0;
        const bool ok = editor.AddLines(lines, params, &added);
        site->CloseDb();
        if (!ok) {
            print(qx::str::sm_dbe_db_error);
            return 1;
        }
        print(qx::SmFormat(qx::str::sm_dbe_added, {QString::number(added)}));
        return 0;
    }
    auto loader = qx::MakeWorker<TSiteMapDBLoaderNew>(nullptr, site, &editor);
    loader->ProcessAction();
    loader->WaitFor();
    const QString failure = loader->ResultText();
    const qx::SiteMapDBEditList &rows = editor.List(tab);
    for (int r = 0; r < rows.VisibleCount(); ++r) {
        const TSiteMapDataBaseEditItem &e = rows.Item(r);
        print(QStringList({QString::number(e.RowId), e.URL, e.OriginalURL, e.TargetURL, QString::number(e.Size),
                           e.LastModification, e.ChangeFrequency, e.Priority, e.ScanDate, QString::number(e.Broken),
                           e.ErrorText})
                  .join(QLatin1Char('\t')));
    }
    site->CloseDb();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("generate"))
        return generate(args);
    if (args.size() >= 2 && args[0] == QLatin1String("ftp"))
        return ftp(args);
    if (args.size() >= 2 && args[0] == QLatin1String("upload"))
        return upload(args);
    if (args.size() >= 2 && args[0] == QLatin1String("chain"))
        return chain(args);
    if (args.size() >= 2 && args[0] == QLatin1String("announce"))
        return announce(args);
    if (args.size() >= 2 && args[0] == QLatin1String("open-with"))
        return openWith(args);
    if (args.size() >= 2 && args[0] == QLatin1String("add"))
        return add(args);
    if (args.size() >= 3 && args[0] == QLatin1String("links"))
        return links(args);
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
    // Its messages in the program's language.
    TLacaleAppObject language(qx::DataPath(QStringLiteral("projects/")));
    language.InitLanguageFile();
    language.SetConstantValues();
    qx::TSettingsStore settings(qx::DataPath(QStringLiteral("dataparam.ini")));
    TSiteMapItemsNew list;
    settings.LoadAll();
    list.AssignServiceParams(settings.Snapshot());
    if (threads >= 0)
        list.Options.MaxScanThreads = threads;
    loadSites(list);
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
    if (!project->SaveData(&error) || !project->SaveParams(&error)) {
        std::fprintf(stderr, "cannot write the project: %s\n", error.toUtf8().constData());
        return 1;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    TSiteMapNewScaner *scanner = project->Scanner();
    scanner->StartScaning(restart);
    if (!scanner->Scanning() && !scanner->StartFailure().isEmpty()) {
        // Another crawl of the site runs: nothing of it was touched.
        std::fprintf(stderr, "%s\n", scanner->StartFailure().toUtf8().constData());
        return 1;
    }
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
