#pragma once
// The peer of the dBase loads' benchmarks: python3-dbfread reading a whole dBase table into a list of
// rows, timed inside the Python process (time.perf_counter around the read: the interpreter's start and
// the module's import are left out, so the figure compares with a load of ours timed in-process). A
// numeric field's sum, taken after the clock stops, lets a benchmark check that both sides read the same
// rows. Also the heap trim that starts each in-process run of ours as cold as a fresh process starts.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <malloc.h>
#include <vector>

namespace qx::bench {

struct DbfReadRun {
    double seconds = 0;
    qint64 rows = -1; // -1 when the run failed
    qint64 sum = 0;   // of the whole numbers in `sumField` (its other texts count 0)
};

inline DbfReadRun DbfRead(const QString &table, const QString &sumField)
{
    static const char *const kScript = "import sys, time, dbfread\n"
                                       "t = time.perf_counter()\n"
                                       "rows = list(dbfread.DBF(sys.argv[1]))\n"
                                       "t = time.perf_counter() - t\n"
                                       "def num(v):\n"
                                       "    try:\n"
                                       "        return int(v)\n"
                                       "    except (TypeError, ValueError):\n"
                                       "        return 0\n"
                                       "print(t, len(rows), sum(num(r[sys.argv[2]]) for r in rows))\n";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kScript), table, sumField});
    DbfReadRun run;
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return run;
    const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return run;
    run.seconds = parts[0].toDouble();
    run.rows = parts[1].toLongLong();
    run.sum = parts[2].trimmed().toLongLong();
    return run;
}

// Gives the allocator's free memory back to the system, so the next run grows its heap as a new
// process does.
inline void TrimHeap()
{
    malloc_trim(0);
}

} // namespace qx::bench
