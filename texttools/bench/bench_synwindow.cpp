// The synonymizer window against its engine: a run of 200,000 words of a mythes-ru base through the
// real window (worker, highlight hand-over, progress timer, result editor, painting) and the same
// run straight through the engine on a thread of its own, in one process (a text of paragraphs); counter
// "window_over_engine" is the median of their ratios over alternating pairs, "cpu_window_over_engine" the
// same for the CPU time of the process (all threads), "load1" the machine's load average meanwhile.
// BM_Restyle: styling a whole editor of N words with the replaced words highlighted (linear in N).
// BM_SortLinesTool: the ascending sort tool on a 100,000-line text in the result editor against GNU
// `sort -f` on the same lines in the same run; counter "tool_over_sort" is their ratio.
// BM_ReplaceAll: a replace-all of N matches in the result editor (linear in N).
#include "MythesFixture.h"

#include "foundation/core/ValList.h"
#include "foundation/threads/MainThreadQueue.h"
#include "settings/SettingsStore.h"
#include "texttools/synonymizer/Synonimizer.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <thread>
#include <vector>

namespace {

// The program's settings store, as the window reads it when a run starts: no morphology.
qx::TSettingsStore &benchStore()
{
    static qx::TSettingsStore store(QDir::temp().filePath("qx-bench-unused.ini"));
    store.SetValue("SynonimizerphpMorphyLib", "usephpmorphy", "0");
    qx::TSettingsStore::SetInstance(&store);
    return store;
}

qx::TSettingsSnapshot benchSettings()
{
    return benchStore().Snapshot();
}

// The text as paragraphs of five sentences, as a text a user works on.
QString paragraphs(QString text)
{
    int sentences = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'.' && text[i + 1] == u' ' && ++sentences % 5 == 0)
            text[i + 1] = u'\n';
    return text;
}

// CPU time of the whole process (every thread) in seconds.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// The seconds of a run: on the clock and in CPU time of the process.
struct RunCost {
    double wall = 0, cpu = 0;
};

// The engine alone: set up and run on the calling thread.
RunCost engineRun(const QString &text, const qx::TSettingsSnapshot &settings)
{
    qx::synonymizer::ReplacedWordList replaced;
    TSynonimizer syn(&replaced, &settings);
    syn.SetMorphologyFactory({});
    syn.SetRandomSeed(1);
    syn.InitializeProject();
    syn.SetAllOptions(settings);
    const double cpu = processCpuSeconds();
    QElapsedTimer t;
    t.start();
    benchmark::DoNotOptimize(syn.SinonimizeText(text));
    return {t.nsecsElapsed() / 1e9, processCpuSeconds() - cpu};
}

// The engine on a thread of its own, as the window's run and as qxsynonymize (a program of its own)
// meet it: a heap the thread starts afresh. On the benchmark's main thread the run reuses memory the
// earlier runs left there, which spares it most page faults ("engine_main_s", for comparison).
RunCost engineOnThread(const QString &text, const qx::TSettingsSnapshot &settings)
{
    RunCost cost;
    std::thread run([&] { cost = engineRun(text, settings); });
    run.join();
    return cost;
}

std::unique_ptr<TSynonimizerTextForm> readyWindow(const qx::TSettingsSnapshot &settings)
{
    auto model = std::make_unique<qx::SynRunModel>(settings);
    model->SetMorphologyFactory({});
    model->SetRandomSeed(1);
    auto form = std::make_unique<TSynonimizerTextForm>(nullptr, std::move(model));
    form->resize(900, 700);
    form->show();
    TMainThreadQueue::Instance().ServeUntil([&] { return !form->Model().Initializing(); }, -1);
    return form;
}

// Whether the editor's visible lines are styled and, with `highlighted`, show a highlighted word.
bool visibleStyled(QsciScintilla *e, bool highlighted)
{
    const long lines = e->SendScintilla(QsciScintilla::SCI_GETLINECOUNT);
    const long first = e->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE);
    const long last = std::min(lines - 1, first + e->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
    const long from = e->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, first);
    const long to = e->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, last);
    if (e->SendScintilla(QsciScintilla::SCI_GETENDSTYLED) < to)
        return false;
    if (!highlighted)
        return true;
    for (long p = from; p < to; ++p)
        if (e->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, p) == 1)
            return true;
    return false;
}

// One run of the text through a ready window, its event loop served as the program's: from F9 to the
// result, the summary and the highlights on the screen (the editors style what they show as they paint;
// BM_Restyle measures styling whole texts). A run that ends otherwise fails the benchmark.
RunCost windowRun(const QString &text, const qx::TSettingsSnapshot &settings, benchmark::State &state)
{
    std::unique_ptr<TSynonimizerTextForm> form = readyWindow(settings);
    form->OriginalSource()->setText(text);
    QCoreApplication::processEvents();
    const double cpu = processCpuSeconds();
    QElapsedTimer t;
    t.start();
    form->StartAnalizClick();
    while (form->Model().Busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    form->repaint();
    const RunCost cost{t.nsecsElapsed() / 1e9, processCpuSeconds() - cpu};
    const QLabel *summary = form->StatusLabel();
    if (form->ResultSource()->length() == 0 || !visibleStyled(form->OriginalSource(), true) ||
        !visibleStyled(form->ResultSource(), true) || !summary->isVisible() ||
        summary->text() != form->Model().Engine().GetOperationStringStatus())
        state.SkipWithError("the run did not end with the result, its highlights and the summary shown");
    return cost;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0;
}

// Pairs of an engine run and a window run, the order alternating from pair to pair so that neither
// side always meets a warmer or a busier machine; the counters are medians over the pairs, so one
// run slowed by other work on the machine does not move them. Each pair is followed by a run on the main
// thread for "window_over_engine_main". QX_PAIRS sets the number of pairs.
void BM_WindowRun(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError("mythes-ru is not installed");
        return;
    }
    const QString text = paragraphs(f.text(int(state.range(0))));
    const qx::TSettingsSnapshot settings = benchSettings();
    const int asked = qEnvironmentVariableIntValue("QX_PAIRS");
    const int pairs = asked > 0 ? asked : 7;
    std::vector<double> window, engine, engineMain, ratio, ratioMain, cpuRatio, windowCpu, engineCpu;
    const double loadBefore = loadAverage();
    for (auto _ : state) {
        for (int i = 0; i < pairs; ++i) {
            RunCost w, e;
            if (i % 2 == 0) {
                e = engineOnThread(text, settings);
                w = windowRun(text, settings, state);
            } else {
                w = windowRun(text, settings, state);
                e = engineOnThread(text, settings);
            }
            const RunCost m = engineRun(text, settings);
            window.push_back(w.wall);
            engine.push_back(e.wall);
            engineMain.push_back(m.wall);
            ratio.push_back(w.wall / e.wall);
            ratioMain.push_back(w.wall / m.wall);
            cpuRatio.push_back(w.cpu / e.cpu);
            windowCpu.push_back(w.cpu);
            engineCpu.push_back(e.cpu);
        }
        state.SetIterationTime(median(window));
    }
    state.counters["pairs"] = double(ratio.size());
    state.counters["window_s"] = median(window);
    state.counters["engine_s"] = median(engine);
    state.counters["window_over_engine"] = median(ratio);
    state.counters["ratio_min"] = *std::min_element(ratio.begin(), ratio.end());
    state.counters["ratio_max"] = *std::max_element(ratio.begin(), ratio.end());
    state.counters["cpu_window_over_engine"] = median(cpuRatio);
    state.counters["window_cpu_s"] = median(windowCpu);
    state.counters["engine_cpu_s"] = median(engineCpu);
    state.counters["engine_main_s"] = median(engineMain);
    state.counters["window_over_engine_main"] = median(ratioMain);
    state.counters["load1"] = (loadBefore + loadAverage()) / 2;
}
BENCHMARK(BM_WindowRun)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_Restyle(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError("mythes-ru is not installed");
        return;
    }
    const QString text = paragraphs(f.text(int(state.range(0))));
    std::unique_ptr<TSynonimizerTextForm> form = readyWindow(benchSettings());
    for (const QString &w : f.words.mid(0, 2000))
        form->Model().SourceWords().Add(w);
    QsciScintilla *e = form->OriginalSource();
    e->setText(text);
    for (auto _ : state) {
        e->SendScintilla(QsciScintilla::SCI_STARTSTYLING, 0L, 0L);
        e->SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Restyle)->RangeMultiplier(4)->Range(12500, 200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_SortLinesTool(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ok) {
        state.SkipWithError("mythes-ru is not installed");
        return;
    }
    QRandomGenerator random(7);
    QStringList lines;
    for (int i = 0; i < state.range(0); ++i) {
        QStringList line;
        for (int w = int(random.bounded(1, 6)); w > 0; --w) {
            QString word = f.words[int(random.bounded(int(f.words.size())))];
            if (random.bounded(3) == 0)
                word[0] = word[0].toUpper();
            line << word;
        }
        lines << line.join(u' ');
    }
    const QString text = lines.join(u'\n');
    QTemporaryFile file;
    if (!file.open()) {
        state.SkipWithError("no temporary file");
        return;
    }
    file.write(text.toUtf8());
    file.flush();
    std::unique_ptr<TSynonimizerTextForm> form = readyWindow(benchSettings());
    QsciScintilla *e = form->ResultSource();
    double tool = 0, sort = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e->setText(text);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        form->RunTextTool(QStringLiteral("SortLinesByEsc"));
        tool += t.nsecsElapsed() / 1e9;
        state.PauseTiming();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        t.restart();
        p.start(QStringLiteral("sort"), {QStringLiteral("-f"), file.fileName()});
        p.waitForFinished(-1);
        sort += t.nsecsElapsed() / 1e9;
        state.ResumeTiming();
    }
    state.counters["tool_s"] = tool / state.iterations();
    state.counters["sort_f_s"] = sort / state.iterations();
    state.counters["tool_over_sort"] = tool / sort;
}
BENCHMARK(BM_SortLinesTool)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceAll(benchmark::State &state)
{
    qx::DefaultSynWindowHooks().message = [](QWidget *, const QString &) {};
    std::unique_ptr<TSynonimizerTextForm> form = readyWindow(benchSettings());
    QsciScintilla *e = form->ResultSource();
    const QString text = QStringLiteral("Кот и дом, котик.\n").repeated(int(state.range(0)));
    TSynonimizerTextForm::SearchState().searchText = QStringLiteral("кот");
    TSynonimizerTextForm::SearchState().replaceText = QStringLiteral("пёс");
    TSynonimizerTextForm::SearchState().wholeWords = true;
    for (auto _ : state) {
        state.PauseTiming();
        e->setText(text);
        state.ResumeTiming();
        form->DoSearchReplaceText(true, false);
    }
    if (!e->text().startsWith(QStringLiteral("пёс и дом, котик.")))
        state.SkipWithError("the replace did not happen");
    state.SetComplexityN(state.range(0));
    TSynonimizerTextForm::SearchState() = {};
}
BENCHMARK(BM_ReplaceAll)->RangeMultiplier(2)->Range(1250, 10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);


} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
