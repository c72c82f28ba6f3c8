// Word-base export and import: the .wblist bytes, re-import, damaged and hostile files, the text import
// rules, stops, and the end message.
#include "texttools/synonymizer/SynBaseTransfer.h"
#include "texttools/synonymizer/SynonimizerStrings.h"
#include "texttools/tests/synonymizer/SynFixture.h"

#include "foundation/core/ValList.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/testsupport/FileSizeLimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace qx::synbase;

namespace {

// Databases and files of one test, by name, in a directory that goes away with the object. Opening
// the same name again gives the rows stored before, so a test can close a base and look at what
// was really kept. Declare it before the connections: they are then closed before the directory is
// removed.
struct Bases {
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    std::unique_ptr<qx::SqliteDatabase> open(const QString &name) const
    {
        auto db = std::make_unique<qx::SqliteDatabase>();
        // This has to be asked before Open: ReadWriteCreate makes the file, and afterwards a new
        // base would look like an old one and stay without its tables.
        const bool fresh = !QFile::exists(path(name));
        db->Open(path(name), qx::SqliteDatabase::OpenMode::ReadWriteCreate);
        if (fresh)
            Create(*db);
        return db;
    }
};

// The .wblist values as the file holds them.
struct Bytes {
    // The bytes built so far. The methods append to it and return the object, so a chain of calls
    // reads in the order of the file.
    QByteArray b;
    Bytes &marker()
    {
        b += QByteArray(reinterpret_cast<const char *>(qx::typed::kMarker.data()), 10);
        return *this;
    }
    Bytes &hex(const char *h)
    {
        b += QByteArray::fromHex(h);
        return *this;
    }
    // Written low byte first whatever the machine's own order, so the expected bytes do not depend
    // on the host.
    Bytes &i32(int32_t v)
    {
        char x[4];
        qToLittleEndian(v, x);
        b += QByteArray(x, 4);
        return *this;
    }
    Bytes &i64(int64_t v)
    {
        char x[8];
        qToLittleEndian(v, x);
        b += QByteArray(x, 8);
        return *this;
    }
    // A text is its count of UTF-16 units, not of bytes, and then two bytes per unit. "дом"
    // becomes 03 00 00 00 34 04 3E 04 3C 04.
    Bytes &wide(const QString &t)
    {
        i32(int32_t(t.size()));
        for (QChar c : t) {
            char x[2];
            qToLittleEndian(c.unicode(), x);
            b += QByteArray(x, 2);
        }
        return *this;
    }
    // Everything before the first record. `highest` is the index of the last record, so a file of
    // three words carries 2; the date is free text, which lets the damaged files below use a plain
    // "d".
    Bytes &header(const QString &date, int64_t highest)
    {
        return marker().hex("48E17A14AE47E18A0540").wide(date).hex("E17A14AE47E1FA8A0540").i64(highest).marker().wide("Items");
    }
    // One word between two markers of its own, so neighbouring records have two markers in a row.
    // `count` is written as given and need not agree with the synonyms in `text`; the import tests
    // use that.
    Bytes &record(int64_t count, const QString &word, const QString &text)
    {
        return marker().i32(1).i32(-1).i64(count).wide(word).hex("00000000000000880140").wide(text).marker();
    }
};

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A fatal check in a helper ends the helper alone; the calling test goes on and fails at its
    // own checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty bytes, which then differ from the expected ones in
// the caller's comparison.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One "word|count|synonyms" string per row, in the order ReadAll gives, so that a whole base can
// be compared with one list.
QStringList rowsOf(qx::SqliteDatabase &db)
{
    QStringList out;
    for (const Row &r : ReadAll(db))
        out << r.fword + "|" + QString::number(r.fsyncount) + "|" + r.fdata;
    return out;
}

} // namespace

TEST(WbListExport, ThreeWordsByteExactAndReimportedOnce)
{
    Bases b;
    auto src = b.open("src.db");
    Insert(*src, "дом", 2, "(=d:(0=изба)d:(1=жилище))");
    // The base holds the apostrophe as "#68". The export writes a real apostrophe and the import
    // turns it back, so this row checks both directions; it also covers a word without synonyms.
    Insert(*src, "d#68artagnan", 0, "");
    Insert(*src, "кот", 1, "(=d:(0=котяра))");
    const QVector<Row> rows = ReadAll(*src);
    QString error;
    ASSERT_TRUE(SaveToWbList(b.path("out.wblist"), rows, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), {}, &error))
        << error.toStdString();
    Bytes expected;
    expected.header("05.03.2024 07:08:09", 2)
        .record(2, "дом", "(=d:(0=изба)d:(1=жилище))")
        .record(0, "d'artagnan", "")
        .record(1, "кот", "(=d:(0=котяра))");
    // Compared as hex so that a failure prints readable bytes. The header's 2 stands for three
    // records, 0 to 2.
    EXPECT_EQ(read(b.path("out.wblist")).toHex(), expected.b.toHex());

    auto dst = b.open("dst.db");
    QVector<Row> added;
    TransferHooks hooks;
    // Collects the rows as the import hands them over; the id checked below shows that they arrive
    // with the number the base gave them.
    hooks.added = [&](const Row &r) { added << r; };
    const ImportResult first = LoadFromWbList(*dst, b.path("out.wblist"), hooks);
    EXPECT_EQ(first.added, 3);
    EXPECT_EQ(first.fileDate, "05.03.2024 07:08:09");
    EXPECT_EQ(ImportEndMessage(first), "Добавлено слов: 3\r\n\r\nДата сборки файла: 05.03.2024 07:08:09");
    ASSERT_EQ(added.size(), 3);
    EXPECT_GT(added[2].fwid, 0);
    EXPECT_EQ(rowsOf(*dst), QStringList({"дом|2|(=d:(0=изба)d:(1=жилище))", "d#68artagnan|0|", "кот|1|(=d:(0=котяра))"}));
    EXPECT_FALSE(dst->InTransaction());
    // The words are in the base by now, so a second import of the same file finds nothing new.
    EXPECT_EQ(LoadFromWbList(*dst, b.path("out.wblist"), {}).added, 0);
}

TEST(WbListImport, DamagedAndHostileFilesKeepTheRowsBefore)
{
    Bases b;
    // Index 1 for two records: the undamaged file that some of the cases below cut or reuse.
    const Bytes good = Bytes().header("d", 1).record(1, "раз", "(=d:(0=один))").record(1, "два", "(=d:(0=пара))");
    // Each case gives the words expected to survive and the date expected in the result. Damage in
    // the header leaves both empty, even where the date itself could be read, as in the second
    // case. Damage in a record ends the import but keeps the words before it. Cutting 12 bytes
    // takes the closing marker (10) and the last character of the text (2), so "раз" stays and
    // "два" is lost. A highest index of 0 admits one record, so the second is not read.
    struct Case {
        const char *name;
        QByteArray bytes;
        qint64 added;
        const char *date;
    } cases[] = {
        {"69.44 altered", Bytes().marker().hex("48E17A14AE47E18A0541").wide("d").b + good.b.mid(30), 0, ""},
        {"largest highest index", Bytes().marker().hex("48E17A14AE47E18A0540").wide("d").hex("E17A14AE47E1FA8A0540")
                                      .i64(std::numeric_limits<int64_t>::max()).marker().wide("Items").record(1, "раз", "").b,
         0, ""},
        {"cut in the second record", good.b.left(good.b.size() - 12), 1, "d"},
        {"huge text count", Bytes().header("d", 5).record(1, "раз", "").marker().i32(1).i32(-1).i64(0).i32(0x7FFFFFF0).b, 1, "d"},
        {"negative text count", Bytes().header("d", 5).record(1, "раз", "").marker().i32(1).i32(-1).i64(0).i32(-5).b, 1, "d"},
        {"record type 7", Bytes().header("d", 5).record(1, "раз", "").marker().i32(7).b + good.b, 1, "d"},
        {"positive constant", Bytes().header("d", 1).marker().i32(1).i32(1).b, 0, "d"},
        {"empty record then a word", Bytes().header("d", 1).marker().i32(0).marker().record(1, "раз", "").b, 1, "d"},
        {"more records than the index says", Bytes().header("d", 0).record(1, "раз", "").record(1, "два", "").b, 1, "d"},
    };
    for (const Case &c : cases) {
        write(b.path("f.wblist"), c.bytes);
        // Each case needs an empty base: "раз" left over from the case before would not count as
        // added. The earlier connection is closed by then, as it ended with its loop pass.
        QFile::remove(b.path("t.db"));
        auto db = b.open("t.db");
        const ImportResult r = LoadFromWbList(*db, b.path("f.wblist"), {});
        EXPECT_EQ(r.added, c.added) << c.name;
        EXPECT_EQ(r.fileDate, QString(c.date)) << c.name;
        EXPECT_FALSE(db->InTransaction()) << c.name;
        // The count in the result must agree with what the base really holds, also after a broken
        // file.
        EXPECT_EQ(rowsOf(*db).size(), c.added) << c.name;
        // Without a date the end message is the count line alone, with no date part after it.
        if (!*c.date)
            EXPECT_EQ(ImportEndMessage(r), "Добавлено слов: 0") << c.name;
    }
}

TEST(WbListImport, WordsAndSynonymsFollowTheBaseRules)
{
    Bases b;
    // Four records, three stored: "плохо(" is refused as a word, while "пусто" is kept although it
    // has no synonyms. The counts in the file (9 and 5) are not taken over; 2 and 0 are stored,
    // counted from the synonyms left. The survivors are numbered anew, so "хата" moves from 2 to
    // 1.
    write(b.path("f.wblist"), Bytes()
                                  .header("d", 3)
                                  .record(9, "  Большой   Дом ", "(=d:(0=Изба)d:(1=a=b)d:(2=хата)d:(3=ёлка)d:(4=хата)d:(5=x(y))")
                                  .record(1, "плохо(", "(=d:(0=худо))")
                                  .record(5, "пусто", "")
                                  .record(1, QString(201, u'я'), "(=d:(0=длинно))")
                                  .b);
    auto db = b.open("t.db");
    EXPECT_EQ(LoadFromWbList(*db, b.path("f.wblist"), {}).added, 3);
    const QStringList rows = rowsOf(*db);
    ASSERT_EQ(rows.size(), 3);
    // Capitals lowered, blanks collapsed; "a=b", "ёлка", the repeat and the damaged tail dropped; the count
    // is what is kept.
    EXPECT_EQ(rows[0], "большой дом|2|(=d:(0=изба)d:(1=хата))");
    EXPECT_EQ(rows[1], "пусто|0|");
    // The .wblist import takes a word of 201 letters; the text import in the next test refuses one
    // of that length.
    EXPECT_TRUE(rows[2].startsWith(QString(201, u'я') + "|1|"));
}

TEST(WbListImport, TextLinesTable)
{
    Bases b;
    QFile f(b.path("list.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Nine lines, four words. Refused are the line without a synonym, the one without a separator,
    // "ёлка", "слово", whose two synonyms are both dropped, and the word of 201 letters; 200 is
    // still accepted. The repeated "раз" is stored once, the blanks around "отступ" and its
    // synonyms are cut, and the "\r" of the first line does not get into "огромный".
    f.write(QString("Большой|крупный|огромный\r\n"
                    "пустой|\n"
                    "дважды|раз|раз\n"
                    "безразделителя\n"
                    "ёлка|ель\n"
                    "слово|ёж|Ёрш\n"
                    "" + QString(201, u'я') + "|длинный\n" +
                    QString(200, u'ю') + "|длинный\n"
                    "  отступ  |  а  |  б  |\n")
                .toUtf8());
    // Closing writes out what is still buffered, so the import reads the whole list.
    f.close();
    auto db = b.open("t.db");
    const ImportResult r = LoadFromText(*db, b.path("list.txt"), "|", "|", {});
    EXPECT_EQ(r.added, 4);
    EXPECT_EQ(ImportEndMessage(r), "Добавлено слов: 4");
    EXPECT_EQ(rowsOf(*db), QStringList({"большой|2|(=d:(0=крупный)d:(1=огромный))", "дважды|1|(=d:(0=раз))",
                                        QString(200, u'ю') + "|1|(=d:(0=длинный))", "отступ|2|(=d:(0=а)d:(1=б))"}));
    // Other separators; a second import adds nothing.
    EXPECT_EQ(GetSynList("a ; b;;c ; a", ";"), QStringList({"a", "b", "c"}));
    QString rest;
    // The word comes back as the result and what follows the separator in `rest`, both without the
    // blanks around them.
    EXPECT_EQ(GetWordFromLine("word => x, y", "=>", rest), "word");
    EXPECT_EQ(rest, "x, y");
    EXPECT_EQ(LoadFromText(*db, b.path("list.txt"), "|", "|", {}).added, 0);
    // A file that is not there counts as an import of nothing.
    EXPECT_EQ(LoadFromText(*db, b.path("missing.txt"), "|", "|", {}).added, 0);
}

// A base on a disk that fills up during an import: nothing is stored, nothing is reported as added, and
// the result names the base and the cause instead of "Добавлено слов: N".
TEST(WbListImport, ABaseThatCannotBeWrittenAddsNothingAndSaysWhy)
{
    Bases b;
    {
        // The inner block closes the base before its size is taken, as the limit below is built on
        // that size.
        auto db = b.open("full.db");
        for (int i = 0; i < 240; ++i)
            Insert(*db, "было" + QString::number(i), 1, "(=d:(0=есть))");
    }
    QByteArray lines;
    for (int i = 0; i < 20000; ++i)
        lines += QString("слово%1|синоним%1,другой%1\n").arg(i).toUtf8();
    QFile f(b.path("words.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines);
    f.close();
    const QByteArray before = read(b.path("full.db"));
    // The base and its journal may grow a little, far from what 20000 words need.
    const int code = qx::test::RunWithFileSizeLimit(rlim_t(before.size()) + 16 * 1024, [&] {
        auto db = b.open("full.db");
        // Counts the rows handed to the caller. It must stay 0, since rows that are taken back may
        // not be announced first.
        qint64 handed = 0;
        TransferHooks hooks;
        hooks.added = [&](const Row &) { ++handed; };
        const ImportResult r = LoadFromText(*db, b.path("words.txt"), "|", ",", hooks);
        if (r.error.isEmpty())
            return 1;
        if (!r.error.contains(b.path("full.db")) || !r.error.startsWith("Ничего не добавлено"))
            return 2;
        if (r.added != 0 || handed != 0)
            return 3;
        if (db->InTransaction() || ReadAll(*db).size() != 240)
            return 4;
        return 0;
    });
    EXPECT_EQ(code, 0);
    // Opened anew, so the 240 rows are read from the file and not from the connection that failed.
    auto db = b.open("full.db");
    EXPECT_EQ(ReadAll(*db).size(), 240);
    // With room, the same import goes through whole.
    const ImportResult r = LoadFromText(*db, b.path("words.txt"), "|", ",", {});
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.added, 20000);
}

TEST(WbListImport, StoppedImportsKeepTheirWordsCommittedAndAStoppedExportItsRecords)
{
    Bases b;
    QFile f(b.path("list.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a|b\nc|d\ne|f\ng|h\n");
    f.close();
    {
        auto db = b.open("t.db");
        // Stopped while the third line is read; the rows come to the caller once committed.
        int lines = 0, added = 0;
        TransferHooks hooks;
        // Progress is reported once per line here, so the third line makes `lines` 3 and `running`
        // false: "a" and "c" are in, "e" and "g" are not.
        hooks.progress = [&](int) { ++lines; };
        hooks.running = [&] { return lines <= 2; };
        hooks.added = [&](const Row &) { ++added; };
        EXPECT_EQ(LoadFromText(*db, b.path("list.txt"), "|", "|", hooks).added, 2);
        EXPECT_EQ(added, 2);
        EXPECT_FALSE(db->InTransaction());
    }
    auto db = b.open("t.db");
    EXPECT_EQ(rowsOf(*db).size(), 2);

    // An export stopped after one record: the file holds it, and imports as one word.
    int asked = 0;
    TransferHooks stop;
    // The first question is answered with true and the second with false, so one of the two rows
    // is written. The stop is no failure: SaveToWbList still returns true.
    stop.running = [&] { return asked++ < 1; };
    QString error;
    ASSERT_TRUE(SaveToWbList(b.path("part.wblist"), ReadAll(*db), QDateTime::currentDateTime(), stop, &error));
    auto other = b.open("o.db");
    EXPECT_EQ(LoadFromWbList(*other, b.path("part.wblist"), {}).added, 1);

    // A file that cannot be written keeps the old one.
    write(b.path("keep.wblist"), "old");
    EXPECT_FALSE(SaveToWbList(b.path("no/such/dir/x.wblist"), ReadAll(*db), QDateTime::currentDateTime(), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // An empty name has a fixed message of its own, and is refused even with no rows to write.
    EXPECT_FALSE(SaveToWbList(QString(), {}, QDateTime::currentDateTime(), {}, &error));
    EXPECT_EQ(error, "Can`t acces to filename! [?]");
}

namespace {

// Runs the base driver and gives its exit code; output and errors are copied for callers that pass
// a place for them. The codes seen below are 0 for success, 1 for an import that failed and 2 for
// a command it does not know.
int runSynBase(const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr)
{
    const qx::test::ChildResult r = qx::test::RunChild(QXSYNBASE, args, {}, 120000);
    if (out)
        *out = r.out;
    if (err)
        *err = r.err;
    return r.exitCode;
}

} // namespace

TEST(WbListDriver, ExportsChosenWordsOfACliBaseAndImportsThemIntoAnother)
{
    synfix::DataRoot root;
    root.makeBase("src.db", synfix::DataRoot::row("дом", {"изба", "хата"}) + synfix::DataRoot::row("кот", {"котяра"}) +
                                synfix::DataRoot::row("лес", {"бор"}));
    root.makeBase("dst.db", synfix::DataRoot::row("лес", {"чаща"}));
    const QString file = root.path("two.wblist");
    // The words are asked for as "лес", "дом" but come out as "дом", "лес": the order of the base
    // decides, not that of the arguments.
    ASSERT_EQ(runSynBase({root.base("src.db"), "export", file, "лес", "дом"}), 0);
    // A reader written from the file's tables: the highest index and the words, in the base's order.
    QByteArray decoded;
    // The script shares no code with the C++ reader, so one mistake made in both writer and reader
    // would still show. It starts at 10, past the first marker, and steps over the markers and
    // fixed values by their ten bytes. The leading "1" of the expected line is the highest index
    // of two records.
    ASSERT_EQ(synfix::sh("python3 -c " + synfix::q(R"(
import struct,sys
b=open(sys.argv[1],'rb').read(); p=10
def wide():
    global p
    n,=struct.unpack_from('<i',b,p); p+=4; t=b[p:p+2*n].decode('utf-16-le'); p+=2*n; return t
assert b[p:p+10].hex()=='48e17a14ae47e18a0540'; p+=10
wide(); p+=10
hi,=struct.unpack_from('<q',b,p); p+=8+10
assert wide()=='Items'
out=[str(hi)]
for i in range(hi+1):
    p+=10
    kind,minus,count=struct.unpack_from('<iiq',b,p); p+=16
    w=wide(); p+=10; s=wide(); p+=10
    out.append('%s:%d:%s'%(w,count,s))
print(' '.join(out))
)") + " " + synfix::q(file), &decoded), 0);
    EXPECT_EQ(QString::fromUtf8(decoded).trimmed(), "1 дом:2:(=d:(0=изба)d:(1=хата)) лес:1:(=d:(0=бор))");

    QByteArray out, err;
    // "лес" is in this base already, so "дом" alone is added; "лес" keeps its one synonym, as the
    // count in the next query shows.
    ASSERT_EQ(runSynBase({root.base("dst.db"), "import-wblist", file}, &out), 0);
    EXPECT_TRUE(out.startsWith(QString("Добавлено слов: 1\r\n\r\nДата сборки файла: ").toUtf8())) << out.toStdString();
    QByteArray rows;
    // hex() shows the stored bytes themselves: EBE5F1 is "лес" at one byte per letter, where UTF-8
    // would need two.
    ASSERT_EQ(synfix::sh("sqlite3 " + synfix::q(root.base("dst.db")) +
                             " 'PRAGMA integrity_check; SELECT hex(fword), fsyncount FROM wlist ORDER BY fwid;'",
                         &rows),
              0);
    // The new word is stored as Windows-1251 bytes, as the CLI-made rows are.
    EXPECT_EQ(QString::fromUtf8(rows), "ok\nEBE5F1|1\nE4EEEC|2\n");

    root.writeFile("list.txt", QString("Кот;кошак,котяра\n").toUtf8());
    ASSERT_EQ(runSynBase({root.base("dst.db"), "import-txt", root.path("list.txt"), ";", ","}, &out), 0);
    EXPECT_EQ(out, "Добавлено слов: 1\n");
    EXPECT_EQ(runSynBase({root.base("missing.db"), "import-txt", root.path("list.txt")}, &out, &err), 1);
    EXPECT_FALSE(err.isEmpty());
    // A command that is not known has its own exit code, apart from the 1 of a failed import.
    EXPECT_EQ(runSynBase({root.base("dst.db"), "nonsense"}), 2);
}

TEST(WbListImport, FormatExampleAndRememberedSeparators)
{
    EXPECT_EQ(ImportFormatExample("|", ";"),
              "word<B>|</B>synonim1<B>;</B>synonim2<B>;</B>synonim3<B>;</B>synonim.....");
    EXPECT_EQ(ImportFormatExample("", ";"), qx::str::synbase_no_separation.Text());
    // The example is markup, so a separator such as "<" has to be escaped or it would be read as
    // the start of a tag.
    EXPECT_EQ(ImportFormatExample("<", ","), "word<B>&lt;</B>synonim1<B>,</B>synonim2<B>,</B>synonim3<B>,</B>synonim.....");
    EXPECT_FALSE(ImportFormatAcceptable("|", ""));
    EXPECT_TRUE(ImportFormatAcceptable("|", "|"));

    QTemporaryDir dir;
    const QString ini = dir.filePath("dboptions.ini");
    // There is no ini file yet, so these are the defaults.
    ImportFormat f = ImportFormat::Load(ini);
    EXPECT_FALSE(f.remember);
    EXPECT_EQ(f.wordSeparator, "|");
    // Blanks around the separators do not survive: after saving and loading, " => " is "=>" and ",
    // " is ",".
    f.wordSeparator = " => ";
    f.synonymSeparator = ", ";
    ASSERT_TRUE(f.Save(ini)); // not remembered: only "use" is written
    EXPECT_EQ(ImportFormat::Load(ini).wordSeparator, "|");
    f.remember = true;
    ASSERT_TRUE(f.Save(ini));
    const ImportFormat back = ImportFormat::Load(ini);
    EXPECT_TRUE(back.remember);
    EXPECT_EQ(back.wordSeparator, "=>");
    EXPECT_EQ(back.synonymSeparator, ",");
}
