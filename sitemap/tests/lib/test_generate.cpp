/*
 * Runs the sitemap generator and checks the files it leaves: names, exact bytes, XML schema,
 * packing and what happens to earlier files. The tests hand made-up entries to a worker through
 * run, or fill the site's database and start its generator; either way they wait for the end
 * before reading results or files. m_out is the folder under test and is switched when a test
 * needs a clean one. FakeWaitWindow records what the worker reports and is shared by all runs of a
 * test. sh, xmllint, gzip, zcat, unzip and zipinfo must be installed.
 */
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapBlocks.h"
#include "sitemap/tests/lib/TestFiles.h"
#include "sitemap/lib/SiteMapNewFileCreater.h"
#include "sitemap/lib/SiteMapNewWriter.h"
#include "sitemap/lib/SitemapStrings.h"

#include "foundation/testsupport/WaitFor.h"
#include "web/tests/http/ProxyPeers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The schemas come from the source tree, so validation does not depend on the folder the tests are
// started in.
const QString kXsd = QStringLiteral(QX_SOURCE_DIR "/sitemap/tests/fixtures/xsd/");

// code stays -1 until a program has given its own exit code.
struct Run {
    int code = -1;
    QString out;
};

// A shell line (fixed commands with quoted test paths only), started with posix_spawn.
Run sh(const QString &line)
{
    QByteArray out;
    const int code = RunProgram(QStringLiteral("sh"), {"-c", line}, &out, 120000);
    return {code, QString::fromUtf8(out)};
}

// The path itself must hold no single quote, as that would end the quoting; spaces are fine and do
// occur in the names table.
QString q(const QString &path) { return "'" + path + "'"; }

// Pipes the file through reader, cat or zcat, so packed and plain files take the same way. The
// exit code of a shell pipeline is that of its last command, here xmllint. A mismatch is recorded
// as a test failure at once, so callers may ignore the result.
bool validates(const QString &file, const QString &xsd, const QString &reader = "cat")
{
    const Run r = sh(reader + " " + q(file) + " | xmllint --noout --schema " + q(kXsd + xsd) + " -");
    if (r.code != 0)
        ADD_FAILURE() << file.toStdString() << ": " << r.out.toStdString();
    return r.code == 0;
}

// The counters and texts add up over the runs of a test and are never reset, so a check for
// "exactly once" has to stand before the second run.
class FakeWaitWindow : public TSiteMapWaitWindow {
public:
    void SetPercent(int32_t p) override { percent = p; }
    void SetStatusText(const QString &t) override { statuses << t; }
    void WorkerPrepared(TThreadObject *) override { ++prepared; }
    void WorkerFinished(const QString &error) override
    {
        ++finished;
        finishedError = error;
    }
    int percent = 0, prepared = 0, finished = 0;
    QStringList statuses;
    QString finishedError;
};

// The date, frequency and priority are ones the sitemap schema accepts, so a validation failure
// points to the writer and not to the data.
TSiteMapDataBaseEditItem entry(int n, const QString &host = "example.test")
{
    TSiteMapDataBaseEditItem e;
    e.URL = QStringLiteral("http://%1/page%2.html").arg(host).arg(n);
    e.OriginalURL = QStringLiteral("/page%1.html").arg(n);
    e.TargetURL = QStringLiteral("http://%1/").arg(host);
    e.LastModification = "2026-12-01";
    e.ChangeFrequency = "weekly";
    e.Priority = "0.5";
    return e;
}

QVector<TSiteMapDataBaseEditItem> entries(int count)
{
    QVector<TSiteMapDataBaseEditItem> out;
    // Numbered from 1: entries(25) ends with page25.html.
    for (int i = 1; i <= count; ++i)
        out << entry(i);
    return out;
}

class SitemapGenerate : public OneSiteTest {
protected:
    // The defaults describe a plain run: one unpacked XML file with standard entries in the output
    // folder. Format 1 gives .html and 2 gives .csv; target is for runs with toFolder off.
    struct Options {
        bool split = false, gzip = false, standard = true;
        int64_t perPart = 10000;
        int format = 0;
        QString templ, target, temp;
        bool toFolder = true;
    };
    // An editor run over `items`; returns its error text.
    QString run(const QVector<TSiteMapDataBaseEditItem> &items, const Options &o, QStringList *written = nullptr)
    {
        auto worker = qx::MakeWorker<TSiteMapNewFileCreaterByDB>(&m_window, items, m_site);
        // Without a folder the worker writes to TargetFile, as the editor's dialog does.
        if (o.toFolder)
            worker->OutputFolder = m_out;
        worker->TargetFile = o.target;
        worker->Split = o.split;
        worker->Gzip = o.gzip;
        worker->StandardEntries = o.standard;
        worker->EntriesPerPart = o.perPart;
        worker->Format = o.format;
        worker->Template = o.templ;
        // An empty temp leaves the worker's own temporary folder in place.
        if (!o.temp.isEmpty())
            worker->TempFolder = o.temp;
        // Starts the work on the worker; the written files and the result text may be read after
        // WaitFor has returned.
        worker->ProcessAction();
        EXPECT_TRUE(worker->WaitFor(120000));
        if (written)
            *written = worker->WrittenFiles();
        // Empty means success; otherwise it is the error text that the window gets as well.
        return worker->ResultText();
    }
    // Sorted by name and without subfolders. The order is by character, so "-index" comes before
    // "1".
    QStringList outFiles() const { return QDir(m_out).entryList(QDir::Files, QDir::Name); }

    FakeWaitWindow m_window;
};

} // namespace

// Compares every byte, line ends included, since the readers of these files see the bytes and not
// the calls. One writer makes a urlset, an index and a free line one after the other.
TEST(SitemapWriter, GoldenBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.xml");
    {
        TSiteMapNewWriter w(path);
        w.WriteXMLHeader();
        // The address is passed already escaped and must not be escaped again. The empty frequency
        // leaves its whole line out, with no empty tag in its place.
        w.WriteXMLFileBlock("http://h/a?x=1&amp;y=2", "2026-01-02", "", "0.8", true);
        w.WriteXMLFooter();
        w.WriteIndexXMLHeader();
        // The empty date drops the lastmod line here too.
        w.WriteIndexXMLFileBlock("http://h/sitemap1.xml", "", true);
        w.WriteIndexXMLFooter();
        // A character outside ASCII comes out as two UTF-8 bytes, followed by the CR LF that
        // WriteData adds.
        w.WriteData("Ж");
        w.Close();
        w.WriteData("after close"); // nothing
    }
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        " <urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\r\n"
        " <url>\r\n"
        "   <loc>http://h/a?x=1&amp;y=2</loc>\r\n"
        "   <lastmod>2026-01-02</lastmod>\r\n"
        "   <priority>0.8</priority>\r\n"
        " </url>\r\n"
        " </urlset>\r\n"
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        " <sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\r\n"
        "  <sitemap>\r\n"
        "   <loc>http://h/sitemap1.xml</loc>\r\n"
        "  </sitemap>\r\n"
        " </sitemapindex>\r\n"
        "\xD0\x96\r\n";
    EXPECT_EQ(readAll(path), expected);
}

// 25 entries at 10 per part give 10, 10 and 5, with one index that names the three parts.
TEST_F(SitemapGenerate, SplitTenOfTwentyFiveGivesThreePartsAndAnIndexThatValidate)
{
    Options o;
    o.split = true;
    o.perPart = 10;
    ASSERT_EQ(run(entries(25), o), "");
    EXPECT_EQ(outFiles(), QStringList({"example.test_sitemap-index.xml", "example.test_sitemap1.xml",
                                       "example.test_sitemap2.xml", "example.test_sitemap3.xml"}));
    for (int part = 1; part <= 3; ++part) {
        const QString f = m_out + QStringLiteral("example.test_sitemap%1.xml").arg(part);
        EXPECT_EQ(readAll(f).count("<url>"), part < 3 ? 10 : 5);
        validates(f, "sitemap.xsd");
    }
    const QByteArray index = readAll(m_out + "example.test_sitemap-index.xml");
    EXPECT_EQ(index.count("<sitemap>"), 3);
    // The link has the short name sitemap2.xml, without the host prefix of the local file: it is
    // the name the file gets on the server, as the upload names further down show.
    EXPECT_TRUE(index.contains("<loc>http://example.test/sitemap2.xml</loc>"));
    validates(m_out + "example.test_sitemap-index.xml", "siteindex.xsd");
    // Checked before the second run, because the window keeps counting.
    EXPECT_EQ(m_window.prepared, 1);
    EXPECT_EQ(m_window.finished, 1);
    EXPECT_TRUE(m_window.statuses.contains(QString(qx::str::sm_gen_wait_run)));

    // The same split packed (another folder: a .gz run clears only old .gz files): every part a valid
    // .gz, index links name the .gz parts.
    m_out = m_dir.path() + "/outgz/";
    o.gzip = true;
    ASSERT_EQ(run(entries(25), o), "");
    EXPECT_EQ(outFiles(), QStringList({"example.test_sitemap-index.xml.gz", "example.test_sitemap1.xml.gz",
                                       "example.test_sitemap2.xml.gz", "example.test_sitemap3.xml.gz"}));
    for (const QString &f : outFiles()) {
        EXPECT_EQ(sh("gzip -t " + q(m_out + f)).code, 0) << f.toStdString();
        validates(m_out + f, f.contains("index") ? "siteindex.xsd" : "sitemap.xsd", "zcat");
    }
    // An index that still named .xml would point to files that do not exist.
    EXPECT_TRUE(sh("zcat " + q(m_out + "example.test_sitemap-index.xml.gz")).out.contains("sitemap3.xml.gz</loc>"));
}

// Goes through the switches that decide file names. Each case runs twice into its own folder and
// once into a target file, where the switches decide the container instead.
TEST_F(SitemapGenerate, NamesTable)
{
    struct Case {
        const char *name;
        Options o;
        QStringList folderFiles; // with an output folder
    };
    Options plain, gz, split, splitGz, html;
    gz.gzip = true;
    split.split = splitGz.split = true;
    // Two per part makes parts of 2 and 1 out of the three entries.
    split.perPart = splitGz.perPart = 2;
    splitGz.gzip = true;
    html.format = 1;
    const Case cases[] = {
        {"plain", plain, {"example.test_sitemap.xml"}},
        {"gzip", gz, {"example.test_sitemap.xml.gz"}},
        {"split", split, {"example.test_sitemap-index.xml", "example.test_sitemap1.xml", "example.test_sitemap2.xml"}},
        {"split gzip",
         splitGz,
         {"example.test_sitemap-index.xml.gz", "example.test_sitemap1.xml.gz", "example.test_sitemap2.xml.gz"}},
        {"html standard", html, {"example.test_sitemap.html"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case keeps files of the earlier cases out of the name check.
        m_out = m_dir.path() + "/" + c.name + "/";
        QStringList written;
        ASSERT_EQ(run(entries(3), c.o, &written), "");
        EXPECT_EQ(outFiles(), c.folderFiles);
        EXPECT_EQ(written.size(), c.folderFiles.size());
        // A second run replaces the site's files of its kind.
        ASSERT_EQ(run(entries(3), c.o), "");
        EXPECT_EQ(outFiles(), c.folderFiles);
        // The same switches into a target file, as the dialog runs.
        Options t = c.o;
        t.toFolder = false;
        // The same file is used by all cases, so each run has to replace what the last one left,
        // and .bin shows that the switches and not the extension decide the content.
        t.target = m_dir.path() + "/target.bin";
        ASSERT_EQ(run(entries(3), t), "");
        const QString target = t.target;
        if (c.o.split) {
            // A target is a single file, so a split run packs all its parts and the index into one
            // zip archive.
            EXPECT_EQ(sh("unzip -t " + q(target)).code, 0);
            const QString suffix = c.o.gzip ? ".xml.gz" : ".xml";
            // Members come in archive order, with the index right after the first part, and have
            // no host prefix.
            EXPECT_EQ(sh("zipinfo -1 " + q(target)).out.split('\n', Qt::SkipEmptyParts),
                      QStringList({"sitemap1" + suffix, "sitemap-index" + suffix, "sitemap2" + suffix}));
        } else if (c.o.gzip) {
            EXPECT_EQ(sh("gzip -t " + q(target)).code, 0);
            validates(target, "sitemap.xsd", "zcat");
        } else {
            // This branch also takes the "html standard" case: with standard entries, format 1
            // changes the extension in the folder while the content stays an XML sitemap.
            validates(target, "sitemap.xsd");
        }
    }
}

// Checks that values are escaped and that a placeholder inside a value is not replaced in turn:
// the original address "[TARGET_URL]" must come out as it is.
TEST_F(SitemapGenerate, TemplatesGiveOneEscapedLinePerEntryInOnePass)
{
    TSiteMapDataBaseEditItem e = entry(1);
    e.URL = "http://example.test/a?x=1&y=\"<script>\"";
    e.OriginalURL = "[TARGET_URL]";
    e.Priority = "<b>";
    Options o;
    o.standard = false;
    o.format = 1;
    // [URL_DATA] gives the bare address, [URL_LINK_DATA] a complete anchor with the host as its
    // text, and [URL_TITLE_DATA] the host alone.
    o.templ = "<a href=\"[URL_DATA]\">[URL_LINK_DATA]</a> [ORIGINAL_URL] [PRIORITY_DATA] [URL_TITLE_DATA]";
    ASSERT_EQ(run({e, entry(2)}, o), "");
    const QByteArray text = readAll(m_out + "example.test_sitemap.html");
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the end after the last CR LF
    // Splitting at LF leaves the CR at the end of each line, hence the \r expected here.
    EXPECT_EQ(lines[0], "<a href=\"http://example.test/a?x=1&amp;y=&quot;&lt;script&gt;&quot;\"><a "
                        "href=\"http://example.test/a?x=1&amp;y=&quot;&lt;script&gt;&quot;\" "
                        "target=\"_blank\">example.test</a></a> [TARGET_URL] &lt;b&gt; example.test\r");
    EXPECT_FALSE(text.contains("<script>"));
    EXPECT_FALSE(text.contains("<?xml")); // formats 1-3 have no header in template mode
}

TEST_F(SitemapGenerate, FailuresLeaveNoCutSitemap)
{
    // An output folder that cannot be made.
    QFile blocker(m_dir.path() + "/file");
    // A plain file takes the place of a folder. Nothing can be made beneath it, whatever rights
    // the test runs with.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        auto worker = qx::MakeWorker<TSiteMapNewFileCreaterByDB>(&m_window, entries(3), m_site);
        worker->OutputFolder = m_dir.path() + "/file/sub/";
        worker->ProcessAction();
        ASSERT_TRUE(worker->WaitFor(60000));
        EXPECT_EQ(worker->ResultText(), "Directory not found [" + m_dir.path() + "/file/sub/]!");
        // The same error goes three ways: the result text, the window and the site's list of
        // critical errors.
        EXPECT_EQ(m_window.finishedError, worker->ResultText());
        ASSERT_EQ(m_site->CriticalErrors().size(), 1);
        EXPECT_TRUE(m_site->CriticalErrors()[0].contains("Directory not found"));
    }
    // A stop in the middle of the entries: the sitemap published before stays as it was, and no
    // file of the stopped run, complete or cut, is left beside it.
    {
        class StoppedMidway : public TSiteMapNewFileCreaterByDB {
        public:
            using TSiteMapNewFileCreaterByDB::TSiteMapNewFileCreaterByDB;
            // Runs in the worker for each entry it asks for. The stop is set at the 100th call,
            // but the entry is still handed out, so the worker has to notice the stop on its own.
            bool GetNextItem(TSiteMapDataBaseEditItem &e) override
            {
                if (++m_taken == 100)
                    Stop(true);
                return TSiteMapNewFileCreaterByDB::GetNextItem(e);
            }
            int m_taken = 0;
        };
        m_site->Generator.OutputFolder = m_out;
        for (const bool gzip : {false, true}) {
            SCOPED_TRACE(gzip);
            m_site->Generator.Gzip = gzip;
            Options published;
            published.gzip = gzip;
            QStringList written;
            // A complete run of 5 entries first, so that there is a published file the stopped run
            // could harm.
            ASSERT_EQ(run(entries(5), published, &written), "");
            ASSERT_EQ(written.size(), 1);
            const QByteArray before = readAll(written[0]);
            const QStringList filesBefore = outFiles();

            // 300 entries, so that the stop at 100 falls well before the end.
            auto worker = qx::MakeWorker<StoppedMidway>(&m_window, entries(300), m_site);
            worker->OutputFolder = m_out;
            worker->Gzip = gzip;
            worker->ProcessAction();
            ASSERT_TRUE(worker->WaitFor(60000));
            // Exactly 100 proves that the stop was reached and that no further entry was asked for
            // after it.
            EXPECT_EQ(worker->m_taken, 100);
            EXPECT_EQ(outFiles(), filesBefore);
            EXPECT_EQ(readAll(written[0]), before);
        }
    }
}

// A folder may hold files of several sites and kinds, so cleaning goes by the site's prefix and
// the extension and takes away just what the new run did not write.
TEST_F(SitemapGenerate, ARunRemovesOnlyTheFilesOfEarlierRunsItDidNotWriteAgain)
{
    m_site->Generator.OutputFolder = m_out;
    Options split;
    split.split = true;
    split.perPart = 10;
    ASSERT_EQ(run(entries(30), split), "");
    ASSERT_EQ(outFiles(), QStringList({"example.test_sitemap-index.xml", "example.test_sitemap1.xml",
                                       "example.test_sitemap2.xml", "example.test_sitemap3.xml"}));
    // Files of other sites and of other kinds stay.
    for (const QString &name : {"other.test_sitemap1.xml", "example.test_sitemap.txt"}) {
        QFile f(m_out + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // 15 entries need two parts: the third of the earlier run has to go, and the second is
    // replaced and now holds 5 entries.
    ASSERT_EQ(run(entries(15), split), "");
    EXPECT_EQ(outFiles(), QStringList({"example.test_sitemap-index.xml", "example.test_sitemap.txt",
                                       "example.test_sitemap1.xml", "example.test_sitemap2.xml",
                                       "other.test_sitemap1.xml"}));
    EXPECT_EQ(readAll(m_out + "example.test_sitemap2.xml").count("<url>"), 5);
    // A write error: the files published before stay.
    const QByteArray index = readAll(m_out + "example.test_sitemap-index.xml");
    QFile blocker(m_dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    split.temp = blocker.fileName() + "/temp"; // a folder that cannot be made
    // 40 entries would have replaced the index with one of four parts, so an unchanged index shows
    // that publishing waits until the files are complete.
    EXPECT_NE(run(entries(40), split), "");
    EXPECT_EQ(readAll(m_out + "example.test_sitemap-index.xml"), index);
    EXPECT_TRUE(QFile::exists(m_out + "example.test_sitemap2.xml"));
}

TEST_F(SitemapGenerate, CsvFilesHoldCommaSeparatedRowsWithEitherTemplateOption)
{
    TSiteMapDataBaseEditItem comma = entry(2);
    comma.URL = "http://example.test/a,b?q=\"x\"";
    // A field with a comma or a quote is put in quotes and its inner quotes are doubled, so q="x"
    // becomes q=""x"". The & stays as it is: CSV needs no XML escaping.
    const QByteArray rows = "http://example.test/page1.html,2026-12-01\r\n"
                            "\"http://example.test/a,b?q=\"\"x\"\"\",2026-12-01\r\n";
    // The standard switch must make no difference for CSV, where XML entries would be of no use.
    for (const bool standard : {true, false}) {
        SCOPED_TRACE(standard);
        Options o;
        o.format = 2;
        o.standard = standard;
        o.templ = TSiteMapGenerateFileObj::TemplateOfFormat(2); // the dialog's template for CSV
        ASSERT_EQ(run({entry(1), comma}, o), "");
        EXPECT_EQ(readAll(m_out + "example.test_sitemap.csv"), rows);
    }
}

// Takes the way of a whole site: rows in the database, the site's own generator, its folder, the
// names for upload and at last the removal of it all.
TEST_F(SitemapGenerate, SiteRunReadsTheDatabaseAndDeleteDataRemovesItsFiles)
{
    // No dumptable yet: a run without entries writes nothing and says so.
    TSiteMapGenerateFileObj &g = m_site->Generator;
    g.OutputFolder = m_out;
    ASSERT_TRUE(g.StartGenerate(nullptr, false));
    EXPECT_FALSE(g.StartGenerate(nullptr, false)); // busy
    ASSERT_TRUE(g.WaitForRun(60000));
    // StartGenerate itself succeeds without pages; the lack of them is reported as the text of the
    // finished run.
    EXPECT_EQ(g.CurrentRun()->ResultText(), qx::SmFormat(qx::str::sm_gen_no_pages, {"example.test"}));
    EXPECT_EQ(outFiles(), QStringList());

    qx::LinkDatabase &db = m_site->Database();
    m_site->InitDB();
    (void)db.PrepareTables(true);
    for (int i = 0; i < 30; ++i) {
        qx::LinkPageRow r;
        // Stored form with #68 for an apostrophe. The loader turns it back but leaves &amp; alone,
        // so the XML step escapes that & once more and the file shows &amp;amp; and &apos;.
        r.url = QStringLiteral("http://example.test/p%1?a=1&amp;b=#68x#68").arg(i);
        r.lowerUrl = r.url;
        // One of the 30 rows is broken and must be left out, which leaves 29 in parts of 10, 10
        // and 9.
        r.broken = i == 7 ? 1 : 0;
        r.dateLostUpdate = "2026-11-30";
        r.freqUpdate = "daily";
        r.priority = "0.7";
        db.InsertPage(r);
    }
    // The run reads the database, so the rows have to be committed before it starts.
    db.Commit();
    g.Split = true;
    g.EntriesPerPart = 10;
    g.SiteSubfolder = true;
    ASSERT_TRUE(g.StartGenerate(nullptr, false));
    ASSERT_TRUE(g.WaitForRun(60000));
    EXPECT_EQ(g.CurrentRun()->ResultText(), "");
    const QString real = g.GetRealPath();
    EXPECT_EQ(real, m_out + "example.test/");
    const QStringList files = QDir(real).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({"example.test_sitemap-index.xml", "example.test_sitemap1.xml",
                                  "example.test_sitemap2.xml", "example.test_sitemap3.xml"}));
    int urls = 0;
    for (const QString &f : files) {
        validates(real + f, f.contains("index") ? "siteindex.xsd" : "sitemap.xsd");
        // The index adds nothing to the sum: it has no <url> element.
        urls += readAll(real + f).count("<url>");
    }
    EXPECT_EQ(urls, 29); // the broken row skipped
    // Decoded from the stored form, then escaped for XML.
    EXPECT_TRUE(readAll(real + "example.test_sitemap1.xml")
                    .contains("<loc>http://example.test/p0?a=1&amp;amp;b=&apos;x&apos;</loc>"));
    EXPECT_TRUE(g.CanLookGeneratedFilesPath());
    QStringList uploads;
    // The upload names drop the host prefix that keeps sites apart in a shared local folder.
    g.CollectGeneratedFiles([&](const TSiteMapGenerateFileObj::GeneratedFile &f) { uploads << f.UploadName; });
    EXPECT_EQ(uploads, QStringList({"sitemap-index.xml", "sitemap1.xml", "sitemap2.xml", "sitemap3.xml"}));
    // The run must have signed off from the list's counter, and its status text must be gone.
    EXPECT_EQ(m_list->RunningCount.load(), 0);
    EXPECT_TRUE(m_site->StatusText().isEmpty());
    EXPECT_TRUE(QDir(g.TempFilesDir()).exists());

    m_site->DeleteData();
    // Deleting the data takes away the site's own subfolder and its temporary folder, not just the
    // files in them.
    EXPECT_FALSE(QDir(real).exists());
    EXPECT_FALSE(QDir(g.TempFilesDir()).exists());
}

// The macro stands for the data root. The backslash becomes a slash and the path always ends with
// one, so that a file name can be appended directly.
TEST_F(SitemapGenerate, MacroFolderResolvesUnderTheDataRoot)
{
    TSiteMapGenerateFileObj &g = m_site->Generator;
    g.OutputFolder = "$quorvexpath$\\maps";
    EXPECT_EQ(g.GetRealPath(), m_dir.path() + "/maps/");
    g.SiteSubfolder = true;
    EXPECT_EQ(g.GetRealPath(), m_dir.path() + "/maps/example.test/");
    TSiteMapFTPInfo &ftp = m_site->FTPInfo;
    // Strips the folder and the host prefix but keeps the part number and both extensions.
    EXPECT_EQ(ftp.GetReplacedFileName("/x/example.test_sitemap3.xml.gz", false), "sitemap3.xml.gz");
    ftp.RemoteFileName = "map";
    // A remote name set by the user takes the place of the word sitemap, and the extension stays.
    EXPECT_EQ(ftp.GetReplacedFileName("/x/example.test_sitemap.xml", false), "map.xml");
    // A file without this site's prefix keeps its name, even with a remote name set.
    EXPECT_EQ(ftp.GetReplacedFileName("/x/other_sitemap.xml", false), "other_sitemap.xml");
}

// One entry more than a file may hold is the smallest input that shows the limit, so the second
// part gets exactly one.
TEST_F(SitemapGenerate, NoFileHoldsMoreThanTheProtocolAllows)
{
    const int count = int(TSiteMapNewFileCreater::kMaxEntriesPerFile) + 1;
    const QVector<TSiteMapDataBaseEditItem> many = entries(count);
    // Split with a larger part size: the parts still stop at the protocol's limit.
    Options split;
    split.split = true;
    // Asks for more than the limit; the smaller of the two has to win.
    split.perPart = 100000;
    ASSERT_EQ(run(many, split), "");
    EXPECT_EQ(outFiles(), QStringList({"example.test_sitemap-index.xml", "example.test_sitemap1.xml",
                                       "example.test_sitemap2.xml"}));
    EXPECT_EQ(readAll(m_out + "example.test_sitemap2.xml").count("<url>"), 1);
    // Without split the file is written whole, and the run says it is too big.
    m_out = m_dir.path() + "/whole/";
    // Made by hand and not through run, because the warning is read from the worker itself.
    auto worker = qx::MakeWorker<TSiteMapNewFileCreaterByDB>(&m_window, many, m_site);
    worker->OutputFolder = m_out;
    worker->ProcessAction();
    ASSERT_TRUE(worker->WaitFor(120000));
    EXPECT_EQ(worker->ResultText(), "");
    EXPECT_EQ(outFiles(), QStringList({"example.test_sitemap.xml"}));
    // Too many entries are no error: the result text is empty and the file is there, and the
    // warning names it.
    EXPECT_TRUE(worker->Warning().contains("example.test_sitemap.xml")) << worker->Warning().toStdString();
}
