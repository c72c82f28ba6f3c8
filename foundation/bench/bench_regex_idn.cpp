// Every request URL passes EncodeURL, and link patterns run over whole downloaded pages: figures for
// 100,000 URLs and for a link pattern over a 5 MB page.
#include "foundation/idn/DomainConverter.h"
#include "foundation/regex/RegExtClass.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

QStringList makeUrls(int count)
{
    const QStringList hosts{QStringLiteral(u"пример.рф"), QStringLiteral("example.com"),
                            QStringLiteral(u"www.яндекс.рф"), QStringLiteral(u"bücher.example.de"),
                            QStringLiteral("xn--e1afmkfd.xn--p1ai")};
    QStringList urls;
    urls.reserve(count);
    for (int i = 0; i < count; ++i)
        urls.append(QStringLiteral("http://%1/каталог/страница-%2.html?id=%2")
                        .arg(hosts.at(i % hosts.size()))
                        .arg(i));
    return urls;
}

// The limit is compared with page.size(), so it counts UTF-16 units and callers halve the byte
// figure: 5 MiB becomes 2621440. Whole paragraphs are added until it is reached, so the page ends
// slightly above it, with one link per paragraph.
QString makePage(qsizetype bytes)
{
    QString page = QStringLiteral("<html><head><title>Страница</title></head><body>\n");
    int i = 0;
    while (page.size() < bytes) {
        page += QStringLiteral("<p>Текст абзаца номер %1, немного слов вокруг ссылки. "
                               "<a class=\"link\" href=\"http://site%1.ru/page/%1.html\">Ссылка %1</a> "
                               "и ещё текст.</p>\n")
                    .arg(i++);
    }
    return page + QStringLiteral("</body></html>");
}

} // namespace

static void BM_EncodeURL_100k(benchmark::State &state)
{
    TDomain_converter_obj idn;
    idn.InitializeTableEncoding();
    const QStringList urls = makeUrls(100000);
    for (auto _ : state)
        for (const QString &url : urls)
            benchmark::DoNotOptimize(idn.EncodeURL(url));
    state.SetItemsProcessed(state.iterations() * urls.size());
}
BENCHMARK(BM_EncodeURL_100k)->Unit(benchmark::kMillisecond);

static void BM_DecodeURL_100k(benchmark::State &state)
{
    TDomain_converter_obj idn;
    idn.InitializeTableEncoding();
    QStringList urls = makeUrls(100000);
    // Encoded in place before timing starts, so the loop below measures decoding alone.
    for (QString &url : urls)
        url = idn.EncodeURL(url);
    for (auto _ : state)
        for (const QString &url : urls)
            benchmark::DoNotOptimize(idn.DecodeURL(url));
    state.SetItemsProcessed(state.iterations() * urls.size());
}
BENCHMARK(BM_DecodeURL_100k)->Unit(benchmark::kMillisecond);

static void BM_LinkPattern_5MB(benchmark::State &state)
{
    const QString page = makePage(5 * 1024 * 1024 / 2); // 5 MB of UTF-8-ish text, in QString units
    TRegExtClass rx;
    int links = 0;
    for (auto _ : state) {
        TRegExpr &re = rx.RegExpr();
        // Set inside the loop, so its cost belongs to each pass. Group 1 takes the address, quoted
        // or not; group 2 takes the text up to the nearest closing tag.
        re.SetExpression(QStringLiteral("<a\\s[^>]*href=[\"']?([^\"' >]+)[^>]*>(.*?)</a>"));
        // Reset each pass, so the counter shows the links of one page rather than a sum over
        // iterations.
        links = 0;
        if (re.Exec(page))
            do
                ++links;
            while (re.ExecNext());
    }
    state.counters["links"] = links;
    state.SetBytesProcessed(state.iterations() * page.size() * 2);
}
BENCHMARK(BM_LinkPattern_5MB)->Unit(benchmark::kMillisecond);

static void BM_LinkPatternSplit_5MB(benchmark::State &state)
{
    const QString page = makePage(5 * 1024 * 1024 / 2);
    TRegExtClass rx;
    for (auto _ : state) {
        QStringList pieces;
        rx.Split(QStringLiteral("<a\\s[^>]*>"), page, pieces);
        benchmark::DoNotOptimize(pieces.size());
    }
}
BENCHMARK(BM_LinkPatternSplit_5MB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
