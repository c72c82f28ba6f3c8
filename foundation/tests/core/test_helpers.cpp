/*
 * Checks the number, text, file and data folder helpers, mostly by running a table of inputs
 * against the results expected. The file tests work in temporary folders, and the data folder
 * tests use the same save and read calls to set up and inspect their files. DataRoot takes its
 * answer from environment variables, so those tests set the variables before they call it and put
 * them back or unset them at the end. The environment belongs to the whole process, so a value
 * left behind would reach the tests that run later.
 */
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/core/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(DelphiNumbers, FloatToStrGeneralFormat)
{
    struct Case {
        long double value;
        const char *text;
    };
    // The table holds both edges of the plain form. 1e14 has 15 digits and is written out, while
    // 1e15 would need 16 and turns to an exponent; at the small end 0.00001 stays plain and
    // 0.000001 becomes 1E-6. Thirds show the limit of 15 significant digits, with the last one
    // rounded: 2/3 ends in 7.
    const Case cases[] = {
        {0, "0"},           {0.5L, "0.5"},         {-1.25L, "-1.25"},      {100, "100"},
        {1e14L, "100000000000000"}, {1e15L, "1E15"}, {1.5e20L, "1.5E20"}, {0.00001L, "0.00001"},
        {0.000001L, "1E-6"}, {1.5e-7L, "1.5E-7"},  {1.0L / 3, "0.333333333333333"},
        {2.0L / 3, "0.666666666666667"}, {123456.789L, "123456.789"}, {3.123L, "3.123"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qx::FloatToStr(c.value), QString::fromLatin1(c.text));
}

TEST(DelphiNumbers, RoundHalfEven)
{
    // A tie goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4; 2.6 is no tie and goes to
    // the nearest.
    EXPECT_EQ(qx::RoundHalfEven(2.5L), 2);
    EXPECT_EQ(qx::RoundHalfEven(3.5L), 4);
    EXPECT_EQ(qx::RoundHalfEven(-2.5L), -2);
    EXPECT_EQ(qx::RoundHalfEven(2.6L), 3);
}

TEST(DelphiNumbers, IntegerTexts)
{
    struct Case {
        const char *text;
        bool ok;
        int32_t value;
    };
    // Blanks are allowed before the number but not after it, and a sign may stand before the $ of
    // a hexadecimal number: "-$10" is -16. A number one past INT32_MAX is refused, not wrapped
    // round, and a sign or a $ without digits is no number.
    const Case cases[] = {
        {"42", true, 42},       {"  -7", true, -7},     {"+3", true, 3},         {"$FF", true, 255},
        {"0x10", true, 16},     {"-$10", true, -16},    {"42 ", false, 0},       {"", false, 0},
        {"-", false, 0},        {"2147483647", true, INT32_MAX}, {"2147483648", false, 0},
        {"-2147483648", true, INT32_MIN}, {"1e3", false, 0}, {"$", false, 0},
    };
    for (const Case &c : cases) {
        int32_t v = 0;
        EXPECT_EQ(qx::TryStrToInt(QString::fromLatin1(c.text), v), c.ok) << c.text;
        // The value is compared only after a success, so the table's 0 for a refused text says
        // nothing about what v holds then.
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
    }
    int32_t v;
    // The decimal parser refuses the $ form that TryStrToInt reads as 255 above.
    EXPECT_FALSE(qx::ParseDecimalInt32(u"$FF", v));
    int64_t big;
    // INT64_MIN has no positive counterpart in 64 bits, so a parser that reads the digits first
    // and negates afterwards must take care here.
    EXPECT_TRUE(qx::TryStrToInt64(u"-9223372036854775808", big));
    EXPECT_EQ(big, INT64_MIN);
    EXPECT_FALSE(qx::TryStrToInt64(u"9223372036854775808", big));
}

TEST(DelphiNumbers, FloatParsingIgnoresLocale)
{
    long double v;
    // Blanks on both sides are accepted here, unlike for integers, where a trailing one fails. The
    // decimal separator is the dot; a comma makes the text invalid.
    EXPECT_TRUE(qx::TryStrToFloat(u" 1.5 ", v));
    EXPECT_EQ(v, 1.5L);
    EXPECT_TRUE(qx::TryStrToFloat(u"-2e3", v));
    EXPECT_EQ(v, -2000.0L);
    EXPECT_FALSE(qx::TryStrToFloat(u"1,5", v));
    EXPECT_FALSE(qx::TryStrToFloat(u"abc", v));
    EXPECT_FALSE(qx::TryStrToFloat(u"", v));
}

TEST(TextCodec, Utf8OrWindows1251)
{
    const QString cyr = QString::fromUtf8("Привет, мир ё");
    EXPECT_EQ(qx::DecodeText(cyr.toUtf8()), cyr);
    const QByteArray ansi = qx::EncodeCodePage(cyr, qx::LegacyCodePage::Cp1251);
    // One byte for each character: 13 here, where UTF-8 takes 23 because the ten Cyrillic letters
    // need two each.
    EXPECT_EQ(ansi.size(), cyr.size());
    // DecodeText can fall back to the code page only because these bytes are not valid UTF-8;
    // bytes that are valid UTF-8 would be read as such.
    EXPECT_FALSE(qx::IsValidUtf8(ansi));
    EXPECT_EQ(qx::DecodeText(ansi), cyr);
    const QByteArray dos = qx::EncodeCodePage(cyr, qx::LegacyCodePage::Cp866);
    // The fallback has to be named for this text, since without the second argument DecodeText
    // reads such bytes as Windows-1251.
    EXPECT_EQ(qx::DecodeText(dos, qx::LegacyCodePage::Cp866), cyr);
    EXPECT_EQ(qx::EncodeCodePage(QString::fromUtf8("漢"), qx::LegacyCodePage::Cp1251), "?");
}

TEST(TextCodec, Windows1250AndExactEncoding)
{
    // Central European letters, and the bytes Windows-1250 gives them.
    const QString text = QString::fromUtf8("Žluťoučký kůň Ą ß €");
    const QByteArray bytes = qx::EncodeCodePage(text, qx::LegacyCodePage::Cp1250);
    EXPECT_EQ(bytes, QByteArray("\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xA5 \xDF \x80"));
    EXPECT_EQ(qx::DecodeCodePage(bytes, qx::LegacyCodePage::Cp1250), text);
    QByteArray exact;
    // The return value tells whether every character had a byte in the code page; the bytes
    // themselves come back through the last argument.
    EXPECT_TRUE(qx::EncodeCodePageExact(text, qx::LegacyCodePage::Cp1250, exact));
    EXPECT_EQ(exact, bytes);
    // A character the code page lacks fails the exact encoding instead of becoming '?'.
    EXPECT_FALSE(qx::EncodeCodePageExact(QString::fromUtf8("Кот"), qx::LegacyCodePage::Cp1250, exact));
    // The same word fits Windows-1251, so the failure above came from the code page and not from
    // the text.
    EXPECT_TRUE(qx::EncodeCodePageExact(QString::fromUtf8("Кот"), qx::LegacyCodePage::Cp1251, exact));
    EXPECT_EQ(exact, QByteArray("\xCA\xEE\xF2"));
    // Windows-1250 leaves 0x81 undefined: nothing encodes to it.
    EXPECT_FALSE(qx::EncodeCodePageExact(QString(QChar(0xFFFD)), qx::LegacyCodePage::Cp1250, exact));
}

TEST(TextCodec, Utf8PrefixNeverSplitsASequence)
{
    const QByteArray text = QString::fromUtf8("aбв").toUtf8(); // 1 + 2 + 2 bytes
    // Characters start at bytes 0, 1 and 3 and the text ends at 5. A limit of 4 falls inside the
    // last letter and is cut back to 3, a limit of 2 falls inside the middle one and gives 1, and
    // a limit beyond the end gives the whole length.
    EXPECT_EQ(qx::Utf8PrefixLength(text, 10), 5);
    EXPECT_EQ(qx::Utf8PrefixLength(text, 5), 5);
    EXPECT_EQ(qx::Utf8PrefixLength(text, 4), 3);
    EXPECT_EQ(qx::Utf8PrefixLength(text, 2), 1);
    EXPECT_EQ(qx::Utf8PrefixLength(text, 0), 0);
}

TEST(AtomicFile, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    ASSERT_TRUE(qx::SaveTextAtomic(path, "old"));
    QString text;
    ASSERT_TRUE(qx::ReadTextFile(path, text));
    EXPECT_EQ(text, "old");
    // A save into a folder that cannot be written fails and says so.
    QDir(dir.path()).mkdir("ro");
    const QString roPath = dir.filePath("ro/b.ini");
    // The file must exist before the folder loses its write permission, so that there is old
    // content for the failed save to keep.
    ASSERT_TRUE(qx::SaveTextAtomic(roPath, "kept"));
    QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner);
    QString error;
    // Root is not held back by permission bits, so the save would succeed there and the check is
    // left out.
    if (::geteuid() != 0) {
        EXPECT_FALSE(qx::SaveTextAtomic(roPath, "new", &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // Write permission has to return before the test ends, or QTemporaryDir could not delete the
    // file inside this folder.
    QFile::setPermissions(dir.filePath("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(qx::ReadTextFile(roPath, text));
    EXPECT_TRUE(text == "kept" || ::geteuid() == 0);
    EXPECT_FALSE(qx::ReadTextFile(dir.filePath("none"), text, &error));
}

TEST(DataFolder, HomeFromEnvironmentAndNoOverwriteCopy)
{
    QTemporaryDir home, shipped;
    qputenv("QUORVEX_HOME", home.path().toUtf8());
    EXPECT_EQ(qx::DataRoot(), QDir::cleanPath(home.path()) + "/");
    QDir(shipped.path()).mkpath("list");
    ASSERT_TRUE(qx::SaveTextAtomic(shipped.filePath("list/a.ini"), "shipped"));
    ASSERT_TRUE(qx::SaveTextAtomic(shipped.filePath("list/b.ini"), "shipped"));
    // The user's copy is in place before the shipped tree is copied over it. The test makes no
    // projects/list folder itself, so the calls on this line must see to it.
    ASSERT_TRUE(qx::SaveTextAtomic(qx::DataPath("projects/list/a.ini"), "user"));
    // A file that already exists is skipped without making the copy fail: a.ini keeps "user", and
    // b.ini, which was missing, arrives.
    ASSERT_TRUE(qx::CopyTreeNoOverwrite(shipped.path(), qx::DataPath("projects")));
    QString text;
    ASSERT_TRUE(qx::ReadTextFile(qx::DataPath("projects/list/a.ini"), text));
    EXPECT_EQ(text, "user");
    ASSERT_TRUE(qx::ReadTextFile(qx::DataPath("projects/list/b.ini"), text));
    EXPECT_EQ(text, "shipped");
    qunsetenv("QUORVEX_HOME");
}

// Without QUORVEX_HOME: XDG_DATA_HOME/quorvex, except that the folder of earlier starts
// (~/.local/share/quorvex) is kept while there is none under XDG_DATA_HOME.
TEST(DataFolder, XdgDataHomeAndTheEarlierFolder)
{
    QTemporaryDir home, xdg;
    const QByteArray oldHome = qgetenv("HOME"), oldXdg = qgetenv("XDG_DATA_HOME");
    qunsetenv("QUORVEX_HOME");
    qputenv("HOME", home.path().toUtf8());
    // Both candidate folders lie inside temporary ones, so the removals in the loop never touch
    // the real data folder of whoever runs the test.
    const QString classic = QDir::cleanPath(home.path()) + "/.local/share/quorvex/";
    const QString underXdg = QDir::cleanPath(xdg.path()) + "/quorvex/";
    const struct {
        const char *xdgValue; // "<xdg>" the temporary folder
        bool classicExists, xdgExists;
        QString expected;
    } cases[] = {
        {"", false, false, classic},          // unset: the classic folder
        {"<xdg>", false, false, underXdg},    // a fresh start goes under XDG_DATA_HOME
        {"<xdg>", true, false, classic},      // an earlier start's folder is kept
        {"<xdg>", true, true, underXdg},      // once both exist, XDG_DATA_HOME's
        {"relative/dir", false, false, classic}, // not absolute: ignored
    };
    for (const auto &c : cases) {
        // Both folders are cleared first so that a case starts from its own two flags and not from
        // what the case before it created.
        QDir(classic).removeRecursively();
        QDir(underXdg).removeRecursively();
        if (c.classicExists)
            QDir().mkpath(classic);
        if (c.xdgExists)
            QDir().mkpath(underXdg);
        const QString value = QString::fromLatin1(c.xdgValue) == "<xdg>" ? xdg.path() : QString::fromLatin1(c.xdgValue);
        if (value.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", value.toUtf8());
        // DataRoot must look at the environment and the disk on every call; an answer remembered
        // from the first case would fail the second.
        EXPECT_EQ(qx::DataRoot(), c.expected) << c.xdgValue << " " << c.classicExists << c.xdgExists;
    }
    qputenv("HOME", oldHome);
    // qgetenv gives an empty array for a variable that is not set, so empty here means removing it
    // again instead of setting it to nothing.
    if (oldXdg.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldXdg);
}

TEST(DataFolder, PlainFileNames)
{
    // Two dots are refused even in the middle of a name, as in "a..b", and a backslash counts
    // against a name on this platform too.
    for (const char *bad : {"", ".", "..", "a/b", "..\\x", "a..b", "/etc"})
        EXPECT_FALSE(qx::IsPlainFileName(QString::fromLatin1(bad))) << bad;
    for (const char *good : {"site.bin", "0A1B2C", "name with blanks.ini"})
        EXPECT_TRUE(qx::IsPlainFileName(QString::fromLatin1(good))) << good;
}
