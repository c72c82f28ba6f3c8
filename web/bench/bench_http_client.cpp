// The client side of the HTTP benchmark as a whole process, so that it is timed as the peer programs
// are: fetches every URL of a file (one a line) with N threads, each with one client (its connection
// kept alive), the threads taking the next URL from a shared counter.
//
//   bench_http_client THREADS URLFILE [--proxy HOST:PORT:USER:PASSWORD] [--ca-file FILE]
//
// Prints "pages: N failed: M"; exit 0 when every page answered.
#include "web/http/HttpClass.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2 || args.size() % 2) {
        std::fprintf(stderr, "usage: bench_http_client THREADS URLFILE [--proxy HOST:PORT:USER:PASSWORD] [--ca-file FILE]\n");
        return 2;
    }
    bool ok = false;
    const int threads = args[0].toInt(&ok);
    QFile list(args[1]);
    if (!ok || threads < 1 || !list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bad thread count or URL file\n");
        return 2;
    }
    QStringList proxy;
    QString caFile;
    for (int i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--proxy"))
            proxy = args[i + 1].split(QLatin1Char(':'));
        else if (args[i] == QLatin1String("--ca-file"))
            caFile = args[i + 1];
    }
    if (!proxy.isEmpty() && proxy.size() != 4) {
        std::fprintf(stderr, "--proxy takes HOST:PORT:USER:PASSWORD\n");
        return 2;
    }
    const QStringList urls = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::atomic<int> next{0}, failed{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            THttpClass client;
            client.GetFavIcon = false;
            client.HttpSend.CaFile = caFile;
            if (!proxy.isEmpty())
                client.SetProxyData(proxy[0], proxy[1], proxy[2], proxy[3]);
            for (int n = next++; n < urls.size(); n = next++)
                if (!client.HttpQuery(urls[n], QStringLiteral("GET"), false))
                    ++failed;
        });
    for (std::thread &t : pool)
        t.join();
    std::printf("pages: %lld failed: %d\n", static_cast<long long>(urls.size()), failed.load());
    return failed ? 1 : 0;
}
