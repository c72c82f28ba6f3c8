#pragma once
// Benchmarks of the windows that take long lists: a run adds n rows as a user does (a paste or an
// import), selects them all, runs the window's command over them and removes them, each step timed with
// TimeAction. The run's time is the sum of its steps (manual time, so that Complexity(oN) prints the
// linear fit of time against rows and its error); each step's time and the longest the window went
// without answering, in the step ("<step>_gap_ms") and in the whole run ("longest_gap_ms"), are
// counters. A step that does not finish, or whose result is wrong, fails the run.
// A paste into a dialog's text box also has a counter of its own, and counts within the step's gaps as
// any other work of the window does.
//
// QX_BENCH_ROWS="1000,2000" replaces the row counts (a quick look, or a measure of a slow old version).
#include "ActionTiming.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>

namespace qx::test {

inline void ListRowCounts(benchmark::internal::Benchmark *b)
{
    const QByteArray wanted = qgetenv("QX_BENCH_ROWS");
    QList<int> counts = {1000, 10000, 50000};
    if (!wanted.isEmpty()) {
        counts.clear();
        for (const QByteArray &n : wanted.split(','))
            if (n.toInt() > 0)
                counts << n.toInt();
    }
    for (int n : counts)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Complexity(benchmark::oN);
}

// A data folder of one run's own (QUORVEX_HOME), with these folders in it.
class BenchDataHome {
public:
    explicit BenchDataHome(const QStringList &folders = {})
    {
        qputenv("QUORVEX_HOME", m_dir.path().toUtf8());
        for (const QString &f : folders)
            QDir().mkpath(m_dir.filePath(f));
    }
    QString Path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The selected rows as the selection model counts them (the result a step is checked by).
inline int SelectedRowCount(const QAbstractItemView *view) { return int(view->selectionModel()->selectedRows().size()); }

class ListWindowRun {
public:
    explicit ListWindowRun(benchmark::State &state) : m_state(state) {}

    // Times one step; false (and the run failed) when `done` never held.
    bool Step(const char *name, const std::function<void()> &act, const std::function<bool()> &done)
    {
        if (m_failed)
            return false;
        const ActionTiming t = TimeAction(act, done);
        m_totalMs += t.ms;
        m_longestGapMs = std::max(m_longestGapMs, t.longestGapMs);
        m_state.counters[std::string(name) + "_ms"] = t.ms;
        m_state.counters[std::string(name) + "_gap_ms"] = t.longestGapMs;
        if (!t.finished)
            Fail(std::string(name) + " did not finish");
        return !m_failed;
    }
    // A part of a step (a paste) with a counter of its own; its time still counts in the step's gaps.
    void Part(const char *name, const std::function<void()> &part)
    {
        QElapsedTimer clock;
        clock.start();
        part();
        m_state.counters[std::string(name) + "_ms"] = double(clock.nsecsElapsed()) / 1e6;
    }
    // The user's paste into a dialog's text box (the counter "paste_ms"), then OK as a click of its own.
    void PasteThenClick(const std::function<void()> &paste, QAbstractButton *ok)
    {
        Part("paste", paste);
        // A timer of its own: singleShot(0) posts a call that runs before the loop's timers, so the
        // loop would not turn between the paste and the click as it does before a user's click.
        auto *later = new QTimer(ok);
        later->setSingleShot(true);
        later->setInterval(0);
        QObject::connect(later, &QTimer::timeout, ok, [ok, later] {
            later->deleteLater();
            ok->click();
        });
        later->start();
    }
    // A result the steps must give (counted rows, a file's lines...): a wrong one fails the run.
    bool Expect(bool ok, const char *what)
    {
        if (!ok && !m_failed)
            Fail(std::string("wrong result: ") + what);
        return ok;
    }
    void Fail(const std::string &why)
    {
        m_failed = true;
        m_state.SkipWithError(why.c_str());
    }
    // Once per iteration, after the steps.
    void Finish()
    {
        if (m_failed)
            return;
        m_state.SetIterationTime(m_totalMs / 1e3);
        m_state.counters["longest_gap_ms"] = m_longestGapMs;
        m_state.counters["rows"] = double(m_state.range(0));
        m_state.SetComplexityN(m_state.range(0));
    }
    bool Failed() const { return m_failed; }

private:
    benchmark::State &m_state;
    double m_totalMs = 0, m_longestGapMs = 0;
    bool m_failed = false;
};

// The benchmarks' main: the windows offscreen, without the offscreen platform's notes on every window.
inline int RunListWindowBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            previous(type, context, text);
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace qx::test
