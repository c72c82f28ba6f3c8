// The content-analysis window over a 3.3 MB page served on loopback, driven as a user does: "Analyse",
// the results shown, the result area scrolled down to the page's text, the window resized twice and the
// text's end shown. A timer ticking every 10 ms in the window's event loop measures how long the window
// goes without answering: counter "longest_gap_ms" is the longest time between two ticks over the whole
// run (the worker's analysis runs on its own thread; everything the window does with the results counts),
// "gaps_over_200ms" how many gaps were longer than 200 ms. Each step ends once the loop has ticked three
// times after it, so what the step set off (layout, painting) is in the measure.
//   build/release/texttools/ui/content/bench_contentwindow --benchmark_repetitions=5
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/components/LongPlainText.h"
#include "settings/SettingsStore.h"
#include "texttools/ui/content/ContentAnalizForm.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// A long article page: a title, keywords and headings, then paragraphs of words (some thousands of
// different ones) with links and markup, till `bytes` of UTF-8.
QByteArray longPage(qsizetype bytes)
{
    static const char *const words[] = {"контент", "страница", "анализ", "слово", "сайт", "поиск", "текст",
                                        "запрос", "плотность", "заголовок", "content", "page", "search", "text"};
    QByteArray page = "<html><head><title>Анализ контента длинной страницы</title>"
                      "<meta name=\"keywords\" content=\"анализ, контент, страница\"></head><body>"
                      "<h1>Анализ контента</h1><h2>Длинная страница</h2><h3>Слова</h3>\n";
    int n = 0;
    while (page.size() < bytes) {
        page += "<div class=\"para\"><p>";
        for (int w = 0; w < 60; ++w, ++n) {
            page += words[n % std::size(words)];
            if (n % 3 == 0)
                page += QByteArray::number(n % 4000);
            page += n % 17 == 0 ? " <a href=\"/x\">ссылка</a> " : " ";
        }
        page += "</p></div>\n";
    }
    return page + "</body></html>";
}

// The event loop's heartbeat: the longest time between two ticks, and how many ticks came.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const double gap = double(now - m_last) / 1e6;
            m_longest = std::max(m_longest, gap);
            m_over200 += gap > 200;
            m_last = now;
            ++m_ticks;
        });
    }
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_over200 = 0;
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    // Serves the event loop until `done` holds and the loop has ticked three more times.
    bool Settle(const std::function<bool()> &done = [] { return true; })
    {
        if (!qx::test::WaitFor(done, std::chrono::minutes(5)))
            return false;
        const int from = m_ticks;
        return qx::test::WaitFor([&] { return m_ticks >= from + 3; }, std::chrono::minutes(5));
    }
    double Longest() const { return m_longest; }
    int Over200() const { return m_over200; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_longest = 0;
    int m_over200 = 0;
    int m_ticks = 0;
};

void BM_ContentWindowLongPage(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("QUORVEX_HOME", home.path().toUtf8());
    QDir().mkpath(home.path() + "/projects/list");
    QDir().mkpath(home.path() + "/projects/content_analiz");
    qx::TSettingsStore store(home.path() + "/dataparam.ini");
    qx::TSettingsStore::SetInstance(&store);
    const QByteArray page = longPage(qsizetype(state.range(0)) * 1024 * 1024 / 10);
    qx::TFakeHttpService site;
    site.routeBody("/", "text/html; charset=utf-8", page);
    double longest = 0, over200 = 0;
    for (auto _ : state) {
        auto window = std::make_unique<TContentAnalizForm>();
        window->resize(1000, 700);
        window->show();
        Heartbeat beat;
        beat.Start();
        window->URLBox->setEditText(site.address() + "/");
        window->SpeedButton1->click();
        bool ok = beat.Settle([&] {
            return !window->Worker() && qx::LiveWorkers() == 0 && qx::LongPlainTextComplete(window->BodyMemo) &&
                   qx::LongPlainTextComplete(window->BodyCleanMemo);
        });
        ok = ok && window->BodyMemo->isVisibleTo(window.get()) && window->ListModel(3)->rowCount() > 1000 &&
             window->BodyMemo->toPlainText().contains(QStringLiteral("плотность"));
        window->ScrollBox1->ensureWidgetVisible(window->BodyMemo);
        ok = ok && beat.Settle();
        window->resize(1280, 900);
        ok = ok && beat.Settle();
        window->resize(1000, 700);
        ok = ok && beat.Settle();
        window->BodyMemo->moveCursor(QTextCursor::End);
        window->BodyCleanMemo->moveCursor(QTextCursor::End);
        ok = ok && beat.Settle();
        beat.Stop();
        if (!ok) {
            state.SkipWithError("the analysis was not shown");
            break;
        }
        longest = std::max(longest, beat.Longest());
        over200 += beat.Over200();
        window.reset();
    }
    state.counters["page_mb"] = double(page.size()) / (1024 * 1024);
    state.counters["longest_gap_ms"] = longest;
    state.counters["gaps_over_200ms"] = benchmark::Counter(over200, benchmark::Counter::kAvgIterations);
    qx::TSettingsStore::SetInstance(nullptr);
}
// The page's size in tenths of a megabyte: 3.3 MB.
BENCHMARK(BM_ContentWindowLongPage)->Arg(33)->Unit(benchmark::kMillisecond)->Iterations(2);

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
