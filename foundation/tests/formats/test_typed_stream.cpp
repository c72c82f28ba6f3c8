/*
 * Pins down the byte layout of the typed streams by writing values, comparing the raw bytes with
 * literals, and reading them back in the same order. The format carries no type tags, so a reader
 * has to call the getters in the order of the writes; ten-byte markers are the means of noticing
 * that the two have drifted apart. In-memory tests go through TStreamEx and cover numbers, text,
 * wide text, hex blocks and damaged input. The fixture-based tests put the same calls on real
 * files and add opening errors and commit or cancel behaviour. A small list writer and reader at
 * the end shows how the markers limit the loss when a record is damaged.
 */
#include "FormatsTestUtil.h"
#include "foundation/formats/TypedValues.h"

#include <QDir>
#include <cmath>
#include <cstring>
#include <limits>

using fmt_test::readAll;
using fmt_test::writeAll;

namespace {

QByteArray bytesOf(std::initializer_list<int> list)
{
    // The list takes int so that bytes such as 0xFF can be written without a narrowing error; each
    // is cut down to one char here.
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

TStreamEx streamOf(const QByteArray &bytes)
{
    // Tests read from the result straight away, so they rely on the position being at the first
    // byte after SetBytes.
    TStreamEx s;
    s.SetBytes(bytes);
    return s;
}

QByteArray markerBytes()
{
    // The length is given explicitly because the marker is binary data, not a terminated string.
    return QByteArray(reinterpret_cast<const char *>(qx::typed::kMarker.data()), 10);
}

} // namespace

TEST(TypedStream, EveryKindHasItsExactBytes)
{
    TStreamEx s;
    s.WriteHeaderDataInfo();
    // The signed -2 and the unsigned 0xFFFFFFFE below give the same four bytes, FE FF FF FF, so
    // the choice of getter alone decides what the value means.
    s.WriteData(int32_t(-2));
    s.WriteData(uint32_t(0xFFFFFFFEu));
    s.WriteDataColor(TColor(0x80000005));
    // A boolean takes four bytes, 1 0 0 0, not one.
    s.WriteData(true);
    s.WriteData(int64_t(0x0102030405060708LL));
    s.WriteData(QStringLiteral("ab"));
    // Wide text counts UTF-16 units: one letter gives the count 1 and then the two bytes 16 04,
    // low byte first.
    s.WriteAsPChar(QStringLiteral("Ж"));
    s.WriteRawByte(0x05);
    // Numbers are little-endian, so the colour 0x80000005 appears as 05 00 00 80. Comparing as
    // spaced hex makes a failure show which byte differs.
    const QByteArray expected = markerBytes()
                                + bytesOf({0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x05, 0, 0, 0x80,
                                           1, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1, 2, 0, 0, 0, 'a', 'b',
                                           1, 0, 0, 0, 0x16, 0x04, 0x05});
    EXPECT_EQ(s.Bytes().toHex(' '), expected.toHex(' '));

    // Reading must mirror the writes above one for one. The final Remaining check proves that the
    // getters together consumed exactly what was written.
    s.SetPosition(0);
    EXPECT_TRUE(s.ReadHeaderDataInfo());
    EXPECT_EQ(s.GetCurrentDataInt(), -2);
    EXPECT_EQ(s.GetCurrentDataCar(), 0xFFFFFFFEu);
    EXPECT_EQ(uint32_t(s.GetCurrentDataColor()), 0x80000005u);
    EXPECT_TRUE(s.GetCurrentDataBool());
    EXPECT_EQ(s.GetCurrentDataInt64(), 0x0102030405060708LL);
    EXPECT_EQ(s.GetCurrentDataString(), QStringLiteral("ab"));
    EXPECT_EQ(s.ReadAsPChar(), QStringLiteral("Ж"));
    EXPECT_EQ(s.ReadRawByte(), 0x05);
    EXPECT_EQ(s.Remaining(), 0);
}

TEST(TypedStream, ExtendedValuesAreBitExactAndTheMarkerIs3Point123)
{
    TStreamEx s;
    // The marker is nothing but the ten-byte extended value 3.123. A data value equal to it would
    // therefore pass a marker check.
    s.WriteData(3.123L);
    EXPECT_EQ(s.Bytes(), markerBytes());
    s.SetPosition(0);
    EXPECT_TRUE(s.ReadHeaderDataInfo()); // the two are indistinguishable

    // The values cover both zeros, a fraction that needs the full mantissa, and the ends of the
    // range. -1e4000 does not fit in a double, so going through double on the way would lose it.
    const long double values[] = {0.0L, -0.0L, 1.0L / 3, -1e4000L, std::numeric_limits<long double>::max(),
                                  std::numeric_limits<long double>::denorm_min(),
                                  std::numeric_limits<long double>::infinity()};
    for (long double v : values) {
        TStreamEx t;
        t.WriteData(v);
        ASSERT_EQ(t.Size(), 10);
        t.SetPosition(0);
        const long double back = t.GetCurrentDataFloat();
        // Ten bytes are compared because an x87 long double has ten meaningful bytes and the rest
        // of its storage is padding with no fixed content. memcmp also tells -0.0 from 0.0, which
        // == would not.
        EXPECT_EQ(std::memcmp(&back, &v, 10), 0) << double(v);
    }
    // A quiet NaN keeps its payload.
    const QByteArray nan = bytesOf({0x34, 0x12, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F});
    TStreamEx t = streamOf(nan);
    TStreamEx copy;
    copy.WriteData(t.GetCurrentDataFloat());
    EXPECT_EQ(copy.Bytes(), nan);
}

TEST(TypedStream, MarkerCheckFailsOnAnyFlippedBitAndAtTheEnd)
{
    // Ten bytes give 80 bits. Bit 13, for example, is byte 1 with the mask 1 << 5, so a comparison
    // with any tolerance in it would be caught here.
    for (int bit = 0; bit < 80; ++bit) {
        QByteArray m = markerBytes();
        m[bit / 8] = char(m[bit / 8] ^ (1 << (bit % 8)));
        TStreamEx s = streamOf(m);
        EXPECT_FALSE(s.ReadHeaderDataInfo()) << bit;
    }
    // Nine correct bytes are still no marker, and a short read gives false instead of an
    // exception.
    TStreamEx shortOne = streamOf(markerBytes().left(9));
    EXPECT_FALSE(shortOne.ReadHeaderDataInfo());
    TStreamEx empty;
    EXPECT_FALSE(empty.ReadHeaderDataInfo());
}

TEST(TypedStream, Strings)
{
    TStreamEx s;
    s.WriteData(QString());
    EXPECT_EQ(s.Bytes(), QByteArray(4, '\0'));
    s.SetPosition(0);
    EXPECT_EQ(s.GetCurrentDataString(), QString());

    // Written as UTF-8; a zero byte inside cuts the text read, the count stays the full length.
    s.Clear();
    s.WriteData(QStringLiteral("Привет"));
    EXPECT_EQ(s.Bytes().mid(4), QStringLiteral("Привет").toUtf8());
    // The count is in bytes, not letters: six Cyrillic letters take twelve bytes in UTF-8.
    EXPECT_EQ(s.Bytes().left(4), bytesOf({12, 0, 0, 0}));
    s.Clear();
    s.WriteData(QString::fromUtf8("ab\0cd", 5));
    EXPECT_EQ(s.Bytes().left(4), bytesOf({5, 0, 0, 0}));
    // The integer behind the text shows that the reader skips all five counted bytes although it
    // returns two characters. If it stopped at the zero byte, this value would be read from the
    // wrong place.
    s.WriteData(int32_t(7));
    s.SetPosition(0);
    EXPECT_EQ(s.GetCurrentDataString(), QStringLiteral("ab"));
    EXPECT_EQ(s.GetCurrentDataInt(), 7);

    // Files of the Windows program hold Windows-1251.
    TStreamEx legacy = streamOf(bytesOf({4, 0, 0, 0, 0xCF, 0xF0, 0xE8, 0xE2}));
    EXPECT_EQ(legacy.GetCurrentDataString(), QStringLiteral("Прив"));

    // Around the length read without a heap buffer, in each encoding.
    for (const int length : {255, 256, 257, 5000}) {
        // The last letter takes two bytes in UTF-8, so length 255 gives 256 bytes here while the
        // Windows-1251 text below has 255. The two loops of sizes thus straddle the limit in both
        // encodings.
        const QString text = QString(length - 1, QLatin1Char('a')) + QChar(0x0416);
        s.Clear();
        s.WriteData(text);
        // 0xC6 is the same letter, U+0416, in Windows-1251. As the last byte it is a cut-off UTF-8
        // sequence, so the reader has to look at the whole text before it can settle the encoding.
        const QByteArray cp1251 = QByteArray(length - 1, 'b') + char(0xC6);
        s.WriteData(int32_t(cp1251.size()));
        s.Write(cp1251.constData(), cp1251.size());
        s.SetPosition(0);
        EXPECT_EQ(s.GetCurrentDataString(), text) << length;
        EXPECT_EQ(s.GetCurrentDataString(), QString(length - 1, QLatin1Char('b')) + QChar(0x0416)) << length;
    }
}

TEST(TypedStream, BooleansAreDecidedByTheLowestByte)
{
    // Three four-byte values. The first is 256 as an integer yet reads as false because its lowest
    // byte is 0; the second is 2, which shows that any non-zero lowest byte tested here counts as
    // true, not just 1.
    TStreamEx s = streamOf(bytesOf({0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(s.GetCurrentDataBool());
    EXPECT_TRUE(s.GetCurrentDataBool());
    EXPECT_FALSE(s.GetCurrentDataBool());
}

TEST(TypedStream, DamagedLengthsNeitherReadOutsideNorAllocate)
{
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // The second count is 0x7F000000, about two thousand million bytes, with two bytes behind it.
    // A reader has to compare the count with what remains before it reserves memory.
    const Case cases[] = {
        {"negative count", bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'})},
        {"count past the end", bytesOf({0x00, 0x00, 0x00, 0x7F, 'a', 'b'})},
        {"count one too many", bytesOf({3, 0, 0, 0, 'a', 'b'})},
        {"cut inside the count", bytesOf({3, 0})},
    };
    for (const Case &c : cases) {
        TStreamEx s = streamOf(c.bytes);
        EXPECT_EQ(s.GetCurrentDataString(), QString()) << c.what;
        EXPECT_EQ(s.Remaining(), 0) << c.what; // left at the end: the owner's next marker check fails
        EXPECT_FALSE(s.ReadHeaderDataInfo()) << c.what;
    }
    // Values cut by the end of the data read as zero.
    TStreamEx cut = streamOf(bytesOf({1, 2}));
    EXPECT_EQ(cut.GetCurrentDataInt(), 0);
    EXPECT_EQ(cut.GetCurrentDataInt64(), 0);
    EXPECT_EQ(cut.GetCurrentDataFloat(), 0.0L);
}

TEST(TypedStream, WideText)
{
    TStreamEx s;
    s.WriteAsPChar(QString());
    EXPECT_EQ(s.Bytes(), QByteArray(4, '\0'));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadAsPChar(), QString());

    const QString text = QStringLiteral("Ёж 😀");
    s.Clear();
    s.WriteAsPChar(text);
    // QString::size counts UTF-16 units, as the stored count does. The emoji is a surrogate pair,
    // so the text has five units and takes 4 + 10 = 14 bytes.
    EXPECT_EQ(s.Size(), 4 + 2 * text.size());
    s.SetPosition(0);
    EXPECT_EQ(s.ReadAsPChar(), text);

    // Fewer bytes than the count says, or a negative count: the stream read error.
    for (const QByteArray &bad : {bytesOf({3, 0, 0, 0, 'a', 0, 'b', 0}), bytesOf({0xFF, 0xFF, 0xFF, 0xFF}),
                                  bytesOf({1, 0})}) {
        TStreamEx t = streamOf(bad);
        EXPECT_THROW(t.ReadAsPChar(), EReadError) << bad.toHex().constData();
    }
}

TEST(TypedStream, BinaryBlocks)
{
    // An empty stream, or one at its end, gives an empty String; reading it gives 0 and leaves the
    // target alone.
    TMemoryStream empty;
    TMemoryStream atEnd;
    // Writing leaves the position behind the last byte, so this stream holds data but has nothing
    // left to copy.
    atEnd.Write("xyz", 3);
    for (TMemoryStream *source : {&empty, &atEnd}) {
        TStreamEx s;
        s.WriteDataStream(*source);
        EXPECT_EQ(s.Bytes(), QByteArray(4, '\0'));
        s.SetPosition(0);
        TMemoryStream target;
        target.Write("keep", 4);
        EXPECT_EQ(s.GetCurrentDataStream(target), 0);
        EXPECT_EQ(target.Bytes(), QByteArray("keep"));
    }

    // A memory stream in the middle: only the bytes from the position on; the position stays.
    TMemoryStream source;
    source.Write("\x00\x01\xAB\xFF", 4);
    source.SetPosition(1);
    TStreamEx s;
    s.WriteDataStream(source);
    EXPECT_EQ(source.Position(), 1);
    // The block is stored as upper-case hex text behind a byte count, so three source bytes become
    // six characters.
    EXPECT_EQ(s.Bytes().mid(4), QByteArray("01ABFF"));
    s.SetPosition(0);
    TMemoryStream target;
    // The result is the number of decoded bytes, not of hex digits, and the target is left rewound
    // to its start.
    EXPECT_EQ(s.GetCurrentDataStream(target), 3);
    EXPECT_EQ(target.Position(), 0);
    EXPECT_EQ(target.Bytes(), QByteArray("\x01\xAB\xFF", 3));

    // Lower-case digits are read too; decoding stops at the first pair that is not hex.
    struct Case {
        const char *hex;
        QByteArray bytes;
    };
    // In "41G242" the pair G2 ends the decoding, so the valid 42 after it is not reached. In "414"
    // the lone last digit has no partner and is dropped.
    const Case cases[] = {{"abff", QByteArray("\xAB\xFF", 2)},
                          {"41G242", QByteArray("A")},
                          {"414", QByteArray("A")},
                          {"zz41", QByteArray()}};
    for (const Case &c : cases) {
        TStreamEx t;
        t.WriteData(c.hex);
        t.SetPosition(0);
        TMemoryStream out;
        t.GetCurrentDataStream(out);
        EXPECT_EQ(out.Bytes(), c.bytes) << c.hex;
    }
}

class TypedFileTest : public ::testing::Test {
protected:
    // Each test gets its own folder, which is removed together with the fixture.
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(TypedFileTest, FileRoundTripAndBlockFromAFile)
{
    const QString icon = path("icon.bin");
    writeAll(icon, QByteArray("\x89PNG", 4));
    const QString data = path("data.bin");
    {
        TObjectsStream out(data, fmCreate);
        out.WriteHeaderDataInfo();
        out.WriteDataString(QStringLiteral("site"));
        out.WriteDataInt64(-5);
        TFileStream in(icon, fmShareDenyWrite);
        out.WriteDataStream(in);
        // A file source is left at its end, whereas a memory source keeps its position, so a
        // caller that wants to reuse the file must seek back first.
        EXPECT_EQ(in.Position(), in.Size());
        out.WriteDataExt(2.5L);
        // The commit has to come before the file is opened for reading below, because until then
        // the data is not under its final name.
        EXPECT_TRUE(out.Commit());
    }
    TObjectsStream in(data, fmShareDenyWrite);
    EXPECT_TRUE(in.ReadHeaderDataInfo());
    EXPECT_EQ(in.GetCurrentDataString(), QStringLiteral("site"));
    EXPECT_EQ(in.GetCurrentDataInt64(), -5);
    TMemoryStream block;
    EXPECT_EQ(in.GetCurrentDataStream(block), 4);
    EXPECT_EQ(block.Bytes(), QByteArray("\x89PNG", 4));
    EXPECT_EQ(in.GetCurrentDataFloat(), 2.5L);
    EXPECT_FALSE(in.ReadHeaderDataInfo()); // at the end
}

// Small files are read whole when opened, larger ones through a buffer: both read, seek and refuse
// writes alike, at the sizes around the limit.
TEST_F(TypedFileTest, ReadOnlyFilesOfEverySizeReadAndSeekAlike)
{
    const int64_t limit = TFileStream::kWholeReadLimit;
    // The empty and one-byte files exercise the seek arithmetic, the three sizes around the limit
    // the switch between the two ways of reading, and the last one several buffer refills.
    for (const int64_t size : {int64_t(0), int64_t(1), int64_t(1500), limit - 1, limit, limit + 1, 3 * limit + 7}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        for (int64_t i = 0; i < size; ++i)
            bytes[qsizetype(i)] = char((i * 7919 + size) % 251);
        const QString file = path("read.bin");
        writeAll(file, bytes);
        TFileStream in(file, fmShareDenyWrite);
        EXPECT_EQ(in.Size(), size);
        QByteArray read;
        char chunk[4099];
        // Step sizes run 3, 16, 81, 406, 2031, 1958 and so on, so reads fall across buffer edges
        // at irregular places. The remainder plus one stays within 1 to 4099, the size of chunk.
        for (int64_t n = 0, step = 3; (n = in.Read(chunk, step)) > 0; step = step * 5 % 4099 + 1)
            read.append(chunk, n);
        EXPECT_EQ(read, bytes);
        EXPECT_EQ(in.Position(), size);
        EXPECT_EQ(in.Read(chunk, 1), 0);

        // In an empty file a seek to before the start is held at 0.
        EXPECT_EQ(in.Seek(-1, TSeekOrigin::End), std::max<int64_t>(size - 1, 0));
        if (size > 0) {
            EXPECT_EQ(in.Read(chunk, 10), 1);
            EXPECT_EQ(chunk[0], bytes.back());
            in.SetPosition(size / 2);
            EXPECT_EQ(in.Seek(1, TSeekOrigin::Current), size / 2 + 1);
            // With size 1 the seek above ends at 1, the end, and nothing is read; with 1500 it
            // ends at 751 and one byte is read.
            EXPECT_EQ(in.Read(chunk, 1), std::min<int64_t>(1, size - size / 2 - 1));
            if (size / 2 + 1 < size)
                EXPECT_EQ(chunk[0], bytes[qsizetype(size / 2 + 1)]);
        }
        EXPECT_EQ(in.Seek(size + 10, TSeekOrigin::Beginning), size + 10); // past the end reads nothing
        EXPECT_EQ(in.Read(chunk, 1), 0);

        // Refusal is reported through the return values, not by an exception, and the file on disk
        // is compared to make sure it was left alone.
        EXPECT_EQ(in.Write("x", 1), 0);
        EXPECT_FALSE(in.SetSize(0));
        EXPECT_EQ(readAll(file), bytes);
    }
}

TEST_F(TypedFileTest, OpenErrors)
{
    // The open mode decides the exception type: the same folder path gives EFOpenError when
    // reading and EFCreateError when creating.
    EXPECT_THROW(TObjectsStream(path("missing.bin"), fmShareDenyWrite), EFOpenError);
    EXPECT_THROW(TObjectsStream(dir.path(), fmShareDenyWrite), EFOpenError);
    EXPECT_THROW(TObjectsStream(path("no/such/folder/x.bin"), fmCreate), EFCreateError);
    EXPECT_THROW(TObjectsStream(dir.path(), fmCreate), EFCreateError);
}

TEST_F(TypedFileTest, SavingReplacesTheFileOnlyWhenComplete)
{
    const QString file = path("list.bin");
    writeAll(file, "old contents");
    {
        TObjectsStream out(file, fmCreate);
        out.WriteData("new");
        EXPECT_EQ(readAll(file), QByteArray("old contents")); // nothing is visible before the commit
    }
    EXPECT_EQ(readAll(file), QByteArray("\x03\x00\x00\x00new", 7)); // the destructor committed

    // An exception while saving leaves the old file.
    try {
        TObjectsStream out(file, fmCreate);
        out.WriteData("half");
        // The stream is destroyed during unwinding here, and that path must not commit as the
        // normal end of a scope does.
        throw std::runtime_error("owner failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(readAll(file), QByteArray("\x03\x00\x00\x00new", 7));

    // So does an explicit Cancel.
    {
        TObjectsStream out(file, fmCreate);
        out.WriteData("other");
        out.Cancel();
        // A cancelled stream cannot be committed later, and its destructor does not commit either.
        EXPECT_FALSE(out.Commit());
    }
    EXPECT_EQ(readAll(file), QByteArray("\x03\x00\x00\x00new", 7));
}

// The record layout all owners follow: marker, count, then records each bracketed by markers.
namespace {

struct Item {
    QString name;
    int32_t value;
};

// brokenRecord is the index of a record to write without its closing marker; the default -1
// matches no index, so the list comes out whole.
void saveList(TStream &s, const std::vector<Item> &items, int brokenRecord = -1)
{
    qx::typed::WriteMarker(s);
    qx::typed::WriteInt(s, int32_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        qx::typed::WriteMarker(s);
        qx::typed::WriteString(s, items[i].name);
        qx::typed::WriteInt(s, items[i].value);
        if (int(i) != brokenRecord)
            qx::typed::WriteMarker(s);
    }
}

// Returns what was read up to the first missing marker, and an empty list if the leading one
// fails. The count merely bounds the loop and is not used to reserve memory, so a wrong one costs
// nothing; a negative one gives no records.
std::vector<Item> loadList(TStream &s)
{
    std::vector<Item> items;
    if (!qx::typed::ReadMarker(s))
        return items;
    const int32_t count = qx::typed::ReadInt(s);
    for (int32_t i = 0; i < count; ++i) {
        if (!qx::typed::ReadMarker(s))
            break;
        // The braces matter: a braced list is evaluated from left to right, so the name is read
        // before the value. Function call arguments would have no such guaranteed order.
        Item item{qx::typed::ReadString(s), qx::typed::ReadInt(s)};
        if (!qx::typed::ReadMarker(s))
            break;
        // A record is kept after its closing marker has been seen, so a half-read one never
        // reaches the result.
        items.push_back(item);
    }
    return items;
}

} // namespace

TEST(TypedStream, ListReaderKeepsTheRecordsBeforeADamagedOne)
{
    const std::vector<Item> items = {{"a", 1}, {"b", 2}, {"c", 3}};
    TStreamEx s;
    saveList(s, items, 2); // the third record lacks its closing marker
    s.SetPosition(0);
    const auto loaded = loadList(s);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1].name, QStringLiteral("b"));

    // A hostile count with few records behind it: the reader stops at the end of the data.
    TStreamEx hostile;
    qx::typed::WriteMarker(hostile);
    // The count claims 2147483647 records and one follows. The opening marker of the second fails
    // at the end of the data and ends the loop.
    qx::typed::WriteInt(hostile, 0x7FFFFFFF);
    qx::typed::WriteMarker(hostile);
    qx::typed::WriteString(hostile, QStringLiteral("only"));
    qx::typed::WriteInt(hostile, 9);
    qx::typed::WriteMarker(hostile);
    hostile.SetPosition(0);
    const auto few = loadList(hostile);
    ASSERT_EQ(few.size(), 1u);
    EXPECT_EQ(few[0].value, 9);
}
