// Links of a 5 MB page, from the raw bytes as they come off the network to the list of links on both
// sides: ours decodes the page (charset found in the page, as a crawl does) and runs the link parser
// (absolute URLs, types, anchor texts, robots.txt); Debian's libgumbo parses the same bytes into its
// document tree and collects the hrefs. Bytes per second count the page's bytes, once.
//
// Run: taskset -c 6,7 build/release/web/extract/bench_web_links
// Every benchmark runs in the same allocator regime (see main): a page-sized block comes from the heap,
// not from a fresh mapping whose first touch faults in every page, so that no figure depends on which
// benchmark ran before it.
#include "web/charset/EncodeClass.h"
#include "web/html/HtmlLinkParser.h"
#include "web/extract/LinkExtractor.h"
#include "web/extract/LinkExtractorEx.h"
#include "web/extract/TagExtractorEx.h"

#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <limits>
#include <malloc.h>

namespace {

// A news-portal-like page of about 5 MB: menus, articles with inline links, scripts, comments, styles.
const QByteArray &PageBytes()
{
    static const QByteArray page = [] {
        QByteArray p = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Портал</title>"
                       "<style>a{color:red}</style><script>var x = '<a href=\"/js\">js</a>';</script></head><body>";
        int n = 0;
        while (p.size() < 5 * 1024 * 1024) {
            const QByteArray k = QByteArray::number(n++);
            p += "<div class=\"menu\"><ul><li><a href=\"/\">Главная</a></li><li><a href=\"/news/" + k +
                 "/\">Новости</a></li><li><a href=\"../archive/?p=" + k + "&amp;s=1\">Архив</a></li></ul></div>"
                 "<!-- banner " + k + " -->"
                 "<article id=\"a" + k + "\"><h2><a href=\"/news/" + k + "/item.html\" title=\"Статья " + k +
                 "\">Заголовок статьи номер " + k + "</a></h2><p>Текст статьи с <b>выделением</b> и "
                 "<a href=\"http://partner" + k + ".ru/\" rel=\"nofollow\" target=\"_blank\">ссылкой на партнёра</a>, "
                 "а также <a href=\"//cdn.example.ru/img" + k + ".jpg\">картинкой</a>.</p>"
                 "<p>Ещё немного текста, чтобы абзацы были похожи на настоящие: Lorem ipsum dolor sit amet, "
                 "consectetur adipiscing elit, sed do eiusmod tempor.</p></article>\n";
        }
        p += "</body></html>";
        return p;
    }();
    return page;
}

void BM_OurLinkParser(benchmark::State &state)
{
    const QByteArray &bytes = PageBytes();
    int64_t links = 0;
    for (auto _ : state) {
        const QString page = TEncodeClass().ConvertCharsetData(bytes);
        THTMLLinkParser p;
        p.Host = QStringLiteral("example.ru");
        p.RobotsTxtLines = {QStringLiteral("user-agent: *"), QStringLiteral("disallow: /private/")};
        p.SetData(page, QStringLiteral("http://example.ru/section/page.html"), -1);
        p.GetAllTags();
        links = p.Items.GetCount();
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = double(links);
    state.SetBytesProcessed(state.iterations() * PageBytes().size());
}
BENCHMARK(BM_OurLinkParser)->Unit(benchmark::kMillisecond);

void CollectHrefs(const GumboNode *node, int64_t &count)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    if (node->v.element.tag == GUMBO_TAG_A && gumbo_get_attribute(&node->v.element.attributes, "href"))
        ++count;
    const GumboVector &children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        CollectHrefs(static_cast<const GumboNode *>(children.data[i]), count);
}

void BM_Gumbo(benchmark::State &state)
{
    const QByteArray &page = PageBytes();
    int64_t links = 0;
    for (auto _ : state) {
        GumboOutput *out = gumbo_parse_with_options(&kGumboDefaultOptions, page.constData(), size_t(page.size()));
        links = 0;
        CollectHrefs(out->root, links);
        gumbo_destroy_output(&kGumboDefaultOptions, out);
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = double(links);
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_Gumbo)->Unit(benchmark::kMillisecond);

void BM_LinkSorter(benchmark::State &state)
{
    const QByteArray &bytes = PageBytes();
    int64_t links = 0;
    for (auto _ : state) {
        const QString page = TEncodeClass().ConvertCharsetData(bytes);
        TLinkExtractor x;
        x.SetData(page, QStringLiteral("http://example.ru/section/page.html"));
        x.Extract();
        links = x.InSideLinks.size() + x.OutSideLinks.size() + x.SubDomainsLinks.size();
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = double(links);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_LinkSorter)->Unit(benchmark::kMillisecond);

void BM_PageCharset(benchmark::State &state)
{
    const QByteArray &page = PageBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(TEncodeClass().ConvertCharsetData(page));
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_PageCharset)->Unit(benchmark::kMillisecond);

// Hostile pages of 5 and 50 MB: unterminated comments, scripts and quotes, links that never
// close, nesting thousands deep and bytes that are not UTF-8. The time per MB stays the same from 5 MB
// to 50 MB. The decode is BM_HostileCharset; the parsers take the decoded text, and every case counts
// the page's raw bytes.
QByteArray HostilePage(qsizetype megabytes)
{
    QByteArray p;
    const QByteArray unit = "<div class=n><a href='/x?a=1&amp;b=2>text <!-- <script \xff\xfe \" <a href=/y>y "
                            "<abbr><article><p>\xd0\x9f\xd1 < / a ><div><div>";
    while (p.size() < megabytes * 1024 * 1024)
        p += unit;
    return p;
}

const QByteArray &Hostile(qsizetype megabytes)
{
    static QByteArray five = HostilePage(5), fifty;
    if (megabytes == 5)
        return five;
    if (fifty.isEmpty())
        fifty = HostilePage(50);
    return fifty;
}

const QString &HostileText(qsizetype megabytes)
{
    static QString five, fifty;
    QString &t = megabytes == 5 ? five : fifty;
    if (t.isEmpty())
        t = QString::fromUtf8(Hostile(megabytes));
    return t;
}

// One hostile case: a run first, untimed, so that the timed one finds the memory it needs in the heap
// already (5 and 50 MB compare the work, not the first touch of fresh pages); bytes are the raw page's.
template <typename Work>
void RunHostile(benchmark::State &state, Work work)
{
    work();
    for (auto _ : state)
        work();
    state.SetBytesProcessed(state.iterations() * Hostile(state.range(0)).size());
}

void BM_HostileCharset(benchmark::State &state)
{
    const QByteArray &bytes = Hostile(state.range(0));
    RunHostile(state, [&] { benchmark::DoNotOptimize(TEncodeClass().ConvertCharsetData(bytes)); });
}

void BM_HostileLinkParser(benchmark::State &state)
{
    const QString &page = HostileText(state.range(0));
    RunHostile(state, [&] {
        THTMLLinkParser links;
        links.Host = QStringLiteral("example.ru");
        links.SetData(page, QStringLiteral("http://example.ru/"), -1);
        links.GetAllTags();
        benchmark::DoNotOptimize(links.Items.GetCount());
    });
}

void BM_HostileLinkSorter(benchmark::State &state)
{
    const QString &page = HostileText(state.range(0));
    RunHostile(state, [&] {
        TLinkExtractor sorter;
        sorter.SetData(page, QStringLiteral("http://example.ru/"));
        benchmark::DoNotOptimize(sorter.Extract());
    });
}

void BM_HostileFindTag(benchmark::State &state)
{
    const QString &page = HostileText(state.range(0));
    RunHostile(state, [&] {
        TTagExtractorEx tags;
        tags.SetText(page, QStringLiteral("div"));
        while (tags.FindTag({QStringLiteral("class")}, {QStringLiteral("none")}, true)) {
        }
    });
}

void BM_HostileLinkElements(benchmark::State &state)
{
    const QString &page = HostileText(state.range(0));
    RunHostile(state, [&] {
        TLinkExtractorEx elements(page);
        elements.ProcessExtract();
        benchmark::DoNotOptimize(elements.Count());
    });
}

#define QX_HOSTILE(fn) BENCHMARK(fn)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1)
QX_HOSTILE(BM_HostileCharset);
QX_HOSTILE(BM_HostileLinkParser);
QX_HOSTILE(BM_HostileLinkSorter);
QX_HOSTILE(BM_HostileFindTag);
QX_HOSTILE(BM_HostileLinkElements);

} // namespace

int main(int argc, char **argv)
{
    // A fixed allocator regime: glibc otherwise maps every block above 128 KB afresh (page faults on
    // every touch, each run) until a larger block has been freed, which made a benchmark ten times
    // slower alone than after another. Every block comes from the heap, which keeps what it has grown
    // to (the 50 MB pages take a few hundred MB).
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
