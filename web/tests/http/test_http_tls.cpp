#include "foundation/testsupport/WaitFor.h"
#include "foundation/testsupport/Sanitizers.h"
#include "web/http/HttpClass.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A server with a certificate nobody vouches for is refused, and the user is told why.
TEST(HttpTls, UnverifiedPeerIsRefused)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (QStandardPaths::findExecutable("openssl").isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    QTemporaryDir dir;
    QProcess gen;
    gen.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                          "-keyout", dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
    ASSERT_TRUE(gen.waitForFinished(30000));
    ASSERT_EQ(gen.exitCode(), 0);

    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    QProcess server;
    server.start("openssl", {"s_server", "-accept", QString::number(port), "-cert", dir.filePath("cert.pem"),
                             "-key", dir.filePath("key.pem"), "-www", "-quiet"});
    ASSERT_TRUE(server.waitForStarted(int(qx::test::kWaitBound.count())));
    ASSERT_TRUE(qx::test::WaitFor([port] {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port));
        return s.waitForConnected(100);
    })) << "the TLS server never listened";

    THttpClass client;
    client.GetFavIcon = false;
    EXPECT_FALSE(client.HttpQuery(QString("https://127.0.0.1:%1/").arg(port), "GET", false));
    EXPECT_TRUE(client.Error.startsWith("Error http query! - ")) << client.Error.toStdString();
    EXPECT_TRUE(client.Error.contains("SSL", Qt::CaseInsensitive) || client.Error.contains("certificate"))
        << client.Error.toStdString();
    server.kill();
    server.waitForFinished(3000);
}
