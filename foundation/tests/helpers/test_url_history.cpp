#include "foundation/helpers/UrlHistoryFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void write(const QString &file, const QByteArray &data)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QStringList urls(int from, int count)
{
    QStringList out;
    for (int i = from; i < from + count; ++i)
        out << QStringLiteral("http://s%1.test").arg(i);
    return out;
}

} // namespace

TEST(UrlHistoryFile, LoadKeepsAtMostFourteenTextLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("h.inc");
    EXPECT_TRUE(qx::LoadUrlHistory(file).isEmpty()); // missing file

    QByteArray big;
    for (const QString &u : urls(0, 500))
        big += u.toUtf8() + "\r\n";
    write(file, big);
    EXPECT_EQ(qx::LoadUrlHistory(file), urls(0, 14));

    // Blank lines, binary bytes and control characters are no entries; a duplicate counts once.
    static const char lines[] = "\r\n  http://a.test  \r\n\xff\xfe\x01garbage\r\nx\0y\r\n\r\nhttp://a.test\nhttp://b.test";
    write(file, QByteArray(lines, sizeof lines - 1));
    EXPECT_EQ(qx::LoadUrlHistory(file), (QStringList{"http://a.test", "http://b.test"}));
}

TEST(UrlHistoryFile, SaveKeepsWhatAnotherWindowAdded)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("h.inc");
    ASSERT_TRUE(qx::SaveUrlHistory(file, {"http://a.test", "http://b.test"}));
    // Both windows loaded a and b; the content window adds c and closes first.
    ASSERT_TRUE(qx::SaveUrlHistory(file, {"http://c.test", "http://a.test", "http://b.test"}));
    // The complex window adds d and closes: c stays.
    ASSERT_TRUE(qx::SaveUrlHistory(file, {"http://d.test", "http://a.test", "http://b.test"}));
    EXPECT_EQ(qx::LoadUrlHistory(file),
              (QStringList{"http://d.test", "http://a.test", "http://b.test", "http://c.test"}));

    // Own entries first, at most fourteen in all.
    ASSERT_TRUE(qx::SaveUrlHistory(file, urls(100, 20)));
    EXPECT_EQ(qx::LoadUrlHistory(file, 100), urls(100, 14));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("http://s100.test\r\nhttp://s101.test\r\n"));
}
