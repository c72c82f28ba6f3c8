#include "foundation/testsupport/ChildProgram.h"
#include "web/http/HttpStrings.h"
#include "foundation/testsupport/LocalPeer.h"
#include "web/http/HttpClass.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A server with a certificate nobody vouches for is refused, and the user is told why.
TEST(HttpTls, UnverifiedPeerIsRefused)
{
    QTemporaryDir dir;
    const qx::test::ChildResult made = qx::test::RunChild(
        "openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-keyout",
                    dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
    ASSERT_TRUE(made.Ok()) << made.err.toStdString();
    qx::test::LocalPeer server;
    ASSERT_TRUE(server.Start({.Program = "openssl",
                              .Args =
                                  [&](int port) {
                                      return QStringList{"s_server", "-accept", QString::number(port), "-cert",
                                                         dir.filePath("cert.pem"), "-key", dir.filePath("key.pem"),
                                                         "-www", "-quiet"};
                                  },
                              .GivePort = true}))
        << server.Problem().toStdString();
    const int port = server.Port();

    THttpClass client;
    client.GetFavIcon = false;
    EXPECT_FALSE(client.HttpQuery(QString("https://127.0.0.1:%1/").arg(port), "GET", false));
    EXPECT_TRUE(client.Error.startsWith(qx::str::http_query_failed.Text())) << client.Error.toStdString();
    EXPECT_TRUE(client.Error.contains("SSL", Qt::CaseInsensitive) || client.Error.contains("certificate"))
        << client.Error.toStdString();
}
