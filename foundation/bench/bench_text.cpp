// Reading the value list text form: a synonym-list-like file of about 10 MB, and the same content at
// 2.5 MB and 5 MB so that the time per byte shows whether reading stays linear in the size.
#include "foundation/text/ValListText.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

QString makeText(qsizetype targetChars)
{
    QString text = QStringLiteral("(synonyms=");
    for (int word = 0; text.size() < targetChars; ++word) {
        text += QStringLiteral("a:(слово%1=").arg(word);
        for (int s = 0; s < 6; ++s)
            text += QStringLiteral("d:(%1=синоним %2 вариант (%1))").arg(s).arg(word);
        text += QStringLiteral("d:(count=%1))").arg(word);
    }
    return text + QLatin1Char(')');
}

void BM_LoadListFromString(benchmark::State &state)
{
    const QString text = makeText(qsizetype(state.range(0)) * 1024 * 1024);
    for (auto _ : state) {
        TValList *list = nullptr;
        const bool ok = LoadListFromString(text, list, true);
        benchmark::DoNotOptimize(ok);
        delete list;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
    state.counters["chars"] = double(text.size());
}

void BM_SaveListToString(benchmark::State &state)
{
    const QString source = makeText(qsizetype(state.range(0)) * 1024 * 1024);
    TValList *list = nullptr;
    benchmark::DoNotOptimize(LoadListFromString(source, list, true));
    std::unique_ptr<TValList> guard(list);
    QString text;
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveListToString(list, QStringLiteral("synonyms"), text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}

} // namespace

BENCHMARK(BM_LoadListFromString)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveListToString)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
