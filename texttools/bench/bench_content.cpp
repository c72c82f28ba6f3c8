// GetOnlyTextData on a 1 MB page (compare with python3's html.parser on the same page:
// texttools/bench/html_parser_peer.py).
#include "texttools/content/ContentAnalizClass.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// Repeats a numbered block until the page has 1024 * 1024 QString units; its UTF-8 form is larger,
// as a Cyrillic letter takes two bytes.
QString page()
{
    QString p = "<html><head><title>Страница</title><style>p{color:red}</style></head><body>\n";
    int i = 0;
    while (p.size() < 1024 * 1024) {
        // The script holds a tag inside a string, so the extractor also meets markup that is not
        // the page's.
        p += QString("<div class=\"c%1\"><p>Слово %1 и <a href=\"/x%1\">ссылка</a> &amp; text</p>"
                     "<script>var a%1 = '<b>';</script></div>\n").arg(i++);
    }
    return p + "</body></html>";
}

void BM_GetOnlyTextData1MB(benchmark::State &state)
{
    const QString p = page();
    // Saves the same page for the peer to parse, before timing starts.
    if (const QByteArray out = qgetenv("QX_BENCH_PAGE_OUT"); !out.isEmpty()) {
        QFile f(QString::fromUtf8(out));
        if (f.open(QIODevice::WriteOnly))
            f.write(p.toUtf8());
    }
    TContentAnalizClass a;
    for (auto _ : state)
        benchmark::DoNotOptimize(a.GetOnlyTextData(p, true, false));
    // Counts UTF-8 bytes, not QString units, to match the saved file's size.
    state.SetBytesProcessed(state.iterations() * p.toUtf8().size());
}
BENCHMARK(BM_GetOnlyTextData1MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
