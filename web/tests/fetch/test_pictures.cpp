// Pictures fetched into files: written whole through the atomic writer under projects/freeTemp/, with a
// plain extension only.
#include "web/pictures/PictureFiles.h"
#include "web/tests/http/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PictureFiles, SavedUnderFreeTempWithAPlainExtension)
{
    QTemporaryDir home;
    // The call under test takes no folder, so the variable must point at the temporary home before
    // the first picture is saved.
    qputenv("QUORVEX_HOME", home.path().toUtf8());
    TestHttpServer server;
    const QByteArray png = "\x89PNG\r\n\x1a\npicture";
    server.reply("/p.png", 200, "Content-Type: image/png\r\n", png);
    server.reply("/missing.png", 404, "Content-Type: text/html\r\n", "no");
    const QString folder = QDir(home.path()).filePath("projects/freeTemp");

    struct Case {
        const char *extension;
        bool ok;
        const char *suffix;
    };
    // An accepted extension has at most ten characters, with or without the leading dot, and keeps
    // its case. Path characters, a trailing space and non-ASCII letters are refused rather than
    // cleaned up.
    const Case cases[] = {
        {"", true, ".png"},         // from the MIME type
        {".jpg", true, ".jpg"},
        {"webp", true, ".webp"},
        {"ABCDEFGHIJ", true, ".ABCDEFGHIJ"},
        {"ABCDEFGHIJK", false, ""}, // eleven
        {"/../../x", false, ""},
        {"..", false, ""},
        {".p/ng", false, ""},
        {".png ", false, ""},
        {"пнг", false, ""},
    };
    for (const Case &c : cases) {
        // The server's request count is compared afterwards to show that a bad extension is
        // refused without going to the network.
        const int before = server.requests().size();
        QString name;
        EXPECT_EQ(LoadAnyPictureFromURL(server.url("/p.png"), QString::fromUtf8(c.extension), name), c.ok)
            << c.extension;
        if (!c.ok) {
            EXPECT_TRUE(name.isEmpty());
            EXPECT_EQ(int(server.requests().size()), before) << "refused before fetching: " << c.extension;
            continue;
        }
        EXPECT_TRUE(name.startsWith(folder + "/")) << name.toStdString();
        EXPECT_TRUE(name.endsWith(c.suffix)) << name.toStdString();
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), png);
    }
    // Only whole pictures are there: no temporary files of the writer, nothing for a failed fetch.
    QString name;
    // The extension is a good one here, so the failure comes from the 404 reply.
    EXPECT_FALSE(LoadAnyPictureFromURL(server.url("/missing.png"), "png", name));
    // Four rows of the table are accepted, with four different extensions; the six refused rows
    // and the 404 add no file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
    qunsetenv("QUORVEX_HOME");
}
