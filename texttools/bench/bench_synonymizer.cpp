// Runs of the synonymizer over 10,000 and 100,000 words with a base made from Debian's Russian
// thesaurus (mythes-ru), without morphology. Counters: the run's seconds, the seconds of the sqlite3
// program running the same SELECTs (each in its own transaction) and their ratio; per-word cost shows
// whether the run grows linearly.
#include "MythesFixture.h"

#include "foundation/core/ValList.h"
#include "foundation/helpers/SqlText.h"
#include "settings/SettingsStore.h"
#include "texttools/synonymizer/SynBase.h"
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
QByteArray cliScript(const TSynonimizer &syn, const QString &text, TValList &replaced)
{
    QSet<QString> found, cached;
    for (int i = 0; i < replaced.GetCount(); ++i)
        found.insert(replaced.GetVal(i)->AsList()->GetVal("upperword")->AsString());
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
        TValList replaced;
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

} // namespace

BENCHMARK_MAIN();
