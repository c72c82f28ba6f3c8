// The link database's pace through the SQLite wrapper beside the sqlite3 program running the same
// statements: inserting page rows in one transaction, then looking each one up by its lowerurl.
// Look-ups per row should cost the same at 10,000 and 100,000 rows (the lowerurl index).
// BM_OpenAndPrepare: what every scan pays before its first fetch, opening the file and setting up its
// tables, on a fresh file (Arg 0) and on one an earlier scan left (Arg 1).
#include "sitemap/lib/LinkDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString url(int i) { return QStringLiteral("http://site.test/section-%1/page-%2.html").arg(i % 97).arg(i); }

void fill(qx::LinkDatabase &db, int rows)
{
    db.PrepareTables(true);
    for (int i = 0; i < rows; ++i) {
        qx::LinkPageRow r;
        r.url = r.lowerUrl = r.originalUrl = url(i);
        r.dateScan = "14.12.2026";
        r.freqUpdate = "weekly";
        r.priority = "0.6";
        db.InsertPage(r);
    }
    db.Commit();
}

void BM_WrapperInsert(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    for (auto _ : state) {
        qx::LinkDatabase db;
        db.Open(dir.filePath("w.db"));
        fill(db, rows);
        db.Close();
        QFile::remove(dir.filePath("w.db"));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_OpenAndPrepare(benchmark::State &state)
{
    const bool existing = state.range(0) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath("o.db");
    for (auto _ : state) {
        state.PauseTiming();
        if (!existing) {
            for (const char *tail : {"", "-wal", "-shm"})
                QFile::remove(path + QLatin1String(tail));
        }
        state.ResumeTiming();
        qx::LinkDatabase db;
        db.Open(path);
        db.PrepareTables(true);
        db.Close();
    }
}

void BM_WrapperLookup(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    qx::LinkDatabase db;
    db.Open(dir.filePath("l.db"));
    fill(db, rows);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.HasPage(url(i)));
        i = (i + 7919) % rows;
    }
    state.SetItemsProcessed(state.iterations());
}

// The same inserts and look-ups as one script for the sqlite3 program.
void BM_CliInsertAndLookup(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    QByteArray script = "PRAGMA journal_mode=WAL;\n";
    script += "CREATE TABLE dumptable ([urlid] INTEGER PRIMARY KEY,[url] TEXT,[lowerurl] TEXT,[originalurl] TEXT,"
              "[urlsize] REAL, [datescan] VARCHAR(12), [isbreakurl] INTEGER, [datelostupdate] VARCHAR(12), "
              "[fregupdate] VARCHAR(10), [proirityurl] VARCHAR(5), [errorurl] TEXT, [targeturl] TEXT);\n"
              "CREATE INDEX lowerurlindex ON dumptable(lowerurl);\nBEGIN;\n";
    for (int i = 0; i < rows; ++i) {
        const QByteArray u = url(i).toUtf8();
        script += "INSERT INTO dumptable (url,lowerurl,originalurl,urlsize,datescan,isbreakurl,datelostupdate,"
                  "fregupdate,proirityurl,errorurl,targeturl) VALUES ('" + u + "','" + u + "','" + u +
                  "',0,'14.12.2026',0,'','weekly','0.6','','');\n";
    }
    script += "COMMIT;\n";
    for (int i = 0; i < rows; ++i)
        script += "SELECT urlid FROM dumptable WHERE lowerurl='" + url(i).toUtf8() + "' LIMIT 1;\n";
    for (auto _ : state) {
        QFile::remove(dir.filePath("c.db"));
        QProcess p;
        p.start("sqlite3", {dir.filePath("c.db")});
        p.write(script);
        p.closeWriteChannel();
        p.waitForFinished(-1);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

BENCHMARK(BM_WrapperInsert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WrapperLookup)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndPrepare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
BENCHMARK(BM_CliInsertAndLookup)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
