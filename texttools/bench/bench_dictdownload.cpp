// Downloading and installing the Russian dictionaries and a 20 MB synonym base from a loopback update
// server (signed index, size, SHA-256 and format checks, rename into place, base list) against curl
// fetching the same files plus sha256sum, same server, same run.
#include "shell/tests/updates/UpdateServer.h"
#include "shell/updates/UpdateTrust.h"
#include "foundation/sqlite/SqliteDatabase.h"
#include "texttools/morphy/fixture/MorphyFixtureWriter.h"
#include "texttools/synonymizer/DictDownload.h"
#include "texttools/synonymizer/SynBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Measures the checker's whole install path against plain curl and sha256sum over one shared set
// of published files. Server() builds that set on first use: it writes each file under the update
// server, records its URL, and signs an index of sizes and hashes. BM_DictDownload then points a
// fresh checker at the server and drives it through hooks, while BM_CurlAndSha256sum fetches the
// recorded URLs with one curl call per round and hashes the results. Both call Server() before
// their loops, so whichever runs first builds the set outside its timed part.
struct Published {
    qx::test::UpdateServer server;
    QTemporaryDir work;
    QStringList urls; // server paths of every file
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Published &Server()
{
    static Published *p = [] {
        auto *s = new Published;
        const QString dicts = s->work.path() + "/dicts";
        const QString table = QString::fromUtf8(readFile(QStringLiteral(QX_SOURCE_DIR "/texttools/tests/morphy/data/ru_hand.tsv")));
        (void)qx::WriteMorphyFixture(dicts, table, {});
        QString index;
        auto add = [&](const QString &folder, const QString &name, const QByteArray &bytes) {
            s->server.WriteFile("dicts/" + folder + "/" + name, bytes);
            s->urls << "/quorvex/update/dicts/" + folder + "/" + name;
            // One index section per file, built from the very bytes being published, so size and
            // hash match what is served: three bytes named a.dat give [a.dat], size=3 and their
            // digest.
            index += "[" + name + "]\nsize=" + QString::number(bytes.size()) + "\nsha256=" + qx::Sha256Hex(bytes) + "\n";
        };
        for (const QString &name : QDir(dicts).entryList(QDir::Files))
            add("morphy", name, readFile(dicts + "/" + name));
        // A 20 MB base: 200,000 words with their synonyms.
        const QString base = s->work.path() + "/ru_sdb.db";
        {
            qx::SqliteDatabase db;
            db.Open(base, qx::SqliteDatabase::OpenMode::ReadWriteCreate);
            qx::synbase::Create(db);
            db.Exec("BEGIN");
            const QString synonyms = qx::synbase::SynonymsToText(
                {"первыйсиноним", "второйсиноним", "третийсиноним", "четвёртыйсиноним", "пятыйсиноним"});
            // The size is read from the file on disk, so rows still held in SQLite's cache do not
            // count; the commit after every 20,000 rows (i = 19999, 39999, ...) writes them out.
            // The cap of 2,000,000 rows ends the loop even if the file stays below 20 MB.
            for (int i = 0; QFileInfo(base).size() < 20 * 1024 * 1024 && i < 2000000; ++i) {
                qx::synbase::Insert(db, QStringLiteral("слово%1").arg(i), 5, synonyms);
                if (i % 20000 == 19999) {
                    db.Exec("COMMIT");
                    db.Exec("BEGIN");
                }
            }
            db.Exec("COMMIT");
        }
        add("synonims", "ru_sdb.db", readFile(base));
        // Written only after the last add, and signed after that, because a signature covers the
        // exact bytes of the index.
        s->server.WriteFile("dicts/index.ini", index.toUtf8());
        (void)s->server.SignFile("dicts/index.ini");
        return s;
    }();
    return *p;
}

void BM_DictDownload(benchmark::State &state)
{
    auto &s = Server();
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir root;
        TFileToLoaderDictsDWChecker checker(0, root.path());
        checker.Server = s.server.Url();
        checker.Key = s.server.PublicKeyPem();
        checker.Hooks().ask = [](const QString &) { return true; };
        checker.Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
            // The non-empty start value makes a run whose callback never fires count as failed;
            // only an empty text means success.
            QString result = "not ended";
            (void)c.DoStartDownLoaded({}, [&](const QString &text) { result = text; });
            c.WaitForRun();
            for (auto &f : c.Files())
                bytes += f->Selected.load() ? f->Received.load() : 0;
            return result.isEmpty();
        };
        state.ResumeTiming();
        if (!checker.ChekForStartSynonimizerService(true))
            state.SkipWithError("the download did not install every file");
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DictDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CurlAndSha256sum(benchmark::State &state)
{
    auto &s = Server();
    const QString out = s.work.path() + "/curl";
    QStringList curlArgs{"-s", "--fail"};
    QStringList sumArgs;
    for (const QString &url : s.urls) {
        const QString file = out + "/" + url.section(u'/', -1);
        curlArgs << "-o" << file << s.server.Url() + url;
        sumArgs << file;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Each round starts from an empty directory, which must exist again before curl runs
        // because -o alone does not create missing directories.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        state.ResumeTiming();
        bool ok = false;
        qx::test::UpdateServer::Run("curl", curlArgs, &ok);
        qx::test::UpdateServer::Run("sha256sum", sumArgs, &ok);
        if (!ok)
            state.SkipWithError("curl or sha256sum failed");
    }
}
BENCHMARK(BM_CurlAndSha256sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
