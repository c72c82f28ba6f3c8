/*
 * Checks the real site parameter rows against fake services loaded from fixtures, all inside one
 * process. SetUp registers the real endpoints, redirects them to the fakes, installs a fixed name
 * lookup and registers the rows, in that order. The tests then compare figures and also count the
 * requests the fakes received, because the count is what tells a cached answer from a fetched one.
 * Where cached and fresh values could be confused, the cache is seeded with 99, which differs from
 * the fixture's figure.
 */
#include "ParamsFixture.h"
#include "web/http/HttpClass.h"
#include "web/params/CountText.h"
#include "web/params/SiteParamRows.h"
#include "web/params/ValParameterClass.h"
#include "web/tests/fakes/FakeServices.h"
#include "web/whois/NameLookup.h"

namespace {

// Replaces real name lookups: one known host has an address, any other host gets an empty string,
// and reverse lookups find nothing.
class FixedNames : public qx::NameLookup {
public:
    QString IPv4Of(const QString &host) override { return host == "www.example.ru" ? "192.0.2.1" : QString(); }
    QString NameOf(const QString &) override { return {}; }
};

class SiteRows : public ParamsFixture {
protected:
    void SetUp() override
    {
        ParamsFixture::SetUp();
        qx::RegisterWebEndpoints(*m_store);
        QString error;
        ASSERT_TRUE(m_fakes.LoadFixtures(QX_SOURCE_DIR "/web/tests/fakes/fixtures", &error)) << error.toStdString();
        // Must follow RegisterWebEndpoints, since it overrides addresses in the store that call
        // filled.
        m_fakes.Apply(*m_store);
        qx::SetNameLookup(&m_names);
        qx::RegisterSiteParameterFetches();
    }
    void TearDown() override
    {
        // The lookup is installed as a global pointer to a member of this fixture, so it has to be
        // cleared before the fixture is destroyed.
        qx::SetNameLookup(nullptr);
        ParamsFixture::TearDown();
    }
    // Sums the requests of the HTTP fakes. Whois services are left out and never passed to Http.
    int requests()
    {
        int n = 0;
        for (const QString &name : m_fakes.Names())
            if (!qx::TFakeServices::IsWhoisName(name))
                n += m_fakes.Http(name).requestCount();
        return n;
    }

    qx::TFakeServices m_fakes;
    FixedNames m_names;
};

const std::pair<int, int64_t> kFound[] = {
    {2, 120}, {3, 4}, {4, 17}, {5, 12000}, {6, 345}, {7, 1234}, {8, 4}, {9, 1230}, {10, 5600},
    {11, 1234}, {12, 5678}, {13, 910}, {14, 3000}, {15, 42}, {16, 1234}, {17, 12}, {18, 15},
    {19, 8}, {20, 25}, {21, 300}, {22, 2345}, {23, 67}, {24, 4321}, {25, 99}, {26, 11}, {27, 11000},
};

} // namespace

TEST_F(SiteRows, EveryIdReadsItsFixtureOnceThenTheCache)
{
    TValParameterClass p("http://www.example.ru/");
    for (const auto &[id, value] : kFound) {
        EXPECT_EQ(p.GetDataByAction(TColumnDataAction(id)), value) << "id " << id;
        EXPECT_TRUE(p.LastActionOk()) << "id " << id;
    }
    // Two figures of one answer came from one request each; the toolbar PR is one request.
    const int first = requests();
    // 26 ids minus 5 that find their figure in an answer already fetched, such as 16 after 15,
    // leaves 21 requests.
    EXPECT_EQ(first, int(std::size(kFound)) - 5);
    for (const auto &[id, value] : kFound)
        EXPECT_EQ(p.GetDataByAction(TColumnDataAction(id)), value) << "id " << id;
    EXPECT_EQ(requests(), first);
    for (int id : {0, 1, 28})
        EXPECT_EQ(p.GetDataByAction(TColumnDataAction(id)), 0);
    // Ids 0, 1 and 28 give 0 without asking a service.
    EXPECT_EQ(requests(), first);
}

TEST_F(SiteRows, NothingFoundGivesZeroAndCachesOnlyWhatTheRulesSay)
{
    TValParameterClass p("http://nothing.ru/");
    for (const auto &entry : kFound) {
        const int id = entry.first;
        // Left out here because it is checked on its own below, together with its request count.
        if (id == 26)
            continue;
        EXPECT_EQ(p.GetDataByAction(TColumnDataAction(id)), 0) << "id " << id;
        // The Yandex counts cache their 0; the rest are failures.
        EXPECT_EQ(p.LastActionOk(), id == 5 || id == 6) << "id " << id;
    }
    // Id 26 without an address asks nobody.
    const int before = m_fakes.Http("bing.search").requestCount();
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(26)), 0);
    EXPECT_FALSE(p.LastActionOk());
    // Compared with the earlier count and not with 0, since another id in the loop may have asked
    // the same service.
    EXPECT_EQ(m_fakes.Http("bing.search").requestCount(), before);
}

TEST_F(SiteRows, CachedCitationIndexAsksOnlyForTheRank)
{
    TValParameterClass p("http://www.example.ru/");
    // Seeded with 99 where the fixture says 120, so the value read later shows which of the two
    // was kept.
    p.WriteToCash("yandex_cy", true, QString(), 99);
    // The rank is not cached, so the toolbar is asked once; its answer must not replace the
    // citation index already stored.
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(3)), 4);
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(2)), 99); // the cached figure stays
    EXPECT_EQ(m_fakes.Http("yandex.toolbar").requestCount(), 1);
}

TEST_F(SiteRows, XmlSearchApi)
{
    TValParameterClass p("http://www.example.ru/");
    qx::TxmlApiPackeg api;
    api.login = "me";
    api.key = "good";
    api.use = true;
    p.SetxmlApiYandex(api);
    // The result shows the route taken: the XML fake answers 7000, the ordinary search page 12000.
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(5)), 7000);
    const auto req = m_fakes.Http("yandex.xml").last();
    EXPECT_EQ(req.method, "POST");
    EXPECT_TRUE(req.body.contains("<query>www.example.ru</query>")) << req.body.constData();
    EXPECT_EQ(m_fakes.Http("yandex.search").requestCount(), 0);

    // An error answer: raised when asked, never cached, and the key never shows.
    api.key = "limit";
    api.abortOnError = true;
    p.SetxmlApiYandex(api);
    try {
        // Id 6 is used from here on because its figure has not been fetched yet, so the lookup has
        // to reach the service. The key "limit" makes the fake answer with error 32.
        p.GetDataByAction(TColumnDataAction(6));
        FAIL() << "no error raised";
    } catch (const EXmlApiError &e) {
        EXPECT_EQ(e.Message(), "Yandex XML Error: " + XmlApiErrorMessage(32));
    }
    api.key = "odd"; // code 15 is no error of the table: nothing raised, nothing cached
    p.SetxmlApiYandex(api);
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(6)), 0);
    EXPECT_FALSE(p.LastActionOk());
    api.key = "secret-key";
    api.abortOnError = false;
    p.SetxmlApiYandex(api);
    // With abortOnError off the same kind of failure gives 0 and an error text instead of an
    // exception, and that text must not contain the key.
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(6)), 0);
    EXPECT_FALSE(p.HttpData()->Error.contains("secret-key"));
    // One request for each of the four keys: good, limit, odd and secret-key. The three failures
    // for id 6 each asked again, so none was cached.
    EXPECT_EQ(m_fakes.Http("yandex.xml").requestCount(), 4);
}

TEST_F(SiteRows, ToolbarHostsAndPictures)
{
    TValParameterClass p("http://www.example.ru/");
    EXPECT_EQ(GetGooglePRByDataCenter(p, m_fakes.Address("google.toolbar.2")), 4);
    // A blank address counts as none and gives 0. It sends nothing to the fake either, whose last
    // request is examined next.
    EXPECT_EQ(GetGooglePRByDataCenter(p, "  "), 0);
    const auto req = m_fakes.Http("google.toolbar.2").last();
    // The ch value is the digit 6 followed by the checksum of "info:" and the full address, the
    // same text that goes into q.
    EXPECT_TRUE(req.path.startsWith("/search?client=navclient-auto&ch=6" + QByteArray::number(GooglePRCheckSum("info:http://www.example.ru/"))
                                    + "&features=Rank&q=info:http://www.example.ru/"))
        << req.path.constData();
    // Another script, or a query of the site's own, goes out percent-encoded; the checksum is the raw text's.
    TValParameterClass idn("http://пример.рф/путь?a=1&b=2");
    (void)GetGooglePRByDataCenter(idn, m_fakes.Address("google.toolbar.2"));
    // The raw target is read because the escapes themselves are being compared. The site's own ?,
    // = and & must arrive as %3F, %3D and %26, or they would end the q parameter early.
    const QByteArray sent = m_fakes.Http("google.toolbar.2").last().target;
    EXPECT_TRUE(sent.endsWith("&features=Rank&q=info:http://%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84/"
                              "%D0%BF%D1%83%D1%82%D1%8C%3Fa%3D1%26b%3D2"))
        << sent.constData();
    // The checksum is computed before encoding; taking it from the escaped text would give another
    // number.
    EXPECT_TRUE(sent.contains("ch=6" + QByteArray::number(GooglePRCheckSum(QString("info:") + idn.URLLink)) + "&"))
        << sent.constData();
    EXPECT_EQ(GetPicCYNoWWW(p), m_fakes.Address("yandex.search") + "/cycounter/?example.ru");
    EXPECT_EQ(GetPicCYWithWWW(p), m_fakes.Address("yandex.search") + "/cycounter/?www.example.ru");
}

TEST_F(SiteRows, ACaptchaPageGivesNoFigureAndNothingCached)
{
    TValParameterClass p("http://captcha.ru/");
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(5)), 0);
    EXPECT_FALSE(p.LastActionOk());
    // The number of requests is remembered and not fixed, so the test doesn't depend on how often
    // one lookup asks.
    const int asked = m_fakes.Http("yandex.search").requestCount();
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(5)), 0);
    EXPECT_GT(m_fakes.Http("yandex.search").requestCount(), asked); // asked again: nothing was cached
}

TEST_F(SiteRows, RamblerSitesFigureIsTheFreshOneWhenTheLinksPageIsAsked)
{
    // Sites cached, Documents not: the page is asked and its Sites figure (0 without one) wins;
    // the cache keeps the figure it had, Documents is written.
    for (const auto &[url, fresh] : {std::pair<const char *, int64_t>{"http://www.example.ru/", 42},
                                     {"http://nothing.ru/", 0}}) {
        TValParameterClass p(url);
        // The suffix "1" marks the Sites figure, "2" the Documents one. Only Sites is seeded, so
        // Documents is still missing and the page has to be asked.
        p.WriteToCash("ramber_back", true, p.HostMd5 + "1", 99);
        EXPECT_EQ(p.GetDataByAction(TColumnDataAction(15)), fresh) << url;
        // The fresh 0 for nothing.ru counts as success here, while without the seeded figure the
        // same id fails for that site.
        EXPECT_TRUE(p.LastActionOk()) << url;
        int64_t cached = 0;
        ASSERT_TRUE(p.GetFromCash("ramber_back", cached, p.HostMd5 + "1", true)) << url;
        // The caller got 42 or 0, yet the stored figure is still 99: the fresh value is returned
        // but not written over it.
        EXPECT_EQ(cached, 99) << url;
    }
    // One request per site, because a single page serves both figures.
    EXPECT_EQ(m_fakes.Http("rambler.search").requestCount(), 2);
    // Both cached: no request, the cached figures.
    TValParameterClass p("http://www.example.ru/");
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(16)), 1234);
    // The site that gave 42 in the loop now gives 99. Documents was stored then, so no page is
    // asked and the cached Sites figure is used.
    EXPECT_EQ(p.GetDataByAction(TColumnDataAction(15)), 99);
    EXPECT_EQ(m_fakes.Http("rambler.search").requestCount(), 2);
}
