// Publishing a sitemap as a whole: the files of a run reach the output folder only together, the index
// last, and a stop, a full disk, a refused rename or a kill at any rename leaves a set whose index names
// only whole files (after a stop or an error: the set published before, byte for byte).
#include "foundation/core/PlacementTexts.h"
#include "sitemap/lib/SiteMapPublishedSet.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapNewFileCreater.h"
#include "sitemap/lib/SitemapStrings.h"
#include "sitemap/tests/lib/TestFiles.h"

#include "foundation/locale/CommonStrings.h"
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "web/tests/fakes/FakeFtpPeer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

// A folder's snapshot as gtest shows it: names and the MD5 of each file.
static void PrintTo(const QMap<QString, QByteArray> &files, std::ostream *os)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        *os << "\n  " << it.key().toStdString() << " "
            << QCryptographicHash::hash(it.value(), QCryptographicHash::Md5).toHex().left(8).toStdString();
}

namespace {

// Every entry of a folder, hidden ones too: a file by its bytes, a folder by a mark.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    for (const QFileInfo &fi : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                          QDir::NoDotAndDotDot))
        out[fi.fileName()] = fi.isDir() ? QByteArray("<folder>") : readAll(fi.absoluteFilePath());
    return out;
}

void restore(const QString &folder, const QMap<QString, QByteArray> &files)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (it.value() == "<folder>")
            QDir().mkpath(folder + it.key());
        else
            writeFile(folder + it.key(), it.value());
    }
}

QString names(const QMap<QString, QByteArray> &files) { return files.keys().join(QLatin1Char(' ')); }

TSiteMapDataBaseEditItem entry(int n, const QString &tag)
{
    TSiteMapDataBaseEditItem e;
    e.URL = QStringLiteral("http://example.test/%1/page%2.html").arg(tag).arg(n);
    e.LastModification = "2026-12-01";
    e.ChangeFrequency = "weekly";
    e.Priority = "0.5";
    return e;
}

QVector<TSiteMapDataBaseEditItem> entries(int count, const QString &tag)
{
    QVector<TSiteMapDataBaseEditItem> out;
    for (int i = 1; i <= count; ++i)
        out << entry(i, tag);
    return out;
}

// An editor run that the test stops while its files are copied into the output folder.
class StoppedWhileCopying : public TSiteMapNewFileCreaterByDB {
public:
    using TSiteMapNewFileCreaterByDB::TSiteMapNewFileCreaterByDB;
    int StopAt = 2;

protected:
    void DoCopyFiles(int index, int count, const QString &name) override
    {
        TSiteMapNewFileCreaterByDB::DoCopyFiles(index, count, name);
        if (index == StopAt)
            Stop(true);
    }
};

class SitemapPublish : public OneSiteTest {
protected:
    // Runs `run` over the output folder and split settings of the test; gives its result text.
    template <class Run>
    QString start(qx::WorkerPtr<Run> &run, bool split, bool gzip)
    {
        run->OutputFolder = m_out;
        run->Split = split;
        run->Gzip = gzip;
        run->EntriesPerPart = 10;
        run->ProcessAction();
        EXPECT_TRUE(run->WaitFor(120000));
        return run->ResultText();
    }
    // The published set: four parts and the index (split), or one file.
    QMap<QString, QByteArray> publishOld(bool split, bool gzip)
    {
        auto run = qx::MakeWorker<TSiteMapNewFileCreaterByDB>(nullptr, entries(35, "old"), m_site);
        EXPECT_EQ(start(run, split, gzip), "");
        const QMap<QString, QByteArray> files = snapshot(m_out);
        EXPECT_EQ(files.size(), split ? 5 : 1) << names(files).toStdString();
        return files;
    }
};

// The child's part of a run on a small disk: 0 when it held, else the number of the check that failed.
enum SmallDiskOutcome { kHeld = 0, kReportedSuccess = 1, kNoCause = 2, kSetChanged = 3, kNotFailed = 4, kNoDisk = 77 };

// Runs `body` in a forked child in which `folder` is a tmpfs of `bytes` (a private mount namespace, made
// through a user namespace when the test does not run as root). kNoDisk when no such disk can be made.
int RunOnSmallDisk(const QString &folder, int bytes, const std::function<int()> &body)
{
    bool mounted = false;
    const auto prepare = [&] {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        int flags = CLONE_NEWNS;
        if (uid != 0)
            flags |= CLONE_NEWUSER;
        if (unshare(flags) != 0)
            return;
        if (uid != 0) {
            auto put = [](const char *file, const QByteArray &text) {
                const int fd = open(file, O_WRONLY | O_CLOEXEC);
                const bool ok = fd >= 0 && write(fd, text.constData(), size_t(text.size())) == text.size();
                if (fd >= 0)
                    close(fd);
                return ok;
            };
            if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
                !put("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
                return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes);
        mounted = mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                  mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
    };
    return qx::test::RunInForkedChild(prepare, [&] { return mounted ? body() : int(kNoDisk); });
}

} // namespace

TEST_F(SitemapPublish, AStopWhileThePartsAreCopiedLeavesThePublishedSetAndSaysSo)
{
    for (const bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        QDir(m_out).removeRecursively();
        const QMap<QString, QByteArray> before = publishOld(true, gzip);
        auto run = qx::MakeWorker<StoppedWhileCopying>(nullptr, entries(300, "new"), m_site);
        const QString result = start(run, true, gzip);
        EXPECT_EQ(result, qx::str::sm_gen_stopped.Text());
        EXPECT_EQ(run->Outcome(), TSiteMapNewFileCreater::RunOutcome::Stopped);
        EXPECT_TRUE(run->WrittenFiles().isEmpty());
        EXPECT_EQ(snapshot(m_out), before) << names(snapshot(m_out)).toStdString();
    }
}

// A disk that fills up: on a small output disk while the parts are copied there (a tmpfs where the
// test may make one), and as a limit on every file while they are written. Either way the set
// published before stays byte for byte and the run says it failed and why.
TEST_F(SitemapPublish, AFullDiskLeavesThePublishedSetAndGivesTheCause)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    struct Case {
        const char *what;
        bool split, gzip, tmpfs;
        int newEntries;
        const char *cause;
    } cases[] = {
        {"split, output disk full while copying", true, false, true, 300, std::strerror(ENOSPC)},
        {"split, output disk full while packing", true, true, true, 300, std::strerror(ENOSPC)},
        {"single file, output disk full", false, false, true, 3000, std::strerror(ENOSPC)},
        {"split, a file grows past the limit", true, false, false, 3000, std::strerror(EFBIG)},
        {"single file grows past the limit", false, false, false, 3000, std::strerror(EFBIG)},
    };
    bool skipped = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(m_out).removeRecursively();
        const QMap<QString, QByteArray> before = publishOld(c.split, c.gzip);
        const QString cause = QString::fromLocal8Bit(c.cause);
        auto body = [&] {
            if (c.tmpfs)
                restore(m_out, before);
            auto run = qx::MakeWorker<TSiteMapNewFileCreaterByDB>(nullptr, entries(c.newEntries, "new"), m_site);
            const QString result = start(run, c.split, c.gzip);
            if (result.isEmpty())
                return int(kReportedSuccess);
            // The program's own words in its language, the system's reason as the system gives it.
            if (!result.contains(cause) || !result.startsWith(QString(qx::str::sm_io_error).section("%s", 0, 0))) {
                std::fprintf(stderr, "result: %s\n", result.toUtf8().constData());
                return int(kNoCause);
            }
            if (run->Outcome() != TSiteMapNewFileCreater::RunOutcome::Failed)
                return int(kNotFailed);
            if (snapshot(m_out) != before) {
                std::fprintf(stderr, "left: %s\n", names(snapshot(m_out)).toUtf8().constData());
                return int(kSetChanged);
            }
            return int(kHeld);
        };
        const int code = c.tmpfs ? RunOnSmallDisk(m_out, 64 * 1024, body) : qx::test::RunWithFileSizeLimit(8000, body);
        if (code == kNoDisk) {
            skipped = true;
            continue;
        }
        EXPECT_EQ(code, kHeld);
        EXPECT_EQ(snapshot(m_out), before);
    }
    if (skipped)
        GTEST_SKIP() << "no tmpfs could be mounted here: only the file size limit was tried";
}

TEST_F(SitemapPublish, ARefusedPlacementPutsBackThePartsAlreadyPlaced)
{
    QMap<QString, QByteArray> before = publishOld(true, false);
    // The third part's name is taken by a folder: the first two parts are in place when it is refused.
    QFile::remove(m_out + "example.test_sitemap3.xml");
    ASSERT_TRUE(QDir().mkpath(m_out + "example.test_sitemap3.xml/inside"));
    before = snapshot(m_out);
    auto run = qx::MakeWorker<TSiteMapNewFileCreaterByDB>(nullptr, entries(300, "new"), m_site);
    const QString result = start(run, true, false);
    EXPECT_TRUE(result.contains("example.test_sitemap3.xml")) << result.toStdString();
    EXPECT_EQ(run->Outcome(), TSiteMapNewFileCreater::RunOutcome::Failed);
    EXPECT_EQ(snapshot(m_out), before) << names(snapshot(m_out)).toStdString();
    EXPECT_EQ(m_site->CriticalErrors().size(), 1);
}

// A single target file that is no regular file (a FIFO, a link to one) is refused with the cause
// before any name changes: it stays what it is and nothing is left beside it. A link to a regular file
// gets that file replaced, and stays a link.
namespace {

// What a reader of `fd` (opened without blocking) finds there now.
QByteArray drain(int fd)
{
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    return out;
}

// A pseudo-terminal of the test's own: its master (raw, read without blocking) and its device's path.
bool openTerminal(int *master, QString *device)
{
    *master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (*master < 0 || ::grantpt(*master) != 0 || ::unlockpt(*master) != 0)
        return false;
    struct termios raw {};
    if (::tcgetattr(*master, &raw) != 0)
        return false;
    ::cfmakeraw(&raw);
    if (::tcsetattr(*master, TCSANOW, &raw) != 0)
        return false;
    *device = QString::fromLocal8Bit(::ptsname(*master));
    return true;
}

} // namespace

// The target as links lead to it: a FIFO and a terminal device (through one link or two) get the
// sitemap written in place, and the test folder holding them and their links gets no file at all (no
// lock, no staging file); a link to a regular file in another folder has that file replaced, the link
// staying; a folder is refused with the system's cause. What killed runs left beside a target file of
// its own (staging files, journals never finished) goes with the next run into it.
TEST_F(SitemapPublish, ATargetIsResolvedBeforeAnythingIsWrittenBesideIt)
{
    QTemporaryDir dir, elsewhere;
    const QString fifo = dir.filePath("fifo.xml"), toFifo = dir.filePath("to-fifo.xml");
    const QString toTerminal = dir.filePath("to-terminal.xml"), toToTerminal = dir.filePath("to-to-terminal.xml");
    const QString file = elsewhere.filePath("file.xml"), toFile = dir.filePath("to-file.xml"), folder = dir.filePath("folder");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    int master = -1;
    QString terminal;
    ASSERT_TRUE(openTerminal(&master, &terminal)) << std::strerror(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeMaster{master};
    ASSERT_TRUE(QFile::link(terminal, toTerminal));
    ASSERT_TRUE(QFile::link(toTerminal, toToTerminal));
    writeFile(file, "old");
    ASSERT_TRUE(QFile::link(file, toFile));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto listing = [](const QString &path) {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList all = listing(dir.path());
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    Closer closeReader{reader};
    for (const QString &target : {fifo, toFifo, toTerminal, toToTerminal, toFile, folder}) {
        SCOPED_TRACE(target.toStdString());
        auto run = qx::MakeWorker<TSiteMapNewFileCreaterByDB>(nullptr, entries(3, "new"), m_site);
        run->TargetFile = target;
        run->ProcessAction();
        ASSERT_TRUE(run->WaitFor(120000));
        EXPECT_EQ(listing(dir.path()), all);
        if (target == folder) {
            EXPECT_EQ(run->Outcome(), TSiteMapNewFileCreater::RunOutcome::Failed);
            EXPECT_TRUE(run->ResultText().contains(QString::fromLocal8Bit(std::strerror(EISDIR))) &&
                        run->ResultText().contains(folder))
                << run->ResultText().toStdString();
            EXPECT_EQ(listing(folder), QStringList());
            continue;
        }
        EXPECT_EQ(run->ResultText(), "");
        if (target == toFile) {
            EXPECT_TRUE(QFileInfo(toFile).isSymLink());
            EXPECT_TRUE(readAll(file).contains("http://example.test/new/page3.html"));
            EXPECT_EQ(listing(elsewhere.path()), QStringList{"file.xml"});
            continue;
        }
        const QByteArray got = drain(target == fifo || target == toFifo ? reader : master);
        EXPECT_TRUE(got.startsWith("<?xml") && got.contains("http://example.test/new/page3.html")) << got.constData();
        EXPECT_EQ(run->WrittenFiles(), QStringList{target});
    }
    EXPECT_FALSE(QFileInfo(fifo).isFile());

    // A run killed into the file left its staging file and an unfinished journal: the next one clears
    // them (and another target's staging file beside them stays).
    const QStringList left{".file.xml.k3x9f2qa.part", ".file.xml.placing.a1b2", ".file.xml.kept"};
    for (const QString &name : left + QStringList{".file.xml.bak.k3x9f2qa.part"})
        writeFile(elsewhere.filePath(name), "left");
    auto run = qx::MakeWorker<TSiteMapNewFileCreaterByDB>(nullptr, entries(2, "again"), m_site);
    run->TargetFile = toFile;
    run->ProcessAction();
    ASSERT_TRUE(run->WaitFor(120000));
    EXPECT_EQ(run->ResultText(), "");
    EXPECT_EQ(listing(elsewhere.path()), QStringList({".file.xml.bak.k3x9f2qa.part", "file.xml"}));
}

namespace {

// The console driver's site runs over a data root of the test's, with the link database filled here.
class SitemapPublishTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/config").toUtf8());
        TSiteMapItemsNew list(m_home.path() + "/");
        TSiteMapItemNew *site = list.AddURL("example.test");
        ASSERT_NE(site, nullptr);
        site->InitDB();
        qx::LinkDatabase &db = site->Database();
        (void)db.PrepareTables(true);
        for (int i = 0; i < 35; ++i) {
            qx::LinkPageRow r;
            r.url = QStringLiteral("http://example.test/p%1.html").arg(i);
            r.lowerUrl = r.url;
            r.dateLostUpdate = "2026-11-30";
            db.InsertPage(r);
        }
        db.Commit();
        ASSERT_TRUE(site->SaveData());
        ASSERT_TRUE(site->SaveParams());
        site->CloseDb();
        m_out = m_home.path() + "/projects/sitemap/sitemapstemp/";
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_oldConfig); }

    // qxsitemap with `args`; with `killAt` > 0 under strace, which kills it as its rename number
    // `killAt` begins. The exit code is -1 when it was killed.
    qx::test::ChildResult driver(const QStringList &args, int killAt = 0)
    {
        return traced(args, killAt > 0 ? QStringList{"-e", "trace=rename,renameat,renameat2", "-e",
                                                     QStringLiteral("inject=rename,renameat,renameat2:signal=SIGKILL:when=%1").arg(killAt)}
                                       : QStringList());
    }
    // qxsitemap with `args` under strace with `trace` (its options) when that is not empty.
    qx::test::ChildResult traced(const QStringList &args, const QStringList &trace)
    {
        QStringList line{"QUORVEX_HOME=" + m_home.path(), "XDG_CONFIG_HOME=" + m_home.path() + "/config"};
        if (!trace.isEmpty())
            // LeakSanitizer cannot work under ptrace: in the sanitizer build a run strace let end would fail.
            line << "ASAN_OPTIONS=detect_leaks=0" << "strace" << "-f" << "-qq" << "-o" << "/dev/null" << trace;
        line << QX_SITEMAP_TOOL << args;
        return qx::test::RunChild("env", line, {}, 120000);
    }
    // qxsitemap with `args`, held still by strace as it first opens `path`, while `meanwhile` runs; then
    // let go. False (with a failure) when it was never held.
    bool heldWhile(const QString &path, const QStringList &args, const std::function<void()> &meanwhile,
                   qx::test::ChildResult *result)
    {
        // strace notes in its log when the driver has stopped (not at each of its traced calls).
        const QString log = m_home.filePath("strace.log");
        QFile::remove(log);
        std::thread run([&] {
            *result = qx::test::RunChild(
                "env", QStringList{"QUORVEX_HOME=" + m_home.path(), "XDG_CONFIG_HOME=" + m_home.path() + "/config",
                                   "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-o", log, "-P", path, "-e", "trace=openat", "-e",
                                   "inject=openat:signal=SIGSTOP:when=1", QX_SITEMAP_TOOL} +
                           args,
                {}, 120000);
        });
        static const QRegularExpression stop("^(\\d+) +--- stopped by SIGSTOP ---$", QRegularExpression::MultilineOption);
        QRegularExpressionMatch stoppedAt;
        const bool held = qx::test::WaitFor([&] { return (stoppedAt = stop.match(QString::fromUtf8(readAll(log)))).hasMatch(); },
                                            std::chrono::minutes(2));
        EXPECT_TRUE(held) << readAll(log).constData();
        if (held) {
            meanwhile();
            ::kill(stoppedAt.captured(1).toInt(), SIGCONT);
        }
        run.join();
        return held;
    }
    // The FTP peer started and the site's upload pointed at it.
    void uploadTo(qx::TFakeFtpPeer &peer)
    {
        QString why;
        ASSERT_TRUE(peer.Start({}, &why)) << why.toStdString();
        writeFile(m_home.filePath("password"), peer.Opts().Password.toUtf8());
        ASSERT_EQ(driver({"ftp", "example.test", "--server", "127.0.0.1", "--port", QString::number(peer.Port()), "--user",
                          peer.Opts().User, "--password-file", m_home.filePath("password"), "--folder", "/", "--tls", "off"})
                      .exitCode,
                  0);
    }
    // Where a run writes part `name` of the site before it is copied to the output folder.
    QString tempPart(const QString &name) const
    {
        return m_home.path() + "/projects/temp/" +
               QCryptographicHash::hash("example.test", QCryptographicHash::Md5).toHex().toUpper() + "/" + name;
    }
    // qxsitemap generate for the site.
    qx::test::ChildResult tool(const QStringList &args, int killAt = 0)
    {
        return driver(QStringList{"generate", "example.test"} + args, killAt);
    }
    // The link database holds `count` pages named after `tag`.
    void setPages(const QString &tag, int count)
    {
        TSiteMapItemsNew list(m_home.path() + "/");
        list.LoadAll();
        TSiteMapItemNew *site = list.GetURL("example.test", -1);
        ASSERT_NE(site, nullptr);
        site->InitDB();
        qx::LinkDatabase &db = site->Database();
        (void)db.PrepareTables(true);
        for (int i = 0; i < count; ++i) {
            qx::LinkPageRow r;
            r.url = QStringLiteral("http://example.test/%1/p%2.html").arg(tag).arg(i);
            r.lowerUrl = r.url;
            r.dateLostUpdate = "2026-11-30";
            db.InsertPage(r);
        }
        db.Commit();
        site->CloseDb();
    }
    // The published view: the files a reader of the folder takes (no hidden ones).
    QMap<QString, QByteArray> published() const
    {
        QMap<QString, QByteArray> files = snapshot(m_out);
        for (auto it = files.begin(); it != files.end();)
            it = it.key().startsWith('.') ? files.erase(it) : std::next(it);
        return files;
    }

    QTemporaryDir m_home;
    QByteArray m_oldConfig;
    QString m_out;
};

} // namespace

// strace kills the driver as it begins each rename in turn. After every kill the index (or the single
// file) is the one published before, and every file it names is whole: the old one or the new one; the
// next run's clearing brings back the old set byte for byte.
TEST_F(SitemapPublishTool, AKillAtAnyRenameLeavesOnlyWholeNamedFiles)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).exitCode != 0)
        GTEST_SKIP() << "strace cannot trace here";
    struct Case {
        const char *what;
        QStringList oldArgs, newArgs;
        QString index;
        int renames;
    } cases[] = {
        {"split", {"--split", "10"}, {"--split", "12"}, "example.test_sitemap-index.xml", 4},
        {"single file", {}, {"--standard", "0", "--template", "<url><loc>[URL_DATA]</loc></url>"}, "example.test_sitemap.xml", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(m_out).removeRecursively();
        ASSERT_EQ(tool(c.oldArgs).exitCode, 0);
        const QMap<QString, QByteArray> before = published();
        ASSERT_TRUE(before.contains(c.index)) << names(before).toStdString();
        ASSERT_EQ(tool(c.newArgs).exitCode, 0);
        const QMap<QString, QByteArray> after = published();
        for (int n = 1; n <= c.renames; ++n) {
            SCOPED_TRACE(n);
            restore(m_out, before);
            const qx::test::ChildResult r = tool(c.newArgs, n);
            ASSERT_EQ(r.exitCode, -1) << "not killed: " << r.err.toStdString();
            const QMap<QString, QByteArray> seen = published();
            EXPECT_EQ(seen.value(c.index), before.value(c.index));
            const QByteArray index = seen.value(c.index);
            static const QRegularExpression loc("<loc>http://example\\.test/([^<]+)</loc>");
            for (auto m = loc.globalMatch(QString::fromUtf8(index)); m.hasNext();) {
                const QString name = "example.test_" + m.next().captured(1);
                EXPECT_TRUE(seen.value(name) == before.value(name) || seen.value(name) == after.value(name))
                    << name.toStdString() << " is cut or missing";
            }
            // The last rename is the index's: every part is new by then.
            if (n == c.renames)
                for (auto it = after.cbegin(); it != after.cend(); ++it)
                    if (it.key() != c.index)
                        EXPECT_EQ(seen.value(it.key()), it.value()) << it.key().toStdString();
            // What the next look at the set does first: the set published before comes back whole,
            // nothing else is left.
            EXPECT_TRUE(qx::RecoverSiteMapSet(m_out, "example.test"));
            EXPECT_EQ(snapshot(m_out), before) << names(snapshot(m_out)).toStdString();
        }
        // A whole run after the last kill, with no rename beyond those: the new set alone, nothing left of
        // the killed ones.
        ASSERT_EQ(tool(c.newArgs, c.renames + 1).exitCode, 0);
        EXPECT_EQ(snapshot(m_out), after) << names(snapshot(m_out)).toStdString();
    }
}

namespace {

const QString kXsdFolder = QStringLiteral(QX_SOURCE_DIR "/sitemap/tests/fixtures/xsd/");

// The URLs a reader reaches from the index `index` in `folder`: every part it names, each checked
// against the protocol's schema with xmllint (as the index), under `prefix` + the name in its link.
// Empty (with a failure) when a file named is missing or does not validate.
QStringList reachableUrls(const QString &folder, const QString &index, const QString &prefix)
{
    const auto valid = [](const QString &file, const char *xsd) {
        const qx::test::ChildResult r =
            qx::test::RunChild("xmllint", {"--noout", "--schema", kXsdFolder + xsd, file}, {}, 60000,
                               qx::test::ChildErrors::MergeErrors);
        if (r.exitCode != 0)
            ADD_FAILURE() << file.toStdString() << ": " << r.out.constData();
        return r.exitCode == 0;
    };
    if (!valid(folder + index, "siteindex.xsd"))
        return {};
    static const QRegularExpression loc("<loc>([^<]+)</loc>");
    QStringList urls;
    for (auto part = loc.globalMatch(QString::fromUtf8(readAll(folder + index))); part.hasNext();) {
        const QString name = prefix + part.next().captured(1).section('/', -1);
        if (!valid(folder + name, "sitemap.xsd"))
            return {};
        for (auto url = loc.globalMatch(QString::fromUtf8(readAll(folder + name))); url.hasNext();)
            urls << url.next().captured(1);
    }
    urls.sort();
    return urls;
}

} // namespace

// A set of 13 parts and its index replaced by another of 13, the driver killed at each of its 14
// renames. Before anything else touches the set it is mixed (the old index names parts already new);
// whatever touches it next (the window's load of the list, an upload, a generation) first puts it
// right: the old set whole (every URL of it reachable, xmllint content with each file) for the load
// and the upload, which publishes exactly that, and the new one whole after the generation.
TEST_F(SitemapPublishTool, AKillAtAnyRenameOfAThirteenPartSetLeavesTheNextActionOneWholeSet)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).exitCode != 0)
        GTEST_SKIP() << "strace cannot trace here";
    qx::TFakeFtpPeer peer;
    uploadTo(peer);

    const QString index = "example.test_sitemap-index.xml";
    setPages("old", 26);
    ASSERT_EQ(tool({"--split", "2"}).exitCode, 0);
    const QMap<QString, QByteArray> before = published();
    ASSERT_EQ(before.size(), 14) << names(before).toStdString();
    const QStringList oldUrls = reachableUrls(m_out, index, "example.test_");
    ASSERT_EQ(oldUrls.size(), 26);
    setPages("new", 39);
    ASSERT_EQ(tool({"--split", "3"}).exitCode, 0);
    const QMap<QString, QByteArray> after = published();
    ASSERT_EQ(after.size(), 14) << names(after).toStdString();
    ASSERT_EQ(reachableUrls(m_out, index, "example.test_").size(), 39);

    int mixed = 0;
    for (int n = 1; n <= 14; ++n) {
        SCOPED_TRACE(n);
        restore(m_out, before);
        const qx::test::ChildResult r = tool({"--split", "3"}, n);
        ASSERT_EQ(r.exitCode, -1) << "not killed: " << r.err.toStdString();
        const QMap<QString, QByteArray> seen = published();
        EXPECT_EQ(seen.value(index), before.value(index));
        mixed += seen != before;
        switch (n % 3) {
        case 0: {
            // The window's load (its loader reads the list the same way).
            TSiteMapItemsNew list(m_home.path() + "/");
            list.LoadAll();
            EXPECT_EQ(snapshot(m_out), before) << names(snapshot(m_out)).toStdString();
            EXPECT_EQ(reachableUrls(m_out, index, "example.test_"), oldUrls);
            break;
        }
        case 1: {
            QDir(peer.Root()).removeRecursively();
            QDir().mkpath(peer.Root());
            const qx::test::ChildResult up = driver({"upload", "example.test"});
            EXPECT_EQ(up.exitCode, 0) << up.out.constData() << up.err.constData();
            EXPECT_EQ(snapshot(m_out), before) << names(snapshot(m_out)).toStdString();
            EXPECT_EQ(reachableUrls(peer.Root() + "/", "sitemap-index.xml", ""), oldUrls);
            EXPECT_EQ(QDir(peer.Root()).entryList(QDir::Files).size(), 14);
            break;
        }
        default: {
            const qx::test::ChildResult again = tool({"--split", "3"});
            EXPECT_EQ(again.exitCode, 0) << again.err.constData();
            EXPECT_EQ(snapshot(m_out), after) << names(snapshot(m_out)).toStdString();
            break;
        }
        }
    }
    // Killed at the first rename nothing had changed yet; at every later one the parts were mixed.
    EXPECT_EQ(mixed, 13);
}

// A part that cannot be seen or read while the run copies it (strace fails the calls on it with EIO):
// when only the look at whether it is there fails, the run still copies it and publishes every part;
// when it cannot be read, the run fails with the system's cause and the set published before stays
// byte for byte. Never an index naming a part the run left out.
TEST_F(SitemapPublishTool, APartThatCannotBeReadFailsTheRunWithItsCause)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).exitCode != 0)
        GTEST_SKIP() << "strace cannot trace here";
    const QString index = "example.test_sitemap-index.xml";
    ASSERT_EQ(tool({"--split", "4"}).exitCode, 0);
    const QMap<QString, QByteArray> after = snapshot(m_out);
    QDir(m_out).removeRecursively();
    ASSERT_EQ(tool({"--split", "5"}).exitCode, 0);
    const QMap<QString, QByteArray> before = snapshot(m_out);
    ASSERT_EQ(reachableUrls(m_out, index, "example.test_").size(), 35);
    const QString looks = "access,faccessat,faccessat2,stat,lstat,newfstatat,statx";
    struct Case {
        const char *what;
        QString calls; // the calls on the part that fail
        QString when;  // which of them
        bool fails;
    } cases[] = {
        {"the look whether it is there", looks, "1+", false},
        {"its reading for the copy (its second opening)", "openat", "2", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restore(m_out, before);
        const QString part = tempPart("sitemap5.xml");
        const qx::test::ChildResult r = traced(
            {"generate", "example.test", "--split", "4"},
            {"-P", part, "-e", "trace=" + c.calls, "-e", QStringLiteral("inject=%1:error=EIO:when=%2").arg(c.calls, c.when)});
        if (c.fails) {
            EXPECT_EQ(r.exitCode, 1) << r.err.constData();
            EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromLocal8Bit(std::strerror(EIO)))) << r.err.constData();
            EXPECT_TRUE(QString::fromUtf8(r.err).contains(part)) << r.err.constData();
            EXPECT_EQ(snapshot(m_out), before) << names(snapshot(m_out)).toStdString();
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.err.constData();
            EXPECT_EQ(snapshot(m_out), after) << names(snapshot(m_out)).toStdString();
        }
        EXPECT_EQ(reachableUrls(m_out, index, "example.test_").size(), 35);
    }
}

// Two generations of one site at once from two processes on one data folder: the first, held still
// by strace as it begins its second part, holds the set; the second is refused with the message that
// another run generates the sitemap there and changes nothing (neither the published files nor the
// first run's parts); the first then ends well and publishes its set whole.
TEST_F(SitemapPublishTool, ASecondGenerationOfTheSiteAtOnceIsRefused)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).exitCode != 0)
        GTEST_SKIP() << "strace cannot trace here";
    ASSERT_EQ(tool({"--split", "3"}).exitCode, 0);
    const QMap<QString, QByteArray> alone = snapshot(m_out);
    QDir(m_out).removeRecursively();
    ASSERT_EQ(tool({"--split", "7"}).exitCode, 0);
    const QMap<QString, QByteArray> before = snapshot(m_out);

    qx::test::ChildResult first, second;
    ASSERT_TRUE(heldWhile(tempPart("sitemap2.xml"), {"generate", "example.test", "--split", "3"},
                          [&] { second = tool({"--split", "2"}); }, &first));
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(second.err).contains(qx::SmFormat(qx::str::sm_gen_busy, {m_out})))
        << second.err.constData();
    EXPECT_EQ(first.exitCode, 0) << first.err.constData();
    EXPECT_EQ(snapshot(m_out), alone) << names(snapshot(m_out)).toStdString();
    EXPECT_NE(alone, before);
}

// A journal in the output folder that cannot be read whole: the window's load, an upload and a
// generation each stop with a message naming the folder and the journal, and leave every file and
// kept copy where they are.
TEST_F(SitemapPublishTool, ADamagedJournalStopsTheLoadTheUploadAndTheGeneration)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the driver and the FTP peer are child programs
    qx::TFakeFtpPeer peer;
    uploadTo(peer);
    ASSERT_EQ(tool({"--split", "10"}).exitCode, 0);
    // What a kill after the first rename left, with the journal cut in its list.
    QMap<QString, QByteArray> damaged = snapshot(m_out);
    damaged[".example.test_sitemap1.xml.kept"] = damaged.value("example.test_sitemap1.xml");
    damaged["example.test_sitemap1.xml"] = "a new part 1";
    const QString journal = m_out + ".example.test_sitemap.placing";
    damaged[".example.test_sitemap.placing"] = "quorvex file set 2\nr example.test_sitemap1.xml -\nr example.test_sitemap2";
    const QString cause = QString(qx::str::set_journal_damaged).replace("%s", journal);
    for (const char *action : {"load", "upload", "generate"}) {
        SCOPED_TRACE(action);
        restore(m_out, damaged);
        QString message;
        if (QByteArray(action) == "load") {
            TSiteMapItemsNew list(m_home.path() + "/");
            list.LoadAll();
            TSiteMapItemNew *site = list.GetURL("example.test", -1);
            ASSERT_NE(site, nullptr);
            message = site->StatusText();
            EXPECT_EQ(message, qx::SmFormat(qx::str::sm_set_not_whole_status, {cause}));
        } else {
            const qx::test::ChildResult r =
                QByteArray(action) == "upload" ? driver({"upload", "example.test"}) : tool({"--split", "3"});
            EXPECT_EQ(r.exitCode, 1);
            message = QString::fromUtf8(r.err + r.out);
            const TProgramString &text = QByteArray(action) == "upload" ? qx::str::sm_ftp_set_not_whole : qx::str::sm_set_not_whole;
            EXPECT_TRUE(message.contains(qx::SmFormat(text, {m_out, cause}))) << message.toStdString();
        }
        EXPECT_EQ(snapshot(m_out), damaged) << names(snapshot(m_out)).toStdString();
        EXPECT_TRUE(QDir(peer.Root()).entryList(QDir::Files).isEmpty());
    }
}

// A data folder copied while a generation's placement was marked (a backup, a move to a new disk): the
// copy's next load puts the copy's set right, and the folder it was copied from stays exactly as the
// kill left it (its own next look puts it right in turn).
TEST_F(SitemapPublishTool, ADataFolderCopiedWhileMarkedLeavesTheOriginalAlone)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).exitCode != 0)
        GTEST_SKIP() << "strace cannot trace here";
    ASSERT_EQ(tool({"--split", "5"}).exitCode, 0);
    const QMap<QString, QByteArray> before = snapshot(m_out);
    ASSERT_EQ(tool({"--split", "3", "--standard", "0", "--template", "<url><loc>[URL_DATA]</loc></url>"}, 3).exitCode, -1);
    const QMap<QString, QByteArray> killed = snapshot(m_out);
    ASSERT_TRUE(killed.contains(".example.test_sitemap.placing")) << names(killed).toStdString();
    QTemporaryDir copyHome;
    ASSERT_TRUE(qx::test::RunChild("cp", {"-a", m_home.path() + "/.", copyHome.path()}).Ok());
    const QString copyOut = copyHome.path() + "/projects/sitemap/sitemapstemp/";
    ASSERT_EQ(snapshot(copyOut), killed);
    {
        TSiteMapItemsNew list(copyHome.path() + "/");
        list.LoadAll();
    }
    EXPECT_EQ(snapshot(copyOut), before) << names(snapshot(copyOut)).toStdString();
    EXPECT_EQ(snapshot(m_out), killed) << names(snapshot(m_out)).toStdString();
    {
        TSiteMapItemsNew list(m_home.path() + "/");
        list.LoadAll();
    }
    EXPECT_EQ(snapshot(m_out), before) << names(snapshot(m_out)).toStdString();
}

// An upload and a generation of one site from two processes on one data folder. The upload, held still
// by strace as it opens its second part, holds the set it listed: the generation started meanwhile is
// refused and changes nothing, and the upload then sends the set it listed, whole. An upload whose
// reading of a part fails after the first file went leaves the server's index as it was: the parts go
// up first, the index last.
TEST_F(SitemapPublishTool, AnUploadSendsOneWholeSetWhileAGenerationIsStarted)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).exitCode != 0)
        GTEST_SKIP() << "strace cannot trace here";
    qx::TFakeFtpPeer peer;
    uploadTo(peer);
    const QString index = "example.test_sitemap-index.xml";
    ASSERT_EQ(tool({"--split", "5"}).exitCode, 0);
    const QMap<QString, QByteArray> before = snapshot(m_out);
    const QStringList oldUrls = reachableUrls(m_out, index, "example.test_");
    ASSERT_EQ(oldUrls.size(), 35);
    qx::test::ChildResult up, generation;
    ASSERT_TRUE(heldWhile(m_out + "example.test_sitemap2.xml", {"upload", "example.test"},
                          [&] { generation = tool({"--split", "3"}); }, &up));
    EXPECT_EQ(generation.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(generation.err).contains(qx::SmFormat(qx::str::sm_gen_busy, {m_out})))
        << generation.err.constData();
    EXPECT_EQ(snapshot(m_out), before) << names(snapshot(m_out)).toStdString();
    EXPECT_EQ(up.exitCode, 0) << up.out.constData() << up.err.constData();
    EXPECT_EQ(reachableUrls(peer.Root() + "/", "sitemap-index.xml", ""), oldUrls);
    EXPECT_EQ(QDir(peer.Root()).entryList(QDir::Files).size(), before.size());
    // Once the upload is over the set is free again.
    EXPECT_EQ(tool({"--split", "3"}).exitCode, 0);

    // The second part cannot be read: the first went up, the index the server had stays.
    writeFile(peer.Root() + "/sitemap-index.xml", "the server's index");
    QFile::remove(peer.Root() + "/sitemap1.xml");
    const qx::test::ChildResult failed = traced(
        {"upload", "example.test"},
        {"-P", m_out + "example.test_sitemap2.xml", "-e", "trace=openat", "-e", "inject=openat:error=EIO:when=1"});
    EXPECT_EQ(failed.exitCode, 1) << failed.out.constData();
    EXPECT_TRUE(QString::fromUtf8(failed.out + failed.err).contains(QString::fromLocal8Bit(std::strerror(EIO))))
        << failed.out.constData() << failed.err.constData();
    EXPECT_EQ(readAll(peer.Root() + "/sitemap1.xml"), readAll(m_out + "example.test_sitemap1.xml"));
    EXPECT_EQ(readAll(peer.Root() + "/sitemap-index.xml"), "the server's index");
}
