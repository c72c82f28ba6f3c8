/*
 * Checks a file of named sections, stored one after another, through the class that reads and
 * edits it. Most tests build the expected bytes by hand with record(), then either let the class
 * read them or compare the whole file after the class has written. This fixes the layout on disk
 * as well as the behaviour: names match without regard to case, the first match is replaced in
 * place, and new names go to the end. Damaged tails, read-only files and a full disk are covered
 * too, with the intact sections expected to survive.
 */
#include "foundation/formats/BinObjFile.h"
#include "FormatsTestUtil.h"

using fmt_test::readAll;
using fmt_test::writeAll;

namespace {

// One section on disk: a 4-byte name length, the name, an 8-byte data length, the data, with both
// lengths in the machine's byte order. record("A", "1") takes 4 + 1 + 8 + 1 = 14 bytes. The name
// length counts bytes, not characters, so "Яндекс.Ru" in UTF-8 has length 15.
QByteArray record(const QByteArray &name, const QByteArray &data)
{
    QByteArray out;
    const int32_t n = int32_t(name.size());
    const int64_t d = data.size();
    out.append(reinterpret_cast<const char *>(&n), 4).append(name);
    out.append(reinterpret_cast<const char *>(&d), 8).append(data);
    return out;
}

TStreamEx payload(const QByteArray &bytes)
{
    TStreamEx s;
    s.SetBytes(bytes);
    s.SetPosition(bytes.size()); // writers take the whole stream whatever its position
    return s;
}

// An empty section and a missing one both give empty bytes; pass found to tell them apart.
QByteArray readSection(TbinObjFile &f, const QString &name, bool *found = nullptr)
{
    TStreamEx s;
    const bool ok = f.ReadSection(name, s);
    if (found)
        *found = ok;
    return s.Bytes();
}

} // namespace

// Each test gets its own temporary directory. dir must stay declared before file, because members
// are initialised in that order and file's path is built from dir.
class SectionFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath("fposengines.bin");
};

TEST_F(SectionFileTest, NamesAreTrimmedWhenWrittenAndMatchedWithoutCase)
{
    {
        TbinObjFile f(file, fmCreate);
        TStreamEx data = payload("payload");
        EXPECT_TRUE(f.WriteSection(QStringLiteral("  Яндекс.Ru "), data));
    }
    EXPECT_EQ(readAll(file), record(QStringLiteral("Яндекс.Ru").toUtf8(), "payload"));

    TbinObjFile f(file, fmShareDenyWrite);
    bool found = false;
    EXPECT_EQ(readSection(f, QStringLiteral("яндекс.ru"), &found), QByteArray("payload"));
    EXPECT_TRUE(found);
    EXPECT_TRUE(f.SectionExists(QStringLiteral("ЯНДЕКС.RU")));
    EXPECT_FALSE(f.SectionExists(QStringLiteral("  яндекс.ru"))); // not trimmed here
    QStringList names;
    f.GetSections(&names);
    EXPECT_EQ(names, QStringList{QStringLiteral("Яндекс.Ru")});
    // A null list is accepted, and the call simply has to return.
    f.GetSections(nullptr);
}

TEST_F(SectionFileTest, ForEachSectionWalksTheFileOnceInOrder)
{
    // a damaged tail (a length past the end) is not walked
    writeAll(file, record("One", "1111") + record("one", "x") + record("Two", "22") + QByteArray("\x40\0\0\0ab", 6));
    // "One" and "one" are both reported: the walk does not merge names that differ only in case.
    const TbinObjFile f(file, fmOpenRead);
    QStringList seen;
    f.ForEachSection([&](const QString &name, const QByteArray &data) {
        seen << name + '=' + QString::fromLatin1(data);
        return true;
    });
    EXPECT_EQ(seen, (QStringList{"One=1111", "one=x", "Two=22"}));
    seen.clear();
    // Returning false ends the walk, here after the first section.
    f.ForEachSection([&](const QString &name, const QByteArray &) {
        seen << name;
        return false;
    });
    EXPECT_EQ(seen, QStringList{"One"});
}

// The reading a block at a time gives what the whole file's walk gives: the same sections in the same
// order (sections across block ends, one larger than a block, a name cut at a zero byte), the same count,
// the same stop at a damaged tail and at `take`'s false.
TEST_F(SectionFileTest, ReadingABlockAtATimeGivesWhatTheWholeFileGives)
{
    // The 3000 small sections hold 0 to 699 bytes each, about 1 MB in all, so their boundaries
    // fall at many different offsets. With "big" and "after" that makes 3002 sections.
    QByteArray file1;
    for (int i = 0; i < 3000; ++i)
        file1 += record(QByteArray("engine ") + QByteArray::number(i), QByteArray(i % 700, char('a' + i % 26)));
    // The explicit length 8 keeps the zero byte and what follows it; without it the name would end
    // at "big".
    file1 += record(QByteArray("big\0tail", 8), QByteArray(600 * 1024, 'b'));
    file1 += record("after", "x");
    // Writes the bytes to the file, walks them both ways, requires equal results and returns how
    // many sections were seen.
    const auto both = [&](const QByteArray &bytes, int stopAfter) {
        writeAll(file, bytes);
        QStringList whole, blocks;
        // Makes a callback that notes name, size and checksum in place of the data, which keeps a
        // failure message readable. It returns false once stopAfter entries are collected; with -1
        // that never happens, as a list size is not negative.
        const auto take = [&](QStringList &into) {
            return [&into, stopAfter](const QString &name, const QByteArray &data) {
                into << name + u'=' + QString::number(data.size()) + u'/' + QString::number(qChecksum(data));
                return into.size() != stopAfter;
            };
        };
        TbinObjFile(file, fmOpenRead).ForEachSection(take(whole));
        TbinObjFile::ReadSections(file, take(blocks));
        EXPECT_EQ(blocks, whole);
        // Counting has no early stop, so it is compared only when the walk ran to the end.
        if (stopAfter < 0)
            EXPECT_EQ(TbinObjFile::CountSections(file), TbinObjFile(file, fmOpenRead).GetSectionCount());
        return whole.size();
    };
    EXPECT_EQ(both(file1, -1), 3002);
    EXPECT_EQ(both(file1, 1500), 1500);
    // The first tail has two of its three data bytes, the second promises a 16-byte name and holds
    // one byte, the third ends inside the data length, and the last is too short for a name
    // length. None of them may add a section.
    for (const QByteArray &tail : {record("C", "333").left(4 + 1 + 8 + 2), QByteArray("\x10\x00\x00\x00" "C", 5),
                                   QByteArray("\x01\x00\x00\x00" "C" "\x03\x00", 7), QByteArray("abc")})
        EXPECT_EQ(both(file1 + tail, -1), 3002);
    // An empty file is valid and has no sections.
    EXPECT_EQ(both(QByteArray(), -1), 0);
    EXPECT_THROW(TbinObjFile::ReadSections(dir.filePath("missing.bin"), [](const QString &, const QByteArray &) { return true; }),
                 EFOpenError);
}

// Writing to "two" finds "Two" and keeps the stored spelling. The data grows from 2 to 10 bytes,
// so the record for "Three" has to move back undamaged.
TEST_F(SectionFileTest, ReplacingKeepsOtherSectionsAndTheStoredName)
{
    writeAll(file, record("One", "1111") + record("Two", "22") + record("Three", "333"));
    TbinObjFile f(file, fmOpenReadWrite);
    TStreamEx longer = payload("2222222222");
    EXPECT_TRUE(f.WriteSection(QStringLiteral("two"), longer));
    EXPECT_EQ(readAll(file), record("One", "1111") + record("Two", "2222222222") + record("Three", "333"));
    // Writing empty data does not erase a section: "One" stays with a data length of 0 and is
    // still found and counted.
    TStreamEx empty;
    EXPECT_TRUE(f.WriteSection(QStringLiteral("ONE"), empty));
    EXPECT_EQ(readAll(file), record("One", "") + record("Two", "2222222222") + record("Three", "333"));

    bool found = false;
    EXPECT_EQ(readSection(f, QStringLiteral("one"), &found), QByteArray());
    EXPECT_TRUE(found);
    EXPECT_EQ(f.GetSectionCount(), 3);

    // Reading appends at the stream's position.
    TStreamEx target;
    target.Write("ab", 2);
    EXPECT_TRUE(f.ReadSection(QStringLiteral("three"), target));
    EXPECT_EQ(target.Bytes(), QByteArray("ab333"));
}

TEST_F(SectionFileTest, ManySectionsAtOnceMatchOneAfterAnotherAndSaveOnce)
{
    // The first of two records of a name is replaced; a damaged tail goes; a name met twice in the
    // batch is appended once with its later data; blank names are passed over.
    const QByteArray before = record("One", "1111") + record("one", "x") + record("Two", "22");
    // " ONE " is trimmed and matches the first "One". "New" and "new" become one section, with the
    // spelling of the first and the data of the second. "Zed" gets a record although its data is
    // empty.
    const std::vector<std::pair<QString, QByteArray>> batch{
        {"New", "n1"}, {" ONE ", "replaced"}, {" \t ", "blank"}, {"new", "n2"}, {"Zed", ""}, {"two", "2"}};
    writeAll(file, before + QByteArray("\x40\0\0\0ab", 6));
    {
        TbinObjFile f(file, fmOpenReadWrite);
        // The separate writes give the reference result. A blank name also returns true here,
        // since skipping it is not a failure.
        for (const auto &[name, data] : batch) {
            TStreamEx s = payload(data);
            ASSERT_TRUE(f.WriteSection(name, s));
        }
    }
    const QByteArray oneByOne = readAll(file);
    EXPECT_EQ(oneByOne, record("One", "replaced") + record("one", "x") + record("Two", "2") + record("New", "n2") +
                            record("Zed", ""));
    // The same starting bytes, damaged tail included, so both ways begin from an equal file.
    writeAll(file, before + QByteArray("\x40\0\0\0ab", 6));
    TbinObjFile f(file, fmOpenReadWrite);
    ASSERT_TRUE(f.SetSections(batch));
    EXPECT_EQ(readAll(file), oneByOne);
    EXPECT_EQ(readSection(f, "new"), QByteArray("n2")); // the object reads what it wrote

    // Nothing to write leaves the file alone; a file open for reading refuses and keeps its contents.
    EXPECT_TRUE(f.SetSections({{" ", "x"}}));
    TbinObjFile readOnly(file, fmOpenRead);
    EXPECT_FALSE(readOnly.SetSections({{"A", "1"}}));
    EXPECT_FALSE(readOnly.LastError().isEmpty());
    EXPECT_EQ(readAll(file), oneByOne);
}

// Writing under a blank name succeeds without storing anything, while reading an empty or unknown
// name returns false. Erasing an unknown name leaves the bytes unchanged.
TEST_F(SectionFileTest, EmptyNamesAndMissingSections)
{
    writeAll(file, record("A", "1"));
    TbinObjFile f(file, fmOpenReadWrite);
    TStreamEx data = payload("x");
    EXPECT_TRUE(f.WriteSection(QStringLiteral(" \t "), data));
    EXPECT_FALSE(f.ReadSection(QString(), data));
    EXPECT_FALSE(f.ReadSection(QStringLiteral("b"), data));
    f.EraseSection(QStringLiteral("b"));
    EXPECT_EQ(readAll(file), record("A", "1"));
}

TEST_F(SectionFileTest, Erasing)
{
    writeAll(file, record("A", "1") + record("B", "22") + record("a", "first one only"));
    TbinObjFile f(file, fmOpenReadWrite);
    // Only the first match goes: "a" removes the record "A" and leaves the later "a", which takes
    // a second call.
    f.EraseSection(QStringLiteral("a"));
    EXPECT_EQ(readAll(file), record("B", "22") + record("a", "first one only"));
    f.EraseSection(QStringLiteral("A"));
    EXPECT_EQ(readAll(file), record("B", "22"));

    TbinObjFile empty(dir.filePath("empty.bin"), fmCreate);
    EXPECT_EQ(empty.GetSectionCount(), 0);
    // The list is filled beforehand to show that GetSections replaces its contents and does not
    // append to them.
    QStringList names{QStringLiteral("stale")};
    empty.GetSections(&names);
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(SectionFileTest, ReadOnlyFilesRefuseWrites)
{
    writeAll(file, record("A", "1"));
    // fmShareDenyWrite on its own opens for reading, so it must refuse a replacement ("A") and an
    // addition ("B") alike.
    TbinObjFile f(file, fmShareDenyWrite);
    TStreamEx data = payload("new");
    EXPECT_FALSE(f.WriteSection(QStringLiteral("A"), data));
    EXPECT_FALSE(f.WriteSection(QStringLiteral("B"), data));
    // The result of erasing is not checked here; the unchanged bytes below are what shows the
    // refusal.
    f.EraseSection(QStringLiteral("A"));
    EXPECT_EQ(readAll(file), record("A", "1"));
    // Opening for reading or for changes does not create a missing file; the tests use fmCreate
    // for that.
    EXPECT_THROW(TbinObjFile(dir.filePath("missing.bin"), fmShareDenyWrite), EFOpenError);
    EXPECT_THROW(TbinObjFile(dir.filePath("missing.bin"), fmOpenReadWrite), EFOpenError);
}

// A section can hold a typed stream: values written with WriteData must come back with their types
// after passing through the file.
TEST_F(SectionFileTest, TypedPayloadRoundTrip)
{
    TStreamEx out;
    out.WriteHeaderDataInfo();
    out.WriteData(QStringLiteral("Google"));
    out.WriteData(int32_t(10));
    {
        TbinObjFile f(file, fmCreate);
        ASSERT_TRUE(f.WriteSection(QStringLiteral("Google"), out));
    }
    TbinObjFile f(file, fmShareDenyWrite);
    TStreamEx in;
    ASSERT_TRUE(f.ReadSection(QStringLiteral("google"), in));
    // ReadSection writes at the stream's position, so the typed reading has to be sent back to the
    // start.
    in.SetPosition(0);
    EXPECT_TRUE(in.ReadHeaderDataInfo());
    EXPECT_EQ(in.GetCurrentDataString(), QStringLiteral("Google"));
    EXPECT_EQ(in.GetCurrentDataInt(), 10);
}

// Each tail follows two whole records. Those must stay readable, and the damaged part must not
// count as a section, even where its name "C" is complete.
TEST_F(SectionFileTest, DamagedFilesKeepTheWholeRecordsBeforeTheDamage)
{
    const QByteArray good = record("A", "1") + record("B", "22");
    struct Case {
        const char *what;
        QByteArray tail;
    };
    // Explicit sizes are needed because the literals contain zero bytes. "C" is a separate literal
    // because it is also a hex digit: joined to the \x00 before it, it would become part of the
    // escape. Four 0xFF bytes read as a signed length give -1.
    const Case cases[] = {
        {"data length past the end", record("C", "333").left(4 + 1 + 8 + 2)},
        {"name length past the end", QByteArray("\x10\x00\x00\x00" "C", 5)},
        {"negative name length", QByteArray("\xFF\xFF\xFF\xFF", 4)},
        {"negative data length", QByteArray("\x01\x00\x00\x00" "C" "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 13)},
        {"cut inside the data length", QByteArray("\x01\x00\x00\x00" "C" "\x03\x00", 7)},
        {"three stray bytes", QByteArray("abc")},
    };
    for (const Case &c : cases) {
        writeAll(file, good + c.tail);
        TbinObjFile f(file, fmOpenReadWrite);
        EXPECT_EQ(f.GetSectionCount(), 2) << c.what;
        EXPECT_EQ(readSection(f, QStringLiteral("b")), QByteArray("22")) << c.what;
        EXPECT_FALSE(f.SectionExists(QStringLiteral("c"))) << c.what;
        // A write drops the damaged tail, so the new section can be found again.
        TStreamEx data = payload("new");
        EXPECT_TRUE(f.WriteSection(QStringLiteral("C"), data)) << c.what;
        EXPECT_EQ(readAll(file), good + record("C", "new")) << c.what;
    }
}

TEST_F(SectionFileTest, AFailedSaveLeavesTheFileAsItWas)
{
    const QByteArray before = record("Icon", QByteArray(3000, 'i')) + record("Engine", "e");
    writeAll(file, before);
    // The disk fills up while the new contents are written.
    const int code = fmt_test::runWithFileSizeLimit(1000, [&] {
        TbinObjFile f(file, fmOpenReadWrite);
        TStreamEx data = payload(QByteArray(100, 'n'));
        const bool written = f.WriteSection(QStringLiteral("Engine"), data);
        return written ? 1 : 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readAll(file), before);
    // No partly written file may remain beside the original.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("fposengines.bin")});
}
