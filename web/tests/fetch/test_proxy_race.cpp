// The proxy window edits and deletes list items while eight workers take proxies and fetch through
// them: no worker ever reads an item outside the list's lock (the ThreadSanitizer build checks it).
#include "web/fetch/Fetcher.h"
#include "web/http/HttpClass.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/tests/http/TestHttpServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace qx;

TEST(ProxyRace, WindowEditsWhileEightWorkersLease)
{
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    // The test server takes absolute targets as a plain HTTP proxy does, so every listed proxy is it.
    TestHttpServer server;
    server.reply("/p", 200, "Content-Type: text/html\r\n", "<title>p</title>");
    const QString port = QString::number(server.port());
    TProxySwitcherList list(dir.filePath("px.ini"));
    for (int i = 0; i < 6; ++i)
        list.AddNewProxy("127.0.0.1", port, 0, QStringLiteral("u%1").arg(i), "", true);

    std::atomic<bool> done{false};
    std::atomic<int> fetched{0}, failed{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&, w] {
            THttpClass client;
            client.GetFavIcon = false;
            Fetcher fetcher;
            while (!done) {
                bool ok;
                if (w % 2 == 0) {
                    client.SetProxyFromList(&list);
                    ok = client.HttpQuery(server.url("/p"), "GET", false);
                } else {
                    FetchRequest request;
                    request.url = server.url("/p");
                    request.proxy = list.LeaseNextProxy();
                    const FetchResult r = fetcher.fetch(request, {});
                    ok = r.ok();
                    if (ok)
                        request.proxy.reportWorked();
                }
                ++(ok ? fetched : failed);
            }
        });

    // The window: adds, edits, switches off and deletes proxies while the workers run.
    for (int round = 0; round < 150; ++round) {
        list.AddNewProxy("127.0.0.1", port, 0, QStringLiteral("n%1").arg(round), "", true);
        if (TProxySwitcherItem *p = list.Proxy(round % list.GetCount())) {
            p->SetString(2, QStringLiteral("e%1").arg(round));
            p->SetString(3, QStringLiteral("pw%1").arg(round));
            p->SetBool(0, round % 3 != 0);
        }
        list.DeleteProxy(0);
    }
    // Workers go on until each has had its turns (a busy machine only makes this slower).
    for (int i = 0; i < 6000 && fetched < 200; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    done = true;
    for (auto &t : workers)
        t.join();
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_GE(fetched.load(), 200);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(list.GetCount(), 6);
}
