// qxsitemap announce and open-with, run as the program against a data root and XDG tree of the test.
#include "sitemap/tests/lib/TestFiles.h"

#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qx::TFakeHttpService;

namespace {

// The code stays -1 when the tool does not start or end in time, so a check for any real exit code
// fails then. Empty output lines are dropped, so the indexes count only lines with text.
struct ToolRun {
    int code = -1;
    QStringList lines;
    QString err;
};

ToolRun runSitemapTool(const QTemporaryDir &home, const QStringList &args)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The data root and the user's XDG folders move into the test's folder, so the real settings
    // and desktop entries of whoever runs the test play no part. The system-wide folders are set
    // to fixed paths for the same reason.
    env.insert("QUORVEX_HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    tool.setProcessEnvironment(env);
    tool.start(QX_SITEMAP_TOOL, args);
    ToolRun run;
    if (!tool.waitForStarted(60000) || !tool.waitForFinished(120000))
        return run;
    run.code = tool.exitCode();
    run.lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

TEST(QxSitemapAnnounce, PrintsTheRobotsLineEachEnginesStateAndTheResult)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    TFakeHttpService site;
    site.routeBytes("HEAD", "/sitemap.xml.gz", TFakeHttpService::response(200, "", ""));
    site.routeBytes("GET", "~/ok.*", TFakeHttpService::response(200, "Content-Type: text/html\r\n", "Sitemap Received"));
    site.routeBytes("GET", "~/bad.*", TFakeHttpService::response(500, "Content-Type: text/html\r\n", "no"));
    QTemporaryDir home;
    // The index is written straight to the place where the tool looks for it under its data root.
    // Only Good has a success text, in lower case, against the answer's "Received".
    writeFile(home.path() + "/projects/engines/index.ini",
              "[0123456789ABCDEF0123456789ABCDEF]\nName=Good\nLink=" + site.url("/ok?s=[url_data]").toUtf8() +
                  "\nHost=good\nSucessResultStr=received\n[ABCDEF0123456789ABCDEF0123456789]\nName=Broken\nLink=" +
                  site.url("/bad?s=[url_data]").toUtf8() + "\nHost=bad\n");
    ToolRun run = runSitemapTool(home, {"announce", site.url("/"), "--kind", "1"});
    // The robots line, one line for each of the two engines in file order, and the result.
    ASSERT_EQ(run.lines.size(), 4) << run.lines.join('\n').toStdString() << run.err.toStdString();
    EXPECT_EQ(run.lines[0], "Sitemap: " + site.url("/sitemap.xml.gz"));
    // The second field is the engine's state as a number: 4 for the engine that took the sitemap,
    // 2 for the one that answered 500.
    EXPECT_TRUE(run.lines[1].startsWith("Good\t4\t")) << run.lines[1].toStdString();
    EXPECT_TRUE(run.lines[2].startsWith("Broken\t2\t")) << run.lines[2].toStdString();
    EXPECT_TRUE(run.lines[3].startsWith("result: ")) << run.lines[3].toStdString();
    // A failed engine does not change the exit code; a missing sitemap does, as the next run
    // shows.
    EXPECT_EQ(run.code, 0) << "every engine was reached";

    // No sitemap: no engine hears of it.
    const int before = site.requestCount();
    // Without --kind the tool probes /sitemap.xml, which has no route here. The engines stay at
    // state 0, and the single extra request shows that a 404 to HEAD is not asked again with GET.
    run = runSitemapTool(home, {"announce", site.url("/")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.lines.value(1).startsWith("Good\t0\t")) << run.lines.join('\n').toStdString();
    EXPECT_EQ(site.requestCount(), before + 1) << "only the probe";
    EXPECT_EQ(runSitemapTool(home, {"announce", "localhost"}).code, 1);
    // A bad option value ends with 2, apart from the 1 given for a site that cannot be announced.
    EXPECT_EQ(runSitemapTool(home, {"announce", site.url("/"), "--kind", "9"}).code, 2);
}

TEST(QxSitemapAnnounce, OpenWithListsAndStartsTheMenusEntries)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir home;
    const QString record = home.path() + "/record.txt";
    const QString script = home.path() + "/bin/record.sh";
    // The script records its argument count and first argument. It writes to a .part file and
    // renames it, so the record appears complete and the wait below cannot read half of it.
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + record.toUtf8() + ".part\"\nmv \"" +
                          record.toUtf8() + ".part\" \"" + record.toUtf8() + "\"\n");
    // writeFile creates a plain file; without the execute bit the entry could not be started.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(home.path() + "/data/applications/rec.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.toUtf8() + " %F\n");
    writeFile(home.path() + "/config/mimeapps.list", "[Default Applications]\ntext/csv=rec.desktop\n");
    // A space, a shell substitution and both kinds of quote: the name must reach the program as
    // one argument, unexpanded.
    const QString file = home.path() + "/a b $(x) 'q\".csv";
    writeFile(file, "a;b\n");

    ToolRun run = runSitemapTool(home, {"open-with", file});
    EXPECT_EQ(run.code, 0);
    ASSERT_FALSE(run.lines.isEmpty());
    EXPECT_EQ(run.lines.first(), "app: Recorder\t" + script);
    // An unknown name ends with 1 and starts nothing, so the record is still absent before the
    // real run.
    EXPECT_EQ(runSitemapTool(home, {"open-with", file, "--run", "Nobody"}).code, 1);
    EXPECT_FALSE(QFile::exists(record));
    run = runSitemapTool(home, {"open-with", file, "--run", "Recorder"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // The tool may end before the program it started has written its record, so its exit is not
    // enough.
    ASSERT_TRUE(qx::test::WaitFor([&] { return QFile::exists(record); }));
    EXPECT_EQ(readAll(record), "1\n" + file.toUtf8() + "\n");
}

} // namespace
