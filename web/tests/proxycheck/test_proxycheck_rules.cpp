// The checker's rules that need no network: answer codes, result lines and files, flag scaling, the
// list's duplicates and the result reset and host replacement of an item.
#include "settings/SettingsStore.h"
#include "web/proxycheck/ProxyCheckRun.h"
#include "web/proxycheck/ProxyCheckSettings.h"
#include "web/proxycheck/ProxyCheckerList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <cerrno>
#include <cstring>

// Checks the proxy checker's rules with direct calls on small fixtures. Items come from AddServer,
// and the tests fill in the result fields by hand where a finished check would have done so. They
// then look at the line, file, picture or item state that comes out. Anything written to disk goes
// under a QTemporaryDir, which removes it when the test ends. Most rules are kept as tables of
// input and expected result, so a new case is usually one more row.
TEST(ProxyCheckRules, AnswerCodeOfAStatusLine)
{
    // 0 stands for "no code found". Repeated spaces before the code are skipped, so the 407 row
    // still parses, while "20x" gives 0 and not 20 because the whole word has to be a number.
    const struct {
        const char *line;
        int code;
    } cases[] = {{"HTTP/1.0 200 Connection established", 200},
                 {"HTTP/1.1 403 Forbidden", 403},
                 {"HTTP/1.1   407   Proxy", 407},
                 {"HTTP/1.0 20x OK", 0},
                 {"HTTP/1.0", 0},
                 {"", 0},
                 {"garbage here", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(GetAnswerCode(QString::fromLatin1(c.line)), c.code) << c.line;
}

TEST(ProxyCheckRules, ResultLinesWithAndWithoutTheSeparatorRule)
{
    TProxyCheckerList list;
    // The last argument is the proxy type. It picks the result file's name further down: 0 leads
    // to HTTP.txt and 2 to SOCKS5.txt.
    TProxyCheckerItem *bare = list.AddServer("10.0.0.1", "3128", "", "", 0);
    TProxyCheckerItem *login = list.AddServer("10.0.0.2", "1080", "u", "p", 2);
    TProxyCheckerItem *userOnly = list.AddServer("10.0.0.3", "1080", "u", "", 2);
    const QString tpl = QString::fromUtf16(qx::kDefaultProxyLineTemplate);
    EXPECT_EQ(qx::ProxyResultLine(*bare, tpl, true), "10.0.0.1:3128");
    EXPECT_EQ(qx::ProxyResultLine(*bare, tpl, false), "10.0.0.1:3128::");
    EXPECT_EQ(qx::ProxyResultLine(*login, tpl, true), "10.0.0.2:1080:u:p");
    EXPECT_EQ(qx::ProxyResultLine(*userOnly, tpl, true), "10.0.0.3:1080:u");
    // A line starting with "::" keeps its colons but the last one.
    EXPECT_EQ(qx::ProxyResultLine(*bare, "::{user}:{host}:", true), ":::10.0.0.1");
    // An empty field between spaces leaves only blanks, and these are trimmed away to an empty
    // line.
    EXPECT_EQ(qx::ProxyResultLine(*bare, "  {user}  ", true), "");

    QTemporaryDir dir;
    // The folder is passed with its closing slash and does not exist yet, so the append has to
    // create it along with the subfolder.
    const QString folder = dir.path() + "/out/";
    bare->FTested = true;
    bare->FWorks = true;
    login->FTested = true;
    // Appending the same item twice gives two lines: the file is added to, not rewritten, and
    // repeats are not filtered. Lines end in CRLF.
    EXPECT_TRUE(qx::AppendProxyResult(*bare, folder, tpl, true));
    EXPECT_TRUE(qx::AppendProxyResult(*bare, folder, tpl, true));
    // Tested but not marked as working, so this line belongs in the "wrong" folder.
    EXPECT_TRUE(qx::AppendProxyResult(*login, folder, tpl, true));
    EXPECT_TRUE(qx::AppendProxyResult(*userOnly, folder, tpl, true)); // untested: nothing
    // These folder names are matched letter for letter, so they can only change together with the
    // ones AppendProxyResult writes.
    QFile ok(folder + "succesfuly/HTTP.txt"), bad(folder + "wrong/SOCKS5.txt");
    ASSERT_TRUE(ok.open(QIODevice::ReadOnly));
    EXPECT_EQ(ok.readAll(), "10.0.0.1:3128\r\n10.0.0.1:3128\r\n");
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), "10.0.0.2:1080:u:p\r\n");
    // userOnly is also type 2, so this file would appear if an untested item were written as a
    // working one. The exact content check above covers the "wrong" folder.
    EXPECT_FALSE(QFile::exists(folder + "succesfuly/SOCKS5.txt"));
}

// A result line the file cannot take is not lost without a word: the answer names the file and the
// system's cause, and the file keeps the whole lines it had.
TEST(ProxyCheckRules, AResultFileThatCannotBeWrittenSaysWhy)
{
    TProxyCheckerList list;
    TProxyCheckerItem *item = list.AddServer("10.0.0.1", "3128", "", "", 0);
    // FWorks is not set, so the append aims at wrong/HTTP.txt, the path both cases block.
    item->FTested = true;
    const QString tpl = QString::fromUtf16(qx::kDefaultProxyLineTemplate);
    QTemporaryDir dir;
    const struct {
        const char *what;
        std::function<void(const QString &folder)> prepare;
        int cause; // the system's words for it
    } cases[] = {
        {"a full disk",
         [](const QString &folder) {
             ASSERT_TRUE(QDir().mkpath(folder + "wrong"));
             // /dev/full can be opened, but writes to it fail with ENOSPC, so the link imitates a
             // full disk. This needs a system that has that device.
             ASSERT_TRUE(QFile::link("/dev/full", folder + "wrong/HTTP.txt"));
         },
         ENOSPC},
        {"a file where the folder goes",
         [](const QString &folder) {
             // chopped(1) drops the closing slash, so "1/" becomes a plain file "1". No folder can
             // then be made below it, which gives ENOTDIR.
             QFile blocker(folder.chopped(1));
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         ENOTDIR},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QString::number(n++)) + "/";
        // The case's label decides whether the folder is made first. A label starting with "a
        // file" keeps the path free for the blocker, so rewording it changes the setup.
        if (!QString(c.what).startsWith("a file"))
            ASSERT_TRUE(QDir().mkpath(folder));
        c.prepare(folder);
        QString error;
        EXPECT_FALSE(qx::AppendProxyResult(*item, folder, tpl, true, &error));
        EXPECT_TRUE(error.contains(folder + "wrong/HTTP.txt")) << error.toStdString();
        // The expected text is taken from strerror for the same cause, so the test does not depend
        // on one fixed wording.
        EXPECT_TRUE(error.endsWith(QString::fromLocal8Bit(strerror(c.cause)))) << error.toStdString();
    }
}

TEST(ProxyCheckRules, FlagsScaleByTheLongerSide)
{
    // The longer side shrinks to the limit and the other follows: 70x40 gives 40*35/70 = 20. 20x12
    // is already within 35 and is not enlarged. 71x40 gives 19.7, which must round to 20 and not
    // be cut to 19.
    const struct {
        int w, h, size, ew, eh;
    } cases[] = {{70, 40, 35, 35, 20}, {40, 70, 35, 20, 35}, {20, 12, 35, 20, 12}, {50, 50, 35, 35, 35}, {71, 40, 35, 35, 20}};
    for (const auto &c : cases) {
        QImage src(c.w, c.h, QImage::Format_RGB32), out;
        src.fill(Qt::red);
        TProxyCheckerList::RescaleImage(src, out, c.size);
        EXPECT_EQ(out.size(), QSize(c.ew, c.eh)) << c.w << "x" << c.h;
    }
}

TEST(ProxyCheckRules, FlagFilesLoadOnlyReadablePicturesScaledTo35)
{
    QTemporaryDir dir;
    TProxyCheckerList list;
    QImage wide(70, 40, QImage::Format_RGB32), narrow(20, 10, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    narrow.fill(Qt::blue);
    // Qt writes no GIF; the reader goes by the content, so a PNG named .gif stands in for a flag.
    ASSERT_TRUE(wide.save(dir.filePath("Wide.gif"), "PNG"));
    ASSERT_TRUE(narrow.save(dir.filePath("Narrow.gif"), "PNG"));
    QFile junk(dir.filePath("Junk.gif")), text(dir.filePath("note.txt"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly) && junk.write("not a picture") > 0);
    // Closing flushes the buffered bytes, so they are on disk before the list opens the file by
    // its path.
    junk.close();
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("x") > 0);
    text.close();

    EXPECT_TRUE(list.CanDisplayPic(dir.filePath("Wide.gif")));
    // Blanks around the path are ignored. Existing is not enough to pass, as note.txt shows.
    EXPECT_TRUE(list.CanDisplayPic("  " + dir.filePath("Wide.gif") + " "));
    EXPECT_FALSE(list.CanDisplayPic(dir.filePath("Missing.gif")));
    EXPECT_FALSE(list.CanDisplayPic(dir.filePath("note.txt")));
    EXPECT_FALSE(list.CanDisplayPic(""));
    QImage bitmap;
    ASSERT_TRUE(list.LoadPictureFile(dir.filePath("Wide.gif"), bitmap, 35));
    EXPECT_EQ(bitmap.size(), QSize(35, 20));
    // The same bitmap is reused, so the size also shows that the second load replaced the first
    // picture.
    ASSERT_TRUE(list.LoadPictureFile(dir.filePath("Narrow.gif"), bitmap, 35));
    EXPECT_EQ(bitmap.size(), QSize(20, 10));
    EXPECT_FALSE(list.LoadPictureFile(dir.filePath("Junk.gif"), bitmap, 35));
}

TEST(ProxyCheckRules, DuplicatesResetAndHostReplacement)
{
    TProxyCheckerList list;
    TProxyCheckerItem *a = list.AddServer("h", "1", "u", "p", 0);
    ASSERT_TRUE(a);
    // An exact repeat is refused with a null pointer, so a caller has to test the result before
    // using it.
    EXPECT_EQ(list.AddServer("h", "1", "u", "p", 0), nullptr);
    EXPECT_NE(list.AddServer("h", "1", "u", "p", 1), nullptr); // another type
    EXPECT_NE(list.AddServer("H", "1", "u", "p", 0), nullptr); // case counts
    EXPECT_EQ(list.GetCount(), 3);
    // The refused duplicate used up no number: the three items hold 0, 1 and 2.
    EXPECT_EQ(list.Item(2)->Index, 2);

    // Untested: the IP is not known yet, nothing changes.
    a->ReplaceHostTo(0);
    EXPECT_EQ(a->FHost, "h");
    // Every result field gets a value first, so that the reset below is visible in each of them.
    a->FTested = a->FWorks = true;
    a->FIP = "192.0.2.4";
    a->FHostName = "name.example";
    a->FResponseTime = 0.5;
    a->FFlagPicture = std::make_unique<QImage>(3, 3, QImage::Format_RGB32);
    // Mode 0 puts the IP in place of the host. The results go too, because they were measured for
    // the old host; a response time of -1 means there is none.
    a->ReplaceHostTo(0);
    EXPECT_EQ(a->FHost, "192.0.2.4");
    EXPECT_FALSE(a->FTested);
    EXPECT_FALSE(a->FWorks);
    EXPECT_TRUE(a->FIP.isEmpty());
    EXPECT_EQ(a->FResponseTime, -1);
    EXPECT_FALSE(a->FFlagPicture);
    // The reset cleared this flag, and without it the next calls would change nothing.
    a->FTested = true;
    a->FHostName = "name.example";
    a->FIP = "2001:db8::1"; // not IPv4: mode 0 leaves it
    a->ReplaceHostTo(0);
    // Still tested: a replacement that does not happen must not wipe the results either.
    EXPECT_TRUE(a->FTested);
    a->ReplaceHostTo(1);
    EXPECT_EQ(a->FHost, "name.example");
    EXPECT_FALSE(a->FTested);
}

// The check target: the CONNECT test's host and port while that test is on, else the endpoint the
// settings name, else (nothing usable there) the stated default.
TEST(ProxyCheckRules, TheCheckTargetComesFromTheSettings)
{
    QTemporaryDir dir;
    // A CONNECT test without a host falls back to the endpoint, whose path and query are kept. An
    // ftp address counts as no endpoint.
    const struct {
        const char *what;
        bool connectTest;
        const char *host, *port, *endpoint;
        const char *target; // ProxyCheckTarget::Url()
    } cases[] = {
        {"the CONNECT test's host", true, "check.example", "8080", "http://other.example/", "http://check.example:8080/"},
        {"the CONNECT test without a host", true, "", "8080", "http://other.example/x?y=1", "http://other.example/x?y=1"},
        {"the endpoint", false, "check.example", "8080", "http://127.0.0.1:9/probe", "http://127.0.0.1:9/probe"},
        {"no endpoint", false, "", "80", "", qx::kProxyCheckTargetDefault},
        {"an endpoint that is no http address", false, "", "80", "ftp://files.example/", qx::kProxyCheckTargetDefault},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one ini path, so the "no endpoint" row relies on nothing being carried
        // over from the rows before it.
        qx::TSettingsStore store(dir.filePath("dataparam.ini"));
        store.SetValueOf("CheckBox39", c.connectTest ? "1" : "0");
        store.SetValueOf("Edit8", c.host);
        store.SetValueOf("Edit9", c.port);
        if (*c.endpoint)
            store.SetEndpoint(qx::kProxyCheckTargetEndpoint, c.endpoint);
        TProxyCheckerList list;
        qx::SetCheckOptions(list, store, nullptr);
        EXPECT_EQ(list.CheckTarget().Url(), c.target);
    }
    // The brackets stay around an IPv6 address, otherwise its own colons could not be told from
    // the one before the port.
    EXPECT_EQ(qx::ProxyCheckTarget::FromUrl("http://[::1]:81/")->HostPort(), "[::1]:81");
}
