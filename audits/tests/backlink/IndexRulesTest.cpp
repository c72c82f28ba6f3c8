// Rules 7 to 12 against the fake engine and catalogue services: counts of 0 fail, the catalogue rule
// passes on any figure but 0, a failed fetch gives an error, answers are the page's own (never another
// page's of the same host), and the fetches go direct after a robots.txt fetch, else through the
// page's proxy (tinyproxy).
#include "audits/tests/backlink/BackLinkTestText.h"
#include "audits/backlink/BackLinkScaner.h"
#include "foundation/core/DataFolder.h"
#include "web/http/HttpClass.h"
#include "web/params/SiteParamRows.h"
#include "web/params/ValParameterClass.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/tests/fakes/FakeServices.h"
#include "web/tests/http/ProxyPeers.h"
#include "web/tests/params/ParamsFixture.h"
#include "Stall.h"
#include "foundation/testsupport/WaitFor.h"

#include <thread>

#include <QFile>

namespace {

// Answers with a figure for pages on 127.0.0.2 whose address holds "indexed", with a figure of 0 for
// pages on 127.0.0.1 or whose address holds "plain"; Yandex's own "nothing found" page is its 0.
bool PrependRoutes(const QString &fixtures)
{
    struct Service {
        const char *name;
        const char *routes;
        const char *zero;
    };
    const Service services[] = {
        {"yandex.search", "GET ~/yandsearch\\?text=.*indexed.*&site=.* found-index.html\n", nullptr},
        {"google.search",
         "GET ~/search\\?hl=en&q=site:.*indexed.* found-index.html\nGET ~/search\\?hl=en&q=site:.*plain.* zero.html\n",
         "<html><body><div id=\"resultStats\">About 0 results</div></body></html>"},
        {"yahoo.explorer", "GET ~/search\\?p=127\\.0\\.0\\.2.* found.html\nGET ~/search\\?p=127\\.0\\.0\\.1.* zero.html\n",
         "<html><body><li>Pages (0)</li><li>Inlinks (0)</li></body></html>"},
        {"bing.search",
         "GET ~/search\\?q=site%3A127\\.0\\.0\\.2.* found-index.html\nGET ~/search\\?q=site%3A127\\.0\\.0\\.1.* zero.html\n",
         "<html><body><span class=\"sb_count\">1-10 of 0</span></body></html>"},
        {"yandex.catalogue",
         "GET ~/yandsearch\\?text=.*indexed.*&rpt=rs2 found.html\nGET ~/yandsearch\\?text=.*plain.*&rpt=rs2 zero.html\n",
         "<html><head><title>(0)</title></head></html>"},
        {"dmoz.search", "GET ~/search\\?q=127\\.0\\.0\\.2.* found.html\nGET ~/search\\?q=127\\.0\\.0\\.1.* zero.html\n",
         "<html><body><small>(0-0 of 0)</small></body></html>"},
    };
    for (const Service &service : services) {
        const QString folder = fixtures + "/" + service.name;
        QFile f(folder + "/routes");
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray old = f.readAll();
        f.close();
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(QByteArray(service.routes) + old) < 0)
            return false;
        QFile zero(folder + "/zero.html");
        if (service.zero && (!zero.open(QIODevice::WriteOnly) || zero.write(service.zero) < 0))
            return false;
    }
    return true;
}

int Proxied(const qx::TFakeHttpService &service)
{
    int n = 0;
    for (const auto &r : service.requests())
        n += (r.proxied || !r.header("Via").isEmpty()) ? 1 : 0;
    return n;
}

class BackLinkIndexRules : public ParamsFixture {
protected:
    void SetUp() override
    {
        qunsetenv("http_proxy");
        qunsetenv("https_proxy");
        ParamsFixture::SetUp();
        qx::RegisterWebEndpoints(*m_store);
        const QString fixtures = m_tmp.path() + "/fixtures";
        ASSERT_TRUE(qx::CopyTreeNoOverwrite(QX_SOURCE_DIR "/web/tests/fakes/fixtures", fixtures));
        ASSERT_TRUE(PrependRoutes(fixtures));
        QString error;
        ASSERT_TRUE(m_fakes.LoadFixtures(fixtures, &error)) << error.toStdString();
        m_fakes.Apply(*m_store);
        qx::RegisterSiteParameterFetches();
        for (auto *site : {&m_indexed, &m_plain}) {
            site->routeBody("/indexed.html", "text/html", kLink);
            site->routeBody("/plain.html", "text/html", kLink);
        }
    }
    BackLinkPageState check(const QString &url, uint8_t type, TBackLinkCheckScaner *scanner = nullptr)
    {
        TBackLinkCheckScaner own;
        TBackLinkCheckScaner &sc = scanner ? *scanner : own;
        sc.FLinkText = kLink;
        TBackLinkCheckListItem item(url);
        item.AddRuleCopy(Rule(type));
        sc.DoCheck(&item);
        return item.State();
    }
    qx::TFakeServices m_fakes;
    qx::TFakeHttpService m_indexed{"127.0.0.2"};
    qx::TFakeHttpService m_plain{"127.0.0.1"};
};

TEST_F(BackLinkIndexRules, CountsAboveZeroPassAndZeroFails)
{
    for (uint8_t type = 7; type <= 12; ++type) {
        const auto in = check(m_indexed.url("/indexed.html"), type);
        EXPECT_EQ(in.status, bcsFound) << int(type) << " " << in.resultText.toStdString();
        const auto out = check(m_plain.url("/plain.html"), type);
        EXPECT_EQ(out.status, bcsNotFound) << int(type) << " " << out.resultText.toStdString();
        EXPECT_EQ(out.resultText, ru("Ошибка: Правило [%1]").arg(Rule(type).FName)) << int(type);
    }
}

TEST_F(BackLinkIndexRules, IndexAnswersAreThePagesOwn)
{
    // The same host, first a page in the index then one that is not: the second is asked for itself.
    for (uint8_t type : {uint8_t(7), uint8_t(8)}) {
        EXPECT_EQ(check(m_indexed.url("/indexed.html"), type).status, bcsFound) << int(type);
        EXPECT_EQ(check(m_indexed.url("/plain.html"), type).status, bcsNotFound) << int(type);
    }
}

TEST_F(BackLinkIndexRules, FailedFetchGivesAnError)
{
    // A service that does not answer, and one whose answer holds no figure.
    m_store->SetEndpoint("google.search", "http://127.0.0.1:1");
    const auto s = check(m_indexed.url("/indexed.html"), 8);
    EXPECT_EQ(s.status, bcsError);
    EXPECT_FALSE(s.resultText.isEmpty());
    m_plain.routeBody("/other.html", "text/html", kLink);
    const auto none = check(m_plain.url("/other.html"), 11);
    EXPECT_EQ(none.status, bcsError) << none.resultText.toStdString();
}

TEST_F(BackLinkIndexRules, StopEndsAFetchInProgress)
{
    qx::TFakeHttpService engine;
    StallRoute(engine, "~/search.*");
    m_store->SetEndpoint("google.search", engine.url());
    TBackLinkCheckScaner sc;
    sc.FLinkText = kLink;
    TBackLinkCheckListItem item(m_indexed.url("/indexed.html"));
    item.AddRuleCopy(Rule(8));
    std::thread worker([&] { sc.DoCheck(&item); });
    EXPECT_TRUE(qx::test::WaitFor([&] { return engine.requestCount() == 1; }));
    sc.Stop();
    worker.join();
    EXPECT_EQ(item.CheckStatus(), bcsNotChecked);
    EXPECT_TRUE(item.State().resultText.isEmpty());
}

TEST_F(BackLinkIndexRules, FetchesGoDirectAfterRobotsElseThroughThePageProxy)
{
    qx::TFakeHttpService &bing = m_fakes.Http("bing.search");
    ProxyPeer peer(ProxyPeer::Http, bing.url("/search?q=probe"));
    ASSERT_TRUE(peer.Ready()) << peer.Problem().toStdString();
    const int probes = Proxied(bing);
    TProxySwitcherList list(m_tmp.path() + "/px.ini");
    list.AddNewProxy("127.0.0.1", QString::number(peer.Port()), 0, ProxyPeer::kUser, ProxyPeer::kPass, true);

    // No robots.txt: the fetch of rule 10 goes through the proxy the page request took.
    TBackLinkCheckScaner proxied(&list);
    proxied.FUseProxy = true;
    const int before = bing.requestCount();
    EXPECT_EQ(check(m_indexed.url("/indexed.html"), 10, &proxied).status, bcsFound);
    EXPECT_EQ(bing.requestCount() - before, 1);
    EXPECT_EQ(Proxied(bing) - probes, 1);
    int viaProxy = 0;
    for (const auto &r : m_indexed.requests())
        viaProxy += r.path == "/indexed.html" && !r.header("Via").isEmpty() ? 1 : 0;
    EXPECT_EQ(viaProxy, 1);

    // With robots.txt fetched (directly), the fetch goes direct too. The cache knows the host's
    // figure now, so another host asks again.
    m_plain.routeBody("/robots.txt", "text/plain", "User-agent: *\nDisallow:\n");
    m_plain.routeBody("/x.html", "text/html", kLink);
    TBackLinkCheckScaner direct(&list);
    direct.FUseProxy = true;
    const int before2 = bing.requestCount();
    const auto s = check(m_plain.url("/x.html"), 10, &direct);
    EXPECT_TRUE(s.robotsExists);
    EXPECT_EQ(bing.requestCount() - before2, 1);
    EXPECT_EQ(Proxied(bing) - probes, 1);
}

} // namespace
