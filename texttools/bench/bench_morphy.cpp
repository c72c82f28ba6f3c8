// GetBaseForm over every form of a ~1,000-noun dictionary generated from Apertium's Russian paradigms,
// beside lt-proc analysing the same list in the same run (one process run per pass, its start-up
// included). Memory mode should stay within 4x of lt-proc's time. The file-mode runs over a quarter, a
// half and all of the list show the time per character staying flat: linear in total word length.
#include "texttools/morphy/TMorphy.h"
#include "texttools/morphy/fixture/MorphyFixtureWriter.h"

#include "foundation/core/ValList.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

const QString kData = QStringLiteral("/usr/share/apertium/apertium-rus-ukr");

struct Dictionary {
    QTemporaryDir dir;
    QStringList forms;
    qsizetype chars = 0;
    bool ok = false;
};

QString run(const QString &program, const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.start(program, args);
    p.waitForStarted(60000);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(300000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

Dictionary &dictionary()
{
    static Dictionary d = [] {
        Dictionary out;
        const QString table = run(QStringLiteral("python3"),
                                  {QStringLiteral(QX_SOURCE_DIR "/texttools/tests/morphy/ltproc_paradigms.py"),
                                   QStringLiteral("--count"), QStringLiteral("1000")},
                                  {});
        for (const QString &line : table.split(u'\n', Qt::SkipEmptyParts)) {
            out.forms.append(line.section(u'\t', 1, 1));
            out.chars += out.forms.last().size();
        }
        QString error;
        out.ok = !out.forms.isEmpty() && qx::WriteMorphyFixture(out.dir.path(), table, {}, &error);
        if (!out.ok)
            std::fprintf(stderr, "no dictionary: %s (is lt-proc installed?)\n", qPrintable(error));
        return out;
    }();
    return d;
}

void getBaseForms(benchmark::State &state, bool memory, qsizetype count)
{
    Dictionary &d = dictionary();
    if (!d.ok) {
        state.SkipWithError("no dictionary");
        return;
    }
    auto *options = new TValList;
    if (memory)
        options->AddVal(QStringLiteral("STORAGE_DICTS"))->SetData(int32_t(1));
    TMorphy morphy(options, QStringLiteral("rus"), d.dir.path());
    qsizetype chars = 0;
    for (qsizetype i = 0; i < count; ++i)
        chars += d.forms[i].size();
    for (auto _ : state) {
        for (qsizetype i = 0; i < count; ++i)
            delete morphy.GetBaseForm(d.forms[i]);
    }
    state.counters["words"] = double(count);
    state.SetBytesProcessed(int64_t(state.iterations()) * chars); // "bytes" here are characters
}

void BM_GetBaseForm_Memory(benchmark::State &state)
{
    getBaseForms(state, true, dictionary().forms.size());
}

void BM_GetBaseForm_File(benchmark::State &state)
{
    const qsizetype all = dictionary().forms.size();
    getBaseForms(state, false, all * state.range(0) / 4);
}

void BM_LtProc(benchmark::State &state)
{
    Dictionary &d = dictionary();
    if (!d.ok) {
        state.SkipWithError("no dictionary");
        return;
    }
    const QByteArray input = (d.forms.join(u'\n').toLower() + u'\n').toUtf8();
    for (auto _ : state) {
        const QString out = run(QStringLiteral("lt-proc"), {QStringLiteral("-w"), kData + "/rus-ukr.automorf.bin"}, input);
        benchmark::DoNotOptimize(out.size());
    }
    state.counters["words"] = double(d.forms.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * d.chars);
}

BENCHMARK(BM_GetBaseForm_Memory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetBaseForm_File)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LtProc)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
