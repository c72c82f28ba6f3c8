// The base list's rules and commands over a data root with real base files.
#include "SynFixture.h"

#include "foundation/core/ValList.h"
#include "foundation/text/ValListText.h"
#include "texttools/synonymizer/DictDownloadStrings.h"
#include "texttools/synonymizer/SynBaseList.h"

using namespace qx::synbaselist;
using synfix::DataRoot;

namespace {

// Gives the saved list as raw bytes, so that it can be compared with its exact text. A file that
// can't be opened yields "<missing>", so a failed comparison names the cause.
QByteArray baseListFile(const DataRoot &root)
{
    QFile f(root.path("projects/synlib/baselist.bin"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Each row pairs a key with what CheckBase must report; wherever it sets an error, the count is
// "0".
TEST(SynBaseListCheck, CountsOrTellsWhyABaseCannotBeUsed)
{
    DataRoot root;
    // Two words with three synonyms between them: the expected count of "2" is that of the words.
    root.makeBaseInProcess("ru_sdb.db", {{"кот", {"пёс"}}, {"дом", {"изба", "хата"}}});
    root.writeFile("projects/synlib/base/page.db", "<html>not found</html>");
    {
        // The inner scope ends both connections before the engine looks at the files.
        qx::SqliteDatabase db;
        db.Open(root.base("other.db"), qx::SqliteDatabase::OpenMode::ReadWriteCreate);
        db.Exec("CREATE TABLE other (a)");
        qx::SqliteDatabase odd;
        odd.Open(root.base("odd.db"), qx::SqliteDatabase::OpenMode::ReadWriteCreate);
        odd.Exec("CREATE TABLE WList (a)"); // the table is there, its columns are not
    }
    root.writeFile("outside.db", "keep");
    TSynonimizer engine(nullptr);
    const struct {
        QString key, count, error;
    } cases[] = {
        {"ru_sdb.db", "2", ""},
        {"missing.db", "0", qx::str::synbasefilenotfound},
        {"page.db", "0", qx::str::synbasebadformat},
        {"other.db", "0", qx::str::synbasebadformat},
        {"odd.db", "0", qx::str::synbaseaccesserror},
        {"../../outside.db", "0", qx::str::synbasebadfilename},
    };
    for (const auto &c : cases) {
        const BaseRow row = CheckBase(engine, c.key);
        EXPECT_EQ(row.count, c.count) << c.key.toStdString();
        EXPECT_EQ(row.error, c.error) << c.key.toStdString();
    }
}

TEST(SynBaseListRules, NameDialogAndFileNames)
{
    // The label trims the field and adds .db only where that ending is missing in upper or lower
    // case, so "Base.DB" stays as typed.
    EXPECT_EQ(ResultFileLabel(""), QString("No file"));
    EXPECT_EQ(ResultFileLabel("  newbase "), QString("newbase.db"));
    EXPECT_EQ(ResultFileLabel("Base.DB"), QString("Base.DB"));
    // Both fields must hold something other than blanks, whichever of them is filled.
    EXPECT_FALSE(NameDialogAcceptable("База", "  "));
    EXPECT_FALSE(NameDialogAcceptable(" ", "x"));
    EXPECT_TRUE(NameDialogAcceptable("База", "x"));
    // Only the brackets go and their content stays. Round brackets are also the delimiters of the
    // saved list's text.
    EXPECT_EQ(StripBrackets("Моя (новая) [база]"), QString("Моя новая база"));

    const struct {
        QString field, name;
        bool allowed;
    } names[] = {
        {"My Base", "my base.db", true},
        {"Base.DB", "base.db", true},
        {"Синонимы-2=x_y", "синонимы-2=x_y.db", true},
        {"x(1)", "x(1).db", false},
        {"ёлка", "ёлка.db", false},
        {"a/b", "a/b.db", false},
    };
    // The file name is lower-cased and gets .db once. Brackets, a slash and even the letter ё are
    // refused, while other Cyrillic letters, spaces, "-", "=" and "_" pass.
    for (const auto &n : names) {
        EXPECT_EQ(NewBaseFileName(n.field), n.name);
        EXPECT_EQ(FileNameCharsAllowed(NewBaseFileName(n.field)), n.allowed) << n.field.toStdString();
    }
}

// The steps share one engine and one folder, so each builds on the state the earlier ones left;
// moving one changes what later ones see.
TEST(SynBaseListCommands, CreateRenameActivateDelete)
{
    DataRoot root;
    root.makeBaseInProcess("ru_sdb.db", {{"кот", {"пёс"}}});
    TSynonimizer engine(nullptr);
    // The built-in General base: read-only and active.
    const BaseRow general = CheckBase(engine, "ru_sdb.db");
    ButtonStates s = StatesFor(engine, general);
    EXPECT_FALSE(s.remove || s.rename || s.activate);
    EXPECT_TRUE(s.edit);

    QString file;
    // An empty result means success, and the last argument receives the file name. The title is
    // trimmed but keeps its case; the file name is lower-cased.
    EXPECT_EQ(CreateBase(engine, "  Моя база ", "Моя База", file), QString());
    EXPECT_EQ(file, QString("моя база.db"));
    EXPECT_TRUE(QFile::exists(root.base("моя база.db"))); // a UTF-8 name on disk
    EXPECT_EQ(CheckBase(engine, file).count, QString("0"));
    // Creating a base does not activate it: the new entry is saved with active=0 and the built-in
    // one keeps its flag.
    EXPECT_EQ(QString::fromUtf8(baseListFile(root)),
              QString("(=a:(ru_sdb.db=d:(name=General)d:(readonly=1)d:(active=1))"
                      "a:(моя база.db=d:(name=Моя база)d:(active=0)))"));
    // Neither read-only nor active, and with a usable file, the new base allows all four commands.
    s = StatesFor(engine, CheckBase(engine, file));
    EXPECT_TRUE(s.remove && s.rename && s.activate && s.edit);

    // Refusals: forbidden characters first, then an existing file, then a listed entry.
    EXPECT_EQ(CreateBase(engine, "x", "моя база", file), QString("Файл [моя база.db] существует! Задайте другое имя файла!"));
    EXPECT_EQ(CreateBase(engine, "x", "../моя база", file), QString(qx::str::synbaseforbiddenchars));
    EXPECT_EQ(CreateBase(engine, "x", "bad(1)", file), QString(qx::str::synbaseforbiddenchars));
    EXPECT_FALSE(QFile::exists(root.base("bad(1).db")));
    // With the file gone but its entry kept, the check for an existing file passes and the list
    // check has to refuse. No file may be left behind by that refusal.
    QFile::remove(root.base("моя база.db"));
    EXPECT_EQ(CreateBase(engine, "x", "моя база", file), QString("База [моя база.db] уже присутствует в списке баз!"));
    EXPECT_FALSE(QFile::exists(root.base("моя база.db")));
    EXPECT_EQ(CheckBase(engine, "моя база.db").error, QString(qx::str::synbasefilenotfound));
    // An entry without its file can still be removed or renamed, which needs only the list;
    // activating and editing need the file.
    s = StatesFor(engine, CheckBase(engine, "моя база.db"));
    EXPECT_TRUE(s.remove && s.rename);
    EXPECT_FALSE(s.activate || s.edit);

    // Activate a second base, rename it while active: the engine takes the new title.
    ASSERT_EQ(CreateBase(engine, "Вторая", "second", file), QString());
    // Activation moves the flag from the old base to the new one, and the engine's current file
    // follows.
    ActivateBase(engine, "second.db");
    EXPECT_TRUE(EntryActive(engine, "second.db"));
    EXPECT_FALSE(EntryActive(engine, "ru_sdb.db"));
    EXPECT_EQ(engine.CurrentBaseFile, QString("second.db"));
    EXPECT_TRUE(RenameBase(engine, "second.db", " Новая "));
    // The title was trimmed when it was stored, so this is the same name again and counts as no
    // change.
    EXPECT_FALSE(RenameBase(engine, "second.db", "Новая"));
    EXPECT_EQ(engine.CurrentBaseTitle, QString("Новая"));
    EXPECT_FALSE(RenameBase(engine, "ru_sdb.db", "Other")); // read-only
    // An active base is never deleted; another one is, file and entry.
    DeleteBase(engine, "second.db");
    EXPECT_TRUE(QFile::exists(root.base("second.db")));
    // Another base has to take over the active flag before second.db can be deleted.
    ActivateBase(engine, "ru_sdb.db");
    DeleteBase(engine, "second.db");
    EXPECT_FALSE(QFile::exists(root.base("second.db")));
    EXPECT_EQ(Entry(engine, "second.db"), nullptr);
    // A second engine loads the list afresh, which shows that the deletion and the active flag
    // reached the disk and not just the first engine's memory.
    TSynonimizer reread(nullptr);
    EXPECT_EQ(Entry(reread, "second.db"), nullptr);
    EXPECT_TRUE(EntryActive(reread, "ru_sdb.db"));
}

TEST(SynBaseListCommands, AnEntryOutsideTheBaseFolderLosesOnlyItsEntry)
{
    DataRoot root;
    root.makeBaseInProcess("ru_sdb.db", {{"кот", {"пёс"}}});
    // From the base folder, ../x.db leads to this file.
    root.writeFile("projects/synlib/x.db", "keep me");
    // CreateBase refuses a slash in a file name, so the entry is written into the list by hand,
    // before the engine exists.
    root.writeFile("projects/synlib/baselist.bin",
                   "(=a:(ru_sdb.db=d:(name=General)d:(readonly=1)d:(active=1))a:(../x.db=d:(name=Evil)d:(active=0)))");
    TSynonimizer engine(nullptr);
    const BaseRow row = CheckBase(engine, "../x.db");
    EXPECT_EQ(row.error, QString(qx::str::synbasebadfilename));
    // Removal stays available in spite of the error; otherwise the bad entry could not be taken
    // off the list.
    EXPECT_TRUE(StatesFor(engine, row).remove);
    DeleteBase(engine, "../x.db");
    EXPECT_EQ(Entry(engine, "../x.db"), nullptr);
    // Comparing the content shows that the file was neither deleted nor rewritten.
    QFile kept(root.path("projects/synlib/x.db"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
}
