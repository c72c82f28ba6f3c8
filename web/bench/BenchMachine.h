#pragma once
// What a benchmark's figures were taken on, kept beside them in its output: the machine's load average
// over the last minute and the cores the benchmark may run on (taskset narrows them), and the cores a
// timed side runs on when QX_BENCH_CPUS pins it (see TimedProcess.h).
#include <QFile>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <sched.h>

namespace qx::bench {

inline double LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readLine().split(' ').value(0).toDouble() : -1;
}

inline int CoresAllowed()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
}

// The cores of a taskset list such as "6,7" or "4-7"; 0 when the list is empty.
inline int CoresInList(const QString &list)
{
    int n = 0;
    for (const QString &part : list.split(u',', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(u'-');
        n += ends.size() == 2 ? ends[1].toInt() - ends[0].toInt() + 1 : 1;
    }
    return n;
}

// Counters "load" (the load average when called: call it after the timed runs, with the figures),
// "cores" and, when QX_BENCH_CPUS is set, "side_cores".
inline void NoteMachine(benchmark::State &state)
{
    state.counters["load"] = LoadAverage();
    state.counters["cores"] = CoresAllowed();
    if (const int side = CoresInList(qEnvironmentVariable("QX_BENCH_CPUS")); side > 0)
        state.counters["side_cores"] = side;
}

} // namespace qx::bench
