// qxmonitor against one loopback service: scans with 1 and 3 threads, the tables read by dbfread, pack, a
// scan ended by SIGTERM.
#include "foundation/core/ProgramVersion.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "sitemonitor/model/MonitorFiles.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/tests/params/SpawnTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs the command line tool as a child process and judges it by its exit code, its two output
// streams and the files it leaves. Every test has a fresh home folder, handed to the tool through
// QUORVEX_HOME, and state passes from one run to the next through the files there. A fake HTTP
// service answers the value requests, and the history tables are read back by a Python script
// instead of the program's own reader.
class QxMonitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // The child gets a copy of the whole system environment with the home folder set on top,
        // so it still finds its libraries and tools.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QUORVEX_HOME", m_home.path());
        QFile ini(m_home.path() + "/dataparam.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[FullSeoAnalizMonitorParams]\nSleepConnect=0\n");
        // Closing flushes the settings to disk, where a child process started later can read them.
        ini.close();
        // The Yandex citation index of sN.ru is 100+N.
        for (int i = 1; i <= 3; ++i)
            m_service.routeBody(QString("~/u\\?ver=2&url=.*s%1\\.ru.*").arg(i), "text/xml",
                                "<?xml version=\"1.0\"?><urlinfo><tcy rang=\"4\" value=\"" +
                                    QByteArray::number(100 + i) + "\"/></urlinfo>");
    }
    qx::test::SpawnResult run(const QStringList &args)
    {
        // Blocks until the child has ended, so a test may read the files it wrote right after the
        // call.
        return qx::test::SpawnAndWait(QX_MONITOR_TOOL, args, m_env);
    }
    // "host value date" per row of every history table, through python3-dbfread.
    QStringList tableRows()
    {
        // Each printed line holds the table's file name without .db, then PDATE, PVALUE and
        // PCOLUMN with spaces between, which is why callers take the value as field 2. With no
        // tables the loop prints nothing and the result is an empty list, not an error.
        const QString script =
            "import dbfread, glob, sys\n"
            "for p in sorted(glob.glob(sys.argv[1] + '/*.db')):\n"
            "    for r in dbfread.DBF(p, encoding='cp866'):\n"
            "        print(p.split('/')[-1][:-3], r['PDATE'], r['PVALUE'], r['PCOLUMN'])\n";
        const auto r = qx::test::SpawnAndWait("/usr/bin/python3",
                                              {"-c", script, m_home.path() + "/projects/full_c_analiz/mDb"}, m_env);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        // The last line ends with a newline too; keeping the empty piece after it would make the
        // row count one too high.
        return r.out.split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    qx::TFakeHttpService m_service;
};

TEST_F(QxMonitor, ScansWithOneAndThreeThreadsAndPacks)
{
    auto r = run({"init"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("10 columns, 0 sites")) << r.out.toStdString();
    r = run({"add", "s1.ru", "s2.ru", "s3.ru"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    // The common start of all scans here: one column chosen by its title, and requests sent to the
    // fake service.
    const QStringList scan = {"scan", "--column", "Яндекс ТиЦ", "--service-base", m_service.address()};
    r = run(scan + QStringList{"--threads", "1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // For i = 2 the output must hold s2.ru, the column title, 102 and a date such as 01.02.2024,
    // parted by tabs.
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(r.out.contains(QRegularExpression(QString("s%1\\.ru\tЯндекс ТиЦ\t%2\t\\d\\d\\.\\d\\d\\.\\d{4}")
                                                          .arg(i)
                                                          .arg(100 + i))))
            << r.out.toStdString();
    QStringList rows = tableRows();
    ASSERT_EQ(rows.size(), 3);
    QStringList values;
    for (const QString &row : rows)
        values << row.split(' ')[2];
    // Rows follow the sorted names of the table files, so the values are sorted to keep the check
    // free of how those files are named.
    values.sort();
    EXPECT_EQ(values, QStringList({"101", "102", "103"}));

    // Once a day: the same scan again measures nothing; with the column's once-a-day switch off it does.
    r = run(scan + QStringList{"--threads", "3"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("Яндекс ТиЦ")) << r.out.toStdString();
    // The switch is changed in the saved column list between two runs, and the next process loads
    // it from there. The replacement touches every column in the file that has the switch on, not
    // just the scanned one.
    QFile columns(m_home.path() + "/projects/full_c_analiz/mClList.ini");
    ASSERT_TRUE(columns.open(QIODevice::ReadOnly));
    QByteArray text = columns.readAll();
    columns.close();
    text.replace("DateDoubleIgnore=1", "DateDoubleIgnore=0");
    ASSERT_TRUE(columns.open(QIODevice::WriteOnly | QIODevice::Truncate));
    columns.write(text);
    columns.close();
    r = run(scan + QStringList{"--threads", "3"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count("Яндекс ТиЦ"), 3) << r.out.toStdString();
    // Three rows from the first scan and three from this one, which also proves that the scan in
    // between stored nothing.
    EXPECT_EQ(tableRows().size(), 6);

    r = run({"list"});
    // Both value fields show 102, since the two stored measurements of s2.ru are equal.
    EXPECT_TRUE(r.out.contains(QRegularExpression("s2\\.ru\tЯндекс ТиЦ\t102 \\(.*\\)\t102 \\(.*\\)")))
        << r.out.toStdString();

    r = run({"pack"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Each site had two rows with the same value, and packing leaves one of them: 6 rows become 3.
    EXPECT_EQ(tableRows().size(), 3);
}

TEST_F(QxMonitor, SecondProcessOnTheSameFolderRefuses)
{
    QString error;
    // The test process itself takes the lock on the folder that the tool derives from its home, so
    // the child meets a lock held by another process.
    auto held = qx::MonitorFolderLock::Acquire(m_home.path() + "/projects/full_c_analiz/", &error);
    ASSERT_NE(held, nullptr) << error.toStdString();
    auto r = run({"add", "s1.ru"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("используется другой запущенной копией программы")) << r.err.toStdString();
    // The refusal has to come before anything is written, so no site index may appear.
    EXPECT_FALSE(QFile::exists(m_home.path() + "/projects/full_c_analiz/mUlList.ini"));
    // Destroying the lock object frees the folder. The same command then succeeds, so the lock
    // alone was the reason for the refusal.
    held.reset();
    EXPECT_EQ(run({"add", "s1.ru"}).code, 0);
}

TEST_F(QxMonitor, AddsManySitesInOnePassLeavingOutKnownOnes)
{
    auto r = run({"add", "a.ru", "b.ru"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Four names give two new sites: B.RU is known from the first run in another letter case, and
    // C.ru repeats c.ru from this very call.
    r = run({"add", "B.RU", "c.ru", "d.ru", "C.ru"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList added = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(added.size(), 2) << r.out.toStdString();
    EXPECT_TRUE(added[0].startsWith("c.ru\t"));
    EXPECT_TRUE(added[1].startsWith("d.ru\t"));
    // Compared in full, so the names must appear as typed and in argument order, with no other
    // message beside them.
    EXPECT_EQ(r.err, "B.RU is already monitored\nC.ru is already monitored\n");
    // Each site once in the index, its data file written.
    TMemIniFile index(m_home.path() + "/projects/full_c_analiz/mUlList.ini");
    QStringList urls;
    // Sections without a URL are passed over and don't count as sites.
    for (const QString &id : index.ReadSections())
        if (const QString url = index.ReadString(id, "URL", ""); !url.isEmpty()) {
            urls << url;
            EXPECT_TRUE(QFile::exists(m_home.path() + "/projects/full_c_analiz/mUl/" + id + ".bin")) << id.toStdString();
        }
    urls.sort();
    EXPECT_EQ(urls, QStringList({"a.ru", "b.ru", "c.ru", "d.ru"}));
    EXPECT_EQ(run({"list"}).code, 0);
}

// A listed site whose own file is missing or empty (a save cut short) is named on stderr with its
// file at every load, stays listed, and nothing of it leaves the index, even when another site is added.
TEST_F(QxMonitor, ListedSitesWithoutTheirFileAreNamedAndKept)
{
    ASSERT_EQ(run({"add", "gone.ru", "empty.ru", "whole.ru"}).code, 0);
    const QString folder = m_home.path() + "/projects/full_c_analiz/";
    TMemIniFile index(folder + "mUlList.ini");
    // Data files are named after the section id and not the host, so the index is needed to find
    // the file of a given site.
    QMap<QString, QString> files;
    for (const QString &id : index.ReadSections())
        files[index.ReadString(id, "URL", "")] = folder + "mUl/" + id + ".bin";
    ASSERT_TRUE(QFile::remove(files["gone.ru"]));
    {
        // Truncating without writing leaves a file of zero length, and the end of the block closes
        // it before the tool runs. The untouched whole.ru serves as the control.
        QFile empty(files["empty.ru"]);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    // Builds the complete message with the path in it, so the checks also prove that the right
    // file is named.
    const auto said = [&](const char *host) {
        return QString("Файл сайта %1 отсутствует или пуст: сайт показан без значений (%2).\n")
            .arg(host, files[host]);
    };
    auto r = run({"list"});
    // A site without its data is reported but does not fail the command.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(said("gone.ru"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(said("empty.ru"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("whole.ru")) << r.err.toStdString();
    r = run({"add", "new.ru"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(said("gone.ru"))) << r.err.toStdString();
    // A new object reads the index as the add left it; the one above was loaded before that run.
    // URLs are taken unfiltered here, so a section that lost its URL would show up as an empty
    // entry.
    TMemIniFile after(folder + "mUlList.ini");
    QStringList urls;
    for (const QString &id : after.ReadSections())
        urls << after.ReadString(id, "URL", "");
    urls.sort();
    EXPECT_EQ(urls, QStringList({"empty.ru", "gone.ru", "new.ru", "whole.ru"}));
}

TEST_F(QxMonitor, BadArgumentsAndFailedValues)
{
    // Exit code 2 stands for a wrong command line: here an option without its value, then an
    // unknown command.
    EXPECT_EQ(run({"scan", "--threads"}).code, 2);
    EXPECT_EQ(run({"frobnicate"}).code, 2);
    ASSERT_EQ(run({"add", "s9.ru"}).code, 0);
    // Nothing answers for s9.ru: the value fails, is listed, and the run still reached its end.
    const auto r = run({"scan", "--column", "Яндекс ТиЦ", "--service-base", m_service.address()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("s9.ru\tЯндекс ТиЦ\tfailed")) << r.out.toStdString();
    // A failed value appears in the output only; no history row is stored for it.
    EXPECT_TRUE(tableRows().isEmpty());
}

TEST_F(QxMonitor, ReportWritesASheetPerChosenSite)
{
    ASSERT_EQ(run({"init"}).code, 0);
    ASSERT_EQ(run({"add", "s1.ru", "s2.ru"}).code, 0);
    auto r = run({"scan", "--column", "Яндекс ТиЦ", "--service-base", m_service.address()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Sheet names, then the values of every sheet ("|" around each), read back by openpyxl.
    auto sheets = [&](const QString &file) {
        // Prints the sheet titles on the first line and the filled cells after it. With a bar on
        // both sides of each cell, a search for |101| matches a whole cell and not digits inside a
        // longer text.
        const QString script =
            "import sys, openpyxl\n"
            "wb = openpyxl.load_workbook(sys.argv[1])\n"
            "print(' '.join(ws.title for ws in wb.worksheets))\n"
            "print('|' + '|'.join(str(c.value) for ws in wb.worksheets for row in ws.iter_rows()\n"
            "      for c in row if c.value is not None) + '|')\n";
        const auto p = qx::test::SpawnAndWait("/usr/bin/python3", {"-c", script, file}, m_env);
        EXPECT_EQ(p.code, 0) << p.err.toStdString();
        return p.out.split('\n');
    };
    const QString all = m_home.path() + "/all.xlsx";
    r = run({"report", all});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // value() returns an empty string for an index that doesn't exist, so short output fails the
    // checks below instead of crashing the test.
    QStringList book = sheets(all);
    EXPECT_EQ(book.value(0), "s1.ru s2.ru");
    EXPECT_TRUE(book.value(1).contains(qx::ProgramNameVersion())) << book.value(1).toStdString();
    EXPECT_TRUE(book.value(1).contains("|101|")) << book.value(1).toStdString(); // a number cell

    const QString one = m_home.path() + "/one.xlsx";
    // Both filters together: the 101 of s1.ru must not slip into a report on s2.ru.
    r = run({"report", one, "--site", "s2.ru", "--column", "Яндекс ТиЦ"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    book = sheets(one);
    EXPECT_EQ(book.value(0), "s2.ru");
    EXPECT_TRUE(book.value(1).contains("|102|")) << book.value(1).toStdString();
    EXPECT_FALSE(book.value(1).contains("|101|"));

    // An unknown site, an unknown column and a missing target all count as wrong arguments and
    // give 2, while a report that can't be written gives 1 further down.
    EXPECT_EQ(run({"report", one, "--site", "s7.ru"}).code, 2);
    EXPECT_EQ(run({"report", one, "--column", "No such column"}).code, 2);
    EXPECT_EQ(run({"report"}).code, 2);
    // A target that cannot be replaced: the message, and the folder in its place stays.
    ASSERT_TRUE(QDir().mkpath(m_home.path() + "/taken.xlsx/x"));
    // The target name is taken by a folder that isn't empty, so no file can be put in its place.
    r = run({"report", m_home.path() + "/taken.xlsx"});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_TRUE(QFileInfo(m_home.path() + "/taken.xlsx/x").isDir());
}

} // namespace

namespace {

// SIGTERM in the middle of a scan (the second site's service never answers) stops it as Abort does: the
// program ends by itself, the first site keeps its value.
TEST_F(QxMonitor, SigtermStopsAScanKeepingTheSitesMeasured)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    // A service of its own is needed, because the shared one already answers for s2.ru.
    qx::TFakeHttpService slow;
    slow.routeBody("~/u\\?ver=2&url=.*s1\\.ru.*", "text/xml",
                   "<?xml version=\"1.0\"?><urlinfo><tcy rang=\"4\" value=\"101\"/></urlinfo>");
    qx::TFakeHttpService::Route stall;
    stall.target = "~/u\\?ver=2&url=.*s2\\.ru.*";
    stall.stall = true;
    slow.addRoute(stall);
    ASSERT_EQ(run({"init"}).code, 0);
    ASSERT_EQ(run({"add", "s1.ru", "s2.ru", "s3.ru"}).code, 0);
    // Started directly, since run() returns only after the child has ended and leaves no moment to
    // send a signal.
    QProcess scan;
    scan.setProcessEnvironment(m_env);
    scan.start(QX_MONITOR_TOOL, {"scan", "--column", "Яндекс ТиЦ", "--service-base", slow.address()});
    ASSERT_TRUE(scan.waitForStarted());
    QByteArray out;
    // Both conditions are needed: s1.ru in the output means its value is finished, and the second
    // request means the scan now hangs on s2.ru. Output is collected across the tries because each
    // read empties the buffer.
    ASSERT_TRUE(qx::test::WaitFor([&] {
        scan.waitForReadyRead(50);
        out += scan.readAllStandardOutput();
        return out.contains("s1.ru") && slow.requestCount() >= 2;
    })) << out.toStdString();
    ::kill(pid_t(scan.processId()), SIGTERM);
    ASSERT_TRUE(scan.waitForFinished(60000));
    // QProcess reports a child killed by a signal as CrashExit, so NormalExit proves that the tool
    // handled SIGTERM and left by itself.
    EXPECT_EQ(scan.exitStatus(), QProcess::NormalExit);
    const QStringList rows = tableRows();
    // Just one row: s2.ru was cut off while waiting and s3.ru stored nothing.
    ASSERT_EQ(rows.size(), 1) << rows.join('\n').toStdString();
    EXPECT_EQ(rows[0].split(' ')[2], "101");
}

} // namespace
