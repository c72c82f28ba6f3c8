// Runs of the synonymizer over 10,000 and 100,000 words with a base made from Debian's Russian
// thesaurus (mythes-ru), without morphology, as whole qxsynonymize processes. Counters: the run's
// seconds, the seconds of the sqlite3 program running the same SELECTs (each in its own transaction)
// and their ratio (how each side is timed: above BM_SynonimizeMythes); per-word cost shows whether the
// run grows linearly.
// BM_ImportText / BM_ImportWbList: importing N text lines or N .wblist records into an empty base
// against the sqlite3 program inserting the same rows in one transaction (counter "ratio");
// BM_ExportWbList: exporting N rows (linear in N).
#include "MythesFixture.h"

#include "web/bench/TimedProcess.h"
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
// (`found` holds the upper-case forms of the run's replacements: the words whose look-up found synonyms).
QByteArray cliScript(int minWordLength, const QString &text, const QSet<QString> &found)
{
    QSet<QString> cached;
    QByteArray sql;
    QString word;
    const auto flush = [&] {
        if (word.size() >= minWordLength && !cached.contains(word.toUpper())) {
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

// Both sides run as whole processes, start-up included, in turns (ours, sqlite3, ours, ...; QX_BENCH_RUNS
// rounds, 7 by default), timed and pinned alike (under `taskset -c $QX_BENCH_CPUS` when that is set):
// qxsynonymize rewriting the text file with the base (morphology off, its dictionaries not read), and
// the sqlite3 program reading the SELECTs our run issued from a script file (".read"). Counters: the
// medians of the runs' wall and CPU (user + system) seconds and their ratios. Every run is checked: ours
// gives the same output each time, and sqlite3 finds as many rows as our run found distinct words.
// To compare on a quiet machine:
//   QX_BENCH_CPUS=6,7 bench_synonymizer --benchmark_filter=SynonimizeMythes
void BM_SynonimizeMythes(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError("mythes-ru is not installed");
        return;
    }
    const QString text = f.text(int(state.range(0)));
    qx::TSettingsStore store(f.dir.filePath("dataparam.ini"));
    store.SetValue("SynonimizerphpMorphyLib", "usephpmorphy", "0");
    if (store.SaveAll() != qx::TSettingsStore::SaveResult::Saved) {
        state.SkipWithError("cannot write dataparam.ini");
        return;
    }
    const qx::TSettingsSnapshot settings = store.Snapshot();
    qx::synonymizer::ReplacedWordList unused;
    TSynonimizer options(&unused, &settings); // the run's word rules, for the script
    options.SetAllOptions(settings);
    const QString textFile = f.dir.filePath(QString("text%1.txt").arg(state.range(0)));
    const QString scriptFile = f.dir.filePath(QString("selects%1.sql").arg(state.range(0)));
    {
        QFile out(textFile);
        out.open(QIODevice::WriteOnly);
        out.write(text.toUtf8());
    }
    const QString ours = QStringLiteral(QXSYNONYMIZE);
    const QStringList ourArgs = {"--no-morphology", "--seed", "1", textFile};
    const QStringList cliArgs = {f.dir.filePath("projects/synlib/base/ru_sdb.db"), ".read " + scriptFile};
    const QStringList environment = {"QUORVEX_HOME=" + f.dir.path()};

    // The first run gives the replacements the script repeats and the output every run must give.
    const TimedProcess first = RunTimedProcess(ours, ourArgs, {}, environment);
    int replaced = 0;
    QSet<QString> found;
    for (const QByteArray &line : first.output.split('\n'))
        if (line.startsWith("replace\t")) {
            found.insert(QString::fromUtf8(line.split('\t').value(1)).toUpper());
            ++replaced;
        }
    if (first.exitCode != 0 || found.isEmpty()) {
        state.SkipWithError(("qxsynonymize failed: " + first.output.left(300)).constData());
        return;
    }
    const QByteArray script = cliScript(options.MinWordLength, text, found);
    {
        QFile out(scriptFile);
        out.open(QIODevice::WriteOnly);
        out.write(script);
    }

    enum Side { Ours, Sqlite3 };
    const SideSeries s = RunInTurns(
        {{Ours,
          [&] {
              const TimedProcess p = RunTimedProcess(ours, ourArgs, {}, environment);
              return SideRunOf(p, p.exitCode != 0 || p.output != first.output ? "qxsynonymize's output changed" : "");
          }},
         {Sqlite3,
          [&] {
              const TimedProcess p = RunTimedProcess("sqlite3", cliArgs);
              const bool same = p.exitCode == 0 && p.output.count('\n') == found.size();
              return SideRunOf(p, same ? "" : "sqlite3 found other rows than our run");
          }}},
        BenchRuns(7));
    if (!s.problem.isEmpty()) {
        state.SkipWithError(s.problem.toUtf8().constData());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(s.median(Ours));
    state.counters["replaced"] = replaced;
    state.counters["selects"] = double(script.count('\n'));
    state.counters["run_s"] = s.median(Ours);
    state.counters["sqlite3_s"] = s.median(Sqlite3);
    state.counters["run_cpu_s"] = s.medianCpu(Ours);
    state.counters["sqlite3_cpu_s"] = s.medianCpu(Sqlite3);
    state.counters["ratio"] = s.median(Ours) / s.median(Sqlite3); // goal <= 1.3
    state.counters["ratio_cpu"] = s.medianCpu(Ours) / s.medianCpu(Sqlite3);
    state.counters["us_per_word"] = s.median(Ours) * 1e6 / double(state.range(0));
}
BENCHMARK(BM_SynonimizeMythes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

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
