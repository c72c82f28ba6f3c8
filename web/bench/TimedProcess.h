#pragma once
// A program run to its end as a whole process, for the benchmarks that set one of our programs against
// a peer program: both sides are started, timed and pinned the same way.
//
// When QX_BENCH_CPUS is set (a taskset list such as "6,7"), the program runs under
// `taskset -c $QX_BENCH_CPUS`; the benchmark process itself, with the servers it starts (lighttpd,
// tinyproxy), stays on the cores it was started on. The time is wall time from the start to the
// exit; the CPU time is the user plus system time of the process (and of its threads).
//
// For profiling one side: QX_BENCH_SIDES ("0,2") runs only the sides of those ids, and QX_BENCH_WRAP runs
// every timed program under the given command, e.g. "perf record -g -o /tmp/p.data --".
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchmark {
class State;
}

struct TimedProcess {
    double seconds = -1;
    double cpuSeconds = 0;
    int exitCode = -1;
    bool crashed = false;
    QByteArray output; // standard output and error, merged (the errors alone when the output is discarded)
};

// What becomes of the program's standard output: kept in `output` with its errors, or written to the
// null device (opened once, before the start), `output` then holding the errors alone.
enum class ProgramOutput { Kept, Discarded };

// `environment` holds "NAME=VALUE" entries added to the benchmark's own environment.
TimedProcess RunTimedProcess(const QString &program, const QStringList &args, const QString &workingDirectory = {},
                             const QStringList &environment = {}, ProgramOutput programOutput = ProgramOutput::Kept);

// The median of the values (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<double> values);

// The number of runs of each side: QX_BENCH_RUNS, else `fallback`.
int BenchRuns(int fallback);

// One run of a side of a comparison: its time and CPU, or why it failed (a result that differs from
// what the run must find counts as a failure).
struct SideRun {
    double seconds = 0, cpuSeconds = 0;
    QString problem;
    // Further figures of the run (such as the server's CPU while it ran), reported as their medians.
    std::map<std::string, double> counters;
};

// The run of a timed process, failed with `problem` unless that is empty.
SideRun SideRunOf(const TimedProcess &process, const QString &problem = {});

// A side and how to run it once; `rounds` limits it to the first rounds (0: every round).
struct BenchSide {
    int id = 0;
    std::function<SideRun()> run;
    int rounds = 0;
};

// The runs of every side, taken in turns (A B A B ...) so that a busy stretch of the machine falls on
// all alike; the first failure ends them.
struct SideSeries {
    QString problem;
    std::map<int, std::vector<SideRun>> runs;
    double median(int side) const;    // seconds
    double medianCpu(int side) const; // CPU seconds
};
SideSeries RunInTurns(const std::vector<BenchSide> &sides, int rounds);

// Reports a side's median as the benchmark's (manual) time, with its items per second, CPU time and the
// number of runs as counters; false (the benchmark skipped with the series' problem) when it failed.
bool ReportSide(benchmark::State &state, const SideSeries &series, int side, double items);
