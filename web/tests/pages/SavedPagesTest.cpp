// Real-looking saved pages in several charsets, through the whole page toolkit: charset, title, favicon,
// absolute links under the site's robots.txt, and the page's plain text.
#include "web/charset/EncodeClass.h"
#include "web/html/HtmlLinkParser.h"
#include "web/links/LinkHelpers.h"
#include "web/links/ParseUrl.h"
#include "web/links/RobotsTxt.h"
#include "web/html/SpecialElements.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened is reported by name, and the function goes on to return an empty
// array. EXPECT is used because the ASSERT macros need a function that returns void.
QByteArray ReadFixture(const char *name)
{
    QFile f(QStringLiteral(QX_SOURCE_DIR "/web/tests/data/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// robots.txt as the HTTP client hands it over: lower-cased lines.
QStringList RobotsLines()
{
    // The lower-casing is done here, which is why RobotsVerdictsPerAgent leaves the checker's own
    // lower-casing option off.
    return QString::fromUtf8(ReadFixture("robots.txt")).toLower().split(QLatin1Char('\n'));
}

// Moves to the title tag and returns its trimmed value, or an empty string when GetTag finds none.
QString Title(const QString &page)
{
    THTMLTagParser p;
    p.SetData(page, QStringLiteral("title"));
    return p.GetTag() ? p.GetParamValue(QString()).trimmed() : QString();
}

// Takes the HREF of a LINK tag whose REL is one of the two icon names and makes it absolute
// against the page's address. A page without such a tag gives an empty string, which is what the
// fixtures with an empty favicon expect.
QString Favicon(const QString &page, const QString &url)
{
    QString href;
    const std::atomic<bool> running{true};
    if (!GetMetaTagValue(page, href, running, {QStringLiteral("REL")}, {QStringLiteral("ICON"), QStringLiteral("SHORTCUT ICON")},
                         {QStringLiteral("HREF")}, -1, QStringLiteral("LINK")))
        return {};
    const TUrlParts u = ParseURL(url);
    return CorrectLinkToHostAndPort(u.Host, u.Protocol, url, href, false, true, DefaultIgnoredPrefixes());
}

// One fixture file and what should be read from it. The expected strings are UTF-8 whatever the
// charset of the file, because they are compared with the page after conversion.
struct SavedPage {
    const char *file;
    const char *url;
    const char *title;
    const char *favicon;
    // Needs to occur somewhere in the plain text, not to be the whole of it.
    const char *phrase;
    std::vector<const char *> links; // "URL | anchor text"
    // Compared with the parser's RobotsData after the walk; the fixtures expect 0, 1 or 2, and the
    // one with 2 also expects no links.
    TMetaRobots robots;
};

void PrintTo(const SavedPage &c, std::ostream *os) { *os << c.file; }

class SavedPages : public ::testing::TestWithParam<SavedPage> {};

TEST_P(SavedPages, TitleLinksAndText)
{
    const SavedPage &c = GetParam();
    // The conversion comes first because the title, favicon, text and link checks below all work
    // on this one decoded string.
    const QString page = TEncodeClass().ConvertCharsetData(ReadFixture(c.file));
    const QString url = QString::fromUtf8(c.url);

    EXPECT_EQ(Title(page), QString::fromUtf8(c.title));
    EXPECT_EQ(Favicon(page, url), QString::fromUtf8(c.favicon));
    EXPECT_TRUE(THTMLLinkParser::StripTags(EraseSpecial(page, false)).contains(QString::fromUtf8(c.phrase)));

    THTMLLinkParser parser;
    const TUrlParts u = ParseURL(url);
    // Host, protocol and robots.txt lines are given to the parser before GetAllTags walks the
    // page; Items and RobotsData are read after it.
    parser.Host = u.Host;
    parser.Protocol = u.Protocol;
    parser.RobotsTxtLines = RobotsLines();
    parser.SetData(page, url, -1);
    parser.GetAllTags();
    QStringList got, expected;
    // The list keeps its own position between First() and Next(), so nothing else may walk it
    // inside this loop.
    for (auto *i = parser.Items.First(); i; i = parser.Items.Next())
        got << i->URL + QStringLiteral(" | ") + i->Text;
    for (const char *l : c.links)
        expected << QString::fromUtf8(l);
    // Comparing whole lists checks the order, the number and the anchor texts at once, so a
    // missing, extra or repeated link fails too.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(parser.RobotsData, c.robots);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SavedPages,
    ::testing::Values(
        SavedPage{"cp1251_news.html", "http://romashka.ru/news/index.html", "Новости компании «Ромашка»",
                  "http://romashka.ru/favicon.ico", "Компания «Ромашка» открыла новый склад в Подольске.",
                  {"http://romashka.ru | Главная", "http://romashka.ru/news/about.html | О компании",
                   "http://romashka.ru/price/list.php?cat=5&page=2 | Прайс-лист",
                   "http://www.partner.ru/ | Наш партнёр", "http://romashka.ru/news/index.html#top | Наверх"},
                  0},
        SavedPage{"koi8r_shop.html", "http://shop.ru/books/", "Магазин книг", "", "Доставка по всей России.",
                  {"http://shop.ru/books/catalog/fiction/ | Художественная литература",
                   "http://shop.ru/books/catalog/science/index.html | Научная литература",
                   "http://shop.ru/books/search.cgi?q=%D0%F5&lang=ru | Поиск", "http://www.shop.ru/basket | Корзина"},
                  1},
        SavedPage{"utf8_meta.html", "https://example.org:8443/travel/altai.html", "Блог о путешествиях — Ёлки и палки",
                  "https://example.org:8443/static/icon.png", "Ёжик в тумане и ёлки на склонах.",
                  {"https://example.org:8443 | Главная", "https://example.org:8443/tags/горы/ | Горы",
                   "https://example.org:8443/archive/2023/ | Архив", "https://cdn.example.org/photo.jpg | Фото",
                   "https://blog.example.org/post?id=7&ref=rss | Продолжение"},
                  0},
        SavedPage{"utf8_nometa.html", "http://site.ru/", "Страница без кодировки", "", "Текст в UTF-8 без тега META.",
                  {"http://site.ru/contacts.html | Контакты"}, 0},
        SavedPage{"broken.html", "http://site.ru/b/", "Сломанная разметка", "", "Незакрытые теги",
                  {"http://site.ru/one | Первая", "http://site.ru/two | Вторая", "http://site.ru/three | Третья",
                   "http://site.ru/four | Четвёртая", "http://site.ru/five | Пятая", "http://site.ru/b/six.html | Шестая",
                   // An unterminated comment hides nothing.
                   "http://site.ru/hidden | скрыто"},
                  0},
        SavedPage{"noindex.html", "http://site.ru/", "Скрытая страница", "", "A B", {}, 2}));

TEST(SavedPages, RobotsVerdictsPerAgent)
{
    const QStringList lines = RobotsLines();
    const std::atomic<bool> running{true};
    // Without a second argument the verdict is for the program's own agent; the lines and the flag
    // are captured by reference and outlive the lambda.
    auto closed = [&](const char *url, const QString &agent = RobotsAgentToken()) {
        return CheckLokedLinkInRobotsTXTFile(lines, QString::fromUtf8(url), running, false, agent);
    };
    EXPECT_TRUE(closed("http://romashka.ru/private/admin.php"));
    EXPECT_TRUE(closed("http://romashka.ru/forum/index.php"));
    EXPECT_FALSE(closed("http://romashka.ru/price/list.php?cat=5"));
    EXPECT_FALSE(closed("http://romashka.ru/catalog/fiction/"));
    // The same address was open to the program's agent one line above, so this pair shows that the
    // agent, not the path alone, decides.
    EXPECT_TRUE(closed("http://romashka.ru/catalog/fiction/", QStringLiteral("yandex")));
    EXPECT_FALSE(closed("http://romashka.ru/private/x", QStringLiteral("yandex")));
}

} // namespace
