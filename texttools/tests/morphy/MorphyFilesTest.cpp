// The dictionary files: names and language ids, the automaton header, the header record of the flexion
// models, the grammar table, gram_list, annotations and bounded reads.
#include "MorphyTestSupport.h"

#include "texttools/morphy/TMorphy_FSA.h"
#include "texttools/morphy/TMorphy_FilesBundle.h"
#include "texttools/morphy/TMorphy_FilesCollector.h"
#include "texttools/morphy/TMorphy_GramInfo.h"

#include "foundation/core/AtomicFile.h"

#include <QTemporaryDir>

#include <iterator>
#include <random>
#include <vector>

using namespace morphytest;

namespace {

// Checks how the dictionary files are named, opened, validated and read. Many tests write a good
// fixture dictionary, then remove, patch or cut one file with the byte helpers and open an engine
// on the folder; ErrorOf catches the error so that its exact text can be compared. The texts are
// compared letter by letter, odd spelling included, so a change of wording in the reader breaks
// these tests. The later tests leave the engine out and drive the file reader, the collector that
// shares open files and the annotation decoder directly.
QByteArray ReadBytes(const QString &path)
{
    QByteArray out;
    EXPECT_TRUE(qx::ReadWholeFile(path, out));
    return out;
}

// A failed save ends only this helper, not the test that called it.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(qx::SaveFileAtomic(path, bytes));
}

// Writes v with the lowest byte first, over four bytes that must already exist. For example
// 0x6C61656E becomes 6E 65 61 6C, which reads "neal".
void PutU32(QByteArray &bytes, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((v >> (8 * i)) & 0xFF);
}

TEST(MorphyFiles, LanguageIdsAndNames)
{
    const struct {
        const char *code;
        const char *id;
    } cases[] = {{"rus", "ru_ru"}, {"eng", "en_en"}, {"ger", "de_de"}, {"xx_YY", "xx_YY"}};
    // Three short codes are mapped to full ids, and an unknown code passes through with its case
    // kept.
    for (const auto &c : cases)
        EXPECT_EQ(TMorphy_FilesBundle(QStringLiteral("/d"), QLatin1String(c.code)).getLang(), QLatin1String(c.id));
    TMorphy_FilesBundle bundle(QStringLiteral("/dicts"), QStringLiteral("rus"));
    EXPECT_EQ(bundle.getCommonAutomatFile(), QStringLiteral("/dicts/common_aut.ru_ru.bin"));
    EXPECT_EQ(bundle.getPredictAutomatFile(), QStringLiteral("/dicts/predict_aut.ru_ru.bin"));
    EXPECT_EQ(bundle.getGramInfoFile(), QStringLiteral("/dicts/morph_data.ru_ru.bin"));
    EXPECT_EQ(bundle.getGramInfoHeaderCacheFile(), QStringLiteral("/dicts/morph_data_header_cache.ru_ru.bin"));
    EXPECT_EQ(bundle.getGramTabFileWithTextIds(), QStringLiteral("/dicts/gramtab_txt_.ru_ru.bin"));
    EXPECT_EQ(bundle.GetGrammListFileName(), QStringLiteral("/dicts/gram_list.ru_ru.bin"));
    // Unlike the constructor with "xx_YY", setLang lower-cases what it is given.
    bundle.setLang(QStringLiteral("EN_EN"));
    EXPECT_EQ(bundle.getLang(), QStringLiteral("en_en"));
}

TEST(MorphyFiles, RelativeFolderLiesUnderTheDataRoot)
{
    const Fixture home;
    qputenv("QUORVEX_HOME", home.Path().toUtf8());
    const QString sub = QStringLiteral("projects/phpmorphy/dicts");
    ASSERT_TRUE(qx::WriteMorphyFixture(home.Path() + u'/' + sub, HandTable(), {}));
    // The folder is given with backslashes and one at the end, yet it has to lead to the place
    // written above with forward slashes.
    TMorphy morphy(nullptr, QStringLiteral("rus"), QStringLiteral("projects\\phpmorphy\\dicts\\"));
    EXPECT_EQ(Joined(morphy.GetBaseForm(QStringLiteral("КОТА"))), QStringLiteral("КОТ"));
    // The variable holds for the whole process; left set, it would point later tests at a folder
    // that is deleted with the fixture.
    qunsetenv("QUORVEX_HOME");
}

// Each header field with a value other than the required one.
TEST(MorphyFiles, AutomatonHeaderFaults)
{
    const Fixture f = WriteFixture(HandTable());
    const QString path = f.File("common_aut");
    const QByteArray good = ReadBytes(path);
    const struct {
        // Byte offset into the 128-byte header. The value 4 at offset 52 is refused because 3 is
        // required there; at offset 8 lie the flags, where 0x4 means sparse and 0x1 tree, and
        // having neither gives a message of its own.
        int offset;
        uint32_t value;
        const char *message;
    } cases[] = {
        {0, 0x6C61656E, "Invalid fsa format"}, // "neal"
        {4, 2, "Invalid fsa format"},          {8, 0x4 | 0x2, "Invalid fsa format"},
        {8, 0x4 | 0x8, "Invalid fsa format"},  {32, 2, "Invalid fsa format"},
        {36, 2, "Invalid fsa format"},         {44, 2, "Invalid fsa format"},
        {48, 1, "Invalid fsa format"},         {52, 4, "Invalid fsa format"},
        {56, 1, "Invalid fsa format"},         {8, 0, "Unknow parser type format"},
    };
    for (const auto &c : cases) {
        // Each row starts from the good bytes again, so exactly one field is wrong and the message
        // can come from that field alone.
        QByteArray bad = good;
        PutU32(bad, c.offset, c.value);
        WriteBytes(path, bad);
        EXPECT_EQ(ErrorOf([&] { Open(f.Path(), QStringLiteral("rus"), false); }), QLatin1String(c.message))
            << c.offset << "=" << c.value;
    }
    // With both the sparse and the tree bit the (sparse) automaton is read as sparse.
    QByteArray both = good;
    PutU32(both, 8, 0x4 | 0x1);
    WriteBytes(path, both);
    EXPECT_EQ(Joined(Open(f.Path(), QStringLiteral("rus"), false)->GetBaseForm(QStringLiteral("КОТАМИ"))),
              QStringLiteral("КОТ"));

    // One byte short of the 128-byte header, so the read itself fails, before any field is looked
    // at.
    WriteBytes(path, good.left(127));
    EXPECT_EQ(ErrorOf([&] { Open(f.Path(), QStringLiteral("rus"), true); }),
              QStringLiteral("Can`t reed [128] bytes from [%1]!").arg(path));
    TMorphy_File memory(QStringLiteral("x"), good);
    TMorphy_FSA fsa(&memory);
    // Given directly, a header that is too short is refused for its length, with a different
    // message from that of the short file.
    EXPECT_EQ(ErrorOf([&] { fsa.ParseHeader(good.left(100)); }), QStringLiteral("Invalid header string given"));
}

TEST(MorphyFiles, MissingCoreFileFailsTheEngine)
{
    for (const char *base : {"common_aut", "predict_aut", "morph_data", "gramtab_txt_"}) {
        // A new fixture for each name, since the last round has removed a file. gram_list is not
        // among the names because the engine opens without it.
        const Fixture f = WriteFixture(HandTable());
        ASSERT_TRUE(QFile::remove(f.File(base)));
        EXPECT_EQ(ErrorOf([&] { Open(f.Path(), QStringLiteral("rus"), false); }),
                  QStringLiteral("Can`t open file [%1] - File not found!").arg(f.File(base)));
    }
}

TEST(MorphyFiles, HeaderRecordFromCacheOrBuiltIn)
{
    // German has no built-in header record.
    qx::MorphyFixtureOptions o;
    o.langId = QStringLiteral("de_de");
    o.encoding = QStringLiteral("windows-1250");
    const QString table = QStringLiteral("APFEL\tAPFEL\tN\tsg\nAPFEL\tÄPFEL\tN\tpl\n");
    const Fixture plain = WriteFixture(table, o);
    EXPECT_EQ(ErrorOf([&] { Open(plain.Path(), QStringLiteral("ger"), false); }),
              QStringLiteral("Unknow language [de_de]"));

    o.headerCache = true;
    const Fixture cached = WriteFixture(table, o);
    auto morphy = Open(cached.Path(), QStringLiteral("ger"), false);
    EXPECT_EQ(morphy->GetEncoding(), QStringLiteral("windows-1250"));
    // Ä is 0xC4 in windows-1250 but a Cyrillic letter in windows-1251, so the answer is right only
    // if the encoding from the cached record is used.
    EXPECT_EQ(Joined(morphy->GetBaseForm(QStringLiteral("ÄPFEL"))), QStringLiteral("APFEL"));

    // Two brackets are opened and one is closed. A cache file that is there but cannot be parsed
    // is an error with its own text, not the same as having no cache.
    WriteBytes(cached.File("morph_data_header_cache", "de_de"), "(header=d:(char_size=1)");
    EXPECT_EQ(ErrorOf([&] { Open(cached.Path(), QStringLiteral("ger"), false); }),
              QStringLiteral("Can`t load [de_de] header file [%1]").arg(cached.File("morph_data_header_cache", "de_de")));

    // The caller owns the list that BuiltInHeader returns, hence the unique_ptr.
    std::unique_ptr<TValList> ru(TMorphy_GramInfo::BuiltInHeader(QStringLiteral("ru_ru")));
    std::unique_ptr<TValList> en(TMorphy_GramInfo::BuiltInHeader(QStringLiteral("en_en")));
    EXPECT_EQ(ru->GetVal(QStringLiteral("flex_size"))->AsInteger(), 1151648);
    EXPECT_EQ(en->GetVal(QStringLiteral("ancodes_index_offset"))->AsInteger(), 36672);
    EXPECT_EQ(en->GetVal(QStringLiteral("encoding"))->AsString(), QStringLiteral("windows-1250"));
}

TEST(MorphyFiles, GramListAndGramTab)
{
    const Fixture ru = WriteFixture(HandTable());
    ASSERT_TRUE(QFile::remove(ru.File("gram_list")));
    // The engine opens without gram_list, and the missing file shows up only in the call that
    // needs it.
    auto morphy = Open(ru.Path(), QStringLiteral("rus"), false);
    EXPECT_EQ(ErrorOf([&] { delete morphy->TransformWordByPatternWord(QStringLiteral("КОТ"), QStringLiteral("КОШКИ")); }),
              QStringLiteral("File not found! [%1]").arg(ru.File("gram_list")));

    const Fixture noAncodes = WriteFixture(HandTable());
    // This table has poses but no ancodes. Opening still works, and the fault is raised when
    // grammar is asked for.
    WriteBytes(noAncodes.File("gramtab_txt_"), "(gramtab=a:(poses=d:(0=С)))");
    auto bare = Open(noAncodes.Path(), QStringLiteral("rus"), false);
    EXPECT_EQ(ErrorOf([&] { delete bare->GetGramInfo(QStringLiteral("КОТ")); }),
              QStringLiteral("No init gram tab ancodes!"));
    // GetBaseForm needs no grammar table.
    EXPECT_EQ(Joined(bare->GetBaseForm(QStringLiteral("КОТА"))), QStringLiteral("КОТ"));
}

TEST(MorphyFiles, AffixListOfAModelIsReadOnce)
{
    const Fixture f = WriteFixture(HandTable());
    auto morphy = Open(f.Path(), QStringLiteral("rus"), false);
    delete morphy->GetAllForms(QStringLiteral("КОТА"));
    // The number itself does not matter. What counts is that two more forms of the same word add
    // nothing to it, because they share a model whose affix list is already held.
    const int read = morphy->GramInfo()->BlocksRead();
    delete morphy->GetAllForms(QStringLiteral("КОТАМИ"));
    delete morphy->GetGramInfo(QStringLiteral("КОТУ"));
    EXPECT_EQ(morphy->GramInfo()->BlocksRead(), read);
}

TEST(MorphyFiles, BoundedReads)
{
    TMorphy_File file(QStringLiteral("mem"), QByteArray("0123456789"));
    // The arguments are the count, whether all the bytes are required, and the position. From
    // position 8 of 10 only two bytes are left; the next read goes on from position 10 and gets
    // none.
    EXPECT_EQ(file.Read(4, false, 8), QByteArray("89")); // a plain read at the end gives fewer bytes
    EXPECT_EQ(file.Read(4), QByteArray());
    // Position 10, the end itself, may be read and gives nothing, but 11 lies past the end and
    // raises an error even when a short read is allowed.
    EXPECT_EQ(ErrorOf([&] { file.Read(4, false, 11); }),
              QStringLiteral("Can`t read [4] bytes in [mem], position [11] no match file size [10]!"));
    EXPECT_EQ(ErrorOf([&] { file.Read(4, true, 8); }), QStringLiteral("Can`t reed [4] bytes from [mem]!"));
    // Four bytes from 7 would need byte 10, which does not exist. From 6 they just fit: '6' to '9'
    // are 36 37 38 39, and lowest byte first that is 0x39383736.
    EXPECT_FALSE(ErrorOf([&] { file.ReadU32(7); }).isEmpty());
    EXPECT_EQ(file.ReadU32(6), 0x39383736u);
}

// A file read as a stream answers every read as the same file in memory: reads across block
// boundaries, blocks that share a kept place, the last bytes; a file cut short after it was opened
// fails the read instead of answering stale or missing bytes.
TEST(MorphyFiles, StreamReadsMatchMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    // 307207 bytes are 75 full blocks of 4096 and a last one of 7, so reads near the end meet a
    // partly filled block.
    QByteArray bytes(300 * 1024 + 7, '\0');
    // The fixed seed gives the same bytes, positions and lengths on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    for (char &b : bytes)
        b = char(random());
    WriteBytes(path, bytes);
    TMorphy_File stream(path, false);
    TMorphy_File memory(path, true);
    ASSERT_FALSE(stream.InMemory());
    ASSERT_EQ(stream.GetFileSize(), bytes.size());
    const int64_t last = bytes.size() - 1;
    // A four-byte read at 4092 just fits into the first block, while at 4093 it runs into the
    // second. Block 64 is tried along with block 0 to catch one being answered with the bytes of
    // the other.
    const int64_t fixed[] = {0, 4092, 4093, 4095, 4096, 64 * 4096 - 2, 64 * 4096, 64 * 4096 + 4093, last - 3, last};
    std::vector<int64_t> positions(std::begin(fixed), std::end(fixed));
    for (int i = 0; i < 2000; ++i)
        positions.push_back(int64_t(random() % uint32_t(bytes.size())));
    for (int64_t at : positions) {
        // With up to 9000 bytes a read can touch four blocks, and near the end of the file it is
        // cut short. The positions must agree after that as well.
        const int64_t count = 1 + int64_t(random() % 9000);
        ASSERT_EQ(stream.Read(count, false, at), memory.Read(count, false, at)) << at << " " << count;
        ASSERT_EQ(stream.Position(), memory.Position()) << at;
        ASSERT_EQ(stream.ReadU8(at), memory.ReadU8(at)) << at;
        // last - 3 is the last place where four bytes fit; beyond it ReadU32 raises an error, as
        // checked after the loop.
        if (at <= last - 3)
            ASSERT_EQ(stream.ReadU32(at), memory.ReadU32(at)) << at;
    }
    EXPECT_EQ(stream.Read(10, false, last + 1), QByteArray());
    EXPECT_FALSE(ErrorOf([&] { stream.ReadU32(last - 2); }).isEmpty());

    WriteBytes(path, bytes.left(100));
    TMorphy_File shrunk(path, false);
    // The file shrinks after its size was taken at opening, so position 50 still looks valid
    // against the 100 bytes known, but the bytes are gone.
    ASSERT_TRUE(QFile(path).resize(10));
    EXPECT_FALSE(ErrorOf([&] { shrunk.ReadU32(50); }).isEmpty());
}

TEST(MorphyFiles, CollectorSharesOneFilePerPath)
{
    const Fixture f = WriteFixture(HandTable());
    TMorphy_FilesCollector collector(false);
    // The flag asks for a rewind. The same path gives the same object back, so its position is
    // shared: 5 + 10 = 15 stays with false and goes back to 0 with true. The collector keeps
    // ownership, so nothing is deleted here.
    TMorphy_File *first = collector.OpenFile(f.File("morph_data"), true);
    first->Read(10, false, 5);
    EXPECT_EQ(first->Position(), 15);
    EXPECT_EQ(collector.OpenFile(f.File("morph_data"), false), first);
    EXPECT_EQ(first->Position(), 15);
    EXPECT_EQ(collector.OpenFile(f.File("morph_data"), true), first);
    EXPECT_EQ(first->Position(), 0);
    EXPECT_NE(collector.OpenFile(f.File("common_aut"), true), first);
}

TEST(MorphyFiles, AnnotationDecoding)
{
    TMorphy_AnnotDecoder decoder(1);
    QByteArray annot;
    // The stored count is not relied on: only as many records are decoded as the bytes really
    // hold.
    annot.append("\x05\0\0\0", 4); // says 5 records, holds 1
    QByteArray record(22, '\0');
    record[0] = 0x10;
    record[8] = 3;                  // flen
    // FF FF is read as -1, which means that there is no common ancode.
    record[10] = record[11] = char(0xFF); // no common ancode
    record[18] = 2;                 // form_no
    annot += record;
    // The pieces end with two zero bytes each. The literal is split after \x01 because the hex
    // escape would otherwise swallow the A and the B. Trimming takes off the byte 01 as well as
    // the blank, which leaves "AB".
    annot += QByteArray("  ", 2) + QByteArray(2, '\0') + QByteArray("\x01" "AB ") + QByteArray(2, '\0');
    const TMorphy_AnnotRecords records = decoder.Decode(annot, true);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].offset, 0x10u);
    EXPECT_EQ(records[0].flen, 3);
    EXPECT_EQ(records[0].common_ancode, -1);
    EXPECT_EQ(records[0].form_no, 2);
    EXPECT_EQ(records[0].base_prefix, QByteArray()); // trimmed blanks
    EXPECT_EQ(records[0].base_suffix, QByteArray("AB"));
    // Without the trailing separator the pieces are the same.
    EXPECT_EQ(decoder.Decode(annot.chopped(2), true)[0].base_suffix, QByteArray("AB"));
    // Two bytes cannot even hold the four-byte count, and the result is an empty list, not an
    // error.
    EXPECT_TRUE(decoder.Decode(QByteArray("\x01\0", 2), true).isEmpty());
}

} // namespace
