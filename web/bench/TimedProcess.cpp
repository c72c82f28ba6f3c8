/*
 * Runs programs as child processes and turns their wall and CPU times into benchmark figures.
 * RunInTurns calls each side's function round by round; such a function can time a program with
 * RunTimedProcess and judge it with SideRunOf. The successful runs gather in a SideSeries under
 * the side's id, and ReportSide turns their medians into counters. A failure travels as a
 * non-empty problem text: it ends the series, and ReportSide then skips the benchmark with it.
 */
#include "TimedProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// The total is cumulative over every child already waited for, so callers subtract two readings;
// another child reaped between them would be counted too.
double cpuOfChildren()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

TimedProcess RunTimedProcess(const QString &program, const QStringList &args, const QString &workingDirectory,
                             const QStringList &environment, ProgramOutput programOutput)
{
    TimedProcess r;
    QProcess p;
    if (programOutput == ProgramOutput::Discarded)
        p.setStandardOutputFile(QProcess::nullDevice());
    else
        p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    if (!environment.isEmpty()) {
        // setProcessEnvironment replaces the whole environment, so the entries are added to a copy
        // of the current one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &e : environment) {
            // Cuts at the first equals sign, so "A=b=c" sets A to "b=c".
            const qsizetype eq = e.indexOf(QLatin1Char('='));
            env.insert(e.left(eq), e.mid(eq + 1));
        }
        p.setProcessEnvironment(env);
    }
    QString run = program;
    QStringList runArgs = args;
    const QString cpus = qEnvironmentVariable("QX_BENCH_CPUS");
    if (!cpus.isEmpty()) {
        // taskset executes the program in its own process: the time and CPU are the program's.
        runArgs.prepend(program);
        // Prepending builds the list backwards: with cpus "6,7" the command becomes taskset -c 6,7
        // program args.
        runArgs.prepend(cpus);
        runArgs.prepend(QStringLiteral("-c"));
        run = QStringLiteral("taskset");
    }
    // QX_BENCH_WRAP runs every timed program under a profiler, e.g. "perf record -g -o /tmp/p.data --"
    // (the figures then are the profiler's, not the program's).
    const QStringList wrap = qEnvironmentVariable("QX_BENCH_WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!wrap.isEmpty()) {
        runArgs.prepend(run);
        // The wrapper goes outermost: "perf record --" with pinning gives perf record -- taskset
        // -c 6,7 program args.
        runArgs = wrap.mid(1) + runArgs;
        run = wrap.first();
    }
    // The CPU of children is counted once they are reaped: the difference is this one's.
    const double cpuBefore = cpuOfChildren();
    QElapsedTimer t;
    t.start();
    p.start(run, runArgs);
    // A program that cannot start leaves seconds at -1, which SideRunOf takes as a failure.
    if (!p.waitForStarted(-1))
        return r;
    p.waitForFinished(-1);
    r.seconds = double(t.nsecsElapsed()) / 1e9;
    // Must follow waitForFinished, since the child's CPU time shows up only after it is reaped.
    r.cpuSeconds = cpuOfChildren() - cpuBefore;
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    // The exit code means nothing after a crash, so -1 stands in for it.
    r.exitCode = r.crashed ? -1 : p.exitCode();
    r.output = programOutput == ProgramOutput::Discarded ? p.readAllStandardError() : p.readAll();
    return r;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Sorted 1, 2, 3, 10 has n = 4 and gives (2 + 3) / 2 = 2.5.
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int BenchRuns(int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QX_BENCH_RUNS", &ok);
    // Unset, non-numeric, zero and negative values all give the fallback.
    return ok && n > 0 ? n : fallback;
}

SideRun SideRunOf(const TimedProcess &process, const QString &problem)
{
    SideRun r;
    r.seconds = process.seconds;
    r.cpuSeconds = process.cpuSeconds;
    r.problem = problem;
    // A problem from the caller wins over this one. A non-zero exit code alone is not a failure
    // here, so the caller must check it.
    if (r.problem.isEmpty() && (process.crashed || process.seconds < 0))
        r.problem = QStringLiteral("the program did not run to its end: ") + QString::fromUtf8(process.output.left(500));
    return r;
}

// runs.at throws for a side with no stored run; ReportSide checks for that before it calls this.
double SideSeries::median(int side) const
{
    std::vector<double> s;
    for (const SideRun &r : runs.at(side))
        s.push_back(r.seconds);
    return Median(s);
}

double SideSeries::medianCpu(int side) const
{
    std::vector<double> s;
    for (const SideRun &r : runs.at(side))
        s.push_back(r.cpuSeconds);
    return Median(s);
}

SideSeries RunInTurns(const std::vector<BenchSide> &sides, int rounds)
{
    SideSeries s;
    // QX_BENCH_SIDES ("0,2") runs only the sides of those ids, e.g. to profile one of them.
    QSet<int> only;
    for (const QString &id : qEnvironmentVariable("QX_BENCH_SIDES").split(QLatin1Char(','), Qt::SkipEmptyParts))
        only.insert(id.toInt());
    for (int round = 0; round < rounds && s.problem.isEmpty(); ++round)
        for (const BenchSide &side : sides) {
            // A side with rounds = 2 runs in rounds 0 and 1 only; an empty QX_BENCH_SIDES leaves
            // every side in.
            if ((side.rounds > 0 && round >= side.rounds) || (!only.isEmpty() && !only.contains(side.id)))
                continue;
            SideRun r = side.run();
            if (!r.problem.isEmpty()) {
                s.problem = r.problem;
                // Leaves the inner loop only; the outer loop's test of s.problem then stops the
                // remaining rounds. The failed run is not stored.
                break;
            }
            s.runs[side.id].push_back(r);
        }
    return s;
}

bool ReportSide(benchmark::State &state, const SideSeries &series, int side, double items)
{
    if (!series.problem.isEmpty()) {
        state.SkipWithError(series.problem.toUtf8().constData());
        return false;
    }
    if (!series.runs.count(side)) {
        state.SkipWithError("not run (QX_BENCH_SIDES)");
        return false;
    }
    const std::vector<SideRun> &runs = series.runs.at(side);
    // The runs are already done, so the loop below only hands over their median; the benchmark
    // must be registered with UseManualTime for it to count.
    const double median = series.median(side);
    for (auto _ : state)
        state.SetIterationTime(median);
    const auto [fastest, slowest] = std::minmax_element(runs.begin(), runs.end(), [](const SideRun &a, const SideRun &b) {
        return a.seconds < b.seconds;
    });
    state.counters["runs"] = double(runs.size());
    state.counters["items_per_s"] = items / median;
    // The slowest run gives the lowest rate: 2000 items in 4 s is 500 per second.
    state.counters["items_per_s_min"] = items / slowest->seconds;
    state.counters["items_per_s_max"] = items / fastest->seconds;
    state.counters["cpu_s"] = series.medianCpu(side);
    // CPU time over wall time: 3 s of CPU in 1.5 s means two cores busy on average.
    state.counters["cores_used"] = series.medianCpu(side) / median;
    std::map<std::string, std::vector<double>> extra;
    for (const SideRun &r : runs)
        for (const auto &[name, value] : r.counters)
            extra[name].push_back(value);
    // A counter that only some runs carry gets the median of those runs alone.
    for (auto &[name, values] : extra)
        state.counters[name] = Median(std::move(values));
    return true;
}
