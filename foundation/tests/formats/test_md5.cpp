/*
 * Checks the MD5 functions against published digests and two independent implementations, OpenSSL
 * in process and the md5sum program. Strings, byte arrays, piecewise updates, streams and files
 * must all lead to the same digest for the same bytes. Digests are compared as upper-case hex, so
 * the reference results are converted to that form. Input sizes sit on and beside multiples of 64
 * and 4096 bytes, where buffering mistakes would show.
 */
#include "FormatsTestUtil.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/formats/Md5.h"

#include <QProcess>
#include <cstring>
#include <openssl/evp.h>

namespace {

// EVP_Digest sets n to the real digest length, 16 for MD5, and only that part of the larger buffer
// is turned into hex.
QString opensslMd5(const QByteArray &bytes)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), out, &n, EVP_md5(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<char *>(out), int(n)).toHex().toUpper());
}

// The bytes start 7, 138, 13 (269 & 0xFF). As 131 is odd, all 256 values appear before the
// sequence repeats, so a byte lost or read twice changes the input visibly.
QByteArray patterned(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 131 + 7) & 0xFF);
    return b;
}

} // namespace

TEST(Md5, Rfc1321TestSuite)
{
    struct Case {
        const char *text;
        const char *digest;
    };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MD5(QString::fromLatin1(c.text)), QLatin1String(c.digest)) << c.text;
        EXPECT_EQ(MyMd5(QString::fromLatin1(c.text)), QLatin1String(c.digest)) << c.text;
    }
}

TEST(Md5, PaddingBoundariesAndPiecewiseUpdates)
{
    // MD5 appends at least one marker byte and an 8-byte length, then fills up to a multiple of
    // 64. 55 bytes just fit one block (55 + 1 + 8 = 64) and 56 need a second; 119 and 120 are the
    // same edge one block later.
    for (int n : {55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
        const QByteArray data = patterned(n);
        EXPECT_EQ(MD5Bytes(data), opensslMd5(data)) << n;

        // One byte at a time, and 63 then the rest, give the same digest.
        MD5Context ctx;
        MD5Init(ctx);
        for (char c : data)
            MD5Update(ctx, &c, 1);
        MD5Digest one;
        MD5Final(one, ctx);
        EXPECT_EQ(MD5DigestToStr(one), opensslMd5(data)) << n;
        const MD5Context zero{};
        EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof ctx), 0); // Final wipes the context

        // The wiped context has to be initialised again before it is reused.
        MD5Init(ctx);
        // For 55 bytes the split is 55 and the second update is empty; for 64 it is 63, and the
        // last byte completes the block.
        const int split = std::min(63, n);
        MD5Update(ctx, data.constData(), uint32_t(split));
        MD5Update(ctx, data.constData() + split, uint32_t(n - split));
        MD5Digest two;
        MD5Final(two, ctx);
        EXPECT_EQ(two, one) << n;
    }
}

TEST(Md5, BytesAreDigestedAsGiven)
{
    // Cyrillic in Windows-1251 and in UTF-8 are different bytes and different digests.
    const QByteArray cp1251("\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(MD5Bytes(cp1251), opensslMd5(cp1251));
    // Text is digested as its UTF-8 bytes.
    EXPECT_EQ(MD5(QStringLiteral("Привет")), opensslMd5(QStringLiteral("Привет").toUtf8()));
    EXPECT_NE(MD5Bytes(cp1251), MD5(QStringLiteral("Привет")));
}

TEST(Md5, StreamsDigestFromTheStartAndKeepTheirPosition)
{
    for (int n : {0, 1, 4095, 4096, 4097, 8192, 10000}) {
        TMemoryStream s;
        const QByteArray data = patterned(n);
        s.Write(data.constData(), n);
        // Starting half way, at 5000 of 10000 for instance, shows both a digest that begins at the
        // current position and a position that is not put back.
        s.SetPosition(n / 2);
        MD5Digest d;
        MD5Stream(s, d);
        EXPECT_EQ(MD5DigestToStr(d), opensslMd5(data)) << n;
        EXPECT_EQ(s.Position(), n / 2);
    }
}

TEST(Md5, FilesMatchMd5sum)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir dir;
    for (int n : {0, 4096, 4097, 8192, 100000}) {
        const QString path = dir.filePath(QStringLiteral("f%1.bin").arg(n));
        fmt_test::writeAll(path, patterned(n));
        MD5Digest d;
        MD5File(path, d);
        QProcess p;
        p.start(QStringLiteral("md5sum"), {path});
        ASSERT_TRUE(p.waitForFinished(int(qx::test::kWaitBound.count())));
        // md5sum prints 32 lower-case hex digits and then the file name, so only the first 32
        // characters are kept.
        const QString expected = QString::fromLatin1(p.readAllStandardOutput().left(32)).toUpper();
        EXPECT_EQ(MD5DigestToStr(d), expected) << n;
    }
    // A missing file throws; it must not pass for an empty one, which has a valid digest.
    MD5Digest d{};
    EXPECT_THROW(MD5File(dir.filePath("missing"), d), EFOpenError);
}
