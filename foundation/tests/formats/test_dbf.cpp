/*
 * Checks TDBF, a reader and writer of dBase tables, by comparing what its methods return with the
 * raw bytes of the file. The fixture owns a temporary folder, one table path and one TDBF; tests
 * define fields, create the table, fill a record buffer and post it, then often close and reopen
 * to see what really reached the disk. Further TDBF objects on the same path play other openers,
 * for locking and for changes made behind the first one's back. Sizes recur throughout: the
 * history table has a 129-byte header and 141-byte records.
 */
#include "foundation/formats/Dbf.h"
#include "FormatsTestUtil.h"

#include <QDate>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using fmt_test::readAll;
using fmt_test::writeAll;

namespace {

// Runs the call and returns the text of its ED error, or a marker when nothing was thrown, so both
// outcomes can be compared as strings. Other exception types pass through and fail the test.
QString errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const ED &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// Reads a little-endian number. The bytes go through uint8_t because a plain char may be negative,
// and the top byte is widened to unsigned before the shift so that it cannot run into a sign bit.
uint32_t le32(const QByteArray &b, int at)
{
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

int le16(const QByteArray &b, int at)
{
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8;
}

} // namespace

// Member order matters: the path is built from the folder, so the folder comes first, and the
// table object is destroyed before the folder is removed.
class DbfTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath("history.dbf");
    TDBF db;

    // The history table of the monitors: three character fields.
    void createHistory()
    {
        // The name and the fields must be set before CreateTable, since both are refused once the
        // table is open. CreateTable leaves it open.
        db.SetTableName(file);
        db.AddFieldDefs(QStringLiteral("date"), dbfCharacter, 15, 0);
        db.AddFieldDefs(QStringLiteral("param"), dbfCharacter, 65, 0);
        db.AddFieldDefs(QStringLiteral("value"), dbfCharacter, 60, 0);
        db.CreateTable();
    }
    void appendRow(const QString &a, const QString &b, const QString &c)
    {
        // Append starts a new record in the buffer and Post writes it; field numbers begin at 1.
        db.Append();
        db.SetFieldData(1, a);
        db.SetFieldData(2, b);
        db.SetFieldData(3, c);
        db.Post();
    }
    // One-field table of the given type.
    void createOne(int type, uint8_t size, uint8_t decimals = 0)
    {
        db.SetTableName(file);
        db.AddFieldDefs(QStringLiteral("f"), type, size, decimals);
        db.CreateTable();
        // Leaves a new, unposted record, so a test can set the field at once.
        db.Append();
    }
};

TEST_F(DbfTest, NewTableLayout)
{
    createHistory();
    const QByteArray bytes = readAll(file);
    // The header is 32 bytes, three descriptors of 32 and a terminator, 129 in all; one
    // end-of-file byte follows. A record is a deletion mark plus 15 + 65 + 60 bytes, 141.
    ASSERT_EQ(bytes.size(), 129 + 1);
    EXPECT_EQ(uint8_t(bytes[0]), 3);
    EXPECT_EQ(le32(bytes, 4), 0u);
    EXPECT_EQ(le16(bytes, 8), 129);
    EXPECT_EQ(le16(bytes, 10), 141);
    EXPECT_EQ(uint8_t(bytes[29]), 0);
    // Names are stored in capitals and padded with zeros to 11 bytes. The type letter follows at
    // 11 and the length at 16 of the descriptor.
    EXPECT_EQ(bytes.mid(32, 11), QByteArray("DATE\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(bytes[32 + 11], 'C');
    EXPECT_EQ(uint8_t(bytes[32 + 16]), 15);
    EXPECT_EQ(uint8_t(bytes[128]), 0x0D);
    EXPECT_EQ(uint8_t(bytes[129]), 0x1A);
    const QDate today = QDate::currentDate();
    // The year is one byte counted from 1900, so 2024 is stored as 124.
    EXPECT_EQ(uint8_t(bytes[1]), (today.year() - 1900) & 0xFF);
    EXPECT_EQ(uint8_t(bytes[2]), today.month());
    EXPECT_EQ(uint8_t(bytes[3]), today.day());
    EXPECT_TRUE(db.IsEmpty());
    EXPECT_TRUE(db.IsEof());
    EXPECT_EQ(errorOf([&] { db.First(); }), QStringLiteral("First: В файле нет записей"));
    db.Post(); // nothing to write
    EXPECT_EQ(readAll(file).size(), 130);
}

TEST_F(DbfTest, FieldDefinitions)
{
    db.SetTableName(file);
    // Logical and date fields have fixed widths: whatever size is asked for, they become 1 and 8
    // bytes long.
    for (int size : {1, 7, 255}) {
        db.AddFieldDefs(QStringLiteral("l"), dbfLogical, uint8_t(size), 0);
        db.AddFieldDefs(QStringLiteral("d"), dbfDate, uint8_t(size), 0);
    }
    for (int type : {dbfLogical, dbfDate, dbfCharacter})
        EXPECT_EQ(errorOf([&] { db.AddFieldDefs(QStringLiteral("x"), type, 0, 0); }),
                  QStringLiteral("AddFieldDefs: Недопустимый размер поля"));
    // The decimals need room for a point and at least one digit: width 5 allows 3 decimals but not
    // 4.
    EXPECT_EQ(errorOf([&] { db.AddFieldDefs(QStringLiteral("n"), dbfNumeric, 5, 4); }),
              QStringLiteral("AddFieldDefs: Недопустимое значение FldPrecision"));
    db.AddFieldDefs(QStringLiteral("n3"), dbfNumeric, 5, 3);
    db.AddFieldDefs(QStringLiteral("n0"), dbfFloat, 5, 0);
    db.AddFieldDefs(QStringLiteral("averylongname"), dbfCharacter, 4, 0);
    db.CreateTable();
    // Three pairs from the loop and the three after it; refused definitions left nothing behind.
    ASSERT_EQ(db.FieldCount(), 9);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(db.Field(i).length, i % 2 ? 1 : 8);
    EXPECT_EQ(db.Field(7).decimals, 3);
    // Names are cut to ten characters, the space of the 11-byte name less its closing zero.
    EXPECT_EQ(db.Field(9).name, QStringLiteral("AVERYLONGN"));
    EXPECT_EQ(errorOf([&] { db.AddFieldDefs(QStringLiteral("x"), dbfCharacter, 1, 0); }),
              QStringLiteral("AddFieldDefs: В открытом файле нельзя изменять описания полей"));
}

TEST_F(DbfTest, PropertyAndOpenErrors)
{
    EXPECT_EQ(errorOf([&] { db.SetTableName(dir.filePath("x.txt")); }),
              QStringLiteral("TableName: Недопустимый тип файла"));
    db.SetTableName(dir.filePath("iData.db")); // the cache table's extension
    EXPECT_EQ(errorOf([&] { db.CreateTable(); }), QStringLiteral("CreateTable: Не заданы описания полей"));
    EXPECT_EQ(errorOf([&] { db.Open(); }),
              QStringLiteral("Open: Не найден файл ") + dir.filePath("iData.db"));
    EXPECT_EQ(errorOf([&] { db.Close(); }), QStringLiteral("Close: Файл не открыт"));
    // Only a regular file is a table: a folder or a pipe of its name is not found either.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.db")));
    // Opening a pipe with nobody at the other end can block, so the file's kind has to be found
    // out without waiting on it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.db")).constData(), 0644), 0);
    for (const char *name : {"folder.db", "pipe.db"}) {
        TDBF other;
        other.SetTableName(dir.filePath(name));
        EXPECT_EQ(errorOf([&] { other.Open(); }), QStringLiteral("Open: Не найден файл ") + dir.filePath(name));
        EXPECT_FALSE(other.Active());
    }
    TDBF unnamed;
    unnamed.AddFieldDefs(QStringLiteral("a"), dbfCharacter, 1, 0);
    EXPECT_EQ(errorOf([&] { unnamed.CreateTable(); }), QStringLiteral("CreateTable: Необходимо указать имя файла"));
    TDBF wide;
    wide.SetTableName(file);
    // Each field is acceptable alone; the record of 16 × 255 + 1 = 4081 bytes is refused when the
    // table is created.
    for (int i = 0; i < 16; ++i)
        wide.AddFieldDefs(QStringLiteral("f%1").arg(i), dbfCharacter, 255, 0);
    EXPECT_TRUE(errorOf([&] { wide.CreateTable(); }).startsWith(QStringLiteral("CreateTable: ")));

    // The table is now open, and the calls below must refuse without disturbing it.
    createHistory();
    EXPECT_EQ(errorOf([&] { db.SetTableName(file); }),
              QStringLiteral("TableName: Это свойство нельзя изменять, если файл открыт"));
    EXPECT_EQ(errorOf([&] { db.SetExclusive(true); }),
              QStringLiteral("Exclusive: Это свойство нельзя изменять, если файл открыт"));
    EXPECT_EQ(errorOf([&] { db.Open(); }), QStringLiteral("Open: Необходимо закрыть открытый файл"));
    EXPECT_EQ(errorOf([&] { db.CreateTable(); }), QStringLiteral("CreateTable: Необходимо закрыть открытый файл"));
    EXPECT_EQ(errorOf([&] { db.GetFieldData(4); }), QStringLiteral("GetFieldData: Неверный номер поля: 4"));
    EXPECT_EQ(errorOf([&] { db.SetFieldData(0, QString()); }), QStringLiteral("SetFieldData: Неверный номер поля: 0"));
    // An empty table has its own error, distinct from the one for a number past the last record
    // below.
    EXPECT_EQ(errorOf([&] { db.GoToRecord(1); }), QStringLiteral("GoToRecord: В файле нет записей"));
    appendRow("a", "b", "c");
    EXPECT_EQ(errorOf([&] { db.GoToRecord(2); }), QStringLiteral("GoToRecord: Неверный номер записи"));
}

TEST_F(DbfTest, ExclusiveOpenIsRefusedWhileAnotherHolds)
{
    createHistory();
    // The fixture's own hold on the table has to go first, or the exclusive open would be refused.
    db.Close();
    TDBF holder;
    holder.SetTableName(file);
    holder.SetExclusive(true);
    holder.Open();
    TDBF other;
    other.SetTableName(file);
    EXPECT_EQ(errorOf([&] { other.Open(); }),
              QStringLiteral("Файл history.dbf невозможно открыть в монопольном\r"
                             "режиме, т.к. он уже используется другой программой"));
    holder.Close();
    // The refused Open left this object closed, so it can try again without a Close.
    other.Open(); // shared opens share
    TDBF second;
    second.SetTableName(file);
    second.Open();
    EXPECT_EQ(second.RecordCount(), 0);
}

TEST_F(DbfTest, AppendNavigateAndReadBack)
{
    createHistory();
    appendRow("01.02.2024", "PR", "5");
    appendRow("02.02.2024", "ТИЦ", "Значение");
    appendRow("03.02.2024", "IY", "  padded  ");
    EXPECT_EQ(db.RecordCount(), 3);
    EXPECT_EQ(readAll(file).size(), 129 + 3 * 141 + 1);
    db.Close();

    db.SetTableName(file);
    db.Open();
    // Open already stands on the first record; no First is needed.
    EXPECT_EQ(db.RecNo(), 1);
    EXPECT_EQ(db.GetFieldData(1), QStringLiteral("01.02.2024"));
    db.Next();
    EXPECT_EQ(db.GetFieldData(2), QStringLiteral("ТИЦ"));
    EXPECT_EQ(db.GetFieldData(3), QStringLiteral("Значение"));
    db.Last();
    EXPECT_EQ(db.GetFieldData(3), QStringLiteral("padded")); // trimmed both ends
    EXPECT_TRUE(db.IsEof());

    // Next on the last record stays and leaves a changed buffer unwritten.
    db.SetFieldData(2, QStringLiteral("changed"));
    db.Next();
    EXPECT_EQ(db.RecNo(), 3);
    // Close does not write a changed buffer either, so "IY" is still there after reopening.
    db.Close();
    db.Open();
    db.Last();
    EXPECT_EQ(db.GetFieldData(2), QStringLiteral("IY"));

    // A move writes a changed buffer first.
    db.SetFieldData(2, QStringLiteral("moved"));
    // Going back from record 3 posts "moved"; the later GoToRecord(3) reads it back.
    db.Prior();
    db.First();
    db.GoToRecord(3);
    EXPECT_EQ(db.GetFieldData(2), QStringLiteral("moved"));
    db.Prior();
    db.Prior();
    db.Prior(); // on record 1: stays
    EXPECT_EQ(db.RecNo(), 1);
}

// A text that comes round again within a few records (columns in turns) is decoded once and shared;
// every record still reads its own texts, whether they come round in fours, in twelves or never.
TEST_F(DbfTest, TextsThatComeRoundInTurnsAreDecodedOnceAndReadRight)
{
    createHistory();
    for (int i = 0; i < 600; ++i)
        appendRow(QStringLiteral("D%1").arg(i % 12), QStringLiteral("COLUMN%1").arg(i % 4), QString::number(i));
    db.Close();
    db.Open();
    // Keeping every text alive makes the address comparison below sound: a freed buffer could be
    // reused at the same address by chance.
    std::vector<QString> columns;
    for (int32_t r = 1; r <= db.RecordCount(); ++r) {
        db.GoToRecord(r);
        const int i = r - 1;
        ASSERT_EQ(db.GetFieldData(1), QStringLiteral("D%1").arg(i % 12)) << r;
        ASSERT_EQ(db.GetFieldData(3), QString::number(i)) << r;
        columns.push_back(db.GetFieldData(2));
        ASSERT_EQ(columns.back(), QStringLiteral("COLUMN%1").arg(i % 4)) << r;
    }
    // Compares addresses, not contents: from the fifth record on, a column text must share the
    // buffer decoded for its first appearance.
    for (size_t i = 4; i < columns.size(); ++i)
        EXPECT_EQ(columns[i].constData(), columns[i % 4].constData()) << i;
}

// Walks read records ahead in blocks (464 records of 141 bytes): crossing block ends both ways, our own
// writes during a walk, and another opener's change, which a jump or a second read of the record sees.
TEST_F(DbfTest, WalksAcrossReadAheadBlocksSeeEveryWrite)
{
    createHistory();
    // Three blocks of 464 records cover 1392, so 1500 records cross several block ends in either
    // direction.
    constexpr int kRecords = 1500;
    const auto rowOf = [](int i) { // dates and kinds repeat from record to record, the value does not
        // Record 250, for example, holds "12.01.2024", "P1" and "250".
        return QStringList{QStringLiteral("%1.01.2024").arg(10 + i / 100), QStringLiteral("P%1").arg(i % 3),
                           QString::number(i)};
    };
    for (int i = 1; i <= kRecords; ++i)
        appendRow(rowOf(i)[0], rowOf(i)[1], rowOf(i)[2]);
    db.Close();
    db.Open();
    const auto current = [&] { return QStringList{db.GetFieldData(1), db.GetFieldData(2), db.GetFieldData(3)}; };

    // Backwards from the last record, changing every 97th value and marking every 101st record deleted.
    db.Last();
    // The loop ends by the break at record 1, before another Prior. Record 1 is no multiple of 97,
    // so no change is left unwritten there.
    for (int i = kRecords;; --i) {
        ASSERT_EQ(current(), rowOf(i)) << i;
        if (i % 97 == 0)
            db.SetFieldData(3, QStringLiteral("changed%1").arg(i)); // written by the move on
        // No record gets both changes, as 97 × 101 is far above 1500.
        if (i % 101 == 0)
            db.SetDeleteStatus(true);
        if (i == 1)
            break;
        db.Prior();
    }
    // Forwards again: the blocks read before hold the writes.
    const auto expected = [&](int i) {
        // The row as the backward walk left it: record 194 reads "changed194" in its third field,
        // record 195 is unchanged.
        QStringList row = rowOf(i);
        if (i % 97 == 0)
            row[2] = QStringLiteral("changed%1").arg(i);
        return row;
    };
    for (int i = 1; i <= kRecords; ++i) {
        // The walk back ended on record 1, so the first round reads without moving.
        if (i > 1)
            db.Next();
        ASSERT_EQ(current(), expected(i)) << i;
        ASSERT_EQ(db.GetDeleteStatus(), i % 101 == 0) << i;
    }

    // Another opener changes record 700 while it lies in our block.
    db.GoToRecord(699);
    db.Next(); // 700, from the block
    {
        TDBF other;
        // Both openers share the table; neither asked for exclusive use.
        other.SetTableName(file);
        other.Open();
        other.GoToRecord(700);
        other.SetFieldData(2, QStringLiteral("OTHER"));
        other.Post();
        other.Close();
    }
    db.GoToRecord(700); // the same record again: read from the file
    EXPECT_EQ(db.GetFieldData(2), QStringLiteral("OTHER"));
    db.GoToRecord(699);
    db.GoToRecord(5);
    db.GoToRecord(700); // a jump: read from the file
    EXPECT_EQ(db.GetFieldData(2), QStringLiteral("OTHER"));
    db.Close();

    // The file holds exactly what was written.
    db.Open();
    // 97 and 1455 (15 × 97) were changed, 101 was marked deleted, 700 was written by the other
    // opener, and the last record was left alone.
    for (int i : {97, 101, 700, 1455, kRecords}) {
        db.GoToRecord(i);
        QStringList row = expected(i);
        if (i == 700)
            row[1] = QStringLiteral("OTHER");
        EXPECT_EQ(current(), row) << i;
        EXPECT_EQ(db.GetDeleteStatus(), i % 101 == 0) << i;
    }
}

TEST_F(DbfTest, CharacterFieldsAreUtf8AndNeverEndInsideASequence)
{
    createOne(dbfCharacter, 5);
    // Five bytes would cut the third letter in half, so only "аб", 4 bytes, is stored and a blank
    // fills the fifth.
    db.SetFieldData(1, QStringLiteral("абв")); // 6 bytes in UTF-8, 3 characters
    db.Post();
    const QByteArray bytes = readAll(file);
    // The byte after the header is the record's deletion mark; the first field follows it.
    const int start = db.HeaderLength() + 1;
    EXPECT_EQ(bytes.mid(start, 5), QByteArray("\xD0\xB0\xD0\xB1 ", 5));
    EXPECT_EQ(db.GetFieldData(1), QStringLiteral("аб"));
    // The size check counts characters, not bytes: six are refused here, while the three Cyrillic
    // letters above were accepted and cut.
    EXPECT_EQ(errorOf([&] { db.SetFieldData(1, QStringLiteral("abcdef")); }),
              QStringLiteral("SetFieldData: Недопустимый размер данных\rРяд: 1, Поле: 1"));
    db.SetFieldData(1, QStringLiteral("abcde \t\r\n")); // trailing blanks and controls go first
    EXPECT_EQ(db.GetFieldData(1), QStringLiteral("abcde"));
}

TEST_F(DbfTest, NumericFields)
{
    db.SetTableName(file);
    db.AddFieldDefs(QStringLiteral("n"), dbfNumeric, 10, 2);
    db.AddFieldDefs(QStringLiteral("f"), dbfFloat, 5, 0);
    db.CreateTable();
    db.Append();
    struct Case {
        int field;
        const char *given;
        const char *stored; // nullptr: refused as a data error
    };
    // Values are rounded to the field's decimals and set to the right: "123456.789" becomes "
    // 123456.79", "2.6" without decimals becomes "    3". A negative value that rounds to zero
    // loses its minus. "12345678" is refused because ".00" makes it 11 characters in a field of
    // 10. A comma is not a decimal point.
    const Case cases[] = {
        {1, "3.14159", "      3.14"}, {1, "-2.5", "     -2.50"},   {1, "1e3", "   1000.00"},
        {1, "0", "      0.00"},       {1, "-0.001", "      0.00"}, {1, "123456.789", " 123456.79"}, {1, "1234567.891", nullptr},
        {1, "12345678", nullptr},     {1, "abc", nullptr},         {1, "3,14", nullptr},
        {2, "42", "   42"},           {2, "99999", "99999"},       {2, "-9999", "-9999"},
        {2, "123456", nullptr},       {2, "2.6", "    3"},
    };
    for (const Case &c : cases) {
        const QString given = QString::fromLatin1(c.given);
        const QString error = errorOf([&] { db.SetFieldData(c.field, given); });
        if (!c.stored) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("SetFieldData: ")) && error != QStringLiteral("<no error>"))
                << c.given;
            // A refused value is not posted; the next accepted one goes into the same record.
            continue;
        }
        EXPECT_EQ(error, QStringLiteral("<no error>")) << c.given;
        db.Post();
        const QByteArray bytes = readAll(file);
        const auto &f = db.Field(c.field);
        // The offset is counted from the start of the record, deletion mark included, so nothing
        // is added here.
        EXPECT_EQ(bytes.mid(db.HeaderLength() + f.offset, f.length), QByteArray(c.stored)) << c.given;
        EXPECT_EQ(db.GetFieldData(c.field), QString::fromLatin1(c.stored).trimmed()) << c.given;
    }
    // The neighbouring field was never overwritten by a refused value.
    db.SetFieldData(1, QStringLiteral("1"));
    db.SetFieldData(2, QStringLiteral("7"));
    // The eight digits fit the field, but "99999999.00" would be one character too long and spill
    // into the next field, which must still read "7".
    EXPECT_EQ(errorOf([&] { db.SetFieldData(1, QStringLiteral("99999999")); }),
              QStringLiteral("SetFieldData: Ошибка данных - Ряд: 1, Поле: 1"));
    EXPECT_EQ(db.GetFieldData(2), QStringLiteral("7"));
}

TEST_F(DbfTest, DateFields)
{
    createOne(dbfDate, 8);
    struct Case {
        const char *given;
        const char *stored;
    };
    // Input is day.month.year with a two-digit year, stored as yyyymmdd. The century turns between
    // 50 and 51: 50 means 2050, 51 means 1951.
    const Case cases[] = {{"15.03.24", "20240315"}, {"15.03.51", "19510315"}, {"01.01.50", "20500101"},
                          {"29.02.24", "20240229"}};
    for (const Case &c : cases) {
        db.SetFieldData(1, QString::fromLatin1(c.given));
        db.Post();
        EXPECT_EQ(readAll(file).mid(db.HeaderLength() + 1, 8), QByteArray(c.stored));
        EXPECT_EQ(db.GetFieldData(1), QString::fromLatin1(c.given));
    }
    // All of these have the right length of eight characters, so they pass the size check and fail
    // as dates: a day that does not exist, a wrong layout, letters, day zero.
    for (const char *bad : {"31.02.24", "1.3.2024", "aa.bb.cc", "00.01.24"})
        EXPECT_EQ(errorOf([&] { db.SetFieldData(1, QString::fromLatin1(bad)); }),
                  QStringLiteral("SetFieldData: Ошибка данных - Ряд: 1, Поле: 1"))
            << bad;
    // Ten characters are stopped by the size check first, hence the other message.
    EXPECT_EQ(errorOf([&] { db.SetFieldData(1, QStringLiteral("15.03.2024")); }),
              QStringLiteral("SetFieldData: Недопустимый размер данных\rРяд: 1, Поле: 1"));
    db.SetFieldData(1, QString());
    EXPECT_EQ(db.GetFieldData(1), QString());
}

TEST_F(DbfTest, LogicalFields)
{
    createOne(dbfLogical, 1);
    struct Case {
        const char *given;
        char stored;
        const char *read;
    };
    // Words are matched without regard to case and stored as one letter. An unknown word of up to
    // five characters, such as "maybe", is stored as a blank and reads back as empty text.
    const Case cases[] = {{"false", 'F', "False"}, {"No", 'F', "False"}, {"TRUE", 'T', "True"},
                          {"yes", 'T', "True"},    {"maybe", ' ', ""},   {"", ' ', ""}};
    for (const Case &c : cases) {
        db.SetFieldData(1, QString::fromLatin1(c.given));
        db.Post();
        EXPECT_EQ(readAll(file).at(db.HeaderLength() + 1), c.stored) << c.given;
        EXPECT_EQ(db.GetFieldData(1), QString::fromLatin1(c.read)) << c.given;
    }
    // The limit is the length of "false", not the field's single byte, so six characters are too
    // many.
    EXPECT_EQ(errorOf([&] { db.SetFieldData(1, QStringLiteral("falsey")); }),
              QStringLiteral("SetFieldData: Недопустимый размер данных\rРяд: 1, Поле: 1"));
    // Stored letters of other writers.
    const struct {
        char stored;
        const char *read;
    } foreign[] = {{'y', "True"}, {'n', "False"}, {'?', " "}};
    // Worked out while the table is open; the byte is then changed in the closed file and read by
    // a fresh Open. Small letters are understood, and an unknown mark reads as one blank.
    const int at = db.HeaderLength() + 1;
    for (const auto &f : foreign) {
        db.Close();
        QByteArray bytes = readAll(file);
        bytes[at] = f.stored;
        writeAll(file, bytes);
        db.Open();
        EXPECT_EQ(db.GetFieldData(1), QString::fromLatin1(f.read)) << f.stored;
    }
}

TEST_F(DbfTest, DeleteMarksAndPacking)
{
    createHistory();
    for (int i = 1; i <= 5; ++i)
        appendRow(QString::number(i), QStringLiteral("p"), QStringLiteral("v%1").arg(i));
    db.GoToRecord(2);
    db.SetDeleteStatus(true);
    db.GoToRecord(4);
    db.SetDeleteStatus(true);
    EXPECT_TRUE(db.GetDeleteStatus());
    // Packing drops the marked records 2 and 4, closes the gaps and stands on the new first
    // record.
    db.PackTable();
    EXPECT_EQ(db.RecordCount(), 3);
    EXPECT_EQ(db.RecNo(), 1);
    QStringList kept;
    for (int i = 1; i <= 3; ++i) {
        db.GoToRecord(i);
        kept << db.GetFieldData(1);
        EXPECT_FALSE(db.GetDeleteStatus());
    }
    EXPECT_EQ(kept, (QStringList{"1", "3", "5"}));
    const QByteArray bytes = readAll(file);
    EXPECT_EQ(bytes.size(), 129 + 3 * 141 + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
    EXPECT_EQ(le32(bytes, 4), 3u);
    // The table is rewritten through a second file, which must not stay in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("history.dbf")});

    // With every record marked, packing leaves a valid empty table of just header and end mark;
    // packing that again is an error.
    for (int i = 1; i <= 3; ++i) {
        db.GoToRecord(i);
        db.SetDeleteStatus(true);
    }
    db.PackTable();
    EXPECT_TRUE(db.IsEmpty());
    EXPECT_EQ(readAll(file).size(), 129 + 1);
    EXPECT_EQ(errorOf([&] { db.PackTable(); }), QStringLiteral("PackTable: В файле нет записей"));
    db.SetDeleteStatus(true); // no record: nothing is written over the header
    EXPECT_EQ(readAll(file).size(), 129 + 1);

    appendRow("a", "b", "c");
    // Unlike packing, this removes records whether marked or not.
    db.EmptyTable();
    EXPECT_TRUE(db.IsEmpty());
    EXPECT_EQ(readAll(file).size(), 129 + 1);
}

TEST_F(DbfTest, DamagedHeadersAreRefusedAndCutTablesKeepTheirWholeRecords)
{
    createHistory();
    appendRow("1", "a", "x");
    appendRow("2", "b", "y");
    db.Close();
    // Every damaged variant below starts from these bytes, so each has exactly one thing wrong.
    const QByteArray good = readAll(file);

    // A table cut in its second record: the first stays readable.
    writeAll(file, good.left(129 + 141 + 50));
    db.Open();
    // The header still says two, but the count comes from what the file can hold: 50 bytes are no
    // whole record of 141.
    EXPECT_EQ(db.RecordCount(), 1);
    EXPECT_EQ(db.GetFieldData(1), QStringLiteral("1"));
    db.Append(); // and it can grow again from there
    db.SetFieldData(1, QStringLiteral("3"));
    db.Post();
    db.Close();
    db.Open();
    EXPECT_EQ(db.RecordCount(), 2);
    db.Close();

    struct Case {
        const char *what;
        int offset;
        QByteArray bytes;
    };
    // Offset 8 holds the header length and 10 the record length, low byte first: 65535, 48 (a
    // header with one field needs 65), 16 against the 141 its fields need, 4001, and 0.
    const Case cases[] = {
        {"header longer than the file", 8, QByteArray("\xFF\xFF", 2)},
        {"no room for a field", 8, QByteArray("\x30\x00", 2)},
        {"record shorter than its fields", 10, QByteArray("\x10\x00", 2)},
        {"record over the buffer", 10, QByteArray("\xA1\x0F", 2)},
        {"record length zero", 10, QByteArray("\x00\x00", 2)},
    };
    for (const Case &c : cases) {
        QByteArray bad = good;
        bad.replace(c.offset, c.bytes.size(), c.bytes);
        writeAll(file, bad);
        EXPECT_EQ(errorOf([&] { db.Open(); }), QStringLiteral("ReadHeader: Ошибка чтения заголовка файла"))
            << c.what;
        // A header error leaves the file open, unlike a file that was not found, so Close is
        // needed before the next Open.
        EXPECT_TRUE(db.Active()); // the caller closes
        // Without a valid record length nothing may be written.
        EXPECT_EQ(errorOf([&] { db.Append(); }), QStringLiteral("Append: Ошибка сохранения записи"));
        db.Close();
    }
    // Shorter than the 32-byte fixed part of the header.
    writeAll(file, good.left(20));
    EXPECT_EQ(errorOf([&] { db.Open(); }), QStringLiteral("ReadHeader: Ошибка чтения заголовка файла"));
    db.Close();
}

TEST_F(DbfTest, TablesOfTheWindowsProgram)
{
    // Hand-made tables as the Windows program left them: Windows-1251 text, or cp866 when the
    // language byte is 0x26; a 0x0D terminator may end the field list early.
    for (uint8_t language : {uint8_t(0x00), uint8_t(0x26), uint8_t(0xC9)}) {
        // Of the three language bytes tried, 0x26 alone selects cp866; 0x00 and 0xC9 are both read
        // as Windows-1251.
        const bool oem = language == 0x26;
        QByteArray header(32, '\0');
        header[0] = 3;
        header[4] = 1;
        header[8] = char(32 * 3 + 1); // room for two descriptors, one used
        // One deletion mark and the eight bytes of the field.
        header[10] = 9;
        header[29] = char(language);
        QByteArray descriptor(32, '\0');
        descriptor.replace(0, 4, "NAME");
        descriptor[11] = 'C';
        descriptor[16] = 8;
        QByteArray text = oem ? TDBF::Translate("\xCF\xF0\xE8\xE2\xB2\xB3", true) : QByteArray("\xCF\xF0\xE8\xE2\xB2\xB3");
        // The 32 zero bytes after the terminator fill the unused descriptor, which brings the
        // header to the 97 bytes it declares.
        const QByteArray file1 = header + descriptor + QByteArray("\x0D") + QByteArray(32, '\0') + " "
                                 + text + QByteArray(8 - text.size(), ' ') + "\x1A";
        writeAll(file, file1);
        db.SetTableName(file);
        db.Open();
        // Reading stops at the terminator, although the header length leaves room for two fields.
        ASSERT_EQ(db.FieldCount(), 1);
        // cp866 has no Ukrainian І and і, so Translate put the similar Latin letters in their
        // place; Windows-1251 keeps them.
        EXPECT_EQ(db.GetFieldData(1), oem ? QStringLiteral("ПривIi") : QStringLiteral("ПривІі")) << int(language);
        db.Close();
    }
    EXPECT_EQ(TDBF::Translate("", true), QByteArray());
    // These letters exist in both code pages, so translating there and back gives the same bytes.
    EXPECT_EQ(TDBF::Translate(TDBF::Translate("\xC0\xE1\xE2", true), false), QByteArray("\xC0\xE1\xE2"));
}

TEST_F(DbfTest, AFailedPackLeavesTheOldTableReadableAndOpen)
{
    createHistory();
    for (int i = 1; i <= 40; ++i)
        appendRow(QString::number(i), QStringLiteral("p"), QStringLiteral("v"));
    db.GoToRecord(2);
    db.SetDeleteStatus(true);
    db.Close();
    // 40 records make 129 + 40 × 141 + 1 = 5770 bytes; the packed copy with 39 would still need
    // 5629, far over the limit of 2000.
    const QByteArray before = readAll(file);

    // The disk fills up while the packed table is written beside the old one.
    const int code = fmt_test::runWithFileSizeLimit(2000, [&] {
        // This runs in a child process, so the outcome is reported by exit code: 1 if packing
        // succeeded, 2 for an unexpected message, 3 if the old table is no longer usable, 0 if all
        // is well.
        TDBF t;
        t.SetTableName(file);
        t.Open();
        try {
            t.PackTable();
            return 1;
        } catch (const ED &e) {
            // The cause is the system's.
            if (e.Message() != QStringLiteral("RewriteTable: Ошибка при перезаписи файла: ") +
                                   QString::fromLocal8Bit(strerror(EFBIG)))
                return 2;
        }
        // Still open on the old table.
        t.GoToRecord(40);
        // The count still includes the marked record, as nothing was packed.
        return t.RecordCount() == 40 && t.GetFieldData(1) == QStringLiteral("40") ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("history.dbf")});
}

// Packing or emptying a table that another opener has open (shared) would replace the file under it,
// and what it writes next would go to the old file and vanish. Both refuse while it is open elsewhere,
// keep this opener's lock, and work once the other has closed.
TEST_F(DbfTest, PackAndEmptyRefuseWhileAnotherOpenerHasTheTable)
{
    // The same story for packing and for emptying; they differ in the error's prefix and in what
    // remains at the end.
    for (const bool empty : {false, true}) {
        createHistory();
        for (int i = 1; i <= 3; ++i)
            appendRow(QString::number(i), "p", "v");
        db.GoToRecord(2);
        db.SetDeleteStatus(true);

        TDBF other;
        other.SetTableName(file);
        other.Open();
        const QString error = errorOf([&] { empty ? db.EmptyTable() : db.PackTable(); });
        EXPECT_TRUE(error.startsWith(empty ? "EmptyTable: " : "PackTable: ")) << error.toStdString();
        EXPECT_TRUE(error.contains("открыт другой программой")) << error.toStdString();
        // This record must reach the file that everyone sees. Had the table been replaced under
        // this opener, it would go to the old one.
        other.Append();
        other.SetFieldData(1, "late");
        other.Post();
        other.Close();

        TDBF reader;
        reader.SetTableName(file);
        reader.SetExclusive(true);
        // The other opener has closed, so only db's own lock can refuse the exclusive open here.
        EXPECT_EQ(errorOf([&] { reader.Open(); }).contains("монопольном"), true) << "the refusing opener lost its lock";
        db.Close();
        reader.Open();
        // The three first records and the late one; the mark on record 2 does not lower the count.
        EXPECT_EQ(reader.RecordCount(), 4) << "a record of the other opener vanished";
        reader.Last();
        EXPECT_EQ(reader.GetFieldData(1), "late");
        // The reader holds the table exclusively, so it must close before db can open it again.
        reader.Close();

        db.Open();
        empty ? db.EmptyTable() : db.PackTable();
        // Packing drops the marked record 2 of the four, emptying drops them all.
        EXPECT_EQ(db.RecordCount(), empty ? 0 : 3);
        db.Close();
        QFile::remove(file);
    }
}
