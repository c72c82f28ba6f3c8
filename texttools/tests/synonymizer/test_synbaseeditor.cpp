// The synonym base editor's model over a real base: loading, sorts, adding, saving synonyms, deleting,
// appending selected words, and the command states.
#include "texttools/synonymizer/SynBaseEditorModel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qx;

namespace {

struct Editor {
    QTemporaryDir dir;
    SqliteDatabase db;
    SynBaseEditorModel model;
    Editor()
    {
        db.Open(dir.filePath("b.db"), SqliteDatabase::OpenMode::ReadWriteCreate);
        synbase::Create(db);
        model.SetConnection(&db);
    }
    QStringList words() const
    {
        QStringList out;
        for (int i = 0; i < model.RowCount(); ++i)
            out << model.Row(i).word + ":" + model.Row(i).count;
        return out;
    }
    QStringList stored()
    {
        QStringList out;
        for (const synbase::Row &r : synbase::ReadAll(db))
            out << r.fword + "|" + QString::number(r.fsyncount) + "|" + r.fdata;
        return out;
    }
};

} // namespace

TEST(SynBaseEditorModel, LoadsAndSortsWordsAndCountsBeyond32Bits)
{
    Editor e;
    synbase::Insert(e.db, "Бета", 3, "(=d:(0=a)d:(1=b)d:(2=c))");
    synbase::Insert(e.db, "альфа", 5000000000LL, "");
    synbase::Insert(e.db, "", 1, "");
    synbase::Insert(e.db, "гамма", 0, "");
    synbase::Insert(e.db, "d#68or", 3, "");
    EXPECT_EQ(e.model.LoadAll(), 5);
    EXPECT_EQ(e.words(), QStringList({"Бета:3", "альфа:5000000000", "гамма:0", "d'or:3"}));
    EXPECT_TRUE(e.model.data(e.model.index(2, 1), SynBaseEditorModel::ZeroCountRole).toBool());
    e.model.sort(SynBaseEditorModel::WordColumn, Qt::AscendingOrder);
    EXPECT_EQ(e.words(), QStringList({"d'or:3", "альфа:5000000000", "Бета:3", "гамма:0"}));
    // Counts: the larger first when ascending; equal counts keep their order.
    e.model.sort(SynBaseEditorModel::CountColumn, Qt::AscendingOrder);
    EXPECT_EQ(e.words(), QStringList({"альфа:5000000000", "d'or:3", "Бета:3", "гамма:0"}));
    e.model.sort(SynBaseEditorModel::CountColumn, Qt::DescendingOrder);
    EXPECT_EQ(e.words(), QStringList({"гамма:0", "d'or:3", "Бета:3", "альфа:5000000000"}));
    EXPECT_EQ(SynBaseEditorCountText(e.model.RowCount()), "Всего записей: 4");

    // A stop keeps the rows read.
    SynBaseEditorModel other;
    other.SetConnection(&e.db);
    int calls = 0;
    EXPECT_EQ(other.LoadAll([&] { return calls++ < 2; }), 2);
    EXPECT_EQ(other.RowCount(), 2);
    SynBaseEditorModel none;
    EXPECT_THROW(none.LoadAll(), std::runtime_error);
}

TEST(SynBaseEditorModel, AddSaveAppendAndDelete)
{
    Editor e;
    const int row = e.model.AddNewWordInBase("  Большой   Дом ");
    ASSERT_EQ(row, 0);
    EXPECT_EQ(e.model.Row(0).word, "большой дом");
    EXPECT_EQ(e.model.AddNewWordInBase("большой дом"), -1); // present
    EXPECT_EQ(e.model.AddNewWordInBase("ёлка"), -1);        // outside the word characters
    EXPECT_EQ(e.model.AddNewWordInBase("изба"), 1);
    EXPECT_FALSE(e.db.InTransaction());

    EXPECT_EQ(e.model.OpenSynonyms(0), QStringList());
    EXPECT_EQ(e.model.CurrentWord(), "большой дом");
    // The word itself dropped, equal lines kept, the lines as stored.
    EXPECT_EQ(e.model.SaveSynonyms({"Хоромы", "", "большой дом", "хоромы", "a(b", " терем "}),
              QStringList({"хоромы", "хоромы", "терем"}));
    EXPECT_EQ(e.model.Row(0).count, "3");
    EXPECT_EQ(e.model.SaveSynonyms({}), QStringList());
    EXPECT_EQ(e.stored(), QStringList({"большой дом|0|(=)", "изба|0|"}));
    EXPECT_EQ(e.model.Row(0).count, "0");

    int added = 0;
    EXPECT_EQ(e.model.AppendAsSynonyms({"ИЗБА", "x"}, {0, 1}, &added), QStringList({"ИЗБА", "x", "большой дом"}));
    EXPECT_EQ(added, 1);

    // Sorting keeps the current word; deleting it clears it.
    e.model.sort(SynBaseEditorModel::WordColumn, Qt::DescendingOrder);
    EXPECT_EQ(e.model.CurrentRow(), 1);
    e.model.DeleteRows({1});
    EXPECT_EQ(e.model.CurrentRow(), -1);
    EXPECT_EQ(e.stored(), QStringList({"изба|0|"}));
    e.model.DeleteAll();
    EXPECT_EQ(e.model.RowCount(), 0);
    EXPECT_TRUE(e.stored().isEmpty());
}

TEST(SynBaseEditorModel, CommandStates)
{
    struct Case {
        SynBaseEditorInputs in;
        QStringList on;
    } cases[] = {
        {{false, 5, 1, true, true, true}, {}},
        {{true, 0, 0, false, false, false}, {"AddWord", "ImportWbList", "ImportTxt"}},
        {{true, 3, 1, true, false, false},
         {"AddWord", "ImportWbList", "ImportTxt", "OpenSynonyms", "DeleteSelected", "Export", "DeleteAll", "SelectAll"}},
        {{true, 3000, 1999, true, true, true},
         {"AddWord", "ImportWbList", "ImportTxt", "DeleteSelected", "Export", "DeleteAll", "SelectAll", "SynonymPanel",
          "AppendSelected", "SaveSynonyms", "UndoAdditions"}},
        {{true, 3000, 2000, true, true, false},
         {"AddWord", "ImportWbList", "ImportTxt", "DeleteSelected", "Export", "DeleteAll", "SelectAll", "SynonymPanel"}},
    };
    for (const Case &c : cases) {
        QStringList on;
        const QHash<QString, bool> states = SynBaseEditorStates(c.in);
        for (auto it = states.begin(); it != states.end(); ++it)
            if (it.value())
                on << it.key();
        on.sort();
        QStringList expected = c.on;
        expected.sort();
        EXPECT_EQ(on, expected) << c.in.selected;
    }
}
