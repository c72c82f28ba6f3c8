#pragma once
// A program run to its end as a whole process, for the benchmarks that set one of our programs against
// a peer program: both sides are started, timed and pinned the same way.
//
// When QX_BENCH_CPUS is set (a taskset list such as "6,7"), the program runs under
// `taskset -c $QX_BENCH_CPUS`; the benchmark process itself, with the servers it starts (lighttpd,
// tinyproxy), stays on the cores it was started on. The time is wall time from the start to the
// exit; the CPU time is the user plus system time of the process (and of its threads).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct TimedProcess {
    double seconds = -1;
    double cpuSeconds = 0;
    int exitCode = -1;
    bool crashed = false;
    QByteArray output; // standard output and error, merged
};

// `environment` holds "NAME=VALUE" entries added to the benchmark's own environment.
TimedProcess RunTimedProcess(const QString &program, const QStringList &args, const QString &workingDirectory = {},
                             const QStringList &environment = {});

// The median of the values (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<double> values);

// The number of runs of each side: QX_BENCH_RUNS, else `fallback`.
int BenchRuns(int fallback);
