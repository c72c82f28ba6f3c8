// Runs of the synonymizer over 10,000 and 100,000 words with a base made from Debian's Russian
// thesaurus (mythes-ru), without morphology. Counters: the run's seconds, the seconds of the sqlite3
// program running the same SELECTs (each in its own transaction) and their ratio; per-word cost shows
// whether the run grows linearly.
// BM_ImportText / BM_ImportWbList: importing N text lines or N .wblist records into an empty base
// against the sqlite3 program inserting the same rows in one transaction (counter "ratio");
// BM_ExportWbList: exporting N rows (linear in N).
#include "MythesFixture.h"

#include "foundation/core/ValList.h"
#include "foundation/helpers/SqlText.h"
#include "settings/SettingsStore.h"
#include "texttools/synonymizer/SynBase.h"
#include "texttools/synonymizer/SynBaseTransfer.h"
#include "texttools/synonymizer/Synonimizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// The SELECTs the run issued: every processed word whose upper-case form had no earlier replacement
// (`replaced` holds the run's replacements: the words whose look-up found synonyms).
QByteArray cliScript(const TSynonimizer &syn, const QString &text, const qx::synonymizer::ReplacedWordList &replaced)
{
    QSet<QString> found, cached;
    for (const qx::synonymizer::ReplacedWord &entry : replaced)
        found.insert(entry.upper);
    QByteArray sql;
    QString word;
    const auto flush = [&] {
        if (word.size() >= syn.MinWordLength && !cached.contains(word.toUpper())) {
            QByteArray in;
            for (const QByteArray &form : qx::synbase::KeyForms(qx::EncodeToSQL(word.toLower())))
                in += (in.isEmpty() ? "" : ", ") + QByteArray("CAST(X'") + form.toHex() + "' AS TEXT)";
            sql += "BEGIN; SELECT fdata FROM wlist WHERE fsyncount > 0 AND fword IN (" + in +
                   ") ORDER BY fwid LIMIT 1; COMMIT;\n";
            if (found.contains(word.toUpper()))
                cached.insert(word.toUpper());
        }
        word.clear();
    };
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0410 && u <= 0x044F) || u == '-' || u == '\'' || u == '_')
            word += c;
        else if (!word.isEmpty())
            flush();
    }
    if (!word.isEmpty())
        flush();
    return sql;
}

void BM_SynonimizeMythes(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError("mythes-ru is not installed");
        return;
    }
    const QString text = f.text(int(state.range(0)));
    qx::TSettingsStore store(QDir::temp().filePath("qx-bench-unused.ini"));
    store.SetValue("SynonimizerphpMorphyLib", "usephpmorphy", "0");
    const qx::TSettingsSnapshot settings = store.Snapshot();
    double runSeconds = 0, cliSeconds = 0;
    for (auto _ : state) {
        qx::synonymizer::ReplacedWordList replaced;
        TSynonimizer syn(&replaced, &settings);
        syn.SetMorphologyFactory({});
        syn.SetRandomSeed(1);
        syn.InitializeProject();
        syn.SetAllOptions(settings);
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(syn.SinonimizeText(text));
        runSeconds += t.nsecsElapsed() / 1e9;

        state.PauseTiming();
        const QByteArray script = cliScript(syn, text, replaced);
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        t.restart();
        p.start("sqlite3", {f.dir.filePath("projects/synlib/base/ru_sdb.db")});
        p.write(script);
        p.closeWriteChannel();
        p.waitForFinished(-1);
        cliSeconds += t.nsecsElapsed() / 1e9;
        state.counters["replaced"] = syn.ReplacedWords;
        state.counters["selects"] = script.count('\n');
        state.ResumeTiming();
    }
    state.counters["run_s"] = runSeconds / state.iterations();
    state.counters["sqlite3_s"] = cliSeconds / state.iterations();
    state.counters["ratio"] = runSeconds / cliSeconds;
    state.counters["us_per_word"] = runSeconds * 1e6 / state.iterations() / double(state.range(0));
}
BENCHMARK(BM_SynonimizeMythes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// N distinct words with two synonyms each, as text lines and as the sqlite3 script inserting their rows.
struct ImportData {
    QTemporaryDir dir;
    QVector<qx::synbase::Row> rows;
    explicit ImportData(int n)
    {
        QByteArray lines;
        QByteArray sql = "BEGIN;\n";
        for (int i = 0; i < n; ++i) {
            const QString word = QString("слово%1").arg(i);
            const QStringList syns = {QString("син%1").arg(i), QString("вар%1").arg(i)};
            lines += (word + "|" + syns.join('|') + "\n").toUtf8();
            const QString text = qx::synbase::SynonymsToText(syns);
            sql += "INSERT INTO wlist (fword, fsyncount, fdata) VALUES (CAST(X'" + qx::synbase::ToBaseBytes(word).toHex() +
                   "' AS TEXT), 2, CAST(X'" + qx::synbase::ToBaseBytes(text).toHex() + "' AS TEXT));\n";
            rows.push_back({0, word, 2, text});
        }
        sql += "COMMIT;\n";
        write("lines.txt", lines);
        write("rows.sql", sql);
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // A fresh empty base.
    std::unique_ptr<qx::SqliteDatabase> base(const QString &name) const
    {
        QFile::remove(path(name));
        auto db = std::make_unique<qx::SqliteDatabase>();
        db->Open(path(name), qx::SqliteDatabase::OpenMode::ReadWriteCreate);
        qx::synbase::Create(*db);
        return db;
    }
    double cliSeconds() const
    {
        base("cli.db").reset();
        QProcess p;
        p.setStandardInputFile(path("rows.sql"));
        QElapsedTimer t;
        t.start();
        p.start("sqlite3", {path("cli.db")});
        p.waitForFinished(-1);
        return t.nsecsElapsed() / 1e9;
    }
};

void importBench(benchmark::State &state, bool wblist)
{
    ImportData data(int(state.range(0)));
    if (wblist) {
        QString error;
        qx::synbase::SaveToWbList(data.path("all.wblist"), data.rows, QDateTime::currentDateTime(), {}, &error);
    }
    double ours = 0, cli = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<qx::SqliteDatabase> db = data.base("ours.db");
        cli += data.cliSeconds();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const qx::synbase::ImportResult r = wblist ? qx::synbase::LoadFromWbList(*db, data.path("all.wblist"), {})
                                                   : qx::synbase::LoadFromText(*db, data.path("lines.txt"), "|", "|", {});
        ours += t.nsecsElapsed() / 1e9;
        state.counters["added"] = double(r.added);
    }
    state.counters["import_s"] = ours / state.iterations();
    state.counters["sqlite3_s"] = cli / state.iterations();
    state.counters["ratio"] = ours / cli;
}

void BM_ImportText(benchmark::State &state)
{
    importBench(state, false);
}
BENCHMARK(BM_ImportText)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ImportWbList(benchmark::State &state)
{
    importBench(state, true);
}
BENCHMARK(BM_ImportWbList)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ExportWbList(benchmark::State &state)
{
    ImportData data(int(state.range(0)));
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(
            qx::synbase::SaveToWbList(data.path("out.wblist"), data.rows, QDateTime::currentDateTime(), {}, &error));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExportWbList)->RangeMultiplier(4)->Range(6250, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
