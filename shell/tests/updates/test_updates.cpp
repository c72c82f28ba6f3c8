/*
 * Runs the update code from signature checks to placed files, mostly against a local signed
 * server. In the download tests an UpdateServer is filled and published, RunLoader drives a
 * TUpdateLoader that reports into a RecordingSink, and the files staged under
 * `projects/update/donwload` are then inspected or put in place by ApplyStagedUpdate or the
 * updater program. The stages hand over through the disk: the download index, the staged files and
 * the installed serial. Publishing, loading and placing therefore have to come in that order, and
 * each test works in temporary folders of its own.
 */
#include "UpdateServer.h"

#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "shell/updates/AutoCheckUpdater.h"
#include "shell/updates/UpdateChecker.h"
#include "shell/updates/UpdateInstaller.h"
#include "shell/updates/UpdateLoader.h"
#include "shell/updates/UpdateStrings.h"
#include "shell/updates/UpdateTrust.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ini/IniFile.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <stop_token>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using qx::test::UpdateServer;

namespace {

QByteArray Bytes(int n, char c) { return QByteArray(n, c); }

// The time is set last, because writing the bytes gives the file a new modification time. A failed
// ASSERT leaves only this helper and not the calling test.
void Touch(const QString &path, const QByteArray &bytes, const QDateTime &time = QDateTime())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(qx::SaveFileAtomic(path, bytes));
    if (time.isValid()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
}

struct Line {
    int level;
    QString text;
};

// Keeps what the loader reports for the test to look at afterwards. The progress fields start at
// -1 so that "no report yet" differs from a reported 0, and `done` is set by the final call alone,
// so false means that call never arrived.
class RecordingSink : public qx::TUpdateSink {
public:
    void PrepereToDownLoad() override { lines.push_back({0, qx::str::upd_preparing}); }
    void AddToStatus(const QString &text, int level) override { lines.push_back({level, text}); }
    void ShowProgressFull(int maximum, int position) override { lastFull = {maximum, position}; }
    void ShowProgressFileAndTraf(int percent, const QString &, const QString &current) override
    {
        lastPercent = percent;
        lastCurrent = current;
    }
    void CompliteDownLoad(const QString &errorText, bool runUpdater) override
    {
        error = errorText;
        allowed = runUpdater;
        done = true;
    }
    // Looks in the final error text first and then in the level 1 lines; the same words on a level
    // 0 line do not count. An empty `part` matches at once, so callers need a real text.
    bool HasError(const QString &part) const
    {
        if (error.contains(part))
            return true;
        for (const Line &l : lines)
            if (l.level == 1 && l.text.contains(part))
                return true;
        return false;
    }
    QString Dump() const
    {
        QString s = QStringLiteral("error: ") + error + u'\n';
        for (const Line &l : lines)
            s += QString::number(l.level) + u'\t' + l.text + u'\n';
        return s;
    }
    std::vector<Line> lines;
    std::pair<int, int> lastFull{-1, -1};
    int lastPercent = -1;
    QString lastCurrent;
    QString error;
    bool allowed = false;
    bool done = false;
};

// One whole download from start to final report. `window` lives until the end because a loader
// whose window is gone tells the sink nothing. `done` is asserted right after the wait, so WaitFor
// may return only once the final report was delivered. Whether the run succeeded is left to the
// caller, which reads `sink.allowed`.
void RunLoader(const qx::TUpdateConfig &config, RecordingSink &sink)
{
    QObject window;
    auto loader = qx::MakeWorker<TUpdateLoader>(&window, &sink, config);
    loader->ProcessDownLoad();
    ASSERT_TRUE(loader->WaitFor(120000));
    ASSERT_TRUE(sink.done);
    EXPECT_EQ(loader->RunAllowed(), sink.allowed);
}

// Every file under `dir`, relative.
QStringList FilesUnder(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    // The iterator promises no order, and the tests compare whole lists. Folders are not listed,
    // so a tree of empty folders gives an empty list.
    out.sort();
    return out;
}

} // namespace

// The signature and the reference digest come from the openssl and sha256sum programs, so the
// update code is held against other implementations and not against itself.
TEST(UpdateTrust, SignatureAndDigests)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // openssl, the python server and the updater are child processes
    UpdateServer server;
    ASSERT_TRUE(server.ok()) << server.Problem().toStdString();
    const QString d = server.Path();
    const QByteArray data = "[a.txt]\ntopath=\nsize=1\n";
    Touch(d + "/data.ini", data);
    bool ok = false;
    UpdateServer::Run("openssl", {"pkeyutl", "-sign", "-inkey", d + "/key.pem", "-rawin", "-in", d + "/data.ini",
                                  "-out", d + "/data.sig"}, &ok);
    ASSERT_TRUE(ok);
    QByteArray sig;
    ASSERT_TRUE(qx::ReadWholeFile(d + "/data.sig", sig));
    // An Ed25519 signature is 64 bytes long; the 63 byte one below is refused for its length.
    ASSERT_EQ(sig.size(), 64);

    const QString key = server.PublicKeyPem();
    EXPECT_TRUE(qx::IsUsableUpdateKey(key));
    EXPECT_TRUE(qx::VerifyEd25519(data, sig, key));
    EXPECT_FALSE(qx::VerifyEd25519(data + " ", sig, key));
    EXPECT_FALSE(qx::VerifyEd25519(data, sig.left(63), key));
    QByteArray flipped = sig;
    // One changed bit, with the length still right, has to be enough for a refusal.
    flipped[5] = char(flipped[5] ^ 1);
    EXPECT_FALSE(qx::VerifyEd25519(data, flipped, key));
    // A second fixture makes its own key pair: a well-formed key, but not the one that signed
    // `data`.
    UpdateServer other;
    EXPECT_FALSE(qx::VerifyEd25519(data, sig, other.PublicKeyPem()));
    EXPECT_FALSE(qx::IsUsableUpdateKey(QString()));
    EXPECT_FALSE(qx::IsUsableUpdateKey(QStringLiteral("not a key")));

    // sha256sum prints the digest, spaces and the file name; the part before the first space is
    // the digest.
    const QString sum = UpdateServer::Run("sha256sum", {d + "/data.ini"}).section(u' ', 0, 0);
    EXPECT_EQ(qx::Sha256Hex(data), sum);
    EXPECT_EQ(qx::FileSha256Hex(d + "/data.ini"), sum);
    EXPECT_TRUE(qx::IsSha256Hex(sum));
    // Only the lower case spelling is accepted, the one Sha256Hex and sha256sum both write, so
    // digests can be compared as plain text.
    EXPECT_FALSE(qx::IsSha256Hex(sum.toUpper()));
}

// Each case starts from a key file that would be read and spoils one thing, so the reason reported
// can come from that change alone.
TEST(UpdateTrust, ADistributionKeyFileCountsOnlyWhenNoOneButItsOwnerCanChangeIt)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // openssl makes the key in a child process
    UpdateServer keys;
    ASSERT_TRUE(keys.ok());
    QByteArray pem;
    ASSERT_TRUE(qx::ReadWholeFile(keys.PublicKeyPath(), pem));
    QTemporaryDir dir;
    const QString trusted = dir.path() + "/share";
    const QString file = trusted + "/quorvex/update-key.pem";
    qx::TrustedKeyFileRules rules;
    // The program's own rules ask for root's files, which a test cannot count on making. The rules
    // here name the current user and a temporary folder, so the same checks run without root.
    rules.owner = unsigned(::geteuid());
    rules.under = {trusted};

    struct Case {
        const char *what;
        // Empty for the good case, so it is tested before the call below; calling an empty
        // std::function throws.
        std::function<void()> arrange;
        const char *reason; // nullptr: the key is read
    } cases[] = {
        {"a file only its owner can change", {}, nullptr},
        {"group may write the file", [&] { ::chmod(QFile::encodeName(file), 0664); }, "writable by group or others"},
        {"others may write its folder", [&] { ::chmod(QFile::encodeName(trusted + "/quorvex"), 0757); },
         "writable by group or others"},
        {"another owner", [&] { rules.owner = unsigned(::geteuid()) + 1; }, "not owned"},
        {"a link to the key", [&] {
             // The key keeps its owner, its mode and its place under the allowed folder, and a
             // symbolic link takes its old name. What the link leads to is fine, so the link
             // itself has to be the reason.
             QFile::rename(file, trusted + "/key.pem");
             QFile::link(trusted + "/key.pem", file);
         }, "a link"},
        {"no key inside", [&] { Touch(file, "not a key"); ::chmod(QFile::encodeName(file), 0644); }, "no Ed25519"},
        {"outside the trusted folders", [&] { rules.under = {dir.path() + "/elsewhere"}; }, "trusted folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts over, since a case may leave a link, other bytes or other modes behind. The modes
        // are then set by hand because the umask would otherwise decide them.
        QDir(trusted).removeRecursively();
        Touch(file, pem);
        ::chmod(QFile::encodeName(file), 0644);
        ::chmod(QFile::encodeName(trusted + "/quorvex"), 0755);
        ::chmod(QFile::encodeName(trusted), 0755);
        // The cases change `rules` through a reference, so the values of the case before are put
        // back.
        rules.owner = unsigned(::geteuid());
        rules.under = {trusted};
        if (c.arrange)
            c.arrange();
        QString why;
        const QString key = qx::ReadTrustedKeyFile(file, rules, &why);
        if (!c.reason) {
            EXPECT_TRUE(qx::IsUsableUpdateKey(key)) << why.toStdString();
            EXPECT_TRUE(why.isEmpty());
        } else {
            EXPECT_TRUE(key.isEmpty());
            EXPECT_TRUE(why.contains(c.reason)) << why.toStdString();
        }
    }
    // The program's own rules: root's files under /etc and /usr/share only; this folder is neither.
    QString why;
    // The last case changed only the rules, so a good key with good modes is still on disk and its
    // place is the one thing left to refuse.
    EXPECT_TRUE(qx::ReadTrustedKeyFile(file, {}, &why).isEmpty());
    EXPECT_TRUE(why.contains("trusted folder")) << why.toStdString();
}

TEST(UpdateTrust, AKeyPlantedInTheSettingsFileIsNeverTrusted)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // openssl, the python server and the updater are child processes
    UpdateServer server;
    ASSERT_TRUE(server.ok());
    server.AddFile("a.txt", "", "alpha");
    ASSERT_TRUE(server.Publish());
    // The user's own settings file names the server and, as the key, the one the index is signed with.
    QString planted = server.PublicKeyPem();
    // Drops the BEGIN and END lines and all white space. What is left is one line of base64 that
    // fits an ini value, and the assert below shows that it is a usable key in this form. The
    // later refusal is therefore not due to an unreadable key.
    planted.remove(QRegularExpression("-----[A-Z ]+-----|\\s"));
    ASSERT_TRUE(qx::IsUsableUpdateKey(planted));
    Touch(server.Root() + "dataparam.ini",
          ("[Endpoints]\nUpdateServer=" + server.Url() + "\nUpdatePublicKey=" + planted + "\n").toUtf8());
    qx::TSettingsStore store(server.Root() + "dataparam.ini");
    store.LoadAll();
    // The instance is a bare pointer to a local store. It is set just for the Current() call and
    // cleared before any check, so it does not outlive the store.
    qx::TSettingsStore::SetInstance(&store);
    qx::TUpdateConfig config = qx::TUpdateConfig::Current();
    qx::TSettingsStore::SetInstance(nullptr);
    EXPECT_EQ(config.server, server.Url()); // where updates come from is the user's to say
    EXPECT_EQ(config.key, qx::UpdatePublicKey());
    EXPECT_NE(config.key, planted);
    // Points the run at the fixture's folders, so that whatever it writes lands in the temporary
    // root.
    config.root = server.Root();
    config.exeDir = server.ExeDir();

    // Refused with the reason: the program's own key is missing, or the index is not signed with it.
    const QString refusal = config.key.isEmpty() ? qx::str::upd_unavailable.Text() : qx::str::upd_bad_signature.Text();
    TUpdateCheckerClass checker(config);
    EXPECT_FALSE(checker.CheckUpdates());
    EXPECT_EQ(checker.Error, refusal);
    RecordingSink sink;
    RunLoader(config, sink);
    EXPECT_FALSE(sink.allowed);
    EXPECT_TRUE(sink.HasError(refusal)) << sink.Dump().toStdString();
    EXPECT_FALSE(QFileInfo::exists(server.Root() + "projects/update/donwload/a.txt"));
    // -1 is the answer while no release has been installed.
    EXPECT_EQ(qx::InstalledSerial(server.Root()), -1);
}

TEST(UpdateIndex, TargetsStayInsideTheDataRoot)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/root/";
    // The executable's folder lies inside the data root here, so the "bin/" case must be refused
    // for being that folder and not for leaving the root.
    const QString exe = dir.path() + "/root/bin";
    QDir().mkpath(exe);
    QDir().mkpath(dir.path() + "/outside");
    // The path `escape/x` has no ".." in it and looks like one inside the root; only following the
    // link shows that it leads to `outside`.
    QFile::link(dir.path() + "/outside", root + "escape");
    // An empty `expected` means refused. Backslashes count as separators: `projects\list\` with
    // `b.ini` gives `projects/list/b.ini` under the root. "projects/../../" steps back to the root
    // and then above it.
    struct Case {
        const char *topath, *name;
        QString expected;
    } cases[] = {
        {"", "a.txt", root + "a.txt"},
        {"projects\\list\\", "b.ini", root + "projects/list/b.ini"},
        {"projects/new/", "c.ini", root + "projects/new/c.ini"},
        {"/etc/", "passwd", QString()},
        {"..\\..\\", "x", QString()},
        {"projects/../../", "x", QString()},
        {"C:\\Windows\\", "x", QString()},
        {"escape/", "x", QString()},  // a link out of the root
        {"bin/", "quorvex", QString()}, // the executable's folder
        {"", "../x", QString()},
        {"", "..", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qx::ResolveUpdateTarget(root, exe, c.topath, c.name), c.expected) << c.topath << " " << c.name;
}

TEST(UpdateIndex, DatesDescriptionAndHelpers)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 4, 9));
    EXPECT_EQ(qx::WriteUpdateFileDate(t), "05.03.2024 07:04:09");
    EXPECT_EQ(qx::ReadUpdateFileDate("05.03.2024 07:04:09"), t);
    EXPECT_FALSE(qx::ReadUpdateFileDate("2024-03-05").isValid());
    // The text has the right shape, but February has no 31st, so the numbers are checked as well
    // as the form.
    EXPECT_FALSE(qx::ReadUpdateFileDate("31.02.2024 00:00:00").isValid());

    // Two elements, so that the first one has to be chosen, and a line break inside it that must
    // survive.
    const QString answer = "[a]\n;<description><b>New</b>\nlines</description><description>2</description>";
    EXPECT_EQ(qx::GetTextDescription(answer, int(answer.size())), "<b>New</b>\nlines");
    // The opening tag ends after 4 + 1 + 13 = 18 characters, so a length of 20 stops two
    // characters into the text. Without the closing tag in reach there is no description.
    EXPECT_EQ(qx::GetTextDescription(answer, 20), QString());
    EXPECT_EQ(qx::GetTextDescription("no element", 10), QString());

    // An expected size of 0 gives 0 instead of a division by zero, and 20 of 10 stops at 100.
    // Halves go to the even neighbour: 1 of 200 is 0.5 and gives 0, 1 of 8 is 12.5 and gives 12, 3
    // of 8 is 37.5 and gives 38.
    struct P {
        int64_t bytes, expected;
        int percent;
    } percents[] = {{0, 0, 0}, {5, 0, 0}, {0, 10, 0}, {1, 200, 0}, {1, 8, 12}, {3, 8, 38}, {10, 10, 100}, {20, 10, 100}};
    for (const P &p : percents)
        EXPECT_EQ(qx::UpdatePercent(p.bytes, p.expected), p.percent) << p.bytes << "/" << p.expected;
    // 2048 bytes are 2 KB, and in half a second that makes 4 KB/s. A time of zero gives 0 and no
    // division.
    EXPECT_DOUBLE_EQ(qx::UpdateSpeedKb(2048, 0.5), 4.0);
    EXPECT_DOUBLE_EQ(qx::UpdateSpeedKb(2048, 0), 0.0);
    EXPECT_EQ(qx::UpdateSpeedText(12.5), QString::fromUtf8("Скорость: 12.50 КБ/с"));
    EXPECT_EQ(qx::UpdateSpeedText(0), QString::fromUtf8("Скорость: 0.00 КБ/с"));
}

// Which files a check and a listing find against the local copies.
TEST(UpdateCheck, ComparisonTable)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // openssl, the python server and the updater are child processes
    UpdateServer server;
    ASSERT_TRUE(server.ok()) << server.Problem().toStdString();
    const QString root = server.Root();
    const QDateTime old = QDateTime::currentDateTime().addDays(-10);
    const QDateTime recent = QDateTime::currentDateTime().addDays(-1);
    // Same date, same size: nothing to do.
    Touch(root + "same.txt", Bytes(5, 's'), recent);
    // The index dates the file ten days ago and the local copy is one day old: a newer local file
    // of equal size is up to date.
    server.AddFile("same.txt", "", Bytes(5, 's'), {}, old);
    // "-1" and an absent topath: skipped whatever the local state.
    server.AddFile("skipped.txt", "-1", Bytes(3, 'k'));
    // The value "-" makes AddFile drop the key from the section, while "-1" above is written into
    // the index as a value.
    server.AddFile("absent.txt", "", Bytes(3, 'a'), {{"topath", "-"}});
    ASSERT_TRUE(server.Publish());

    TUpdateCheckerClass checker(server.Config());
    EXPECT_FALSE(checker.CheckUpdates()) << qPrintable(checker.Error);
    EXPECT_TRUE(checker.Error.isEmpty()) << qPrintable(checker.Error);
    // A check that got its answer leaves this file even when it found nothing to update.
    EXPECT_TRUE(QFileInfo::exists(root + "projects/update/spdate.ini"));

    // Local newer than the index but of another size; missing with its folder; server size 0.
    Touch(root + "newer.txt", Bytes(7, 'n'), QDateTime::currentDateTime());
    // 7 bytes here against 4 on the server: the size alone asks for the file, although the local
    // copy is the newer one.
    server.AddFile("newer.txt", "", Bytes(4, 'n'), {}, old);
    server.AddFile("deep.txt", "projects\\fresh\\sub\\", Bytes(6, 'd'));
    Touch(root + "zero.txt", Bytes(9, 'z'), recent);
    // A server size of 0 is a real size and not a missing one, so the 9 local bytes differ from
    // it.
    server.AddFile("zero.txt", "", QByteArray(), {}, old);
    server.SetDescription("<p>What is new</p>");
    ASSERT_TRUE(server.Publish());

    // The same checker is asked again and must fetch the index anew, since its first answer was
    // "no update".
    EXPECT_TRUE(checker.CheckUpdates()) << qPrintable(checker.Error);
    // This is the date of `newer.txt`, the first outdated entry; `deep.txt` carries one of a day
    // ago.
    EXPECT_EQ(checker.DateText, qx::WriteUpdateFileDate(old));
    EXPECT_EQ(checker.Description, "<p>What is new</p>");

    TUpdateFilesList list(server.Config());
    list.GetDownLoadedFilesList();
    ASSERT_TRUE(list.Error.isEmpty()) << qPrintable(list.Error);
    QStringList names;
    for (int i = 0; i < list.GetCount(); ++i)
        names << list.GetItem(i)->Name;
    // In the order of the index, without the file that matches and the two that are skipped.
    EXPECT_EQ(names, QStringList({"newer.txt", "deep.txt", "zero.txt"}));
    // The listing itself makes the missing target folder, before anything is downloaded.
    EXPECT_TRUE(QFileInfo(root + "projects/fresh/sub").isDir());
    EXPECT_EQ(list.GetItem(1)->Path, root + "projects/fresh/sub/deep.txt");
    EXPECT_EQ(list.GetItem(1)->Size, 6.0);
}

TEST(UpdateRun, StagesVerifiedFilesAndTheUpdaterPutsThemInPlace)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // openssl, the python server and the updater are child processes
    UpdateServer server;
    ASSERT_TRUE(server.ok()) << server.Problem().toStdString();
    const QString root = server.Root();
    // A fixed time in whole seconds, as the index format holds no fractions, so text and file time
    // can be compared exactly below.
    const QDateTime when(QDate(2024, 5, 6), QTime(10, 20, 30));
    server.AddFile("a.txt", "", "alpha", {}, when);
    server.AddFile("b b.ini", "projects\\list\\", "beta\nbeta", {}, when);
    server.AddFile("same.txt", "", "same", {}, QDateTime::currentDateTime().addDays(-30));
    // Written just now, while the index dates it 30 days ago with the same size, so the run has to
    // leave it out.
    Touch(root + "same.txt", "same");
    ASSERT_TRUE(server.Publish());

    RecordingSink sink;
    RunLoader(server.Config(), sink);
    ASSERT_TRUE(sink.allowed) << qPrintable(sink.Dump());
    EXPECT_TRUE(sink.error.isEmpty());
    // With two files fetched, the overall progress ends at position 1 of a maximum of 1.
    EXPECT_EQ(sink.lastFull, std::make_pair(1, 1));

    const QString dl = root + "projects/update/donwload/";
    // The signature is not kept beside the staged files, and `same.txt` was not fetched.
    EXPECT_EQ(FilesUnder(dl), QStringList({"a.txt", "b b.ini", "index.ini"}));
    const QString sums = UpdateServer::Run("sha256sum", {dl + "a.txt", dl + "b b.ini"});
    EXPECT_TRUE(sums.contains(qx::Sha256Hex("alpha")));
    EXPECT_TRUE(sums.contains(qx::Sha256Hex("beta\nbeta")));
    TMemIniFile index(dl + "index.ini");
    // This index is the loader's own and not a copy of the server's: the `topath` of
    // `projects\list\` has become a full target path under `tofile`, which is what the updater
    // reads.
    EXPECT_EQ(index.ReadString("b b.ini", "tofile", ""), root + "projects/list/b b.ini");
    EXPECT_EQ(index.ReadString("b b.ini", "filedate", ""), "06.05.2024 10:20:30");
    EXPECT_EQ(index.ReadString("a.txt", "sha256", ""), qx::Sha256Hex("alpha"));
    EXPECT_DOUBLE_EQ(index.ReadFloat("a.txt", "size", 0), 5.0);
    EXPECT_FALSE(index.SectionExists("same.txt"));

    // The updater, in the data root, with no arguments.
    QProcess fennup;
    // Has to be set before start(). No path is passed, so this folder is what leads the updater to
    // the data root.
    fennup.setWorkingDirectory(root);
    fennup.start(QStringLiteral(QX_FENNUP), {});
    ASSERT_TRUE(fennup.waitForFinished(120000));
    EXPECT_EQ(fennup.exitCode(), 0) << fennup.readAllStandardError().constData();
    QByteArray placed;
    ASSERT_TRUE(qx::ReadWholeFile(root + "projects/list/b b.ini", placed));
    EXPECT_EQ(placed, "beta\nbeta");
    // The placed file carries the date from the index and not the time of placing.
    EXPECT_EQ(QFileInfo(root + "a.txt").lastModified(), when);
    // A finished placement removes the staged files and the download index, so a later start finds
    // nothing to place again.
    EXPECT_TRUE(FilesUnder(dl).isEmpty());
}

// The download index is written by hand, without a loader, so the refusals come from the updater's
// own checks of target and digest.
TEST(UpdateRun, TheUpdaterRefusesWhatDoesNotVerify)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/root/";
    const QString dl = root + "projects/update/donwload/";
    QDir().mkpath(dl);
    QDir().mkpath(dir.path() + "/outside");
    struct Case {
        const char *what;
        QString tofile;
        QByteArray staged;
        QString sha;
    } cases[] = {
        {"outside the root", dir.path() + "/outside/x", "data", qx::Sha256Hex("data")},
        {"relative target", "x", "data", qx::Sha256Hex("data")},
        {"into the update folder", root + "projects/update/x", "data", qx::Sha256Hex("data")},
        {"changed after the download", root + "x", "evil", qx::Sha256Hex("data")},
    };
    for (const Case &c : cases) {
        // A refused run leaves its staged file and index behind, so both are written again for
        // each case.
        Touch(dl + "x", c.staged);
        TMemIniFile ini;
        ini.WriteString("index", "serial", "1");
        ini.WriteString("x", "tofile", c.tofile);
        // "data" and "evil" are both 4 bytes long, so in the last case the size agrees and only
        // the digest tells them apart.
        ini.WriteString("x", "size", "4");
        ini.WriteString("x", "sha256", c.sha);
        ASSERT_TRUE(qx::SaveFileAtomic(dl + "index.ini", ini.ToBytes()));
        QStringList log;
        EXPECT_FALSE(qx::ApplyStagedUpdate(root, &log)) << c.what;
        EXPECT_FALSE(QFileInfo::exists(root + "x")) << c.what;
        EXPECT_TRUE(FilesUnder(dir.path() + "/outside").isEmpty()) << c.what;
        // Unlike a finished placement, a refused one leaves the download index where it was.
        EXPECT_TRUE(QFileInfo::exists(dl + "index.ini")) << c.what;
    }
}

TEST(UpdateRun, AFailedPlacementLeavesTheOldReleaseAndARunAfterItFinishes)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/root/";
    const QString dl = root + "projects/update/donwload/";
    Touch(root + "a.txt", "old a");
    Touch(root + "sub.txt", "old sub");
    // Writes the staged file and adds its section to `ini`. The index reaches the disk only when
    // the caller saves `ini`, after its last stage() call.
    const auto stage = [&](const QString &name, const QString &target, const QByteArray &data, TMemIniFile &ini) {
        Touch(dl + name, data);
        ini.WriteString(name, "tofile", target);
        ini.WriteString(name, "size", QString::number(data.size()));
        ini.WriteString(name, "sha256", qx::Sha256Hex(data));
    };
    TMemIniFile ini;
    ini.WriteString("index", "serial", "1");
    stage("a.txt", root + "a.txt", "new a", ini);
    stage("b.txt", root + "sub.txt/b.txt", "new b", ini); // its folder is a file: it cannot be placed
    ASSERT_TRUE(qx::SaveFileAtomic(dl + "index.ini", ini.ToBytes()));
    QStringList log;
    EXPECT_FALSE(qx::ApplyStagedUpdate(root, &log));
    QByteArray a;
    // `a.txt` could be placed by itself, but a release goes in as a whole, so the failure of
    // `b.txt` has to leave the old bytes here.
    ASSERT_TRUE(qx::ReadWholeFile(root + "a.txt", a));
    EXPECT_EQ(a, "old a") << qPrintable(log.join('\n'));
    // The cause must be the system's own text for the failed call. "Unknown error" would mean that
    // the error number was lost on the way to the log.
    EXPECT_TRUE(log.join('\n').contains("b.txt: Not a directory")) << qPrintable(log.join('\n'));
    EXPECT_FALSE(log.join('\n').contains("Unknown error"));
    // The whole tree is compared, so a forgotten journal or a half-written file beside a target
    // would show. `installed.ini` is absent too, as no release was completed.
    EXPECT_EQ(FilesUnder(root), QStringList({"a.txt", "projects/update/donwload/a.txt",
                                             "projects/update/donwload/b.txt", "projects/update/donwload/index.ini",
                                             "sub.txt"}));

    // The cause mended, a second run places both.
    QFile::remove(root + "sub.txt");
    log.clear();
    EXPECT_TRUE(qx::ApplyStagedUpdate(root, &log)) << qPrintable(log.join('\n'));
    ASSERT_TRUE(qx::ReadWholeFile(root + "a.txt", a));
    EXPECT_EQ(a, "new a");
    // Now the download folder is empty and `installed.ini` records the serial.
    EXPECT_EQ(FilesUnder(root), QStringList({"a.txt", "projects/update/installed.ini", "sub.txt/b.txt"}));

    // A run cut short after it placed a file and removed its staged copy: the next run takes the placed
    // file as done and finishes the rest.
    TMemIniFile again;
    // Higher than the serial 1 just installed; with an equal one the unplaced `c.txt` would be
    // refused.
    again.WriteString("index", "serial", "2");
    stage("a.txt", root + "a.txt", "newer a", again);
    stage("c.txt", root + "c.txt", "new c", again);
    ASSERT_TRUE(qx::SaveFileAtomic(dl + "index.ini", again.ToBytes()));
    // Replays the cut by hand: the target already holds the new bytes and the staged copy goes.
    // The digest in the index is what lets the updater see that this file is done.
    Touch(root + "a.txt", "newer a");
    QFile::remove(dl + "a.txt");
    log.clear();
    EXPECT_TRUE(qx::ApplyStagedUpdate(root, &log)) << qPrintable(log.join('\n'));
    EXPECT_EQ(FilesUnder(root), QStringList({"a.txt", "c.txt", "projects/update/installed.ini", "sub.txt/b.txt"}));
}

// A validly signed older index, served again, brings no old file back; the index of the release in place
// offers nothing; the updater refuses an older download index and takes an equal one only to finish.
TEST(UpdateRun, AReplayedOlderIndexNeverReplacesANewerRelease)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // openssl, the python server and the updater are child processes
    UpdateServer server;
    ASSERT_TRUE(server.ok()) << server.Problem().toStdString();
    const QString root = server.Root();
    const QString served = server.Path() + "/srv/quorvex/update/";
    const auto install = [&] {
        // A new sink for each run, so that an `allowed` from the first install cannot pass for the
        // second.
        RecordingSink sink;
        RunLoader(server.Config(), sink);
        EXPECT_TRUE(sink.allowed) << qPrintable(sink.Dump());
        QStringList log;
        EXPECT_TRUE(qx::ApplyStagedUpdate(root, &log)) << qPrintable(log.join('\n'));
    };
    const auto content = [&] {
        QByteArray a;
        EXPECT_TRUE(qx::ReadWholeFile(root + "a.txt", a));
        return a;
    };
    // Publishes a release of a.txt and installs it; answers the signed index and its signature.
    const auto release = [&](const QByteArray &a) {
        // Without this the sections of both releases would pile up in one index.
        server.ClearIndex();
        server.AddFile("a.txt", "", a);
        EXPECT_TRUE(server.Publish());
        std::pair<QByteArray, QByteArray> signedIndex;
        // Read back before the next Publish writes over both files; these bytes are what is served
        // again later.
        EXPECT_TRUE(qx::ReadWholeFile(served + "index.ini", signedIndex.first));
        EXPECT_TRUE(qx::ReadWholeFile(served + "index.ini.sig", signedIndex.second));
        install();
        return signedIndex;
    };
    EXPECT_EQ(qx::InstalledSerial(root), -1);
    const auto [oldIndex, oldSignature] = release("old a");
    EXPECT_EQ(qx::InstalledSerial(root), 1);
    // "old a" has 5 bytes and "newer a" has 7, so the second release is fetched for its size
    // although both files are dated a day ago.
    const auto [newIndex, newSignature] = release("newer a");
    EXPECT_EQ(qx::InstalledSerial(root), 2);
    EXPECT_EQ(content(), "newer a");

    // The first release's index and file served again.
    server.WriteFile("index.ini", oldIndex);
    // The old signature fits the old index, and the served file fits both. Nothing but the serial
    // is left to refuse.
    server.WriteFile("index.ini.sig", oldSignature);
    server.WriteFile("files/a.txt", "old a");
    // The first number is the serial offered and the second the one installed.
    const QString older = qx::Format(qx::str::upd_older_index, {qx::FormatArg::fromStr("1"), qx::FormatArg::fromStr("2")});
    TUpdateCheckerClass checker(server.Config());
    EXPECT_FALSE(checker.CheckUpdates());
    EXPECT_EQ(checker.Error, older);
    RecordingSink sink;
    RunLoader(server.Config(), sink);
    EXPECT_FALSE(sink.allowed);
    EXPECT_TRUE(sink.HasError(older)) << qPrintable(sink.Dump());
    EXPECT_EQ(content(), "newer a");

    // The index of the release in place: nothing to fetch, even for a file changed here since.
    server.WriteFile("index.ini", newIndex);
    server.WriteFile("index.ini.sig", newSignature);
    server.WriteFile("files/a.txt", "newer a");
    // 12 bytes against the 7 in the index would normally mean a fetch, but an index whose serial
    // equals the installed one offers nothing.
    Touch(root + "a.txt", "changed here");
    // The same checker as above, so this also shows that its earlier error does not stay.
    EXPECT_FALSE(checker.CheckUpdates());
    EXPECT_TRUE(checker.Error.isEmpty()) << qPrintable(checker.Error);
    TUpdateFilesList list(server.Config());
    list.GetDownLoadedFilesList();
    EXPECT_TRUE(list.Error.isEmpty()) << qPrintable(list.Error);
    EXPECT_EQ(list.GetCount(), 0);

    // The updater on a download index left behind: older refused, equal only when all is placed.
    const QString dl = root + "projects/update/donwload/";
    // Sets up one of two states for a 5 byte "new a". Placed: the target holds it and the staged
    // copy is gone, as after a cut run. Not placed: the copy still waits and the target holds
    // other bytes.
    const auto stage = [&](const char *serial, bool placed) {
        TMemIniFile ini;
        ini.WriteString("index", "serial", serial);
        ini.WriteString("a.txt", "tofile", root + "a.txt");
        ini.WriteString("a.txt", "size", "5");
        ini.WriteString("a.txt", "sha256", qx::Sha256Hex("new a"));
        EXPECT_TRUE(qx::SaveFileAtomic(dl + "index.ini", ini.ToBytes()));
        if (placed)
            QFile::remove(dl + "a.txt");
        else
            Touch(dl + "a.txt", "new a");
        Touch(root + "a.txt", placed ? "new a" : "newer a");
    };
    // For the installed serial 2, an older index is refused even when its file is in place. An
    // equal one is taken only when nothing is left to place, and an empty serial is refused
    // outright.
    struct Case {
        const char *serial;
        bool placed;
        bool applies;
        const char *logged;
    } cases[] = {
        {"1", false, false, "refused: serial 1 is older than the installed 2"},
        {"1", true, false, "refused: serial 1 is older than the installed 2"},
        {"2", false, false, "refused: serial 2 is installed already: a.txt"},
        {"2", true, true, "placed before: "},
        {"", false, false, "refused: the index has no serial"},
    };
    for (const Case &c : cases) {
        stage(c.serial, c.placed);
        QStringList log;
        EXPECT_EQ(qx::ApplyStagedUpdate(root, &log), c.applies) << c.serial << c.placed;
        EXPECT_TRUE(log.join('\n').contains(c.logged)) << qPrintable(log.join('\n'));
        EXPECT_EQ(content(), c.placed ? "new a" : "newer a") << c.serial << c.placed;
        // The index goes when the run is accepted and stays when it is refused. The installed
        // serial is 2 either way, since the one accepted case carries the same number.
        EXPECT_EQ(QFileInfo::exists(dl + "index.ini"), !c.applies);
        EXPECT_EQ(qx::InstalledSerial(root), 2);
    }
}

// Each bad input: a clear level-1 line, nothing outside the data root, no updater start.
TEST(UpdateRun, BadInputsNeverLetTheUpdaterStart)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // openssl, the python server and the updater are child processes
    struct Case {
        const char *what;
        std::function<void(UpdateServer &)> prepare;
        QString expected; // part of the level-1 text
        // Set for the one case where a good file comes before the bad one.
        bool staged;      // the first good file may be staged
    };
    const QString sig = qx::str::upd_bad_signature;
    // The message names the entry at fault by its section in brackets; for a bad serial that
    // section is `index`.
    auto badEntry = [](const QString &name) { return QStringLiteral("[") + name + QStringLiteral("]"); };
    // Each case breaks one rule. "bbbb" keeps the 4 bytes of "aaaa", so only the digest can catch
    // it, while "aaaaa" is one byte too long. The `../x` section is added raw because AddFile
    // would also write a file by that name. Publish may fail to sign without a word here, but the
    // expected text then does not appear and the case fails.
    const Case cases[] = {
        {"no signature", [](UpdateServer &s) { s.AddFile("a.txt", "", "a"); (void)s.Publish(); s.RemoveFile("index.ini.sig"); },
         QString(qx::str::upd_no_signature).section(u':', 0, 0), false},
        {"wrong signature", [](UpdateServer &s) { s.AddFile("a.txt", "", "a"); (void)s.Publish(); s.WriteFile("index.ini.sig", QByteArray(64, 'x')); },
         sig, false},
        {"index edited after signing", [](UpdateServer &s) { s.AddFile("a.txt", "", "a"); (void)s.Publish(true); }, sig, false},
        {"bytes differ", [](UpdateServer &s) { s.AddFile("a.txt", "", "aaaa"); (void)s.Publish(); s.WriteFile("files/a.txt", "bbbb"); },
         "[a.txt]", false},
        {"size differs", [](UpdateServer &s) { s.AddFile("a.txt", "", "aaaa"); (void)s.Publish(); s.WriteFile("files/a.txt", "aaaaa"); },
         "a.txt", false},
        {"section ../x", [](UpdateServer &s) { s.AddRawSection("[../x]\ntopath=\nsize=1\nsha256=" + qx::Sha256Hex("x") + "\n"); (void)s.Publish(); },
         badEntry("../x"), false},
        {"topath /etc/", [](UpdateServer &s) { s.AddFile("passwd", "/etc/", "x"); (void)s.Publish(); }, badEntry("passwd"), false},
        {"topath ..\\..\\", [](UpdateServer &s) { s.AddFile("y", "..\\..\\", "y"); (void)s.Publish(); }, badEntry("y"), false},
        {"404 for the second file", [](UpdateServer &s) { s.AddFile("a.txt", "", "a"); s.AddFile("b.txt", "", "b"); (void)s.Publish(); s.RemoveFile("files/b.txt"); },
         "b.txt", true},
        {"terabytes", [](UpdateServer &s) { s.AddFile("big", "", "x", {{"size", "5000000000000"}}); (void)s.Publish(); }, badEntry("big"), false},
        {"unreadable filedate", [](UpdateServer &s) { s.AddFile("d.txt", "", "d", {{"filedate", "2024/13/45"}}); (void)s.Publish(); },
         badEntry("d.txt"), false},
        {"no sha256", [](UpdateServer &s) { s.AddFile("h.txt", "", "h", {{"sha256", "-"}}); (void)s.Publish(); }, badEntry("h.txt"), false},
        {"negative serial", [](UpdateServer &s) { s.SetSerial("-3"); s.AddFile("a.txt", "", "a"); (void)s.Publish(); }, badEntry("index"), false},
        {"serial not a number", [](UpdateServer &s) { s.SetSerial("7b"); s.AddFile("a.txt", "", "a"); (void)s.Publish(); }, badEntry("index"), false},
    };
    for (const Case &c : cases) {
        // A new server for each case brings a new root, key and serial, so nothing staged or
        // installed by one case can help or hide the next.
        UpdateServer server;
        ASSERT_TRUE(server.ok()) << server.Problem().toStdString();
        c.prepare(server);
        RecordingSink sink;
        RunLoader(server.Config(), sink);
        EXPECT_FALSE(sink.allowed) << c.what;
        EXPECT_TRUE(sink.HasError(c.expected)) << c.what << "\n" << qPrintable(sink.Dump());
        EXPECT_TRUE(FilesUnder(server.Outside()).isEmpty()) << c.what;
        // What was verified before the failure may stay, as `a.txt` does when `b.txt` is missing.
        // That is harmless to the result because `allowed` stays false, and it alone decides
        // whether the updater starts.
        const QStringList staged = FilesUnder(server.Root() + "projects/update/donwload");
        if (c.staged)
            EXPECT_EQ(staged, QStringList({"a.txt", "index.ini"})) << c.what;
        else
            EXPECT_TRUE(staged.isEmpty() || staged == QStringList({"index.ini"})) << c.what << staged.join(',').toStdString();
    }
}

TEST(UpdateRun, NoKeyOrNoServerMeansNoUpdate)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // openssl, the python server and the updater are child processes
    UpdateServer server;
    ASSERT_TRUE(server.ok()) << server.Problem().toStdString();
    server.AddFile("a.txt", "", "a");
    ASSERT_TRUE(server.Publish());
    qx::TUpdateConfig noKey = server.Config();
    // The server is up and its index properly signed, so the missing key is the only reason to
    // refuse.
    noKey.key.clear();
    TUpdateCheckerClass checker(noKey);
    EXPECT_FALSE(checker.CheckUpdates());
    EXPECT_EQ(checker.Error, QString(qx::str::upd_unavailable));
    qx::TUpdateConfig noServer = server.Config();
    noServer.server.clear();
    TUpdateCheckerClass checker2(noServer);
    EXPECT_FALSE(checker2.CheckUpdates());
    EXPECT_FALSE(checker2.Error.isEmpty());
    // A check that goes through writes this file, so its absence shows that both ended before that
    // point.
    EXPECT_FALSE(QFileInfo::exists(server.Root() + "projects/update/spdate.ini"));
}

TEST(UpdateRun, CancelEndsAStalledTransferAtOnce)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // openssl, the python server and the updater are child processes
    UpdateServer server;
    ASSERT_TRUE(server.ok()) << server.Problem().toStdString();
    server.AddFile("stall.bin", "", Bytes(1000000, 'x'));
    ASSERT_TRUE(server.Publish());
    // `lastPercent` starts at -1, so the wait below ends with the first progress report, even one
    // of 0 percent.
    RecordingSink sink;
    QObject window;
    // Done by hand because RunLoader returns only after the run, and the stop has to come in the
    // middle of it.
    auto loader = qx::MakeWorker<TUpdateLoader>(&window, &sink, server.Config());
    loader->ProcessDownLoad();
    // The transfer is under way once its first bytes were shown.
    ASSERT_TRUE(qx::test::WaitFor([&] { return sink.lastPercent >= 0; }));
    loader->DoStoped();
    ASSERT_TRUE(loader->WaitFor(120000));
    ASSERT_TRUE(sink.done);
    EXPECT_FALSE(sink.allowed);
    // The user's stop has its own text and is not reported as a failed transfer.
    EXPECT_EQ(sink.error, QString(qx::str::upd_stopped));
    // A transfer cut short must leave nothing under the final name, where it would look like a
    // finished file.
    EXPECT_FALSE(QFileInfo::exists(server.Root() + "projects/update/donwload/stall.bin"));
}

// A loopback listener that takes connections and never answers: a request to it only ends by a stop.
class SilentServer {
public:
    SilentServer()
    {
        // Non-blocking, so that Contacted can ask without waiting. The address is bound with port
        // 0, which lets the system pick a free port, and getsockname reads it back. If any step
        // fails `m_port` stays 0, which the test checks.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), len) == 0 && ::listen(m_fd, 16) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~SilentServer()
    {
        for (const int fd : m_taken)
            ::close(fd);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // True once a client connected (the connections stay open, unanswered).
    bool Contacted()
    {
        // Gives -1 at once when no client is waiting, so the call can be repeated in a polling
        // wait.
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            m_taken.push_back(fd);
        return !m_taken.empty();
    }
    // Held open until the destructor: closing one would end the client's request with an error,
    // and the test needs it to hang.
    std::vector<int> m_taken;
    int m_fd = -1;
    int m_port = 0;
};

TEST(UpdateRun, AStopIsNeverForgottenByTheRequestsThatFollowIt)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // openssl makes the key in a child process
    // Serves here for its key and folders; the address is replaced by that of the silent listener.
    UpdateServer keys;
    ASSERT_TRUE(keys.ok());
    SilentServer silent;
    ASSERT_NE(silent.m_port, 0);
    qx::TUpdateConfig config = keys.Config();
    config.server = silent.Url();

    TUpdateCheckerClass checker(config);
    // The stop comes before the request, so CheckUpdates must not reset it when it begins.
    // Otherwise it would hang on the listener. A stop is no error, hence the empty text.
    checker.Stop();
    EXPECT_FALSE(checker.CheckUpdates());
    EXPECT_TRUE(checker.Error.isEmpty()) << qPrintable(checker.Error);
    TUpdateFilesList list(config);
    list.Stop();
    list.GetDownLoadedFilesList();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.Error.isEmpty()) << qPrintable(list.Error);
    // The stop of a run reaches the parts it makes afterwards.
    std::stop_source run;
    run.request_stop();
    TUpdateCheckerClass part(config, run.get_token());
    EXPECT_FALSE(part.CheckUpdates());
    EXPECT_TRUE(part.Error.isEmpty()) << qPrintable(part.Error);
    // A connection made by any of the three would still be waiting in the listen queue, so one
    // look here covers them all. It also means that the next contact is the loader's.
    EXPECT_FALSE(silent.Contacted());

    // A cancel while the loader waits for the server ends the run at once.
    RecordingSink sink;
    QObject window;
    auto loader = qx::MakeWorker<TUpdateLoader>(&window, &sink, config);
    loader->ProcessDownLoad();
    // The client is connected and waits for an answer that will not come, so the stop has to
    // interrupt the wait itself.
    ASSERT_TRUE(qx::test::WaitFor([&] { return silent.Contacted(); }));
    loader->DoStoped();
    ASSERT_TRUE(loader->WaitFor(120000));
    EXPECT_EQ(sink.error, QString(qx::str::upd_stopped));
}

TEST(UpdateRun, AGoneWindowSeesNothing)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // openssl, the python server and the updater are child processes
    UpdateServer server;
    ASSERT_TRUE(server.ok()) << server.Problem().toStdString();
    server.AddFile("a.txt", "", "a");
    ASSERT_TRUE(server.Publish());
    RecordingSink sink;
    auto window = std::make_unique<QObject>();
    auto loader = qx::MakeWorker<TUpdateLoader>(window.get(), &sink, server.Config());
    // The window goes before the run starts, while the sink stays alive so that a stray call would
    // be recorded and not crash.
    window.reset();
    loader->ProcessDownLoad();
    ASSERT_TRUE(loader->WaitFor(120000));
    // RunLoader is of no use here, because it insists on the final report that must not arrive.
    EXPECT_FALSE(sink.done);
    EXPECT_TRUE(sink.lines.empty());
    // The run did its work all the same: a missing window silences the reports but does not change
    // the result.
    EXPECT_TRUE(loader->RunAllowed());
}

TEST(AutoCheck, ReportsAFoundUpdateOnlyToALiveWindow)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // openssl, the python server and the updater are child processes
    UpdateServer server;
    ASSERT_TRUE(server.ok()) << server.Problem().toStdString();
    server.AddFile("a.txt", "", "a", {}, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    server.SetDescription("news");
    ASSERT_TRUE(server.Publish());
    QString date, description;
    int calls = 0;
    // Shared by both checks below, so `calls` shows whether the second one reported anything.
    auto found = [&](const QString &d, const QString &text) {
        ++calls;
        date = d;
        description = text;
    };
    {
        // Declared before `check`, and alive until the report has come.
        QObject window;
        auto check = qx::MakeWorker<TAutoCheckUpdater>(&window, found, server.Config());
        check->ProcessCheck();
        ASSERT_TRUE(qx::test::WaitFor([&] { return calls == 1; }));
        EXPECT_EQ(date, "02.01.2024 03:04:05");
        EXPECT_EQ(description, "news");
    }
    {
        auto window = std::make_unique<QObject>();
        auto check = qx::MakeWorker<TAutoCheckUpdater>(window.get(), found, server.Config());
        check->ProcessCheck();
        // The check has been started by now. Nothing was installed in between, so the same update
        // is still there to be found, and only the missing window keeps `calls` at 1.
        window.reset();
        ASSERT_TRUE(check->WaitFor(120000));
        EXPECT_EQ(calls, 1);
    }
}

TEST(UpdateTool, ExitsZeroOnlyWhenEverythingVerified)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // openssl, the python server and the updater are child processes
    UpdateServer server;
    ASSERT_TRUE(server.ok()) << server.Problem().toStdString();
    server.AddFile("a.txt", "", "alpha");
    ASSERT_TRUE(server.Publish());
    // Runs the tool with the key given as the path of a PEM file, and answers its exit code. The
    // output holds the reports as level, tab, text, which the checks below search for.
    auto run = [&](QString *out) {
        QProcess p;
        p.start(QStringLiteral(QX_QXUPDATE), {"--server", server.Url(), "--key", server.PublicKeyPath(), "--root", server.Root()});
        EXPECT_TRUE(p.waitForFinished(120000));
        *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    };
    QString out;
    EXPECT_EQ(run(&out), 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("0\t") + QString(qx::str::upd_complete))) << qPrintable(out);
    // Not published again, so the signed index still describes "alpha". "alphx" has the same 5
    // bytes in length, which leaves the digest to turn the exit code to 1.
    server.WriteFile("files/a.txt", "alphx");
    EXPECT_EQ(run(&out), 1) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("1\t") + QString(qx::str::upd_not_all))) << qPrintable(out);
}
