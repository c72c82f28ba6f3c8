#include "sitemap/tests/lib/SqliteCli.h"
#include "sitemap/lib/LinkDatabase.h"

#include "foundation/helpers/SqlText.h"

#include <QFile>
#include "web/tests/http/ProxyPeers.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using qx::LinkDatabase;

namespace {

// sqlite3 started with posix_spawn (a fork under ThreadSanitizer is not safe).
qx::LinkPageRow page(const QString &url)
{
    qx::LinkPageRow r;
    r.url = qx::StringToSQL(url);
    r.lowerUrl = qx::StringToSQL(url.toLower());
    r.originalUrl = r.url;
    r.dateScan = qx::LinkDateToday();
    return r;
}

} // namespace

TEST(LinkDatabase, SchemaIsTheFileFormatPlusLowerUrlIndexes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.db");
    LinkDatabase db;
    db.Open(path);
    EXPECT_FALSE(db.PrepareTables(false)); // fresh file: no pending table kept
    db.Close();
    const QString schema = cli(path, ".schema dumptable");
    EXPECT_TRUE(schema.contains("CREATE TABLE dumptable ([urlid] INTEGER PRIMARY KEY,[url] TEXT,[lowerurl] TEXT,"
                                "[originalurl] TEXT,[urlsize] REAL, [datescan] VARCHAR(12), [isbreakurl] INTEGER, "
                                "[datelostupdate] VARCHAR(12), [fregupdate] VARCHAR(10), [proirityurl] VARCHAR(5), "
                                "[errorurl] TEXT, [targeturl] TEXT, [redirecturl] TEXT)"))
        << schema.toStdString(); // the redirect column last: a reader by position finds the others where they were
    EXPECT_TRUE(schema.contains("CREATE INDEX urlindex ON [dumptable]([urlid])"));
    EXPECT_TRUE(schema.contains("lowerurlindex"));
    for (const char *t : {"dumpimages", "dumpouturl", "templisturl"})
        EXPECT_EQ(cli(path, QString("select count(*) from sqlite_master where tbl_name='%1'").arg(t)), "3") << t;
    EXPECT_EQ(cli(path, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(cli(path, "PRAGMA journal_mode"), "wal");
    // The look-ups use the lowerurl index, not a table scan.
    EXPECT_TRUE(cli(path, "EXPLAIN QUERY PLAN SELECT urlid FROM dumptable WHERE lowerurl='x' LIMIT 1")
                    .contains("lowerurlindex"));
}

TEST(LinkDatabase, AwkwardTextsAreStoredEncodedAndFoundAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.db");
    LinkDatabase db;
    db.Open(path);
    db.PrepareTables(false);
    const QStringList urls = {"http://h/it's", "http://h/\"q\"", "http://h/a\r\nb", "http://h/Путь"};
    for (const QString &u : urls)
        db.InsertPage(page(u));
    db.Commit();
    for (const QString &u : urls)
        EXPECT_TRUE(db.HasPage(qx::StringToSQL(u.toLower()))) << u.toStdString();
    // Two links differing only in letter case share one lowerurl.
    EXPECT_TRUE(db.HasPage(qx::StringToSQL(QString("http://h/IT'S").toLower())));
    EXPECT_FALSE(db.HasPage("http://h/other"));
    db.Close();
    EXPECT_EQ(cli(path, "select url from dumptable order by urlid"),
              QString::fromUtf8("http://h/it#68s\nhttp://h/&quot;q&quot;\nhttp://h/a#13#10b\nhttp://h/Путь"));
}

TEST(LinkDatabase, PendingRowsOncePerUrlAndRestartEmptiesTables)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.db");
    {
        LinkDatabase db;
        db.Open(path);
        db.PrepareTables(false);
        db.InsertPage(page("http://h/"));
        db.AddLinkToTempList("http://h/a", "http://h/a", "a", "http://h/", 1, 0, 1);
        db.AddLinkToTempList("http://h/a", "http://h/a", "a", "http://h/", 1, 0, 1);
        db.AddLinkToTempList("http://o/", "http://o/", "http://o/", "http://h/", 2, 1, 0);
        db.Close();
    }
    LinkDatabase db;
    db.Open(path);
    EXPECT_TRUE(db.PrepareTables(false)); // continuing keeps rows and the pending table
    const auto pending = db.ReadPending();
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].url, "http://h/a");
    EXPECT_EQ(pending[0].linkRel, 1);
    EXPECT_EQ(pending[1].originalUrl, ""); // outside links keep no href
    EXPECT_EQ(pending[1].linkType, 2);
    db.DeleteLinkFromTempList(pending[0].urlId);
    db.DeleteLinkFromTempList(QString("http://o/"));
    EXPECT_TRUE(db.ReadPending().isEmpty());
    EXPECT_TRUE(db.HasPage("http://h/"));
    EXPECT_FALSE(db.PrepareTables(true)); // restart: rows gone, tables and indexes kept
    EXPECT_FALSE(db.HasPage("http://h/"));
    db.Close();
    EXPECT_EQ(cli(path, "select count(*) from sqlite_master where type='index'"), "8");
}

TEST(LinkDatabase, PendingChangesAndARestartRunInsideTransactions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.db");
    LinkDatabase db;
    db.Open(path);
    db.PrepareTables(false);
    db.InsertPage(page("http://h/"));
    db.AddLinkToTempList("http://h/a", "http://h/a", "a", "http://h/", 1, 0, 1);
    EXPECT_TRUE(db.Sqlite().InTransaction());
    db.Commit();
    // A continued crawl deletes each pending link it takes: inside the crawl's periodic transaction,
    // not one commit (and one disk flush) per link.
    db.DeleteLinkFromTempList(db.ReadPending()[0].urlId);
    EXPECT_TRUE(db.Sqlite().InTransaction());
    db.Commit();
    db.AddLinkToTempList("http://h/b", "http://h/b", "b", "http://h/", 1, 0, 1);
    db.Commit();

    // A restart stopped half-way empties nothing; a whole one empties the four tables together.
    int asked = 0;
    EXPECT_FALSE(db.PrepareTables(true, [&] { return ++asked == 3; }));
    EXPECT_FALSE(db.Sqlite().InTransaction());
    EXPECT_TRUE(db.HasPage("http://h/"));
    EXPECT_TRUE(db.HasPending("http://h/b"));
    EXPECT_FALSE(db.PrepareTables(true));
    EXPECT_FALSE(db.Sqlite().InTransaction());
    EXPECT_FALSE(db.HasPage("http://h/"));
    EXPECT_FALSE(db.HasPending("http://h/b"));
}

// A long edit commits a part before the window's event loop turns and goes on in a new transaction.
TEST(LinkDatabase, APartOfALongEditIsCommittedAndTheEditGoesOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.db");
    LinkDatabase db;
    db.Open(path);
    db.PrepareTables(false);
    db.CheckTransaction();
    db.InsertPage(page("http://h/1"));
    db.CommitPart();
    EXPECT_TRUE(db.Sqlite().InTransaction());
    EXPECT_EQ(cli(path, "select count(*) from dumptable"), "1") << "the part is on disk";
    db.InsertPage(page("http://h/2"));
    EXPECT_EQ(cli(path, "select count(*) from dumptable"), "1");
    db.Commit();
    EXPECT_EQ(cli(path, "select count(*) from dumptable"), "2");
}

TEST(LinkDatabase, OldFileWithoutPendingTableGetsItAndAFileThatIsNoDatabaseFails)
{
    QTemporaryDir dir;
    const QString old = dir.filePath("old.db");
    cli(old, "CREATE TABLE dumptable ([urlid] INTEGER PRIMARY KEY,[url] TEXT,[lowerurl] TEXT,[originalurl] TEXT,"
             "[urlsize] REAL, [datescan] VARCHAR(12), [isbreakurl] INTEGER, [datelostupdate] VARCHAR(12), "
             "[fregupdate] VARCHAR(10), [proirityurl] VARCHAR(5), [errorurl] TEXT, [targeturl] TEXT);"
             "INSERT INTO dumptable (url,lowerurl) VALUES ('http://h/','http://h/');");
    LinkDatabase db;
    db.Open(old);
    EXPECT_FALSE(db.PrepareTables(false));
    EXPECT_TRUE(db.Sqlite().TableExists("templisturl"));
    EXPECT_TRUE(db.HasPage("http://h/"));
    db.Close();

    const QString junk = dir.filePath("junk.db");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_THROW(db.Open(junk), qx::SqliteError);
    EXPECT_FALSE(db.IsOpen());
}

TEST(LinkDatabase, TrackedKeysAnswerAsTheTablesDo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("k.db");
    LinkDatabase db;
    db.Open(path);
    db.PrepareTables(false);
    // Rows already in the file, one of them stored as a blob (never found by a text look-up).
    db.InsertPage(page("http://a.test/Old"));
    db.AddLinkToTempList("http://a.test/p1", "http://a.test/p1", "", "", 1, 0, 0);
    db.AddLinkToTempList("http://a.test/p2", "http://a.test/p2", "", "", 1, 0, 0);
    db.Sqlite().Exec("INSERT INTO dumptable (lowerurl) VALUES (CAST('http://a.test/blob' AS BLOB))");
    const qint64 p1 = db.ReadPending().first().urlId;
    db.Commit();

    const QStringList keys{"http://a.test/old", "http://a.test/blob", "http://a.test/p1", "http://a.test/p2",
                           "http://a.test/new", "http://b.test/out", "http://a.test/i.png", "http://a.test/p3"};
    // Each look-up with the keys tracked, then the same against the tables.
    const auto answers = [&] {
        QStringList out;
        for (const QString &k : keys)
            out << QStringLiteral("%1 %2%3%4%5").arg(k).arg(db.HasPage(k)).arg(db.HasOutside(k)).arg(db.HasImage(k))
                       .arg(db.HasPending(k));
        return out;
    };
    db.TrackKeys(true);
    ASSERT_TRUE(db.TracksKeys());
    // The crawl's changes: pages, outside links and images found, pending rows taken by id and by key,
    // one added again and one new.
    db.InsertPage(page("http://a.test/new"));
    qx::LinkOutsideRow out;
    out.url = out.lowerUrl = "http://b.test/out";
    db.InsertOutside(out);
    qx::LinkImageRow image;
    image.url = image.lowerUrl = "http://a.test/i.png";
    db.InsertImage(image);
    db.DeleteLinkFromTempList(p1);
    db.DeleteLinkFromTempList(QStringLiteral("http://a.test/p2"));
    db.AddLinkToTempList("http://a.test/p2", "http://a.test/p2", "", "", 1, 0, 0);
    db.AddLinkToTempList("http://a.test/p3", "http://a.test/p3", "", "", 1, 0, 0);
    db.DeleteLinkFromTempList(QStringLiteral("http://a.test/p3"));
    const QStringList tracked = answers();
    db.TrackKeys(false);
    EXPECT_EQ(tracked, answers());
    // Flags: page, outside, image, pending.
    EXPECT_EQ(tracked, QStringList({"http://a.test/old 1000", "http://a.test/blob 0000", "http://a.test/p1 0000",
                                    "http://a.test/p2 0001", "http://a.test/new 1000", "http://b.test/out 0100",
                                    "http://a.test/i.png 0010", "http://a.test/p3 0000"}));

    // An editor change ends the tracking: the look-ups ask the tables again.
    db.TrackKeys(true);
    db.DeleteAllRows(0);
    EXPECT_FALSE(db.TracksKeys());
    EXPECT_FALSE(db.HasPage("http://a.test/new"));
}

TEST(LinkDatabase, QueuedRowsOfSeveralThreadsReachTheTablesAsInsertedRowsWould)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("q.db");
    LinkDatabase db;
    db.Open(path);
    db.PrepareTables(false);
    db.TrackKeys(true);
    // Enough rows that batches are written while threads still queue, some by a thread that waits.
    constexpr int kThreads = 4, kRows = 400;
    std::atomic<int> unseen{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRows; ++i) {
                const QString key = QStringLiteral("http://a.test/%1/%2").arg(t).arg(i);
                if (i % 10 == 9) {
                    qx::LinkImageRow r;
                    r.url = r.lowerUrl = key;
                    db.QueueImage(r);
                    unseen += !db.HasImage(key);
                } else if (i % 10 == 8) {
                    qx::LinkOutsideRow r;
                    r.url = r.lowerUrl = key;
                    db.QueueOutside(r);
                    unseen += !db.HasOutside(key);
                } else {
                    db.QueuePage(page(key));
                    unseen += !db.HasPage(key); // known the moment it is queued
                }
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(unseen.load(), 0);
    EXPECT_EQ(db.CountRows(0) + db.CountRows(1) + db.CountRows(2), kThreads * kRows);

    // Each field as InsertPage writes it; queued and closed without a commit, the row is in the file.
    qx::LinkPageRow full = page("http://a.test/Full'");
    full.sizeKb = 1.5;
    full.broken = 1;
    full.dateLostUpdate = "01.02.2026";
    full.freqUpdate = "weekly";
    full.priority = "0.8";
    full.errorText = "404 #68";
    full.targetUrl = "http://a.test/";
    db.InsertPage(full);
    full.url += "q";
    full.lowerUrl += "q";
    db.QueuePage(full);
    db.Close();
    const QString columns = "substr(url,1,21),originalurl,urlsize,datescan,isbreakurl,datelostupdate,fregupdate,"
                            "proirityurl,errorurl,targeturl";
    const QStringList two = cli(path, "select " + columns + " from dumptable where url like '%Full%' order by urlid")
                                .split('\n');
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0], two[1]);
    EXPECT_EQ(cli(path, "select count(*) from dumptable"), QString::number(kThreads * kRows * 8 / 10 + 2));
    // Each thread's pages in the order it queued them.
    for (int t = 0; t < kThreads; ++t) {
        const QStringList urls =
            cli(path, QStringLiteral("select url from dumptable where url like 'http://a.test/%1/%%' order by urlid").arg(t))
                .split('\n');
        QStringList want;
        for (int i = 0; i < kRows; ++i)
            if (i % 10 < 8)
                want << QStringLiteral("http://a.test/%1/%2").arg(t).arg(i);
        EXPECT_EQ(urls, want) << t;
    }

    // A queued row that cannot be written fails the commit and ends the tracking: its key would answer
    // for a row the table does not have.
    db.Open(path);
    db.TrackKeys(true);
    db.Sqlite().Exec("DROP TABLE dumpouturl");
    qx::LinkOutsideRow lost;
    lost.url = lost.lowerUrl = "http://b.test/lost";
    db.QueueOutside(lost);
    EXPECT_THROW(db.Commit(), qx::SqliteError);
    EXPECT_FALSE(db.TracksKeys());
}
