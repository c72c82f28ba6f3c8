#include "foundation/ini/IniFile.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// A hand-written file as people and the Windows program leave them: odd spacing, comments, lines
// without "=", letter case that differs between writer and reader, no final line break.
TEST(IniFile, ReadsHandWrittenFile)
{
    const QByteArray text = "stray=before any section\n"
                            "  [ Main ]  \n"
                            "; a comment=not a key\n"
                            "Name =  Quorvex  \n"
                            "  path= a=b=c\n"
                            "novalue\n"
                            "empty=\n"
                            "[Other]\n"
                            "x=1";
    TMemIniFile ini;
    ini.SetBytes(text);

    struct Case { const char *section, *key, *expected; } cases[] = {
        {"Main", "Name", "Quorvex"},
        {"MAIN", "name", "Quorvex"},        // letter case does not count
        {" main ", " NAME ", "Quorvex"},     // nor blanks around the names
        {"Main", "path", "a=b=c"},           // first "=" splits
        {"Main", "empty", ""},
        {"Main", "novalue", "<def>"},        // a line without "=" is no key
        {"Main", "; a comment", "<def>"},
        {"Main", "stray", "<def>"},          // lines before the first section belong to none
        {"Other", "x", "1"},                  // last line without a line break
        {"Missing", "x", "<def>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    EXPECT_EQ(ini.ReadSection("main"), QStringList({"Name", "path", "empty"}));
    EXPECT_EQ(ini.ReadSections(), QStringList({"Main", "Other"}));
    EXPECT_EQ(ini.GetStrings().value(1), "  [ Main ]  "); // headers are saved as they were written
}

// Duplicate keys and sections: the first copy counts for reads and writes; later copies survive a save.
TEST(IniFile, FirstCopyOfDuplicatesCounts)
{
    TMemIniFile ini;
    ini.SetBytes("[A]\nk=first\nK=second\n[B]\nz=1\n[a]\nk=third\nonly=later\n");
    EXPECT_EQ(ini.ReadString("A", "k", ""), "first");
    EXPECT_FALSE(ini.ValueExists("A", "only"));
    EXPECT_EQ(ini.ReadSection("A"), QStringList({"k"}));
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B"}));

    ini.WriteString("a", "K", "changed");
    EXPECT_EQ(ini.ToBytes(), QByteArray("[A]\nk=changed\nK=second\n[B]\nz=1\n[a]\nk=third\nonly=later\n"));

    ini.EraseSection("A");
    EXPECT_EQ(ini.ToBytes(), QByteArray("[B]\nz=1\n"));
}

TEST(IniFile, CrLfFilesKeepTheirLineBreaks)
{
    TMemIniFile ini;
    ini.SetBytes("[S]\r\na=1\r\n\r\n[T]\r\nb=2");
    EXPECT_EQ(ini.ReadString("S", "a", ""), "1");
    EXPECT_EQ(ini.ReadString("T", "b", ""), "2");
    ini.WriteString("S", "c", "3");
    EXPECT_EQ(ini.ToBytes(), QByteArray("[S]\r\na=1\r\nc=3\r\n\r\n[T]\r\nb=2\r\n"));
}

TEST(IniFile, NewKeysAndSectionsGoInFileOrder)
{
    TMemIniFile ini;
    ini.SetBytes("[S]\na=1\n; trailing note\n\n");
    ini.WriteString("S", "b", "2");
    ini.WriteString("New", "x", "y");
    ini.WriteString("S", "a", "changed");
    EXPECT_EQ(ini.ToBytes(), QByteArray("[S]\na=changed\nb=2\n; trailing note\n\n[New]\nx=y\n"));
    ini.DeleteKey("s", "A");
    EXPECT_FALSE(ini.ValueExists("S", "a"));
    EXPECT_EQ(ini.ReadSection("S"), QStringList({"b"}));
}

// Values, keys and section names that would break the line structure are made harmless.
TEST(IniFile, WritesCannotBreakTheFile)
{
    TMemIniFile ini;
    ini.WriteString("Sec]\n[Evil", "k=ey\r\n[x]", "line1\nline2\r\n[Injected]\nz=1");
    TMemIniFile back;
    back.SetBytes(ini.ToBytes());
    EXPECT_EQ(back.ReadSections().size(), 1);
    const QStringList keys = back.ReadSection(back.ReadSections().value(0));
    ASSERT_EQ(keys.size(), 1);
    EXPECT_FALSE(back.ReadString(back.ReadSections().value(0), keys[0], "").contains(u'\n'));
    EXPECT_FALSE(back.SectionExists("Injected"));
}

TEST(IniFile, TypedValues)
{
    TMemIniFile ini;
    ini.SetBytes("[N]\nhex=$1F\nhex2=0x10\nbad=12abc\nbig=99999999999\nneg= -5 \n"
                 "b1=1\nb0=0\nbtrue=true\nb7=7\nf=1.5\nfc=1,5\n");
    struct IntCase { const char *key; int32_t expected; } ints[] = {
        {"hex", 31}, {"hex2", 16}, {"bad", -1}, {"big", -1}, {"neg", -5}, {"missing", -1}};
    for (const auto &c : ints)
        EXPECT_EQ(ini.ReadInteger("N", c.key, -1), c.expected) << c.key;
    EXPECT_EQ(ini.ReadInt64("N", "big", 0), 99999999999LL);

    EXPECT_TRUE(ini.ReadBool("N", "b1", false));
    EXPECT_FALSE(ini.ReadBool("N", "b0", true));
    EXPECT_TRUE(ini.ReadBool("N", "b7", false));
    EXPECT_FALSE(ini.ReadBool("N", "btrue", false)); // not an integer: the default
    EXPECT_TRUE(ini.ReadBool("N", "btrue", true));

    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "f", 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "fc", -1), -1); // "," is no decimal separator here

    ini.WriteBool("W", "t", true);
    ini.WriteBool("W", "f", false);
    ini.WriteFloat("W", "x", 0.25);
    ini.WriteInteger("W", "i", -7);
    EXPECT_EQ(ini.ReadString("W", "t", ""), "1");
    EXPECT_EQ(ini.ReadString("W", "f", ""), "0");
    EXPECT_EQ(ini.ReadString("W", "x", ""), "0.25");
    EXPECT_EQ(ini.ReadString("W", "i", ""), "-7");
}

TEST(IniFile, CodePagesAndByteOrderMark)
{
    const QString russian = QString::fromUtf8("Проверка");
    TMemIniFile utf8;
    utf8.SetBytes("\xEF\xBB\xBF[Main]\nt=" + russian.toUtf8() + "\n");
    EXPECT_EQ(utf8.ReadString("Main", "t", ""), russian);

    TMemIniFile cp1251;
    cp1251.SetBytes("[Main]\nt=" + qx::EncodeCodePage(russian, qx::LegacyCodePage::Cp1251) + "\n");
    EXPECT_EQ(cp1251.ReadString("main", "T", ""), russian);
    // Saved as UTF-8.
    EXPECT_TRUE(cp1251.ToBytes().contains(russian.toUtf8()));
}

TEST(IniFile, CyrillicNamesIgnoreLetterCase)
{
    TMemIniFile ini;
    ini.SetBytes(QString::fromUtf8("[Раздел]\nКлюч=значение\n").toUtf8());
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("РАЗДЕЛ"), QString::fromUtf8("ключ"), ""),
              QString::fromUtf8("значение"));
}

// Short sections are searched line by line, long ones through an index: both find keys in any letter
// case, the first copy of a key counts, and a section stays consistent as it grows past the index's
// threshold and shrinks below it.
TEST(IniFile, ShortAndLongSectionsFindTheSameKeys)
{
    for (const int count : {1, 8, 9, 20}) {
        QByteArray text = "[Раздел]\n";
        for (int i = 0; i < count; ++i)
            text += QString::fromUtf8("Ключ%1=v%1\n").arg(i).toUtf8();
        text += "ключ0=later\n";
        TMemIniFile ini;
        ini.SetBytes(text);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(ini.ReadString("РАЗДЕЛ", QString::fromUtf8("кЛЮЧ%1").arg(i), ""), QString("v%1").arg(i)) << count;
        EXPECT_EQ(ini.ReadSection("раздел").size(), count) << count;
        EXPECT_FALSE(ini.ValueExists("раздел", "Ключ"));

        ini.WriteString("раздел", QString::fromUtf8("КЛЮЧ0"), "changed");
        EXPECT_EQ(ini.ReadString("Раздел", QString::fromUtf8("ключ0"), ""), "changed") << count;
        ini.DeleteKey("Раздел", QString::fromUtf8("ключ0"));
        EXPECT_EQ(ini.ReadString("Раздел", QString::fromUtf8("Ключ0"), ""), "later") << count;

        // Grown by writes past the threshold, then shrunk below it by deletes.
        for (int i = count; i < count + 12; ++i)
            ini.WriteInteger("Раздел", QString::fromUtf8("Новый%1").arg(i), i);
        for (int i = count; i < count + 12; ++i)
            ASSERT_EQ(ini.ReadInteger("раздел", QString::fromUtf8("НОВЫЙ%1").arg(i), -1), i) << count;
        ini.WriteString("Раздел", QString::fromUtf8("новый%1").arg(count), "again");
        EXPECT_EQ(ini.ReadSection("Раздел").size(), count + 12) << count;
        for (int i = count; i < count + 12; ++i)
            ini.DeleteKey("РАЗДЕЛ", QString::fromUtf8("новый%1").arg(i));
        EXPECT_EQ(ini.ReadSection("Раздел").size(), count) << count;
        EXPECT_EQ(ini.ReadString("Раздел", QString::fromUtf8("ключ0"), ""), "later") << count;
        EXPECT_FALSE(ini.ValueExists("Раздел", QString::fromUtf8("Новый%1").arg(count)));
    }
}

TEST(IniFile, FileRoundTripAndFailedSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.ini");
    writeAll(path, "[A]\r\nk = v \r\n");
    {
        TIniFile ini(path);
        EXPECT_TRUE(ini.LoadError().isEmpty());
        EXPECT_FALSE(ini.Modified());
        ini.WriteString("A", "n", "2");
    } // TIniFile saves when it ends
    EXPECT_EQ(readAll(path), QByteArray("[A]\r\nk = v \r\nn=2\r\n"));

    TMemIniFile mem(path);
    mem.WriteString("a", "K", "v"); // the same value: nothing to save
    EXPECT_FALSE(mem.Modified());
    mem.WriteString("A", "k", "w");
    EXPECT_EQ(readAll(path), QByteArray("[A]\r\nk = v \r\nn=2\r\n")); // nothing until UpdateFile
    EXPECT_TRUE(mem.UpdateFile());
    EXPECT_EQ(TMemIniFile(path).ReadString("A", "k", ""), "w");

    // A save through a writer of the caller's: the writer's failure is the save's, the change stays.
    mem.WriteString("A", "k", "z");
    QString writerError;
    EXPECT_FALSE(mem.UpdateFile(&writerError, [&](const QString &name, const QByteArray &bytes, QString *why) {
        EXPECT_EQ(name, path);
        EXPECT_EQ(bytes, mem.ToBytes());
        *why = "disk full";
        return false;
    }));
    EXPECT_EQ(writerError, "disk full");
    EXPECT_TRUE(mem.Modified());
    EXPECT_TRUE(mem.UpdateFile(nullptr, [](const QString &name, const QByteArray &bytes, QString *why) {
        return qx::SaveFileAtomic(name, bytes, why);
    }));
    EXPECT_FALSE(mem.Modified());
    EXPECT_EQ(TMemIniFile(path).ReadString("A", "k", ""), "z");

    // A save that cannot happen (the folder is a file) fails, says why and keeps the change pending.
    writeAll(dir.filePath("blocker"), "x");
    TMemIniFile lost(dir.filePath("blocker/y.ini"));
    lost.WriteString("A", "k", "v");
    QString error;
    EXPECT_FALSE(lost.UpdateFile(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(lost.Modified());

    // A file that exists but cannot be read is not overwritten by the little written since.
    const QString locked = dir.filePath("locked.ini");
    writeAll(locked, "[Keep]\nall=of this\n");
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (!QFile(locked).open(QIODevice::ReadOnly)) { // not when the tests run with all rights
        {
            TIniFile unread(locked);
            EXPECT_FALSE(unread.LoadError().isEmpty());
            unread.WriteString("New", "k", "v");
            EXPECT_FALSE(unread.UpdateFile());
        }
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(readAll(locked), QByteArray("[Keep]\nall=of this\n"));
    }
    // Same for a file too large to be an ini file (checked on a sparse file).
    const QString huge = dir.filePath("huge.ini");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Keep]\n");
        ASSERT_TRUE(f.resize(TMemIniFile::kMaxFileSize + 1));
    }
    {
        TIniFile big(huge);
        EXPECT_FALSE(big.LoadError().isEmpty());
        big.WriteString("New", "k", "v");
    }
    EXPECT_EQ(QFileInfo(huge).size(), TMemIniFile::kMaxFileSize + 1);

    // A missing file is an empty document, not an error.
    TMemIniFile none(dir.filePath("none.ini"));
    EXPECT_TRUE(none.LoadError().isEmpty());
    EXPECT_TRUE(none.ReadSections().isEmpty());
}

TEST(IniFile, DamagedBytesLoadWithoutCrash)
{
    const QByteArray samples[] = {
        QByteArray("\0\0\0[\0]=\0", 9), QByteArray("[[[[]]]]=]=[\n=\n==\n[\n]"), QByteArray(100000, '['),
        QByteArray("[a]\n") + QByteArray(300000, '='), QByteArray("\r\r\r\n\n\r"),
    };
    for (const QByteArray &bytes : samples) {
        TMemIniFile ini;
        ini.SetBytes(bytes);
        for (const QString &s : ini.ReadSections())
            for (const QString &k : ini.ReadSection(s))
                ini.ReadString(s, k, "");
        TMemIniFile again;
        again.SetBytes(ini.ToBytes());
        EXPECT_EQ(again.ReadSections(), ini.ReadSections());
    }
}

TEST(IniFile, StringsInterface)
{
    TMemIniFile ini;
    ini.SetStrings({"[Type]", "L=1"});
    EXPECT_EQ(ini.ReadInteger("type", "l", 0), 1);
    EXPECT_EQ(ini.GetStrings(), QStringList({"[Type]", "L=1"}));
    EXPECT_EQ(ini.ReadSectionValues("Type"), QStringList({"L=1"}));
    ini.Clear();
    EXPECT_FALSE(ini.SectionExists("Type"));
}

// Many sections erased in one go, as one at a time erases them: every copy of a name, in any letter case,
// the sections left still found, read and written where they were.
TEST(IniFile, ErasingManySectionsAtOnce)
{
    const QByteArray text = "top=1\n[A]\nk=1\n[Bee]\nk=2\n[c]\nk=3\n[Ж]\nk=4\n[a]\nk=5\n[E]\nk=6\n";
    struct Case {
        QStringList erased;
        QByteArray left;
    } cases[] = {
        {{"a", "C", "missing"}, "top=1\n[Bee]\nk=2\n[Ж]\nk=4\n[E]\nk=6\n"},
        {{"ж", " bee "}, "top=1\n[A]\nk=1\n[c]\nk=3\n[a]\nk=5\n[E]\nk=6\n"},
        {{"E", "e"}, "top=1\n[A]\nk=1\n[Bee]\nk=2\n[c]\nk=3\n[Ж]\nk=4\n[a]\nk=5\n"},
        {{}, text},
    };
    for (const Case &c : cases) {
        TMemIniFile many, one;
        many.SetBytes(text);
        one.SetBytes(text);
        many.EraseSections(c.erased);
        for (const QString &s : c.erased)
            one.EraseSection(s);
        EXPECT_EQ(many.ToBytes(), c.left) << c.erased.join(',').toStdString();
        EXPECT_EQ(one.ToBytes(), c.left) << c.erased.join(',').toStdString();
        EXPECT_EQ(many.ReadSections(), one.ReadSections());
        for (const QString &s : many.ReadSections())
            EXPECT_EQ(many.ReadString(s.toUpper(), "K", ""), one.ReadString(s, "k", "")) << s.toStdString();
        many.WriteStrings("E", {{"x", "1"}, {"k", "7"}});
        one.WriteString("E", "x", "1");
        one.WriteString("E", "k", "7");
        EXPECT_EQ(many.ToBytes().toStdString(), one.ToBytes().toStdString());
    }
}
