// The console driver against a loopback engine: columns and sites from the command line, scans with one
// and three threads, the history table read back by python3-dbfread, and pack.
#include "ScanFixture.h"

#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/ClosedPort.h"
#include "foundation/testsupport/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <cstring>

namespace qx::test {
namespace {

// Runs the console tool as a child process for each step and judges it by exit code, printed lines
// and the files left in the temporary folder. Nothing is shared in memory between two runs, so a
// step sees an earlier one through the data folder alone, and the order of the steps in a test
// matters.
class QxPositions : public ScanFixture {
protected:
    // What one run left behind. The code starts at -1, which no test here expects, and lines holds
    // standard output without its blank lines, so its size counts printed records.
    struct Result {
        int code = -1;
        QStringList lines;
        QString err;
    };
    // Puts the data folder first and then the caller's arguments, which is why options such as
    // --lang or --today come in args ahead of the command name. It blocks until the child has
    // ended, so files can be read right after it returns.
    Result run(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(QX_POSITIONS_TOOL), QStringList{QStringLiteral("--data"), m_tmp.path()} + args);
        // Allows two minutes, and is also false when the tool could not be started. It has to be
        // EXPECT: the ASSERT macros return without a value, which does not compile in a function
        // that returns a Result.
        EXPECT_TRUE(p.waitForFinished(120000));
        Result r;
        r.code = p.exitCode();
        // The text after the last newline is empty and would count as one more line; skipping
        // empty parts makes two printed lines give a size of 2.
        r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // Rows of the history table "DATE POS PAGE QUERY", read by python3-dbfread.
    QStringList dbRows(const QString &siteId)
    {
        QProcess p;
        // An outside reader checks the table format independently of the code that wrote it. With
        // strict decoding, bytes that are not valid UTF-8 raise an exception in python3, which
        // shows up below as a non-zero exit code. The site id is the table's file name.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, dbfread\n"
                                "for r in dbfread.DBF(sys.argv[1], encoding='utf-8', char_decode_errors='strict'):\n"
                                "    print(r['PDATE'], r['POSVALUE'], r['PAGEVALUE'], r['QVALUE'], sep='|')\n"),
                 folder() + QStringLiteral("mDb/") + siteId + QStringLiteral(".db")});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
};

TEST_F(QxPositions, RecordsPosition13WithOneAndThreeThreadsAndPacks)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    // The fake results: the request with start=10 gets the second page, the other one the first.
    // The wanted host replaces index 2 of the second page, so its position is 10 + 2 + 1 = 13 on
    // page 2, and 1230 is the total the scan has to report.
    m_google.on("/search", [](const TFakeHttpService::Request &r, const TFakeHttpService::Send &send) {
        QStringList hosts = OtherHosts(10, r.path.contains("&start=10") ? 10 : 0);
        if (r.path.contains("&start=10"))
            hosts[2] = QStringLiteral("example.org");
        send(TFakeHttpService::response(200, "Content-Type: text/html\r\n", GooglePage(hosts, 1230)));
    });
    // The scans below run on the driver's own settings file: no pause between pages.
    ASSERT_EQ(m_store->SaveAll(), TSettingsStore::SaveResult::Saved);
    const Result column = run({QStringLiteral("column"), QStringLiteral("Google"), QStringLiteral("3")});
    ASSERT_EQ(column.code, 0) << column.err.toStdString();
    // Two queries are registered for one site, so a full scan makes two records. The single
    // printed line is the site's id, which dbRows later uses to find the table.
    const Result site = run({QStringLiteral("site"), QStringLiteral("example.org"), QStringLiteral("купить слона"),
                             QStringLiteral("слон")});
    ASSERT_EQ(site.code, 0) << site.err.toStdString();
    ASSERT_EQ(site.lines.size(), 1);
    // Sends the engine requests to the loopback server; without it the scans would not meet the
    // pages prepared above.
    const QString base = QStringLiteral("3=") + m_google.url();
    // The order of the two passes matters: the one-thread scan records both queries, and the
    // three-thread scan then finds them already checked today and prints nothing.
    for (const char *threads : {"1", "3"}) {
        SCOPED_TRACE(threads);
        const Result scan = run({QStringLiteral("scan"), QStringLiteral("--threads"), QString::fromLatin1(threads),
                                 QStringLiteral("--engine-base"), base});
        ASSERT_EQ(scan.code, 0) << scan.err.toStdString() << scan.lines.join(u'\n').toStdString();
        // Wrapping the pointer in a QByteArray compares the text; a bare comparison of two char
        // pointers would compare addresses.
        if (QByteArray(threads) == "1") {
            ASSERT_EQ(scan.lines.size(), 2) << scan.lines.join(u'\n').toStdString();
            for (const QString &line : scan.lines) {
                const QStringList f = line.split(u'\t');
                // This must stop the test before the indexes below are used. Fields 3, 4 and 5 are
                // the position, the page and the total; fields 1 and 6 are left unchecked.
                ASSERT_EQ(f.size(), 7);
                EXPECT_EQ(f[0], QStringLiteral("example.org"));
                EXPECT_EQ(f[2], QStringLiteral("Google"));
                EXPECT_EQ(f[3], QStringLiteral("13"));
                EXPECT_EQ(f[4], QStringLiteral("2"));
                EXPECT_EQ(f[5], QStringLiteral("1230"));
            }
        } else {
            EXPECT_TRUE(scan.lines.isEmpty()) << "checked today already";
        }
    }
    QStringList rows = dbRows(site.lines[0]);
    // Two rows after two scans: one per query from the first pass, and none from the pass that
    // skipped them.
    ASSERT_EQ(rows.size(), 2);
    // The order in which the queries are recorded is not fixed here, so either one may come first.
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("|13|2|купить слона")) || rows[0].endsWith(QStringLiteral("|13|2|слон")));

    // A column with the skip off: both runs record again, with three threads too.
    {
        // The inner braces end the list's life before the next child starts, so this process no
        // longer holds the columns while the driver reads them from the folder.
        TPositionColumnListElements columns(folder(), QString());
        columns.LoadList();
        for (int32_t i = 0; i < columns.GetCount(); ++i) {
            columns.GetColumn(i)->DateDoubleIgnore = false;
            columns.GetColumn(i)->Modified = true;
        }
    }
    const Result three = run({QStringLiteral("scan"), QStringLiteral("--threads"), QStringLiteral("3"),
                              QStringLiteral("--engine-base"), base});
    ASSERT_EQ(three.code, 0) << three.err.toStdString();
    // With the skip off the same day is recorded once more: two new lines now, and 2 + 2 = 4 rows
    // in the table.
    EXPECT_EQ(three.lines.size(), 2);
    for (const QString &line : three.lines)
        EXPECT_EQ(line.split(u'\t').value(3), QStringLiteral("13"));
    EXPECT_EQ(dbRows(site.lines[0]).size(), 4);

    // Each query has two checks of the same day, and packing leaves one of them, so four rows
    // become two. The table is read again because the printed 2 would fit the rows dropped as well
    // as the rows kept.
    const Result packed = run({QStringLiteral("pack")});
    ASSERT_EQ(packed.code, 0);
    EXPECT_EQ(packed.lines, QStringList{QStringLiteral("example.org\t2")});
    rows = dbRows(site.lines[0]);
    EXPECT_EQ(rows.size(), 2);

    const Result listed = run({QStringLiteral("list")});
    EXPECT_EQ(listed.lines.size(), 2);

    // The packed history as its rows and its chart points.
    const Result history = run({QStringLiteral("history"), QStringLiteral("example.org")});
    ASSERT_EQ(history.code, 0) << history.err.toStdString();
    // Five lines are one column line and two query lines, which leaves two for the checks, one per
    // query. The size is asserted first because lines[0] is read next.
    ASSERT_EQ(history.lines.size(), 5) << history.lines.join(u'\n').toStdString();
    EXPECT_TRUE(history.lines[0].startsWith(QStringLiteral("column\t")));
    EXPECT_TRUE(history.lines[0].endsWith(QStringLiteral("\tGoogle")));
    EXPECT_EQ(history.lines.filter(QRegularExpression(QStringLiteral("^query\t"))).size(), 2);
    for (const QString &check : history.lines.filter(QRegularExpression(QStringLiteral("^check\t"))))
        EXPECT_EQ(check.split(u'\t').value(5), QStringLiteral("13")) << check.toStdString();
    const Result graph = run({QStringLiteral("graph"), QStringLiteral("example.org"), QStringLiteral("Google"),
                              QStringLiteral("--interval"), QStringLiteral("0")});
    ASSERT_EQ(graph.code, 0) << graph.err.toStdString();
    // One chart point for each of the two packed checks, both ending in position 13.
    ASSERT_EQ(graph.lines.size(), 2) << graph.lines.join(u'\n').toStdString();
    for (const QString &point : graph.lines)
        EXPECT_TRUE(point.startsWith(QStringLiteral("point\t")) && point.endsWith(QStringLiteral("\t13")))
            << point.toStdString();
    // Asking for an engine without a column, or for a site that was never added, is a failed
    // command and gives exit code 1.
    EXPECT_EQ(run({QStringLiteral("graph"), QStringLiteral("example.org"), QStringLiteral("Bing")}).code, 1);
    EXPECT_EQ(run({QStringLiteral("history"), QStringLiteral("nowhere.org")}).code, 1);

    // A run on another day: the model's clock dates the checks.
    const Result later = run({QStringLiteral("--today"), QStringLiteral("2030-01-02"), QStringLiteral("scan"),
                              QStringLiteral("--engine-base"), base});
    ASSERT_EQ(later.code, 0) << later.err.toStdString();
    // The date goes in as 2030-01-02 and is printed as 02.01.2030. The tabs on both sides make the
    // filter match a whole field, and the two hits are the two queries.
    EXPECT_EQ(run({QStringLiteral("history"), QStringLiteral("example.org")})
                  .lines.filter(QStringLiteral("\t02.01.2030\t")).size(), 2);

    // The workbook; a folder that cannot be made: exit 1 with the message.
    const QString book = m_tmp.path() + QStringLiteral("/positions.xlsx");
    const Result report = run({QStringLiteral("report"), book, QStringLiteral("--site"), QStringLiteral("example.org")});
    ASSERT_EQ(report.code, 0) << report.err.toStdString();
    EXPECT_GT(QFileInfo(book).size(), 0);
    // The path treats the workbook just written as a folder. As a regular file stands there, no
    // folder can be made, whatever rights the test runs with; this relies on the report above
    // having succeeded.
    const Result nowhere = run({QStringLiteral("report"), book + QStringLiteral("/inside.xlsx")});
    EXPECT_EQ(nowhere.code, 1);
    EXPECT_FALSE(nowhere.err.trimmed().isEmpty());
}

TEST_F(QxPositions, ErrorEndsWithExitOne)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    // The object has to stay in scope until the scan is over, since it is what keeps the port
    // reserved.
    const qx::test::ClosedPort closed; // refuses every connection, and nobody else can take its port
    const int port = closed.Port();
    ASSERT_EQ(m_store->SaveAll(), TSettingsStore::SaveResult::Saved);
    ASSERT_EQ(run({QStringLiteral("column"), QStringLiteral("Google"), QStringLiteral("3")}).code, 0);
    ASSERT_EQ(run({QStringLiteral("site"), QStringLiteral("example.org"), QStringLiteral("q")}).code, 0);
    const Result scan = run({QStringLiteral("scan"), QStringLiteral("--engine-base"),
                             QStringLiteral("3=http://127.0.0.1:%1").arg(port)});
    EXPECT_EQ(scan.code, 1);
    // Guards the index size() - 2 below: with fewer than two lines it would be out of range.
    ASSERT_GE(scan.lines.size(), 2) << scan.lines.join(u'\n').toStdString();
    // The summary of what failed: the count, then the cause with the site, engine and query.
    EXPECT_TRUE(scan.lines[scan.lines.size() - 2].startsWith(QStringLiteral("failed: "))) << scan.lines.join(u'\n').toStdString();
    EXPECT_TRUE(scan.lines.last().startsWith(QStringLiteral("- Error: "))) << scan.lines.last().toStdString();
    EXPECT_TRUE(scan.lines.last().contains(QStringLiteral("(например, example.org [Google] [q])"))) << scan.lines.last().toStdString();
    // An unknown command has its own exit code, 3, so a caller can tell it from a command that ran
    // and failed with 1.
    EXPECT_EQ(run({QStringLiteral("bogus")}).code, 3);
}

// The driver speaks the language it is given: the English column list gets English captions (it got
// "Поисковый запрос"), the Russian one Russian captions.
TEST_F(QxPositions, EachLanguageListGetsItsLanguagesCaptions)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    // The tool looks for its files under the temporary folder, so the English language file is
    // copied there. QFile::copy does not create folders, hence the mkpath before it.
    QDir().mkpath(m_tmp.path() + "/projects/list");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QX_SOURCE_DIR "/projects/list/language.en.bin"),
                            m_tmp.path() + "/projects/list/language.en.bin"));
    // The suffix selects the column list that belongs to the language: "_en" for English and an
    // empty one for Russian.
    const struct {
        const char *lang, *suffix, *caption;
    } cases[] = {{"en", "_en", "Search query"}, {"ru", "", "Поисковый запрос"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang);
        const Result column = run({QStringLiteral("--lang"), QString::fromLatin1(c.lang), QStringLiteral("column"),
                                   QStringLiteral("Google"), QStringLiteral("3")});
        ASSERT_EQ(column.code, 0) << column.err.toStdString();
        TPositionColumnListElements columns(folder(), QString::fromLatin1(c.suffix));
        columns.LoadList();
        // Two columns are the caption column at index 0 and the Google column just added. Both
        // passes share one data folder, so the count of 2 in the second pass also shows that the
        // languages keep separate lists.
        ASSERT_EQ(columns.GetCount(), 2);
        EXPECT_EQ(columns.GetColumn(0)->Text, QString::fromUtf8(c.caption));
    }
}

// A site whose table or own file cannot be written (a folder in their place, as a full disk refuses them)
// ends the driver with 1 and the file and the cause, never an abort; nothing half made is listed.
TEST_F(QxPositions, ASiteThatCannotBeWrittenEndsWithItsCause)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    ASSERT_EQ(m_store->SaveAll(), TSettingsStore::SaveResult::Saved);
    ASSERT_EQ(run({QStringLiteral("column"), QStringLiteral("Google"), QStringLiteral("3")}).code, 0);
    struct Case {
        const char *blocked; // a file in the place of this folder
    };
    // The two cases block the folder of the history tables and the folder of the sites' own files
    // in turn, so each write has to report its own failure.
    for (const Case c : {Case{"mDb"}, Case{"mUl"}}) {
        SCOPED_TRACE(c.blocked);
        QDir().mkpath(folder());
        // The folder may already exist from an earlier step, and a file cannot be created under a
        // name that a folder holds. The mkpath before it makes sure the parent is there.
        QDir(folder() + QLatin1String(c.blocked)).removeRecursively();
        QFile block(folder() + QLatin1String(c.blocked));
        ASSERT_TRUE(block.open(QIODevice::WriteOnly));
        block.close();
        const Result r = run({QStringLiteral("site"), QStringLiteral("full.example"), QStringLiteral("q")});
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        // The trailing slash matters: the message has to name a file inside the blocked folder and
        // not just the folder.
        EXPECT_TRUE(r.err.contains(folder() + QLatin1String(c.blocked) + u'/')) << r.err.toStdString();
        // Opening a path that runs through a regular file fails with ENOTDIR; the expected wording
        // is taken from the system and not written out here.
        EXPECT_TRUE(r.err.contains(QString::fromLocal8Bit(strerror(ENOTDIR)))) << r.err.toStdString();
        // The list of sites must have no section, which shows that a failed site was not entered
        // before its files were written.
        TMemIniFile list(folder() + QStringLiteral("mUlList.ini"));
        EXPECT_TRUE(list.ReadSections().isEmpty()) << list.ReadSections().join(u' ').toStdString();
        // Unblocks the name for the next case; otherwise the mUl pass would still have mDb blocked
        // and could fail for the wrong reason.
        ASSERT_TRUE(QFile::remove(folder() + QLatin1String(c.blocked)));
    }
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// Gives the load test a suite name of its own while keeping run and dbRows. The base is visible
// here because an unnamed namespace reopened in the same source file is the same namespace.
class QxPositionsLoad : public QxPositions {};

TEST_F(QxPositionsLoad, FirstLoadMakesTheDefaultsFromTheRegionSourcesAndADamagedListFails)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    // Two small region sources served from loopback: a geo list in XML and a country selector in
    // HTML. The load below is pointed at them with --service-base.
    m_google.routeBody(QStringLiteral("/geoselectorData.xml"), "text/xml; charset=utf-8",
                       "<geo><o v=\"213\">Москва</o><o v=\"2\">Санкт-Петербург</o></geo>");
    m_google.routeBody(QStringLiteral("~/advanced_search.*"), "text/html; charset=utf-8",
                       "<select name=\"cr\"><option value=\"countryRU\">Россия</option></select>");
    const Result first = run({QStringLiteral("load"), QStringLiteral("--service-base"), m_google.url()});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.lines.contains(QStringLiteral("status\t100\tЗагрузка завершена")));
    QStringList columns = first.lines.filter(QRegularExpression(QStringLiteral("^column\t")));
    // Compares names, order and the last field at once, so a default that is added, moved or
    // renumbered fails here.
    EXPECT_EQ(columns, QStringList({"column\tПоисковый запрос\t0", "column\tЯндекс ТиЦ\t0", "column\tGoogle PageRank\t0",
                                    "column\tЯндекс\t3", "column\tGoogle\t1", "column\tДомен продлен до\t0"}));
    // python3's configparser reads the column list the loader wrote.
    QProcess py;
    // Interpolation is off so that a percent sign in a value is taken literally, and strict=False
    // accepts repeated sections. The HSq section is left out of the names. Sorting goes by code
    // point, which puts the Latin names before the Cyrillic ones.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import configparser, sys\n"
                             "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
                             "c.read(sys.argv[1], encoding='utf-8')\n"
                             "print(sorted(c[s]['Name'] for s in c.sections() if s != 'HSq'))\n"),
              folder() + QStringLiteral("mClList.ini")});
    ASSERT_TRUE(py.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral("['Google', 'Google PageRank', 'Домен продлен до', 'Поисковый запрос', 'Яндекс', "
                             "'Яндекс ТиЦ']"));
    // The second load gets no service address and must still print the same six columns.
    const Result again = run({QStringLiteral("load")});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(again.lines.filter(QRegularExpression(QStringLiteral("^column\t"))), columns);
    // A column list that cannot be read ends the load with its error and is left as it is.
    QFile big(folder() + QStringLiteral("mClList.ini"));
    // Grows the file to 65 * 1024 * 1024 = 68157440 bytes with the list's text still at its front.
    // A load that rewrote the list would change this size, which the last check would notice.
    ASSERT_TRUE(big.resize(65ll * 1024 * 1024));
    const Result damaged = run({QStringLiteral("load")});
    EXPECT_EQ(damaged.code, 1);
    EXPECT_FALSE(damaged.err.isEmpty());
    EXPECT_EQ(QFileInfo(big.fileName()).size(), 65ll * 1024 * 1024);
}

} // namespace
} // namespace qx::test
