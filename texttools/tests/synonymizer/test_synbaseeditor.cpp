// The synonym base editor's model over a real base: loading, sorts, adding, saving synonyms, deleting,
// appending selected words, and the command states.
#include "texttools/synonymizer/SynBaseEditorModel.h"
#include "texttools/synonymizer/SynBaseWorkers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// An empty base on disk with a model connected to it. The order of the members matters: they are
// destroyed in reverse, so the model goes before the connection it points to, and the connection
// before its directory.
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
    // The rows in the order now shown, as "word:count"; stored() below reads the database instead,
    // so comparing both tells a change in the list from a change in the base.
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

// Rows are inserted directly, past the model's word rules, so mixed case, an empty word and an
// encoded apostrophe can occur. The count shown is the stored one and is not worked out from the
// data: "d'or" shows 3 with no synonym text.
TEST(SynBaseEditorModel, LoadsAndSortsWordsAndCountsBeyond32Bits)
{
    Editor e;
    synbase::Insert(e.db, "Бета", 3, "(=d:(0=a)d:(1=b)d:(2=c))");
    synbase::Insert(e.db, "альфа", 5000000000LL, "");
    synbase::Insert(e.db, "", 1, "");
    synbase::Insert(e.db, "гамма", 0, "");
    synbase::Insert(e.db, "d#68or", 3, "");
    // LoadAll returns the number of rows read, 5, while the row with the empty word is not shown,
    // so the model has 4.
    EXPECT_EQ(e.model.LoadAll(), 5);
    EXPECT_EQ(e.words(), QStringList({"Бета:3", "альфа:5000000000", "гамма:0", "d'or:3"}));
    EXPECT_TRUE(e.model.data(e.model.index(2, 1), SynBaseEditorModel::ZeroCountRole).toBool());
    e.model.sort(SynBaseEditorModel::WordColumn, Qt::AscendingOrder);
    // Letter case is ignored, otherwise "Бета" would come before "альфа".
    EXPECT_EQ(e.words(), QStringList({"d'or:3", "альфа:5000000000", "Бета:3", "гамма:0"}));
    // Counts: the larger first when ascending; equal counts keep their order.
    e.model.sort(SynBaseEditorModel::CountColumn, Qt::AscendingOrder);
    EXPECT_EQ(e.words(), QStringList({"альфа:5000000000", "d'or:3", "Бета:3", "гамма:0"}));
    e.model.sort(SynBaseEditorModel::CountColumn, Qt::DescendingOrder);
    // Descending is not the ascending list turned round: "d'or" and "Бета", both with 3, keep
    // their order in either direction, so the sort has to be stable.
    EXPECT_EQ(e.words(), QStringList({"гамма:0", "d'or:3", "Бета:3", "альфа:5000000000"}));
    EXPECT_EQ(SynBaseEditorCountText(e.model.RowCount()), "Всего записей: 4");

    // A stop keeps the rows read.
    SynBaseEditorModel other;
    other.SetConnection(&e.db);
    int calls = 0;
    // The callback is asked before a row is taken: calls 0 and 1 allow a row each and the third
    // refuses, which leaves two rows in the model.
    EXPECT_EQ(other.LoadAll([&] { return calls++ < 2; }), 2);
    EXPECT_EQ(other.RowCount(), 2);
    SynBaseEditorModel none;
    EXPECT_THROW(none.LoadAll(), std::runtime_error);
}

TEST(SynBaseEditorModel, AddSaveAppendAndDelete)
{
    Editor e;
    // The word is normalised before it is stored and compared, so the second attempt counts as a
    // duplicate. The result is the new row's index, or -1 when nothing was added.
    const int row = e.model.AddNewWordInBase("  Большой   Дом ");
    ASSERT_EQ(row, 0);
    EXPECT_EQ(e.model.Row(0).word, "большой дом");
    EXPECT_EQ(e.model.AddNewWordInBase("большой дом"), -1); // present
    EXPECT_EQ(e.model.AddNewWordInBase("ёлка"), -1);        // outside the word characters
    EXPECT_EQ(e.model.AddNewWordInBase("изба"), 1);
    EXPECT_FALSE(e.db.InTransaction());

    // Opening row 0 makes its word the current one, and SaveSynonyms writes to that word without
    // being told a row.
    EXPECT_EQ(e.model.OpenSynonyms(0), QStringList());
    EXPECT_EQ(e.model.CurrentWord(), "большой дом");
    // The word itself dropped, equal lines kept, the lines as stored.
    EXPECT_EQ(e.model.SaveSynonyms({"Хоромы", "", "большой дом", "хоромы", "a(b", " терем "}),
              QStringList({"хоромы", "хоромы", "терем"}));
    EXPECT_EQ(e.model.Row(0).count, "3");
    EXPECT_EQ(e.model.SaveSynonyms({}), QStringList());
    // Saving an empty list stores "(=)", whereas a word whose synonyms were never saved keeps an
    // empty text; both have a count of 0.
    EXPECT_EQ(e.stored(), QStringList({"большой дом|0|(=)", "изба|0|"}));
    EXPECT_EQ(e.model.Row(0).count, "0");

    int added = 0;
    // Row 1, "изба", is already among the lines when case is ignored, so only row 0 is appended
    // and added is 1. The current word is not left out at this step; SaveSynonyms does that.
    EXPECT_EQ(e.model.AppendAsSynonyms({"ИЗБА", "x"}, {0, 1}, &added), QStringList({"ИЗБА", "x", "большой дом"}));
    EXPECT_EQ(added, 1);

    // Sorting keeps the current word; deleting it clears it.
    e.model.sort(SynBaseEditorModel::WordColumn, Qt::DescendingOrder);
    // The current word is followed by identity, not by row number: descending order puts "изба"
    // first, so "большой дом" moves from row 0 to row 1.
    EXPECT_EQ(e.model.CurrentRow(), 1);
    e.model.DeleteRows({1});
    EXPECT_EQ(e.model.CurrentRow(), -1);
    EXPECT_EQ(e.stored(), QStringList({"изба|0|"}));
    e.model.DeleteAll();
    EXPECT_EQ(e.model.RowCount(), 0);
    EXPECT_TRUE(e.stored().isEmpty());
}

// With the first flag false nothing is on, whatever the other inputs say. The last two cases
// differ in the third value, 1999 against 2000, and in the final flag; AppendSelected,
// SaveSynonyms and UndoAdditions are on in the former and off in the latter.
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
        // A QHash has no fixed order, so both lists are sorted before they are compared.
        on.sort();
        QStringList expected = c.on;
        expected.sort();
        EXPECT_EQ(on, expected) << c.in.selected;
    }
}

// The editor's workers without a window: each opens its own connection to the base file, hands rows to
// the word list on this thread and tells the wait window its steps; an import's rows come back selected.
namespace {

// Stands in for the wait window and records what workers report. Status texts are guarded by a
// mutex and the prepared counter is atomic, so reports may come from a worker's thread; a status
// repeated in a row is kept once.
struct RecordingWait : SynBaseWaitView {
    std::atomic<int> prepared{0};
    QStringList finished;
    std::mutex lock;
    QStringList statuses;
    void SetPercent(int32_t) override {}
    void SetStatusText(const QString &text) override
    {
        std::lock_guard<std::mutex> g(lock);
        if (statuses.isEmpty() || statuses.last() != text)
            statuses << text;
    }
    void WorkerPrepared(TThreadObject *) override { ++prepared; }
    void WorkerFinished(const QString &text) override { finished << text; }
};

template <class W>
void runToEnd(W &worker)
{
    worker.ProcessAction();
    // A failed ASSERT leaves only this helper, not the calling test, so the checks after runToEnd
    // still run.
    ASSERT_TRUE(worker.WaitFor(120000));
}

} // namespace

// Carries rows through the whole chain: base to list by the loader, list selection to a file by
// the exporter, and that file into a second base by an importer. A worker is given the file's path
// and opens it itself, while the Editor's own connection stays open.
TEST(SynBaseEditorWorkers, LoaderFillsTheListAndExporterRoundTripsBetweenBases)
{
    Editor e;
    for (int i = 0; i < 1500; ++i)
        synbase::Insert(e.db, QString("слово%1").arg(i), 1, "(=d:(0=x))");
    const QString path = e.dir.filePath("b.db");
    RecordingWait wait;
    SynBaseEditorModel list;
    {
        auto loader = MakeWorker<TSynonimizerDataBaseLoader>(&wait, &list, path);
        runToEnd(*loader);
    }
    EXPECT_EQ(list.RowCount(), 1500);
    EXPECT_EQ(wait.prepared.load(), 1);
    // One finished report with an empty text means that the loader ended without an error.
    EXPECT_EQ(wait.finished, QStringList({QString()}));
    EXPECT_EQ(wait.statuses.first(), "Проверка данных базы словаря..");
    EXPECT_TRUE(wait.statuses.contains("Загрузка базы словаря.."));

    // Rows 0 and 2 exported, then imported into an empty base through the worker.
    auto exporter = MakeWorker<TSynonimizerDataBaseExporter>(&wait, &list, path);
    exporter->FileName = e.dir.filePath("x.wblist");
    // The selection holds row numbers of the list, so the loader must have filled it first. Mode
    // is left at its default, which exports.
    exporter->Selection = {0, 2};
    runToEnd(*exporter);
    EXPECT_EQ(exporter->ResultText(), QString());
    QTemporaryDir other;
    {
        // The inner scope closes this connection before the importer opens the same file.
        SqliteDatabase db;
        db.Open(other.filePath("o.db"), SqliteDatabase::OpenMode::ReadWriteCreate);
        synbase::Create(db);
    }
    SynBaseEditorModel target;
    QList<int> selected;
    auto importer = MakeWorker<TSynonimizerDataBaseExporter>(&wait, &target, other.filePath("o.db"));
    importer->Mode = TSynonimizerDataBaseExporter::ModeImportWbList;
    importer->FileName = e.dir.filePath("x.wblist");
    // Rows are appended to selected, so the check below holds whether they are reported in one
    // call or in several.
    importer->OnRowsAdded = [&](const QList<int> &rows) { selected += rows; };
    runToEnd(*importer);
    EXPECT_EQ(importer->Result().added, 2);
    // Only the start is compared, because the file's build date that follows changes with each
    // run.
    EXPECT_TRUE(importer->EndMessage().startsWith("Добавлено слов: 2\r\n\r\nДата сборки файла: "));
    ASSERT_EQ(target.RowCount(), 2);
    EXPECT_EQ(target.Row(0).word, "слово0");
    EXPECT_EQ(target.Row(1).word, "слово2");
    EXPECT_EQ(selected, QList<int>({0, 1}));

    // No base file: the worker's result says so, nothing is added.
    auto lost = MakeWorker<TSynonimizerDataBaseExporter>(nullptr, &target, other.filePath("gone.db"));
    lost->Mode = TSynonimizerDataBaseExporter::ModeImportWbList;
    lost->FileName = e.dir.filePath("x.wblist");
    runToEnd(*lost);
    EXPECT_EQ(lost->ResultText(), "No init DataBase");
    EXPECT_EQ(target.RowCount(), 2);
}
