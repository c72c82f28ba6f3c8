// Adding sites to the monitor: "qxmonitor add" of 10,000 hosts into an empty data folder and of 200 into
// a folder of 10,000 (whole processes, as a user runs them), and in-process the one-pass AddURLs against
// the one-site-at-a-time way (each add checks the list, renumbers it and writes the index) for 250, 500
// and 1,000 sites, which end in the same files.
#include "web/tests/params/SpawnTool.h"
#include "sitemonitor/model/URLListElements.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QStringList hosts(int from, int count)
{
    QStringList out;
    out.reserve(count);
    for (int i = from; i < from + count; ++i)
        out << QStringLiteral("site%1.example").arg(i);
    return out;
}

// The sites the index names, sorted: the same sites whichever way they came.
QStringList indexUrls(const QString &folder)
{
    QFile f(folder + QStringLiteral("mUlList.ini"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList urls;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("URL="))
            urls << QString::fromUtf8(line.mid(4)).trimmed();
    urls.sort();
    return urls;
}

int runAdd(const QString &home, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEX_HOME"), home);
    const auto r = qx::test::SpawnAndWait(QStringLiteral(QX_MONITOR_TOOL), QStringList{QStringLiteral("add")} + args, env);
    return r.code;
}

void BM_QxmonitorAdd(benchmark::State &state)
{
    const int existing = int(state.range(0)), added = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        if (existing > 0 && runAdd(home.path(), hosts(0, existing)) != 0) {
            state.SkipWithError("qxmonitor add failed");
            return;
        }
        state.ResumeTiming();
        if (runAdd(home.path(), hosts(existing, added)) != 0) {
            state.SkipWithError("qxmonitor add failed");
            return;
        }
        state.PauseTiming();
        if (indexUrls(home.path() + QStringLiteral("/projects/full_c_analiz/")).size() != existing + added)
            state.SkipWithError("not every site is in the index");
        state.ResumeTiming();
    }
    state.counters["sites"] = added;
}
BENCHMARK(BM_QxmonitorAdd)->Args({0, 10000})->Args({10000, 200})->Unit(benchmark::kMillisecond)->Iterations(1);

// In-process, both ways over the same hosts; their index files must agree.
void BM_AddSites(benchmark::State &state)
{
    const bool onePass = state.range(0) != 0;
    const int count = int(state.range(1));
    const QStringList list = hosts(0, count);
    QStringList sorted = list;
    sorted.sort();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const QString root = folder.path() + QLatin1Char('/');
        state.ResumeTiming();
        {
            TURLListElements sites(root, QString(), nullptr);
            if (onePass) {
                if (!sites.AddURLs(list, nullptr, nullptr)) {
                    state.SkipWithError("AddURLs failed");
                    return;
                }
            } else {
                for (const QString &host : list) {
                    if (sites.GetURL_2(host, -1))
                        continue;
                    if (!sites.AddURL(host, QString(), true)->SaveData()) {
                        state.SkipWithError("SaveData failed");
                        return;
                    }
                }
            }
        }
        state.PauseTiming();
        if (indexUrls(root) != sorted)
            state.SkipWithError("the index does not list every site");
        state.ResumeTiming();
    }
    state.counters["sites"] = count;
}
BENCHMARK(BM_AddSites)
    ->ArgNames({"onepass", "sites"})
    // the two ways alternate, size by size
    ->Args({0, 250})
    ->Args({1, 250})
    ->Args({0, 500})
    ->Args({1, 500})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
