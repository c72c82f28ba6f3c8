#include "web/http/HttpClass.h"
#include "web/http/HttpStrings.h"
#include "foundation/testsupport/Sanitizers.h"
#include "ProxyPeers.h"
#include "web/proxy/ProxySwitcher.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/secrets/SecretBox.h"
#include "foundation/secrets/SecretStrings.h"
#include "TestHttpServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class HttpProxies : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        m_server.reply("/page", 200, "Content-Type: text/html\r\n", "<html><title>Through</title></html>");
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    ProxyPeer &peer(ProxyPeer::Kind kind)
    {
        auto &slot = m_peers[kind];
        if (!slot)
            slot = std::make_unique<ProxyPeer>(kind, m_server.url("/page"));
        return *slot;
    }

    QTemporaryDir m_config;
    TestHttpServer m_server;
    std::unique_ptr<ProxyPeer> m_peers[3];
};

// A peer that cannot start fails the test with its own log.
#define REQUIRE_PEER(p) ASSERT_TRUE((p).Ready()) << (p).Problem().toStdString();

} // namespace

TEST_F(HttpProxies, EachKindCarriesAPage)
{
    struct Case {
        ProxyPeer::Kind kind;
        int type;
        const char *user;
        const char *pass;
    };
    const Case cases[] = {
        {ProxyPeer::Http, THttpClass::ikHttpProxy, ProxyPeer::kUser, ProxyPeer::kPass},
        {ProxyPeer::Socks4, THttpClass::ikSOCKS4Proxy, "", ""},
        {ProxyPeer::Socks5, THttpClass::ikSOCKS5Proxy, ProxyPeer::kUser, ProxyPeer::kPass},
    };
    for (const Case &c : cases) {
        ProxyPeer &p = peer(c.kind);
        REQUIRE_PEER(p);
        THttpClass client;
        client.GetFavIcon = false;
        client.SetProxyData2("127.0.0.1", QString::number(p.Port()), c.user, c.pass, c.type);
        ASSERT_TRUE(client.HttpQuery(m_server.url("/page"), "GET", false)) << c.type << client.Error.toStdString();
        EXPECT_EQ(client.Title, "Through");
        EXPECT_EQ(client.ProxyType, c.type);
    }
    // Direct again once the proxy is cleared.
    THttpClass client;
    client.GetFavIcon = false;
    client.SetProxyFromList2(nullptr);
    EXPECT_TRUE(client.HttpQuery(m_server.url("/page"), "GET", false));
    EXPECT_EQ(m_server.last().header("Via"), "");
}

TEST_F(HttpProxies, RotationHandsEachProxyOutInTurn)
{
    ProxyPeer &http = peer(ProxyPeer::Http);
    ProxyPeer &socks4 = peer(ProxyPeer::Socks4);
    ProxyPeer &socks5 = peer(ProxyPeer::Socks5);
    REQUIRE_PEER(http);
    REQUIRE_PEER(socks4);
    REQUIRE_PEER(socks5);
    QTemporaryDir dir;
    TProxySwitcherList list(dir.filePath("px.ini"));
    list.AddNewProxy("127.0.0.1", QString::number(http.Port()), 0, ProxyPeer::kUser, ProxyPeer::kPass, true);
    list.AddNewProxy("127.0.0.1", QString::number(socks4.Port()), 1, "", "", true);
    list.AddNewProxy("127.0.0.1", QString::number(socks5.Port()), 2, ProxyPeer::kUser, ProxyPeer::kPass, true);

    THttpClass client;
    client.GetFavIcon = false;
    QList<int> types;
    for (int i = 0; i < 6; ++i) {
        TProxySwitcherItem *used = client.SetProxyFromList(&list);
        ASSERT_NE(used, nullptr);
        ASSERT_TRUE(client.HttpQuery(m_server.url("/page"), "GET", false)) << client.Error.toStdString();
        types << client.ProxyType;
        // Only the HTTP proxy announces itself to the server.
        EXPECT_EQ(!m_server.last().header("Via").isEmpty(), client.ProxyType == 0);
    }
    EXPECT_EQ(types, (QList<int>{0, 1, 2, 0, 1, 2}));
}

TEST_F(HttpProxies, WrongPasswordsFail)
{
    ProxyPeer &http = peer(ProxyPeer::Http);
    ProxyPeer &socks5 = peer(ProxyPeer::Socks5);
    REQUIRE_PEER(http);
    REQUIRE_PEER(socks5);
    THttpClass client;
    client.GetFavIcon = false;
    client.SetProxyData("127.0.0.1", QString::number(http.Port()), ProxyPeer::kUser, "wrong");
    EXPECT_FALSE(client.HttpQuery(m_server.url("/page"), "GET", false));
    // tinyproxy refuses a bad login with 401 or 407, both in the table.
    EXPECT_TRUE(client.Error == THttpClass::GetErrorCodeStr(401) || client.Error == THttpClass::GetErrorCodeStr(407))
        << client.Error.toStdString();

    client.SetProxyData2("127.0.0.1", QString::number(socks5.Port()), ProxyPeer::kUser, "wrong",
                         THttpClass::ikSOCKS5Proxy);
    EXPECT_FALSE(client.HttpQuery(m_server.url("/page"), "GET", false));
    // No HTTP answer: the code stays 500, the text is what the SOCKS server did.
    EXPECT_EQ(client.GetHttpCode(), 500);
    EXPECT_TRUE(client.Error.startsWith(qx::str::http_query_failed.Text())) << client.Error.toStdString();
    EXPECT_TRUE(client.Error.contains("SOCKS")) << client.Error.toStdString();
}

// A listed proxy whose stored password cannot be read back (here: another installation's key) is never
// used without it: the request fails naming the proxy and the cause, and nothing reaches the proxy or
// the site. Given its password anew, the proxy is used again.
TEST_F(HttpProxies, AProxyWhosePasswordCannotBeReadIsNeverUsedWithoutIt)
{
    TestHttpServer proxy; // stands for the proxy: it counts what reaches it
    const QString port = QString::number(proxy.port());
    QTemporaryDir dir;
    const QString file = dir.filePath("px.ini");
    {
        TProxySwitcherList list(file);
        ASSERT_NE(list.AddNewProxy("127.0.0.1", port, 0, ProxyPeer::kUser, ProxyPeer::kPass, true), nullptr);
    }
    ASSERT_TRUE(qx::SaveFileAtomic(qx::SecretBox::KeyFilePath(), QByteArray(32, 'o'), nullptr, qx::FileAccess::OwnerOnly));
    TProxySwitcherList list(file, true);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Proxy(0)->Pass, "");

    THttpClass client;
    client.GetFavIcon = false;
    ASSERT_NE(client.SetProxyFromList(&list), nullptr);
    EXPECT_FALSE(client.HttpQuery(m_server.url("/page"), "GET", false));
    EXPECT_TRUE(client.Error.contains("127.0.0.1:" + port) && client.Error.contains(qx::ProgramText(qx::str::secret_value_other_key, {qx::SecretBox::KeyFilePath()})))
        << client.Error.toStdString();
    EXPECT_EQ(proxy.requestCount(), 0);
    EXPECT_EQ(m_server.requestCount(), 0);

    list.Proxy(0)->SetString(3, "new-pass");
    ASSERT_NE(client.SetProxyFromList(&list), nullptr);
    (void)client.HttpQuery(m_server.url("/page"), "GET", false);
    EXPECT_EQ(proxy.requestCount(), 1);
}
