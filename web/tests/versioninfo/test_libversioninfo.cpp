// Version information of program files: PE version resources built here (checked against wrestool when
// icoutils is installed), damaged images, .desktop entries for other programs.
#include "web/tests/versioninfo/PeImageBuilder.h"
#include "foundation/testsupport/Sanitizers.h"
#include "web/versioninfo/LibVersionInfo.h"
#include "web/versioninfo/PeVersionReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qx::test::VersionSpec;

namespace {

// Leaves the table, translation and flags at their defaults, so the strings can be found and no
// flag is set. The Cyrillic comment covers text whose UTF-16 units have a high byte that is not
// zero.
VersionSpec fullSpec()
{
    VersionSpec s;
    s.strings = {{"CompanyName", "Example Ltd"},     {"FileDescription", "Site tool"},
                 {"FileVersion", "1.2.3.4"},         {"InternalName", "sitetool"},
                 {"LegalCopyright", "(c) Example"},  {"LegalTradeMarks", "TM"},
                 {"OriginalFilename", "sitetool.exe"}, {"ProductName", "Site Tool"},
                 {"ProductVersion", "1.2"},          {"Comments", "Комментарий"},
                 {"SpecialBuild", "sp"},             {"PrivateBuild", "pb"}};
    return s;
}

// True only when the whole array was taken; the file is closed on return, so a reader called next
// sees all of it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(LibVersionInfoTest, ReadsTheStringsOfTheFirstTranslation)
{
    // The wrestool comparison at the end starts a child process.
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    const QByteArray image = qx::test::peImage(qx::test::versionBlock(fullSpec()));
    QTemporaryDir dir;
    const QString path = dir.filePath("tool.exe");
    ASSERT_TRUE(writeFile(path, image));
    const TLibraryInformation info = LibVersionInfo(path);
    EXPECT_EQ(info.CompanyName, "Example Ltd");
    EXPECT_EQ(info.FileDescription, "Site tool");
    EXPECT_EQ(info.FileVersion, "1.2.3.4");
    EXPECT_EQ(info.InternalName, "sitetool");
    EXPECT_EQ(info.LegalCopyRight, "(c) Example"); // the lookup ignores case, as the Windows one does
    EXPECT_EQ(info.LegalTradeMarks, "TM");
    EXPECT_EQ(info.OriginalFileName, "sitetool.exe");
    EXPECT_EQ(info.ProductName, "Site Tool");
    EXPECT_EQ(info.ProductVersion, "1.2");
    EXPECT_EQ(info.Comments, QString::fromUtf8("Комментарий"));
    EXPECT_EQ(info.SpecialBuild, "sp");
    EXPECT_EQ(info.PrivateBuild, "pb");
    EXPECT_FALSE(info.IsDebug);

    // icoutils' reader finds the same version resource in the image.
    if (!QStandardPaths::findExecutable("wrestool").isEmpty()) {
        QProcess p;
        p.start("wrestool", {"-x", "--raw", "-t16", path});
        ASSERT_TRUE(p.waitForFinished(60000));
        // Equal only if both readers find the same start and the same length, with the padding
        // after the payload left out.
        EXPECT_EQ(p.readAllStandardOutput(), qx::PeVersionResource::FindVersionBlock(image));
    }
}

TEST(LibVersionInfoTest, FlagsNeedTheirBitInTheMask)
{
    struct Case {
        uint32_t mask, flags;
        bool debug, pre, special, priv, patched, inferred;
    };
    // A flag counts when mask & flags keeps its bit. In the first row 0x01 & 0x05 leaves 0x01,
    // debug alone; in the last 0x3F & 0x22 leaves 0x22, which is pre-release (0x02) and special
    // build (0x20).
    const Case cases[] = {
        {0x01, 0x05, true, false, false, false, false, false}, // debug and patched set, only debug valid
        {0x3F, 0x3F, true, true, true, true, true, true},
        {0x00, 0x3F, false, false, false, false, false, false},
        {0x3F, 0x22, false, true, true, false, false, false},
    };
    for (const Case &c : cases) {
        VersionSpec s = fullSpec();
        s.flagsMask = c.mask;
        s.flags = c.flags;
        const TLibraryInformation info = LibVersionInfoFromImage(qx::test::peImage(qx::test::versionBlock(s)));
        EXPECT_EQ(info.IsDebug, c.debug) << c.mask << "/" << c.flags;
        EXPECT_EQ(info.IsPreRelease, c.pre);
        EXPECT_EQ(info.IsSpecialBuild, c.special);
        EXPECT_EQ(info.IsPrivateBuild, c.priv);
        EXPECT_EQ(info.IsPatched, c.patched);
        EXPECT_EQ(info.IsInfoInferred, c.inferred);
    }
}

TEST(LibVersionInfoTest, StringsOfAnotherTranslationAreNotRead)
{
    VersionSpec s = fullSpec();
    // The only string table is still 040904b0, which matches the second pair. The reader goes by
    // the first pair and does not fall back to the next, so the strings stay empty.
    s.translations = {{0x0419, 0x04e3}, {0x0409, 0x04b0}};
    // Bit 0 is the debug flag, and the default mask lets it through.
    s.flags = 1;
    const TLibraryInformation info = LibVersionInfoFromImage(qx::test::peImage(qx::test::versionBlock(s)));
    EXPECT_TRUE(info.CompanyName.isEmpty());
    EXPECT_TRUE(info.ProductName.isEmpty());
    EXPECT_TRUE(info.IsDebug); // the fixed information does not depend on the translation
}

TEST(LibVersionInfoTest, FilesWithoutVersionInformationGiveTheEmptyRecord)
{
    const TLibraryInformation empty;
    QTemporaryDir dir;
    // A text file, an image whose only resource is an icon, a missing file.
    ASSERT_TRUE(writeFile(dir.filePath("a.txt"), "just text\n"));
    // A well-formed image, so the reader gets as far as the resource tree and finds type 3 there
    // but no type 16.
    ASSERT_TRUE(writeFile(dir.filePath("icon.exe"), qx::test::peImage(QByteArray(64, 'x'), 3)));
    EXPECT_EQ(LibVersionInfo(dir.filePath("a.txt")), empty);
    EXPECT_EQ(LibVersionInfo(dir.filePath("icon.exe")), empty);
    EXPECT_EQ(LibVersionInfo(dir.filePath("missing.exe")), empty);
    EXPECT_EQ(LibVersionInfo(QString()), empty);
}

TEST(LibVersionInfoTest, TruncatedAndHostileImagesGiveTheEmptyRecordOrTheirOwnData)
{
    // The payload starts at 0x200 + 88 = 600. The cuts below go up in sevens to 595, so none keeps
    // a byte of the version block, and both odd and even lengths occur.
    const QByteArray image = qx::test::peImage(qx::test::versionBlock(fullSpec()));
    const TLibraryInformation empty;
    // Every cut that loses the version data gives the empty record.
    for (qsizetype cut = 0; cut < 0x200 + 88; cut += 7)
        EXPECT_EQ(LibVersionInfoFromImage(QByteArrayView(image).first(cut)), empty) << cut;

    // Length words of the version block and offsets of the resource tree set to extremes: no read
    // outside the data (the sanitizer build watches), whatever the record then holds.
    const qsizetype block = 0x200 + 88;
    // Starts at the word that locates the PE header, so the headers, the section table, the
    // resource tree and the version block are all hit. The position stays even and the image size
    // is a multiple of 512, so both bytes of a write lie inside.
    for (qsizetype at = 0x3C; at < image.size(); at += 2) {
        // 0 and 1 are shorter than a node's six-byte header, 6 is exactly that header, and the two
        // large values point past the end of the image.
        for (uint16_t v : {uint16_t(0), uint16_t(1), uint16_t(6), uint16_t(0x7FFF), uint16_t(0xFFFF)}) {
            // A fresh copy each time, so every run has exactly one word changed.
            QByteArray bad = image;
            qx::test::put16(bad, at, v);
            LibVersionInfoFromImage(bad);
        }
        // The first 512 bytes of the block are tried at every word; after that the step becomes 32
        // bytes, which keeps the number of runs down.
        if (at > block + 512)
            at += 30;
    }
}

// Neither program is a PE file, so their records have to come from the desktop entry whose Exec
// line runs them. The two entries differ in where they lie and in how they name the program.
TEST(LibVersionInfoTest, OtherProgramsTakeTheirDesktopEntry)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    const QString apps = dir.filePath("home/applications");
    ASSERT_TRUE(QDir().mkpath(bin));
    // The extra folder level shows that entries below the applications folder are found as well.
    ASSERT_TRUE(QDir().mkpath(apps + "/sub"));
    // An empty folder serves as the system data directory, so entries installed on the machine
    // cannot match.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("system")));
    ASSERT_TRUE(writeFile(bin + "/quorvex-editor", "#!/bin/sh\n"));
    ASSERT_TRUE(writeFile(bin + "/other", "#!/bin/sh\n"));
    // Holds several traps: a Name in an action group ahead of the main one, a translated Name
    // after the plain one, and an Exec line where env, a variable assignment and quotes come
    // before the path and a field code follows it.
    ASSERT_TRUE(writeFile(apps + "/sub/editor.desktop",
                          ("[Desktop Action new]\nName=Wrong\n[Desktop Entry]\nType=Application\nName=Text Editor\n"
                           "Name[ru]=Редактор\nComment=Edit texts\nExec=env LANG=C \"" + bin + "/quorvex-editor\" %F\n")
                              .toUtf8()));
    ASSERT_TRUE(writeFile(apps + "/other.desktop", "[Desktop Entry]\nName=Other\nExec=other --new\n"));
    // Both variables have to be set before the first lookup, since they decide which folders are
    // searched.
    qputenv("XDG_DATA_HOME", dir.filePath("home").toUtf8());
    qputenv("XDG_DATA_DIRS", dir.filePath("system").toUtf8());

    const TLibraryInformation editor = LibVersionInfo(bin + "/quorvex-editor");
    EXPECT_EQ(editor.FileDescription, "Text Editor");
    // One Name fills both the description and the product name. An entry has nothing for the
    // company, so that stays empty.
    EXPECT_EQ(editor.ProductName, "Text Editor");
    EXPECT_EQ(editor.Comments, "Edit texts");
    EXPECT_TRUE(editor.CompanyName.isEmpty());
    EXPECT_EQ(LibVersionInfo(bin + "/other").FileDescription, "Other"); // a bare name in Exec
    ASSERT_TRUE(writeFile(dir.filePath("plain.txt"), "x"));
    // No entry runs this file, so it gets the empty record even though the search folders are in
    // place.
    EXPECT_EQ(LibVersionInfo(dir.filePath("plain.txt")), TLibraryInformation());

    // The environment belongs to the whole process; left set, these would point later lookups at a
    // folder that is deleted with `dir`.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(WinDir(), "/usr/bin");
    EXPECT_EQ(WinDir_2(), WinDir());
}
