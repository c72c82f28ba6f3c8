#include "TimedProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <sys/resource.h>

namespace {

double cpuOfChildren()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

TimedProcess RunTimedProcess(const QString &program, const QStringList &args, const QString &workingDirectory,
                             const QStringList &environment)
{
    TimedProcess r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &e : environment) {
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
        runArgs.prepend(cpus);
        runArgs.prepend(QStringLiteral("-c"));
        run = QStringLiteral("taskset");
    }
    // The CPU of children is counted once they are reaped: the difference is this one's.
    const double cpuBefore = cpuOfChildren();
    QElapsedTimer t;
    t.start();
    p.start(run, runArgs);
    if (!p.waitForStarted(-1))
        return r;
    p.waitForFinished(-1);
    r.seconds = double(t.nsecsElapsed()) / 1e9;
    r.cpuSeconds = cpuOfChildren() - cpuBefore;
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = r.crashed ? -1 : p.exitCode();
    r.output = p.readAll();
    return r;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int BenchRuns(int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QX_BENCH_RUNS", &ok);
    return ok && n > 0 ? n : fallback;
}
