// 200 files of 1 KB to 1 MB uploaded to a loopback pyftpdlib server by our FTP client, beside one curl
// command uploading the same files over one connection. Goal: the client within 1.5x of curl.
#include "web/ftp/FtpClient.h"
#include "web/tests/fakes/FakeFtpPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

struct Files {
    QTemporaryDir dir;
    QStringList paths;
    int64_t bytes = 0;
    Files()
    {
        // The fixed seed gives the same sizes and bytes on every run of the same build, so figures
        // from different runs compare.
        std::mt19937 rng(62);
        std::uniform_int_distribution<int> size(1024, 1024 * 1024);
        for (int i = 0; i < 200; ++i) {
            QByteArray data(size(rng), 0);
            // Sets one byte in 64 and leaves the rest zero, which varies the contents at little
            // cost.
            for (int k = 0; k < data.size(); k += 64)
                data[k] = char(rng());
            const QString path = dir.filePath(QStringLiteral("f%1.xml").arg(i));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(data);
            paths << path;
            bytes += data.size();
        }
    }
};

// Built on the first call and kept until the process exits, so both benchmarks upload the same
// files and repeated calls of a benchmark do not write them again.
Files &files()
{
    static Files f;
    return f;
}

// Both benchmarks share one server, started on first use. On null the state is already marked as
// skipped, and the caller just returns.
qx::TFakeFtpPeer *peer(benchmark::State &state)
{
    static std::unique_ptr<qx::TFakeFtpPeer> p;
    if (!p) {
        p = std::make_unique<qx::TFakeFtpPeer>();
        QString why;
        if (!p->Start({}, &why)) {
            state.SkipWithError(why.toStdString().c_str());
            // Dropping the failed server lets the next call try a fresh start.
            p.reset();
            return nullptr;
        }
    }
    return p.get();
}

void BM_FtpClientUpload200(benchmark::State &state)
{
    qx::TFakeFtpPeer *server = peer(state);
    if (!server)
        return;
    Files &f = files();
    // Each iteration times a whole session: connecting, 200 uploads one after another and
    // disconnecting.
    for (auto _ : state) {
        qx::FtpAccount a;
        a.Host = QStringLiteral("127.0.0.1");
        a.Port = server->Port();
        a.UserName = server->Opts().User;
        a.Password = server->Opts().Password;
        a.Tls = qx::FtpTls::Off;
        qx::FtpClient client;
        client.Connect(a);
        for (const QString &p : f.paths)
            client.Upload(p, QFileInfo(p).fileName());
        client.Disconnect();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes);
}

void BM_CurlCommandUpload200(benchmark::State &state)
{
    qx::TFakeFtpPeer *server = peer(state);
    if (!server)
        return;
    Files &f = files();
    // Must outlive the loop, because every curl run reads the netrc file from this directory.
    QTemporaryDir dir;
    const QString netrc = dir.filePath(QStringLiteral("netrc"));
    QFile n(netrc);
    n.open(QIODevice::WriteOnly);
    n.write(QStringLiteral("machine 127.0.0.1 login %1 password %2\n").arg(server->Opts().User, server->Opts().Password).toUtf8());
    // Closing flushes the login to disk before curl opens the file.
    n.close();
    QStringList args{QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--netrc-file"), netrc};
    // The trailing slash makes curl store each upload under its local file name.
    const QString base = QStringLiteral("ftp://127.0.0.1:%1/").arg(server->Port());
    for (const QString &p : f.paths)
        args << QStringLiteral("-T") << p << base;
    for (auto _ : state) {
        // A new process per iteration, so curl's start counts in its time, while our client runs
        // inside this process.
        QProcess curl;
        curl.start(QStringLiteral("curl"), args);
        // Allows ten minutes for all 200 files; a timeout and a non-zero exit code both end the
        // benchmark.
        if (!curl.waitForFinished(600000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes);
}

} // namespace

// Wall time is needed here: the CPU time of this process would miss the waiting on the server and
// the work done in the curl process.
BENCHMARK(BM_FtpClientUpload200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlCommandUpload200)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
