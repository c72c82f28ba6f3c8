// The mass check's model: columns and their file (read back with configparser), the default set, the
// values of a row.
#include "audits/masscheck/MassCheckColumns.h"
#include "audits/masscheck/MassCheckParamsLoader.h"
#include "audits/masscheck/MassCheckRows.h"
#include "audits/masscheck/MassCheckStrings.h"
#include "audits/tests/common/IniOracle.h"
#include "foundation/ini/IniFile.h"
#include "web/cache/VariableListClass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the column list, its ini file and the value store of a row, working on real files in a
// temporary folder. A test either lets TMassCheckParamsLoader create the ini or writes one by
// hand, loads it into a TMassCheckParamsColumns, then compares the objects in memory with what the
// qx::test helpers read from disk. Lists live in inner scopes where a test needs them gone first,
// because a pending column change reaches the file when its list is destroyed. The row test uses
// no file at all.
class MassCheckModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the path is put together here; the folder itself does not exist yet, so the column
        // list has to make it. The trailing slash matters because file() appends the file name
        // directly.
        ASSERT_TRUE(m_tmp.isValid());
        m_folder = m_tmp.path() + "/projects/moreut/masspcheck/";
    }
    QString file(const QString &suffix = QString()) const { return m_folder + "mClList" + suffix + ".ini"; }
    void write(const QString &path, const QByteArray &text)
    {
        // QFile::open does not create missing folders. WriteOnly truncates, so a second write to
        // the same path replaces the whole file. A failed ASSERT here leaves only this helper, not
        // the calling test.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir m_tmp;
    QString m_folder;
};

TEST_F(MassCheckModel, FirstStartCreatesTheDefaultsOnceInEitherLanguage)
{
    // Both passes share one folder. Only the suffix keeps their files apart, so the English pass
    // still finds no file of its own and has to create the defaults again.
    for (const bool russian : {true, false}) {
        const QString suffix = russian ? "" : "_en";
        QStringList statuses;
        {
            TMassCheckParamsColumns list(m_folder, suffix);
            qx::MassCheckLoadSteps steps;
            steps.status = [&](const QString &text, int) { statuses << text; };
            ASSERT_TRUE(TMassCheckParamsLoader::DoLoadColumnsList(list, russian, steps));
            ASSERT_EQ(list.GetCount(), russian ? 3 : 4);
            EXPECT_EQ(list.GetColumn(0)->Name(), qx::str::mc_col_url.Text());
            EXPECT_EQ(list.GetColumn(0)->FType, 2);
            EXPECT_EQ(list.GetColumn(0)->FValFont.style & 1, 1);
            EXPECT_EQ(list.GetColumn(2)->FAction, 8);
            EXPECT_EQ(list.GetColumn(2)->Index, 2);
            EXPECT_NE(list.GetColumn(0)->Identifier(), list.GetColumn(1)->Identifier());
        }
        // The count is 3 in both languages although the English set has 4 columns, so it is not
        // one status per column.
        EXPECT_EQ(statuses.count(qx::str::mc_load_defaults.Text()), 3);
        const QStringList sections = qx::test::IniSections(file(suffix));
        // One marker section plus one per column: 3 + 1 in Russian, 4 + 1 in English. The marker
        // comes first, so column i is found in sections[i + 1].
        ASSERT_EQ(sections.size(), russian ? 4 : 5);
        EXPECT_EQ(sections[0], "HSq");
        EXPECT_EQ(qx::test::IniValue(file(suffix), "HSq", "h"), "1");
        EXPECT_EQ(qx::test::IniValue(file(suffix), sections[1], "Width"), "350");
        EXPECT_EQ(qx::test::IniValue(file(suffix), sections[1], "ValFontStyle"), "1");
        EXPECT_EQ(qx::test::IniValue(file(suffix), sections[2], "Action"), "2");
        if (!russian)
            EXPECT_EQ(qx::test::IniValue(file(suffix), sections[4], "Name"), "Alexa Rank");

        // A second load reads the same columns and creates nothing.
        TMassCheckParamsColumns again(m_folder, suffix);
        // Empty steps mean no status and no stopped callback; the loader has to work without
        // either.
        ASSERT_TRUE(TMassCheckParamsLoader::DoLoadColumnsList(again, russian, {}));
        EXPECT_EQ(again.GetCount(), russian ? 3 : 4);
        EXPECT_EQ(again.GetColumn(1)->FWidth, 100);
        EXPECT_EQ(qx::test::IniSections(file(suffix)).size(), sections.size());
    }
}

TEST_F(MassCheckModel, MarkerOnlyFileAndSectionsWithoutKeys)
{
    // The marker section alone counts as a list already set up: the load yields 0 columns instead
    // of the defaults, and the file keeps just that section.
    write(file(), "[HSq]\nh=1\n");
    {
        TMassCheckParamsColumns list(m_folder, "");
        ASSERT_TRUE(TMassCheckParamsLoader::DoLoadColumnsList(list, true, {}));
        EXPECT_EQ(list.GetCount(), 0);
    }
    EXPECT_EQ(qx::test::IniSections(file()), QStringList{"HSq"});

    // A section without Type loads as a number column; a column made in memory starts as a page URL.
    write(file(), "[HSq]\nh=1\n[ABC]\nName=Plain\nWidth=notanumber\n[]\n");
    TMassCheckParamsColumns list(m_folder, "");
    ASSERT_TRUE(TMassCheckParamsLoader::DoLoadColumnsList(list, true, {}));
    // Of the three sections only ABC becomes a column: HSq is the marker and the nameless section
    // is passed over. The unreadable width falls back to 120.
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetColumn(0)->FType, 0);
    EXPECT_EQ(list.GetColumn(0)->FWidth, 120);
    EXPECT_EQ(list.GetColumn(0)->Name(), "Plain");
    // A column may exist without an owning list, and it has its 32-character identifier from the
    // start.
    TMassCheckParamsColumn fresh(nullptr);
    EXPECT_EQ(fresh.FType, 2);
    EXPECT_EQ(fresh.Identifier().size(), 32);
}

TEST_F(MassCheckModel, ColumnsSaveOnlyWhenModifiedRenameDeleteAndFind)
{
    QString id;
    {
        TMassCheckParamsColumns list(m_folder, "");
        TMassCheckParamsColumn *c = list.AddColumn("Alpha", true);
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->FModified);
        // Names are unique within a list: adding a duplicate returns null and creates nothing.
        EXPECT_EQ(list.AddColumn("Alpha", true), nullptr);
        c->RenameElement("Alpha 2");
        EXPECT_TRUE(c->FModified);
        c->RenameElement("Alpha");
        // The second argument is the index to leave out of the search. With -1 nothing is left
        // out; with the column's own index it cannot match itself. The name is trimmed before
        // comparing, and an empty one finds nothing.
        EXPECT_EQ(list.GetColumn(" Alpha ", -1), c);
        EXPECT_EQ(list.GetColumn("Alpha", c->Index), nullptr);
        EXPECT_EQ(list.GetColumn("", -1), nullptr);
        id = c->Identifier();
        c->FType = 1;
        c->FStringAction = 5;
        c->SetFFont({"Arial", 255, 11, 6});
        ASSERT_TRUE(c->SaveData());
        EXPECT_FALSE(c->FModified);
        // Assigning the field directly does not raise FModified, so SaveData reports success yet
        // leaves 120 in the file. SavePosWidth ignores the flag and writes 77.
        c->FWidth = 77;
        ASSERT_TRUE(c->SaveData()); // not modified: writes nothing
        EXPECT_EQ(qx::test::IniValue(file(), id, "Width"), "120");
        ASSERT_TRUE(c->SavePosWidth());
        EXPECT_EQ(qx::test::IniValue(file(), id, "Width"), "77");
        // Renaming to the current name is no change and must not mark the column for saving.
        c->RenameElement("Alpha");
        EXPECT_FALSE(c->FModified);
        c->RenameElement("Beta"); // saved when the list goes
    }
    EXPECT_EQ(qx::test::IniValue(file(), id, "Name"), "Beta");
    EXPECT_EQ(qx::test::IniValue(file(), id, "StringAction"), "5");
    EXPECT_EQ(qx::test::IniValue(file(), id, "ValFontName"), "Arial");
    EXPECT_EQ(qx::test::IniValue(file(), id, "ValFontSize"), "11");
    {
        TMassCheckParamsColumns list(m_folder, "");
        ASSERT_TRUE(TMassCheckParamsLoader::DoLoadColumnsList(list, true, {}));
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list.GetColumn(0)->FValFont.color, 255);
        EXPECT_EQ(list.GetColumn(0)->FValFont.style, 6);
        list.DeleteColumn(0);
        EXPECT_EQ(list.GetCount(), 0);
    }
    // Deleting removes the column's section from disk as well. No marker is left either, since
    // this file was never filled with the defaults.
    EXPECT_TRUE(qx::test::IniSections(file()).isEmpty());
}

TEST_F(MassCheckModel, AStoppedLoadKeepsWhatItReadAndCreatesNothing)
{
    {
        TMassCheckParamsColumns list(m_folder, "");
        qx::MassCheckLoadSteps steps;
        steps.stopped = [] { return true; };
        // A stop still counts as a successful load. With no file written, the defaults are not
        // lost: the next load finds the same state as a first start.
        ASSERT_TRUE(TMassCheckParamsLoader::DoLoadColumnsList(list, true, steps));
        EXPECT_EQ(list.GetCount(), 0);
    }
    EXPECT_FALSE(QFile::exists(file()));

    write(file(), "[A]\nName=a\n[HSq]\nh=1\n[B]\nName=b\n[C]\nName=c\n");
    TMassCheckParamsColumns list(m_folder, "");
    int asked = 0;
    qx::MassCheckLoadSteps steps;
    // Answers no three times and yes on the fourth question, once per section: A is read, HSq is
    // passed over, B is read, and the stop comes before C. That leaves two columns, and b has
    // index 1 because the marker takes no index.
    steps.stopped = [&] { return ++asked > 3; };
    ASSERT_TRUE(TMassCheckParamsLoader::DoLoadColumnsList(list, true, steps));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetColumn(1)->Name(), "b");
    EXPECT_EQ(list.GetColumn(1)->Index, 1);
}

TEST_F(MassCheckModel, FolderThatCannotBeMade)
{
    // A plain file occupies the parent's name, so the folder below it cannot be created and the
    // constructor has to throw.
    write(m_tmp.path() + "/projects/moreut", "a file where the folder belongs");
    EXPECT_THROW(TMassCheckParamsColumns(m_folder, ""), std::runtime_error);
}

TEST_F(MassCheckModel, AddDataAndGetDataTable)
{
    struct Step {
        const char *column;
        uint8_t type;
        const char *text;
        bool stored;
        const char *reads; // GetData of that column and type afterwards
        bool held;
    };
    // The steps run in order on one row, so each expectation includes what earlier steps left
    // behind. The value -9876543210 does not fit in 32 bits, which shows that numbers are kept in
    // a wider type.
    const Step steps[] = {
        {"N", 0, "abc", false, "", false},          // not a number: nothing stored
        {"N", 0, "1234567", true, "1,234,567", true},
        {"N", 0, "12x", false, "1,234,567", true},  // an existing number keeps its value
        {"N", 0, "0", true, "0", true},
        {"N", 0, "-9876543210", true, "-9,876,543,210", true},
        {"S", 1, "nginx", true, "nginx", true},
        {"S", 1, "", true, "", true},
        {"U", 2, "ignored", false, "http://a.ru", false}, // a page-URL column reads the row's URL
    };
    TMassCheckParamsRow row("http://a.ru");
    for (const Step &s : steps) {
        EXPECT_EQ(row.AddData(s.column, s.type, s.text).has_value(), s.stored) << s.column << " " << s.text;
        QString text;
        EXPECT_EQ(row.GetData(s.column, s.type, text).has_value(), s.held) << s.text;
        EXPECT_EQ(text, QString::fromUtf8(s.reads)) << s.text;
    }
    // Only N and S hold values; the page-URL column never stores one.
    EXPECT_EQ(row.ValueCount(), 2);
    row.SetDataLink("N", "http://look/");
    QString text;
    EXPECT_EQ(row.GetData("N", 0, text)->link, "http://look/");
    // The text still holds the number from the call above, so finding it empty proves that GetData
    // clears it when there is no value.
    EXPECT_FALSE(row.GetData("missing", 1, text).has_value());
    EXPECT_TRUE(text.isEmpty());
    row.ClearData();
    EXPECT_EQ(row.ValueCount(), 0);
    EXPECT_EQ(row.IconIndex(), -1);
}

} // namespace
