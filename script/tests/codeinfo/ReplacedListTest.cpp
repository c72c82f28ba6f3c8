// The template list and its file: editing rules, round trip, the Free Pascal fixture and bad files.
#include "script/codeinfo/ReplacedRedactor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qx;

namespace {
// ASSERT_TRUE returns from the function it stands in, so this helper has to be void, and a failed
// open ends only the helper, not the calling test. WriteOnly cuts an existing file to nothing
// first, and the file is closed when f goes out of scope, so a later load sees exactly these
// bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// A file that can't be opened reads as empty bytes, the same as an empty file. Callers that need
// the content check for that themselves.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(ReplacedList, EditingRules)
{
    // Nothing here loads or saves, so the folder need not exist; the rules are tested on the list
    // in memory.
    TReplacedRedactorClass l(QStringLiteral("/nonexistent"));
    // The trigger word is stored in lower case, and blanks and line breaks at the end of the text
    // are cut off. The line break inside the text stays.
    l.AddItem(QStringLiteral("Begin"), QStringLiteral("BE"), QStringLiteral("begin\r\nend;  \r\n"));
    l.AddItem(QStringLiteral("again"), QStringLiteral("be"), QStringLiteral("x"));   // trigger word in use
    l.AddItem(QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("x"));
    l.AddItem(QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("x"));
    l.AddItem(QStringLiteral("Assign"), QStringLiteral("a:="), QStringLiteral("x := ;"));
    // Five adds leave two items, "Begin" and "Assign". The second add reuses the trigger "be" in
    // another case, and the next two have a blank name or a blank trigger word.
    ASSERT_EQ(l.GetCount(), 2);
    const TReplaceDataItem *be = l.FindItem(QStringLiteral("Be"));
    ASSERT_TRUE(be);
    EXPECT_EQ(be->Word.toStdString(), "be");
    EXPECT_EQ(be->Text.toStdString(), "begin\r\nend;");
    EXPECT_FALSE(be->Enabled);
    EXPECT_TRUE(l.FindItem(QStringLiteral("A:=")));
    // The number selects the field searched: 0 is the name, 1 the trigger word. Both ignore case,
    // but the optional trigger word must match the stored "be" exactly.
    EXPECT_EQ(l.GetItemByStringDataName(QStringLiteral("begin"), 0), be);
    EXPECT_EQ(l.GetItemByStringDataName(QStringLiteral("BE"), 1), be);
    EXPECT_EQ(l.GetItemByStringDataName(QStringLiteral("begin"), 0, QStringLiteral("BE")), nullptr);   // exact trigger word
    EXPECT_EQ(l.GetItemByStringDataName(QStringLiteral(" "), 0), nullptr);
    // The item to change is found by its name in any case together with its exact trigger word.
    // "BE" finds nothing, so the call returns false and changes nothing.
    EXPECT_FALSE(l.ModifyItem(QStringLiteral("begin"), QStringLiteral("BE"), {}, {}, {}, true, true));
    EXPECT_TRUE(l.ModifyItem(QStringLiteral("begin"), QStringLiteral("be"), QStringLiteral("t"), QStringLiteral(" "),
                             QStringLiteral("B2"), true, true));
    // The pointer fetched before the change shows the new values, so the item is edited in place
    // and not replaced by another one.
    EXPECT_EQ(be->Name.toStdString(), "B2");
    EXPECT_EQ(be->Word.toStdString(), "be");   // a blank new word keeps the old one
    EXPECT_TRUE(be->Enabled && be->AddEmptyLine);
    l.SetEnabled(QStringLiteral("b2"), false);
    EXPECT_FALSE(be->Enabled);
    // An index past the end gives null on reading, and SetItem with such an index adds nothing:
    // after the delete below only "Assign" is left.
    EXPECT_EQ(l.GetItem(5), nullptr);
    l.SetItem(9, be);
    l.DeleteItem(QStringLiteral("B2"));
    EXPECT_EQ(l.GetCount(), 1);
}

TEST(ReplacedList, FixtureRoundTripAndBadFiles)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/replacedlist/");
    QDir().mkpath(folder);
    // The fixture is copied to a temporary folder, because the save below writes to the file that
    // was loaded.
    const QByteArray fixture = readFile(QStringLiteral(QX_TEST_DATA_DIR "/Data.bin"));
    ASSERT_FALSE(fixture.isEmpty());
    writeFile(folder + QStringLiteral("Data.bin"), fixture);
    TReplacedRedactorClass l(folder);
    l.LoadList();
    ASSERT_EQ(l.GetCount(), 3);
    EXPECT_EQ(l.GetItem(1)->Name.toStdString(), "try finally");
    EXPECT_EQ(l.GetItem(1)->Text.toStdString(), "try\r\n  [cursor]\r\nfinally\r\n  [cursor]\r\nend;");
    EXPECT_TRUE(l.GetItem(1)->AddEmptyLine);
    EXPECT_FALSE(l.GetItem(2)->Enabled);
    EXPECT_EQ(l.GetItem(2)->Word.toStdString(), "of:=");
    // our save writes the same bytes back (ASCII text)
    ASSERT_TRUE(l.SaveList());
    EXPECT_EQ(readFile(folder + QStringLiteral("Data.bin")), fixture);

    // The file starts with a ten-byte marker and a four-byte item count, so the items begin at
    // byte 14. The huge length, read with its low byte first, is 2147483647 with only eight bytes
    // behind it. A file cut in the middle keeps the items read completely before the cut, which
    // here is one.
    struct Bad { const char *what; QByteArray bytes; int items; } bad[] = {
        {"foreign marker", QByteArray("0123456789") + fixture.mid(10), 0},
        {"cut inside the second item", fixture.left(90), 1},
        {"huge string length", fixture.left(14) + QByteArray("\xff\xff\xff\x7f", 4) + QByteArray(8, 'a'), 0},
        {"negative count", fixture.left(10) + QByteArray("\xff\xff\xff\xff", 4), 0},
        {"empty", QByteArray(), 0},
    };
    // One list object loads all the files in turn, so each load has to drop the previous content
    // first. The case after the cut file expects 0 and would otherwise still see that file's item.
    for (const Bad &b : bad) {
        writeFile(folder + QStringLiteral("Data.bin"), b.bytes);
        l.LoadList();
        EXPECT_EQ(l.GetCount(), b.items) << b.what;
    }
    QFile::remove(folder + QStringLiteral("Data.bin"));
    l.LoadList();
    EXPECT_EQ(l.GetCount(), 0);
}

TEST(ReplacedList, FolderMatchesIgnoringCaseAndAFailedSaveKeepsTheFile)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    // While no such folder exists, the all lower-case name is the answer. Once a folder with other
    // capitals is there, its real spelling is returned, so an existing list is found on a file
    // system that tells case apart.
    EXPECT_EQ(ReplacedListFolder(root), root + QStringLiteral("projects/redactor/replacedlist/"));
    QDir().mkpath(root + QStringLiteral("projects/redactor/ReplacedList"));
    EXPECT_EQ(ReplacedListFolder(root), root + QStringLiteral("projects/redactor/ReplacedList/"));

    TReplacedRedactorClass l(ReplacedListFolder(root));
    l.AddItem(QStringLiteral("n"), QStringLiteral("w"), QStringLiteral("t"));
    ASSERT_TRUE(l.SaveList());
    const QByteArray saved = readFile(l.FileName());
    // a folder in the way of the temporary file: the save fails and the old file stays
    QFile::setPermissions(l.Folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    l.AddItem(QStringLiteral("m"), QStringLiteral("v"), QStringLiteral("t"));
    const bool saved2 = l.SaveList();
    // The permission has to come back before the test ends, or the temporary folder could not be
    // removed.
    QFile::setPermissions(l.Folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The root user is not held back by permission bits, so the save may succeed there. The old
    // content is compared only when the save failed.
    if (::geteuid() != 0) EXPECT_FALSE(saved2);
    if (!saved2) EXPECT_EQ(readFile(l.FileName()), saved);
}
