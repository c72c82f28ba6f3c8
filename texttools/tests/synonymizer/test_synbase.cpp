/*
 * Checks the synonym base from the bytes in its file up to the object that manages several bases.
 * A word is normalised, SQL-encoded and stored; its synonyms are packed into one text, which
 * SynonymsFromData and SynonymChoices must read back alike. The later tests drive TSynonimizer,
 * which reads its list of bases and its black list from files under projects/synlib, so they write
 * those files first and then load. They also fix what happens when such a file is cut short,
 * unreadable or cannot be written.
 */
#include "SynFixture.h"

#include "foundation/helpers/SqlText.h"
#include "foundation/text/ValListText.h"

using namespace synfix;
namespace sb = qx::synbase;
using Mode = qx::SqliteDatabase::OpenMode;

// Follows one base through creation, writing, reading by another program and an abandoned
// transaction. The connection is closed before the command-line tool opens the file and reopened
// afterwards.
TEST(SynBaseFile, CreateStatementsAndOperationsKeepCp1251Bytes)
{
    DataRoot root;
    qx::SqliteDatabase db;
    db.Open(root.base("new.db"), Mode::ReadWriteCreate);
    sb::Create(db);
    EXPECT_TRUE(sb::IsSynonymBase(db));
    EXPECT_EQ(sb::Count(db), "0");

    db.BeginTransaction();
    // Order matters: normalising trims and lower-cases while the apostrophe is still a word
    // character, and encoding then turns it into #68. Find expects the encoded form too.
    const QString word = qx::EncodeToSQL(sb::NormaliseWord("  Д'Артаньян  "));
    EXPECT_EQ(word, "д#68артаньян");
    const qint64 id = sb::Insert(db, word, 0, QString());
    const qint64 other = sb::Insert(db, "кот", 2, qx::EncodeToSQL(sb::SynonymsToText({"кошак", "ко'тик"})));
    db.Commit();
    EXPECT_EQ(sb::Find(db, word), id);
    EXPECT_EQ(sb::Find(db, "нет"), std::nullopt);
    // The first word went in with a count of 0 and no data; the update fills in both on the same
    // row, so the count of rows stays 2.
    sb::UpdateSynonyms(db, id, 1, qx::EncodeToSQL(sb::SynonymsToText({"мушкетёр"})));
    EXPECT_EQ(sb::Count(db), "2");

    const QVector<sb::Row> rows = sb::ReadAll(db);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].fword, "д#68артаньян");
    EXPECT_EQ(rows[1].fdata, "(=d:(0=кошак)d:(1=ко#68тик))");
    // Encoded marks are decoded on reading: the stored ко#68тик comes back as ко'тик. The caller
    // owns the returned list, and each item's key is its number in the text.
    std::unique_ptr<TValList> syns(sb::SynonymsFromData(rows[1].fdata));
    ASSERT_EQ(syns->GetCount(), 2);
    EXPECT_EQ(syns->GetVal(1)->AsString(), "ко'тик");
    EXPECT_EQ(syns->GetVal(1)->Key, "1");
    db.Close();

    QByteArray out;
    // Needs the sqlite3 program on the machine. Reading with an outside tool shows the bytes as
    // they lie in the file: three for "кот", where UTF-8 would take six. The schema must also
    // match the two create constants character for character.
    ASSERT_EQ(sh("sqlite3 " + q(root.base("new.db")) + " .schema 'PRAGMA integrity_check' "
                 "'SELECT hex(fword) FROM wlist WHERE fwid = " + QString::number(other) + "'", &out), 0);
    EXPECT_EQ(QString::fromUtf8(out),
              QString(sb::kCreateTable) + ";\n" + sb::kCreateIndex + "\nok\nEAEEF2\n"); // "кот" in Windows-1251

    db.Open(root.base("new.db"), Mode::ReadWrite);
    db.BeginTransaction();
    sb::Delete(db, id);
    sb::DeleteAll(db);
    // Both deletes ran inside the open transaction, so closing without Commit must bring back the
    // two rows counted below.
    db.Close(); // not committed: rolled back
    db.Open(root.base("new.db"), Mode::ReadWrite);
    EXPECT_EQ(sb::Count(db), "2");
}

// Row order decides, not key order: "кошки" is the first key, yet the answer comes from a "кошка"
// row that stands earlier in the table. The very first row is passed over, although its text names
// зверь, because it was made with a count of 0.
TEST(SynBaseFile, LookupTakesTheFirstRowWithSynonymsAndAcceptsUtf8Bases)
{
    DataRoot root;
    root.makeBase("ru_sdb.db", DataRoot::row("кошка", {"зверь"}, 0) + DataRoot::row("кошка", {"кот"}) +
                                   DataRoot::row("кошки", {"коты"}));
    qx::SqliteDatabase db;
    db.Open(root.base(), Mode::ReadOnly);
    EXPECT_EQ(sb::LookupSynonyms(db, {"кошки", "кошка"}).value_or("none"), "(=d:(0=кот))");
    // A key with a quote and SQL in it is compared as plain text and matches no row; the table is
    // still recognised afterwards.
    EXPECT_EQ(sb::LookupSynonyms(db, {"x'); DROP TABLE wlist; --"}).value_or("none"), "none");
    EXPECT_TRUE(sb::IsSynonymBase(db));

    // A base whose text is UTF-8 (made elsewhere) is found through the key's UTF-8 form.
    qx::SqliteDatabase u;
    u.Open(root.base("utf.db"), Mode::ReadWriteCreate);
    sb::Create(u);
    // The values are bound as ready UTF-8 bytes instead of going through Insert, which would store
    // them in Windows-1251.
    u.Exec("INSERT INTO wlist (fword, fsyncount, fdata) VALUES (?1, 1, ?2)",
           {QString("ёж").toUtf8(), QString("(=d:(0=колючий))").toUtf8()});
    EXPECT_EQ(sb::LookupSynonyms(u, {"ёж"}).value_or("none"), "(=d:(0=колючий))");
}

// Both normalisers trim and collapse blanks, one to lower case and the other to upper, and give an
// empty string as soon as one character is not allowed. They do not drop the bad character: "a(b"
// becomes "", not "ab".
TEST(SynBaseRules, WordsBlackListWordsAndSynonymTexts)
{
    struct { const char *in, *out; } words[] = {
        {"  Быстрый   Бег ", "быстрый бег"}, {"don't-stop_1", "don't-stop_1"}, {"ёлка", ""},
        {"a(b", ""}, {"a=b", ""}, {"", ""}, {"КОТ", "кот"}, {"über", ""},
    };
    for (const auto &c : words)
        EXPECT_EQ(sb::NormaliseWord(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    struct { const char *in, *out; } black[] = {
        {" очень  плохо\r\n", "ОЧЕНЬ ПЛОХО"}, {"d'Art", "D'ART"}, {"ёж", ""}, {"a.b", ""},
    };
    for (const auto &c : black)
        EXPECT_EQ(sb::NormaliseBlackListWord(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(sb::SynonymsToText({"скорый", "быстрый"}), "(=d:(0=скорый)d:(1=быстрый))");
    EXPECT_EQ(sb::SynonymsToText({}), "(=)");
    // A text cut off in the middle still yields the synonyms read up to there, and one that is no
    // list at all yields an empty list, not a null pointer.
    std::unique_ptr<TValList> partial(sb::SynonymsFromData("(=d:(0=а)d:(1=б"));
    EXPECT_GE(partial->GetCount(), 1);
    EXPECT_EQ(partial->GetVal(0)->AsString(), "а");
    std::unique_ptr<TValList> none(sb::SynonymsFromData("garbage"));
    EXPECT_EQ(none->GetCount(), 0);

    // The one-text form of a word's synonyms reads what the value list reads.
    const char *stored[] = {"(=d:(0=кошак)d:(1=ко#68тик))", "(=d:(0=а)d:(1=б", "garbage", "(=)", "",
                            "(=d:(0=a)d:(0=b)d:(1=c))", "(=d:(0=)d:(1=x))",
                            // around the plain form: blanks, keys, brackets, comments and tails
                            " \r\n(=d:(0= a b )d:(1=c))\r\n", "(x=d:(0=a))", "( = d:(0=a) )", "(=d:(0=a) d:(1=b))",
                            "(=d:(1=a)d:(0=b))", "(=d:(00=a)d:(01=b))", "(=d:( 0=a))", "(=d:(0 =a))",
                            "(=d:(0=a(b))d:(1=c))", "(=d:(0=(*x*)a))", "(=d:(0={c}a))", "(=d:(0=a//b))",
                            "(=d:(0=a=b))", "(=d:(0=\"a\")d:(1='b'))",
                            "(=d:(0=a)d:(1=b)) tail", "(=d:(0=a)dd:(1=b))", "(=d:(0=a)d:(1=b)x)", "(=d:(0=a)",
                            "=d:(0=a)d:(1=b)", "(d:(0=a))", "(=d:(0=a\tb)d:(1=c)\t)", "(=d:(0=a)d:(2=b))"};
    for (const char *text : stored) {
        // SynonymsFromData is the reference here and expected is taken from it, so these odd texts
        // are held to agreement between the two readers and not to fixed results. A change to one
        // reader has to be matched in the other.
        std::unique_ptr<TValList> list(sb::SynonymsFromData(QString::fromUtf8(text)));
        QStringList expected;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            expected << list->GetVal(i)->AsString();
        const sb::SynonymChoices choices(QString::fromUtf8(text));
        EXPECT_EQ(choices.All(), expected) << text;
        EXPECT_EQ(choices.Count(), expected.size()) << text;
        EXPECT_FALSE(choices.HasClasses()) << text;
    }

    // Word classes after a synonym's number: readers of the synonyms alone read them as before.
    const QString tagged = sb::SynonymsToText({"врач", "чинить", "лекарь"}, {{"noun"}, {"noun", "verb"}, {}});
    // Classes follow the number, each after a dot, so "чинить" at index 1 is written as
    // 1.noun.verb. A synonym with an empty class list keeps the bare number, the same as in texts
    // without classes.
    EXPECT_EQ(tagged, "(=d:(0.noun=врач)d:(1.noun.verb=чинить)d:(2=лекарь))");
    std::unique_ptr<TValList> plain(sb::SynonymsFromData(qx::EncodeToSQL(tagged)));
    ASSERT_EQ(plain->GetCount(), 3);
    EXPECT_EQ(plain->GetVal(1)->AsString(), "чинить");
    const sb::SynonymChoices choices(qx::EncodeToSQL(tagged));
    EXPECT_EQ(choices.All(), QStringList({"врач", "чинить", "лекарь"}));
    EXPECT_TRUE(choices.HasClasses());
    EXPECT_EQ(choices.ClassesAt(0), QStringList({"noun"}));
    EXPECT_EQ(choices.ClassesAt(1), QStringList({"noun", "verb"}));
    EXPECT_EQ(choices.ClassesAt(2), QStringList());
    // Index 3 is past the three synonyms and gives an empty list, the same answer as for a synonym
    // without classes.
    EXPECT_EQ(choices.ClassesAt(3), QStringList());
}

// Goes through the states of the base list in turn: no file, a file with usable and unusable
// entries, a change of the current base, a save, and damaged files. The steps build on each other,
// since one TSynonimizer is reloaded throughout.
TEST(SynBaseList, DefaultEntryFirstActiveBaseAndCurrentChoice)
{
    DataRoot root;
    qx::synonymizer::ReplacedWordList replaced;
    TSynonimizer syn(&replaced);
    ASSERT_EQ(syn.BaseList()->GetCount(), 1);
    TValList *general = syn.BaseList()->GetList("ru_sdb.db");
    ASSERT_TRUE(general);
    EXPECT_EQ(general->GetVal("name")->AsString(), "General");
    EXPECT_FALSE(QFile::exists(syn.BaseListPath())); // written only at the first save
    EXPECT_EQ(syn.GetFirstDataBaseToLoad(), "ru_sdb.db"); // missing, still the main file
    // Shown in the program's language, stored as it was; another base that happens to be called
    // "General" keeps its name.
    EXPECT_EQ(syn.CurrentBaseTitle, "Общая");
    EXPECT_EQ(TSynonimizer::ShownBaseName("ru_sdb.db", "General"), "Общая");
    EXPECT_EQ(TSynonimizer::ShownBaseName("ru_sdb.db", "Моя"), "Моя");
    EXPECT_EQ(TSynonimizer::ShownBaseName("other.db", "General"), "General");

    // A list with an active entry whose file is gone, an unsafe key and two real bases.
    root.makeBase("second.db", "");
    root.makeBase("third.db", "");
    root.writeFile("projects/synlib/baselist.bin",
                   "(=a:(gone.db=d:(name=Gone)d:(active=1))a:(../../x.db=d:(name=Evil)d:(active=1))"
                   "a:(second.db=d:(name=База #2)d:(active=1))a:(third.db=d:(name=Third)d:(active=0)))");
    syn.LoadDataBasesList();
    // Loading replaces the default entry with the four from the file. Unusable entries stay in the
    // list and are only passed over when a base is chosen.
    EXPECT_EQ(syn.BaseList()->GetCount(), 4);
    // gone.db comes first and is active but has no file, and ../../x.db gets no path, so second.db
    // is the first active entry that can be opened.
    EXPECT_EQ(syn.GetFirstDataBaseToLoad(), "second.db");
    EXPECT_EQ(syn.CurrentBaseTitle, "База #2");
    EXPECT_TRUE(syn.BaseFilePath("../../x.db").isEmpty());

    syn.SetNewCurrentDataBase("second.db"); // the current one: nothing changes
    EXPECT_EQ(syn.BaseList()->GetList("second.db")->GetVal("active")->AsString(), "1");
    // Neither key leads to a base that can be opened, so both calls leave the current base as it
    // is.
    syn.SetNewCurrentDataBase("../../x.db");
    syn.SetNewCurrentDataBase("gone.db");
    EXPECT_EQ(syn.CurrentBaseFile, "second.db");
    syn.SetNewCurrentDataBase("third.db");
    EXPECT_EQ(syn.CurrentBaseFile, "third.db");
    // Switching leaves a single active entry. The flags of the two unusable entries are cleared
    // too, so they cannot be picked as the first active base at the next load.
    for (const char *key : {"gone.db", "../../x.db", "second.db"})
        EXPECT_EQ(syn.BaseList()->GetList(key)->GetVal("active")->AsString(), "0") << key;
    EXPECT_EQ(syn.BaseList()->GetList("third.db")->GetVal("active")->AsString(), "1");

    syn.SaveDataBasesList();
    QFile f(syn.BaseListPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("(=a:(gone.db=d:(name=Gone)d:(active=0))"));

    // A damaged list keeps what was read; one with nothing readable gives the default entry.
    root.writeFile("projects/synlib/baselist.bin", "(=a:(one.db=d:(name=One)d:(active=1))a:(two.db=d:(na");
    syn.LoadDataBasesList();
    EXPECT_TRUE(syn.BaseList()->GetList("one.db"));
    root.writeFile("projects/synlib/baselist.bin", "\x01\x02garbage");
    syn.LoadDataBasesList();
    ASSERT_EQ(syn.BaseList()->GetCount(), 1);
    EXPECT_TRUE(syn.BaseList()->GetList("ru_sdb.db"));
}

TEST(SynBaseList, BlackListSaveKeepsModifiedFlagOnFailure)
{
    DataRoot root;
    root.makeBase("ru_sdb.db", "");
    root.writeFile("projects/synlib/blacklist.inc", "(=d:(ПЛОХО=1))");
    qx::synonymizer::ReplacedWordList replaced;
    TSynonimizer syn(&replaced);
    // The empty factory has to be set before InitializeProject, so that reaching state 2 does not
    // depend on a morphology.
    syn.SetMorphologyFactory({});
    syn.InitializeProject();
    ASSERT_EQ(syn.InitState(), 2) << syn.InitError().toStdString();
    ASSERT_TRUE(syn.BlackList()->ValExists("ПЛОХО"));
    // GetZVal adds the missing entry. Modified is then set by hand, and a successful save must
    // clear it.
    syn.BlackList()->GetZVal("ОЧЕНЬ ПЛОХО")->SetData(int32_t(1));
    syn.BlackList()->Modified = true;
    syn.SaveBlackList();
    EXPECT_FALSE(syn.BlackList()->Modified);
    QFile f(syn.BlackListPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "(=d:(ПЛОХО=1)d:(ОЧЕНЬ ПЛОХО=1))");
    f.close();

    // The folder becomes unwritable (a file stands where the list goes): the flag stays.
    QFile::remove(syn.BlackListPath());
    // A directory now stands at the list's own path, so opening it as a file for writing fails
    // whatever rights the account has. Keeping Modified set means that a later save still knows
    // there is something to write.
    QDir().mkpath(syn.BlackListPath());
    syn.BlackList()->Modified = true;
    EXPECT_ANY_THROW(syn.SaveBlackList());
    EXPECT_TRUE(syn.BlackList()->Modified);
}
