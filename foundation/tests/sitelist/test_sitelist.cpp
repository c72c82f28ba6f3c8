// The rules the site lists share: ids and site addresses that may name files, whole-or-nothing script saves, and history
// passes that put their result in place only when they ran to the end.
#include "foundation/sitelist/SiteListFiles.h"

#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(SiteListFiles, OnlyIdsOf32HexDigitsNameFiles)
{
    const struct {
        const char *id;
        bool ok;
    } cases[] = {
        {"0123456789abcdef0123456789ABCDEF", true},
        {"0123456789ABCDEF0123456789ABCDE", false},   // 31
        {"0123456789ABCDEF0123456789ABCDEF0", false}, // 33
        {"0123456789ABCDEF0123456789ABCDEG", false},
        {"../../elsewhere/victim", false},
        {"../../../../../../../../../tmp/x1", false}, // 32 characters, not hex
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qx::IsListItemId(QString::fromUtf8(c.id)), c.ok) << c.id;
}

TEST(SiteListFiles, OnlyBareHostsNamePartsOfFiles)
{
    const struct {
        const char *address;
        bool ok;
    } cases[] = {
        {"example.test", true},
        {"127.0.0.1:8080", true},
        {"xn--d1acufc.xn--p1ai", true},
        {"сайт.рф", true},
        {"../../../escaped/evil", false},
        {"..", false},
        {".hidden", false},
        {"a..b", false},
        {"sub/dir", false},
        {"back\\slash", false},
        {"http://example.test", false},
        {"example.test:99999", false},
        {"with space", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qx::IsSiteAddressName(QString::fromUtf8(c.address)), c.ok) << c.address;
}

TEST(SiteListFiles, AScriptSaveThatRunsOutOfRoomKeepsTheOldScript)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir dir;
    const QString path = dir.path() + "/mCl/script.txt";
    ASSERT_TRUE(qx::SaveScriptFile(path, "old script")); // the folder is made
    EXPECT_EQ(readAll(path), "old script");

    const QByteArray big(10 * 1024, 'x');
    EXPECT_EQ(qx::test::RunWithFileSizeLimit(4000, [&] { return qx::SaveScriptFile(path, big) ? 1 : 0; }), 0);
    EXPECT_EQ(readAll(path), "old script");
    EXPECT_EQ(QDir(dir.path() + "/mCl").entryList(QDir::Files), QStringList{"script.txt"});

    QString error;
    EXPECT_FALSE(qx::SaveScriptFile(dir.path() + "/mCl/script.txt/sub", "x", &error));
    EXPECT_TRUE(error.startsWith("Cannot write ")) << error.toStdString();
    ASSERT_TRUE(qx::SaveScriptFile(path, big));
    EXPECT_EQ(readAll(path), big);
}

TEST(SiteListFiles, AStoppedPassKeepsTheValuesTheSiteHad)
{
    std::mutex lock;
    std::vector<int> live{1, 2, 3};
    {
        qx::HistoryRebuild<std::vector<int>> pass;
        pass.Fresh().push_back(9);
        EXPECT_FALSE(pass.Finish(true, lock, [&](std::vector<int> &fresh) { live.swap(fresh); }));
    }
    EXPECT_EQ(live, (std::vector<int>{1, 2, 3}));
    qx::HistoryRebuild<std::vector<int>> pass;
    pass.Fresh() = {7, 8};
    EXPECT_TRUE(pass.Finish(false, lock, [&](std::vector<int> &fresh) { live.swap(fresh); }));
    EXPECT_EQ(live, (std::vector<int>{7, 8}));
}

} // namespace
