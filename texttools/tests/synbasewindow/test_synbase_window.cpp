// The synonym base editor under the offscreen platform, driven through its real widgets over bases in a
// data root: the word list loaded under the wait window, the shared connection, adding words with the
// morphology's help, saving synonyms with F2, deleting, the .wblist export and imports and the text
// import with its format dialog, and the synonymizer's "base:" link that opens the editor.
#include "texttools/tests/synonymizer/SynFixture.h"

#include "foundation/ini/IniFile.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/components/FilterBox.h"
#include "shell/ui/ClickLabel.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "settings/SettingsStore.h"
#include "texttools/synonymizer/SynMorphology.h"
#include "texttools/synonymizer/SynonimizerStrings.h"
#include "texttools/ui/synbase/SynBaseDialogs.h"
#include "texttools/ui/synbase/SynonimizerBaseControlForm.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"
#include "web/ui/editor/EditorPopup.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace synfix;

namespace {

// Knows the single word ЛЕСА, compared exactly in capitals. A test that types "леса" and gets an
// answer therefore also shows that the dialog upper-cases the word before asking. Other words give
// an empty list, not null.
class FakeMorphy : public qx::SynMorphology {
public:
    TValList *GetBaseForm(const QString &word) override { return list(word == u"ЛЕСА" ? QStringList{"ЛЕС"} : QStringList{}); }
    TValList *TransformWordByPatternWord(const QString &, const QString &, bool) override { return new TValList; }
    TValList *GetAllForms(const QString &word) override
    {
        return list(word == u"ЛЕСА" ? QStringList{"ЛЕС", "ЛЕСА", "ЛЕСУ"} : QStringList{});
    }
    TValList *Options() override { return nullptr; }

private:
    static TValList *list(const QStringList &items) { return synfix::valueList(items); }
};

// Types `text` into `w` key by key (Cyrillic included), through the widget's event filters.
void typeText(QWidget *w, const QString &text)
{
    // The letter travels as the event's text under Key_unknown, because QTest::keyClicks reduces
    // its text to Latin-1 and would lose Cyrillic. sendEvent is synchronous, so the widget has
    // handled each letter before the next one.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// An engine over a data root whose list knows ru_sdb.db (current) and second.db; the user's answers.
struct Editor {
    DataRoot root;
    // Declared before `engine`, which is given its address, so that it is destroyed after it.
    qx::synonymizer::ReplacedWordList replaced;
    std::unique_ptr<TSynonimizer> engine;
    QStringList messages, notices;
    bool answer = true;
    QString openName, saveName;
    // The script of the next dialog: it fills in the widgets and returns the dialog's result.
    // While it is unset every dialog counts as cancelled.
    std::function<int(QDialog *)> dialog;
    std::unique_ptr<TSynonimizerBaseControlForm> form;

    Editor()
    {
        // The order matters: tests address these words by row, кошка 0, дом 1, быстрый 2, and
        // expect the counts 1, 2 and 0.
        root.makeBaseInProcess("ru_sdb.db", {{"кошка", {"кот"}}, {"дом", {"изба", "хата"}}, {"быстрый", {}}});
        root.makeBaseInProcess("second.db", {});
        engine = std::make_unique<TSynonimizer>(&replaced);
        engine->LoadDataBasesList();
        // Entered by hand after the list is loaded; the name given here is what the title of that
        // base's window shows.
        TValList *second = engine->BaseList()->AddValList("second.db");
        second->GetZVal("name")->SetData(QStringLiteral("Вторая"));
        engine->Connection().Open(root.base(), qx::SqliteDatabase::OpenMode::ReadWrite);
        // The hooks are shared by the whole process and the lambdas capture `this`, so two Editors
        // must not be alive at once and the destructor has to clear them.
        qx::SynBaseEditorHooks &h = qx::DefaultSynBaseEditorHooks();
        h.message = [this](QWidget *, const QString &t) { messages << t; };
        // Questions go into the same list as plain messages, so a test can check the order in
        // which the user would see both.
        h.confirm = [this](QWidget *, const QString &t) {
            messages << t;
            return answer;
        };
        h.openFileName = [this](QWidget *, const QString &title, const QString &filter) {
            messages << title + " " + filter;
            return openName;
        };
        h.saveFileName = [this](QWidget *, const QString &title, const QString &filter) {
            messages << title + " " + filter;
            return saveName;
        };
        // Shown without a modal loop: the script runs right here and its return value stands for
        // that of exec(). The dialog has to be visible for its fields to take focus and keys.
        h.runDialog = [this](QDialog *d) {
            d->show();
            return dialog ? dialog(d) : int(QDialog::Rejected);
        };
        TGraphWaitWindowCreateForm::SetNotice([this](QWidget *, const QString &t) { notices << t; });
    }
    ~Editor()
    {
        // The form goes first, while the hooks, the engine and the data root it was built on still
        // exist.
        form.reset();
        qx::DefaultSynBaseEditorHooks() = {};
        TGraphWaitWindowCreateForm::SetNotice({});
    }
    TSynonimizerBaseControlForm &open(const QString &file = "ru_sdb.db")
    {
        // The new form is built before the old one is destroyed by the assignment. A reference
        // returned by an earlier call dangles from here on.
        form = std::make_unique<TSynonimizerBaseControlForm>(*engine, file);
        form->show();
        // Loading goes on after show(), so the rows are there for the caller only once Loaded() is
        // true.
        EXPECT_TRUE(qx::test::WaitFor([&] { return form->Loaded(); }));
        return *form;
    }
    QStringList words() const
    {
        // RowCount and Row cover rows hidden by the filter box too: with "ДО" typed and дом
        // deleted, the result still lists кошка and быстрый.
        QStringList out;
        for (int i = 0; i < form->Model().RowCount(); ++i)
            out << form->Model().Row(i).word + ":" + form->Model().Row(i).count;
        return out;
    }
    int rowOf(const QString &word) const
    {
        // Gives -1 for a word that is not there. The number fits the visible list only while no
        // filter is set.
        for (int i = 0; i < form->Model().RowCount(); ++i)
            if (form->Model().Row(i).word == word)
                return i;
        return -1;
    }
    // `rows` are rows of the list as shown, so under a filter row 0 is the first match. With
    // `current` false the current row stays where it was and just the selection changes.
    void selectRows(const QList<int> &rows, bool current = true)
    {
        QTreeView *list = form->WordList();
        list->setFocus();
        list->selectionModel()->clearSelection();
        for (int r : rows)
            list->selectionModel()->select(list->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current row without touching the selection made above; a plain
        // setCurrentIndex on the view could reduce it to one row.
        if (current && !rows.isEmpty())
            list->selectionModel()->setCurrentIndex(list->model()->index(rows.first(), 0), QItemSelectionModel::NoUpdate);
    }
    void key(QWidget *w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // A widget gets real focus only inside the active window, so the window is activated
        // before setFocus and the key.
        QApplication::setActiveWindow(form.get());
        w->setFocus();
        QTest::keyClick(w, Qt::Key(k), m);
    }
    // `rows` words "словоN" in one transaction, with the counts `count` gives.
    void fill(const QString &file, int rows, const std::function<qint64(int)> &count)
    {
        // Uses a connection of its own, closed on return. Call it before open(), so that the
        // editor finds the rows when it loads.
        qx::SqliteDatabase db;
        db.Open(root.base(file), qx::SqliteDatabase::OpenMode::ReadWrite);
        db.BeginTransaction();
        for (int i = 0; i < rows; ++i)
            qx::synbase::Insert(db, QString("слово%1").arg(i), count(i), QString());
        db.Commit();
    }
    QStringList stored(const QString &file = "ru_sdb.db")
    {
        // Reads through a separate connection, so it sees what was committed to the file and not
        // what the editor merely shows. A row reads "word|count|data", for example "дом|0|(=)".
        qx::SqliteDatabase db;
        db.Open(root.base(file), qx::SqliteDatabase::OpenMode::ReadOnly);
        QStringList out;
        for (const qx::synbase::Row &r : qx::synbase::ReadAll(db))
            out << r.fword + "|" + QString::number(r.fsyncount) + "|" + r.fdata;
        return out;
    }
};

} // namespace

TEST(SynBaseEditorWindow, CurrentBaseIsSharedLoadedEditedWithF2AndLeftOpen)
{
    Editor e;
    TSynonimizerBaseControlForm &f = e.open();
    // Shared because ru_sdb.db is the base the engine has open; second.db, in a later test, gets a
    // connection of its own.
    EXPECT_TRUE(f.SharesEngineConnection());
    EXPECT_EQ(f.windowTitle(), "Управление базой [Общая - ru_sdb.db]"); // the main base by its name in the interface language
    EXPECT_EQ(f.StatusPanel(1)->text(), "Активная");
    EXPECT_EQ(f.StatusPanel(2)->text(), "Общая, ru_sdb.db");
    EXPECT_EQ(e.words(), QStringList({"кошка:1", "дом:2", "быстрый:0"}));
    EXPECT_EQ(f.StatusPanel(0)->text(), "Всего записей: 3");
    EXPECT_TRUE(e.notices.isEmpty());
    // No current word: the synonym panel is off and grey.
    EXPECT_EQ(f.WordCaption()->text(), qx::ProgramStrings::Text("sbe_noword"));
    EXPECT_FALSE(f.SynonymEditor()->isEnabled());
    EXPECT_EQ(f.SynonymEditor()->paper(), QColor(233, 233, 233));
    // N17 opens the synonyms of the selected word, so it is off until there is a selection.
    EXPECT_FALSE(f.Command("N17")->isEnabled());

    // Enter on a focused row opens its synonyms.
    e.selectRows({e.rowOf("дом")});
    e.key(f.WordList(), Qt::Key_Return);
    EXPECT_EQ(f.WordCaption()->text(), "дом");
    EXPECT_EQ(f.SynonymEditor()->text(), "изба\r\nхата");
    EXPECT_FALSE(f.Command("N25")->isEnabled());
    // The word itself is dropped, equal lines stay two synonyms, the rest is normalised; F2 saves.
    f.SynonymEditor()->setText("изба\r\nхата\r\nхата\r\nДом\r\n  Деревня  \r\nёлка\r\n");
    // N25 saves the synonyms. It was off straight after opening, so the change of text is what
    // enables it.
    EXPECT_TRUE(f.Command("N25")->isEnabled());
    e.key(f.SynonymEditor(), Qt::Key_F2);
    // Six lines go in and four are expected back. Дом equals the open word once case is ignored,
    // Деревня loses its spaces and its capital, and ёлка is not in the expected text either.
    EXPECT_EQ(f.SynonymEditor()->text(), "изба\r\nхата\r\nхата\r\nдеревня");
    EXPECT_FALSE(f.SynonymEditor()->isModified());
    // The count is that of the lines kept, so the repeated хата counts twice: 4.
    EXPECT_EQ(e.words().at(e.rowOf("дом")), "дом:4");
    EXPECT_TRUE(e.stored().contains("дом|4|(=d:(0=изба)d:(1=хата)d:(2=хата)d:(3=деревня))"));
    // An empty list is stored as (=) with count 0, shown red.
    f.SynonymEditor()->setText("");
    // The command does what F2 did above; both ways of saving are exercised.
    f.Command("N25")->trigger();
    EXPECT_TRUE(e.stored().contains("дом|0|(=)"));
    EXPECT_TRUE(f.Model().data(f.Model().index(e.rowOf("дом"), 1), qx::SynBaseEditorModel::ZeroCountRole).toBool());
    // Undo of additions reloads the stored list.
    f.SynonymEditor()->setText("новое");
    // N24 drops the unsaved text. The stored list was emptied just before, so what comes back is
    // an empty editor.
    f.Command("N24")->trigger();
    EXPECT_EQ(f.SynonymEditor()->text(), "");
    // Saving synonyms does not set this flag. In these tests adding, deleting and importing words
    // do.
    EXPECT_FALSE(f.Changed());

    f.close();
    // The connection belongs to the engine, so closing the editor must leave it usable. Compare
    // the editor of second.db, whose model has no connection after close().
    EXPECT_TRUE(e.engine->Connection().IsOpen());
    TMemIniFile ini(e.root.path("projects/synlib/dboptions.ini"));
    // Closing writes the layout. The default of -1 can never equal a real width, so a missing key
    // fails the check. The closed form is still owned by the Editor, so `f` is valid here.
    EXPECT_EQ(ini.ReadInteger("Host", "ListWidth", -1), f.WordList()->width());
    EXPECT_TRUE(ini.SectionExists("ControlDataBaseSynWND"));
}

// A click selects a word (to be appended to the open word's synonyms), a double click opens it: the
// caption never says that no word is selected while one is.
TEST(SynBaseEditorWindow, AClickedWordSaysHowToOpenItAndADoubleClickOpensIt)
{
    Editor e;
    TSynonimizerBaseControlForm &f = e.open();
    QTreeView *list = f.WordList();
    auto click = [&](const QString &word, bool twice) {
        // visualRect gives viewport coordinates, which is why the clicks go to the viewport and
        // not to the tree itself. rowOf can serve as the list row because no filter is set.
        const QPoint at = list->visualRect(list->model()->index(e.rowOf(word), 0)).center();
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    click("дом", false);
    EXPECT_EQ(f.WordCaption()->text(), qx::ProgramStrings::Text("sbe_openhint"));
    EXPECT_TRUE(f.Command("N17")->isEnabled());
    click("дом", true);
    EXPECT_EQ(f.WordCaption()->text(), "дом");
    click("кошка", false);
    // Once a word is open, a click elsewhere leaves it open and selects a candidate: N15 would now
    // append кошка to the synonyms of дом.
    EXPECT_EQ(f.WordCaption()->text(), "дом");
    EXPECT_TRUE(f.Command("N15")->isEnabled());
}

// Escape closes the editor, from the word list and from the synonym editor alike, as its close command
// does.
TEST(SynBaseEditorWindow, EscapeCloses)
{
    Editor e;
    // Each round opens a fresh form, which also destroys the one closed in the round before.
    for (const bool inSynonyms : {false, true}) {
        TSynonimizerBaseControlForm &f = e.open();
        QWidget *target = f.WordList();
        if (inSynonyms) {
            e.selectRows({e.rowOf("дом")});
            e.key(f.WordList(), Qt::Key_Return);
            // A disabled editor could not take focus, and Escape would then not be tested from
            // there, so the round stops if opening the word failed.
            ASSERT_TRUE(f.SynonymEditor()->isEnabled());
            target = f.SynonymEditor();
        }
        e.key(target, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible()) << inSynonyms;
    }
}

TEST(SynBaseEditorWindow, CreationFailuresAndAnOwnConnection)
{
    Editor e;
    try {
        // other.db is not in the engine's list, so the constructor throws on the name before any
        // file matters.
        TSynonimizerBaseControlForm f(*e.engine, "other.db");
        ADD_FAILURE();
    } catch (const std::exception &ex) {
        EXPECT_STREQ(ex.what(), "Неизвестная база данных [other.db]!");
    }
    // The opposite case: the name is in the list but no such file was made, and the message speaks
    // of the missing file.
    e.engine->BaseList()->AddValList("gone.db");
    try {
        TSynonimizerBaseControlForm f(*e.engine, "gone.db");
        ADD_FAILURE();
    } catch (const std::exception &ex) {
        EXPECT_STREQ(ex.what(), "Указан неизвестный элемент базы данных! Файл [gone.db] не найден!");
    }
    TSynonimizerBaseControlForm &f = e.open("second.db");
    EXPECT_FALSE(f.SharesEngineConnection());
    EXPECT_EQ(f.StatusPanel(1)->text(), "");
    EXPECT_EQ(f.windowTitle(), "Управление базой [Вторая - second.db]");
    EXPECT_EQ(f.StatusPanel(0)->text(), "Всего записей: 0");
    // An empty base has nothing to export, so N2 is off, while importing with N3 stays possible.
    EXPECT_FALSE(f.Command("N2")->isEnabled());
    EXPECT_TRUE(f.Command("N3")->isEnabled());
    f.close();
    EXPECT_EQ(f.Model().Connection(), nullptr);
}

TEST(SynBaseEditorWindow, AddWordsWithTheMorphologyAndAnExistingWordAddsNothing)
{
    Editor e;
    // Handed directly to the dialogs built further down; the editor itself never gets it, so the
    // first dialog, run through N7, does not use it.
    auto morphy = std::make_shared<FakeMorphy>();
    TSynonimizerBaseControlForm &f = e.open();
    e.dialog = [&](QDialog *d) {
        auto *add = qobject_cast<TAddNewWordInDataBaseForm *>(d);
        EXPECT_NE(add, nullptr);
        EXPECT_FALSE(add->Button1->isEnabled());
        add->ComboBox1->lineEdit()->setFocus();
        typeText(add->ComboBox1->lineEdit(), "Ле(с=");
        EXPECT_EQ(add->Word(), "Лес"); // "(" and "=" are dropped
        add->Memo1->setText("дом\r\nроща\r\n");
        // Enter in the word field accepts the dialog, and result() then carries the accepted code
        // back to the command.
        QTest::keyClick(add->ComboBox1->lineEdit(), Qt::Key_Return);
        return d->result();
    };
    f.Command("N7")->trigger();
    // Three words were offered, Лес, дом and роща. дом is already in the base, so two are added
    // and the total goes from 3 to 5.
    EXPECT_EQ(e.messages, QStringList({"Добавлено слов: 2"}));
    EXPECT_TRUE(f.Changed());
    EXPECT_GE(e.rowOf("лес"), 0);
    EXPECT_GE(e.rowOf("роща"), 0);
    EXPECT_EQ(f.StatusPanel(0)->text(), "Всего записей: 5");
    // QStringList::contains compares whole entries, so this checks that a new word has count 0 and
    // empty data, unlike the "(=)" left by saving an empty synonym list.
    EXPECT_TRUE(e.stored().contains("лес|0|"));

    // The dialog's links through a morphology.
    TAddNewWordInDataBaseForm dialog(&f, morphy.get());
    EXPECT_FALSE(dialog.Label2->isEnabled());
    dialog.ComboBox1->setEditText("леса");
    EXPECT_TRUE(dialog.Label2->isEnabled());
    // The signal is emitted directly instead of clicking the label. леса is looked up as ЛЕСА, and
    // the answer ЛЕС is offered in lower case while the typed text stays in the field.
    emit dialog.Label2->clicked();
    EXPECT_EQ(dialog.ComboBox1->count(), 1);
    EXPECT_EQ(dialog.ComboBox1->itemText(0), "лес");
    EXPECT_EQ(dialog.Word(), "леса");
    emit dialog.Label3->clicked();
    EXPECT_EQ(dialog.Words(), QStringList({"лес", "леса", "лесу"}));
    EXPECT_EQ(dialog.PopupMenu1->actions().size() - 1, 7); // Tags 0-6 and a separator
    // Without a morphology a word can still be added; just the link that needs it is off.
    TAddNewWordInDataBaseForm bare(&f, nullptr);
    bare.ComboBox1->setEditText("лес");
    EXPECT_TRUE(bare.Button1->isEnabled());
    EXPECT_FALSE(bare.Label2->isEnabled());

    // An existing word adds nothing; the message still says so.
    e.messages.clear();
    e.dialog = [](QDialog *d) {
        qobject_cast<TAddNewWordInDataBaseForm *>(d)->ComboBox1->setEditText("кошка");
        qobject_cast<TAddNewWordInDataBaseForm *>(d)->Button1->click();
        return d->result();
    };
    f.Command("N7")->trigger();
    EXPECT_EQ(e.messages, QStringList({"Добавлено слов: 0"}));
}

TEST(SynBaseEditorWindow, AFailingAddShowsSqlitesMessageOnce)
{
    Editor e;
    TSynonimizerBaseControlForm &f = e.open("second.db");
    {
        // A second connection plants a trigger that aborts each insert into wlist with a known
        // text. The scope closes that connection before the editor tries to write.
        qx::SqliteDatabase other;
        other.Open(e.root.base("second.db"), qx::SqliteDatabase::OpenMode::ReadWrite, 0);
        other.ExecScript("CREATE TRIGGER no_add BEFORE INSERT ON wlist BEGIN SELECT RAISE(ABORT, 'read only base'); END;");
    }
    e.dialog = [](QDialog *d) {
        auto *add = qobject_cast<TAddNewWordInDataBaseForm *>(d);
        add->ComboBox1->setEditText("лес");
        add->Memo1->setText("роща");
        add->Button1->click();
        return d->result();
    };
    f.Command("N7")->trigger();
    // Two words were to be added, yet the error appears once and is followed by the usual total.
    // The size is asserted first because the next lines index the list.
    ASSERT_EQ(e.messages.size(), 2);
    EXPECT_TRUE(e.messages[0].contains("read only base")) << e.messages[0].toStdString();
    EXPECT_EQ(e.messages[1], "Добавлено слов: 0");
    // Nothing was written, so the base does not count as changed.
    EXPECT_FALSE(f.Changed());
}

// Typing in the filter box narrows the list to the words holding the text (case aside); the commands
// take the words shown: Enter opens the synonyms of the shown word, select all and Del delete only
// the words shown. Esc in the box shows every word again.
TEST(SynBaseEditorWindow, TheFilterBoxNarrowsTheListAndCommandsTakeTheWordsShown)
{
    Editor e;
    TSynonimizerBaseControlForm &f = e.open();
    qx::FilterBox *box = f.FilterBoxOf();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisibleTo(&f));
    EXPECT_EQ(box->placeholderText(), "Фильтр: введите часть текста");
    QTreeView *list = f.WordList();
    box->setFocus();
    // Capitals on purpose: "ДО" has to match the lower-case дом.
    typeText(box, "ДО");
    // The narrowing need not be done when the last key has been handled, so the test waits for the
    // row count.
    ASSERT_TRUE(qx::test::WaitFor([&] { return list->model()->rowCount() == 1; }));
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "дом");
    // Row 0 of the narrowed list is дом, which is row 1 of the full one. Opening кошка here would
    // mean that the command mixed up the two numberings.
    e.selectRows({0});
    e.key(list, Qt::Key_Return);
    EXPECT_EQ(f.WordCaption()->text(), "дом");
    EXPECT_EQ(f.SynonymEditor()->text(), "изба\r\nхата");
    f.SelectAll();
    e.answer = true;
    e.key(list, Qt::Key_Delete);
    // Select all took one of the three words, so the question gives a number and is not the one
    // about the whole base.
    EXPECT_EQ(e.messages, QStringList({"Вы действительно хотите удалить [1] записей?"}));
    EXPECT_EQ(e.words(), QStringList({"кошка:1", "быстрый:0"}));
    // Escape elsewhere in the window closes it, so the box has to use up this key press while it
    // holds text.
    e.key(box, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible()) << "Esc empties the box first";
    ASSERT_TRUE(qx::test::WaitFor([&] { return list->model()->rowCount() == 2; }));
}

TEST(SynBaseEditorWindow, DeleteSelectedAskTheCountAndAllRowsAskDeleteAll)
{
    Editor e;
    TSynonimizerBaseControlForm &f = e.open();
    e.selectRows({0, 1});
    e.answer = false;
    e.key(f.WordList(), Qt::Key_Delete);
    EXPECT_EQ(e.messages, QStringList({"Вы действительно хотите удалить [2] записей?"}));
    EXPECT_EQ(f.Model().RowCount(), 3);
    e.answer = true;
    // The refusal left the selection alone, so the same two rows are deleted now without selecting
    // them again.
    e.key(f.WordList(), Qt::Key_Delete);
    EXPECT_EQ(e.words(), QStringList({"быстрый:0"}));
    EXPECT_EQ(e.stored().size(), 1);
    EXPECT_TRUE(f.Changed());
    e.messages.clear();
    // N13 selects every row, here the single one left. The question is then about all records and
    // not "[1]": it is chosen by whether the selection covers the whole base, not by its size.
    f.Command("N13")->trigger();
    e.answer = false;
    f.Command("N9")->trigger();
    EXPECT_EQ(e.messages, QStringList({"Вы действительно хотите удалить все записи из базы?"}));
    e.answer = true;
    f.Command("N9")->trigger();
    EXPECT_EQ(f.Model().RowCount(), 0);
    EXPECT_TRUE(e.stored().isEmpty());
    EXPECT_FALSE(f.Command("N12")->isEnabled());
}

TEST(SynBaseEditorWindow, CountSortAndTheAppendLimitOf1999Rows)
{
    Editor e;
    // The counts run 0 to 6 over and over, so many rows tie and the large one added below stands
    // out at either end of the sort.
    e.fill("second.db", 2000, [](int i) { return qint64(i % 7); });
    {
        qx::SqliteDatabase db;
        db.Open(e.root.base("second.db"), qx::SqliteDatabase::OpenMode::ReadWrite);
        // 5000000000 does not fit in 32 bits, where the limits are 2147483647 signed and
        // 4294967295 unsigned. A narrower type on the way to the list would change the text or the
        // place of this row.
        qx::synbase::Insert(db, "много", 5000000000LL, QString());
    }
    TSynonimizerBaseControlForm &f = e.open("second.db");
    ASSERT_EQ(f.Model().RowCount(), 2001);
    // A click on the count header sorts by count, the largest first; a second click turns it round.
    QHeaderView *header = f.WordList()->header();
    // The click lands five pixels inside the header section of column 1, wherever the first column
    // ends.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(e.words().first(), "много:5000000000");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(e.words().last(), "много:5000000000");

    // After the second click the smallest counts come first, so row 0 is a word without synonyms.
    // It is opened to give N15 a target.
    e.selectRows({0});
    f.Command("N17")->trigger();
    ASSERT_TRUE(f.SynonymEditor()->isEnabled());
    QList<int> rows;
    // Rows 1 to 2000 are 2000 words, one over the limit; dropping the last one below gives 1999,
    // the largest selection allowed.
    for (int i = 1; i < 2001; ++i)
        rows << i;
    e.selectRows(rows, false);
    // Recomputes the commands at once, so that the check does not depend on when the selection
    // change is handled.
    f.UpdateButtonState();
    EXPECT_FALSE(f.Command("N15")->isEnabled()); // 2000 selected
    rows.removeLast();
    e.selectRows(rows, false);
    f.UpdateButtonState();
    EXPECT_TRUE(f.Command("N15")->isEnabled()); // 1999
    e.selectRows({1, 2}, false);
    f.Command("N15")->trigger();
    EXPECT_EQ(e.messages, QStringList({"Добавлено слов: 2"}));
    // The opened list was empty, so its two lines are exactly the appended words. They are in the
    // editor only; the modified mark shows that a save is still needed.
    EXPECT_EQ(f.SynonymEditor()->lines(), 2);
    EXPECT_TRUE(f.SynonymEditor()->isModified());
}

TEST(SynBaseEditorWindow, ExportedWordsImportIntoAnotherBaseSelectedWithTheirCounts)
{
    Editor e;
    TSynonimizerBaseControlForm &f = e.open();
    e.selectRows({0, 1, 2});
    e.saveName = e.root.path("words"); // ".wblist" is added
    f.Command("N2")->trigger();
    EXPECT_EQ(e.messages, QStringList({"Экспорт .wblist (*.wblist)"}));
    ASSERT_TRUE(QFile::exists(e.root.path("words.wblist")));
    EXPECT_TRUE(e.notices.isEmpty()) << e.notices.join("|").toStdString();
    // The existing file is replaced only after the question.
    e.messages.clear();
    // Refusing must come after the file was chosen, so the question is the last message, behind
    // the title of the file dialog.
    e.answer = false;
    e.saveName = e.root.path("words.wblist");
    f.Command("N2")->trigger();
    EXPECT_EQ(e.messages.last(), "Файл " + e.root.path("words.wblist") + " существует! Файл будет перезаписан. Продолжить?");
    f.close();

    e.messages.clear();
    TSynonimizerBaseControlForm &g = e.open("second.db");
    e.openName = e.root.path("words.wblist");
    g.Command("N3")->trigger();
    // One entry is the title of the file dialog, the other the report.
    ASSERT_EQ(e.messages.size(), 2);
    // A build date follows the fixed text, so just the beginning is compared.
    EXPECT_TRUE(e.messages[1].startsWith("Добавлено слов: 3\r\n\r\nДата сборки файла: ")) << e.messages[1].toStdString();
    EXPECT_EQ(e.words(), QStringList({"кошка:1", "дом:2", "быстрый:0"}));
    // The words just added are left selected, here all three because the base was empty.
    EXPECT_EQ(qx::SelectedRowsOf(g.WordList()), QList<int>({0, 1, 2}));
    EXPECT_TRUE(g.Changed());
    EXPECT_EQ(e.stored("second.db").size(), 3);
    // A second import adds nothing.
    g.Command("N3")->trigger();
    EXPECT_TRUE(e.messages.last().startsWith("Добавлено слов: 0")) << e.messages.last().toStdString();
    EXPECT_EQ(g.Model().RowCount(), 3);
}

TEST(SynBaseEditorWindow, TextImportThroughTheFormatDialog)
{
    Editor e;
    // Three cases in one file: a capital and a repeated synonym, a word with nothing after the
    // separator, and a plain pair.
    e.root.writeFile("words.txt", "Лес;чаща,бор,бор\nполе;\nгора;холм\n");
    TSynonimizerBaseControlForm &f = e.open("second.db");
    e.openName = e.root.path("words.txt");
    // Cancel in the format dialog imports nothing; the base counts as changed all the same.
    f.Command("N4")->trigger();
    EXPECT_TRUE(f.Changed());
    EXPECT_EQ(f.Model().RowCount(), 0);
    // Set only now: the first N4 above ran without a script, which counts as Cancel.
    e.dialog = [&](QDialog *d) {
        auto *format = qobject_cast<TGetFormatImportDataBaseForm *>(d);
        EXPECT_NE(format, nullptr);
        // A non-empty mask means that the dialog has a shape of its own and not a plain rectangle.
        EXPECT_FALSE(d->mask().isEmpty());
        EXPECT_TRUE(format->Label4->text().contains("word<B>|</B>synonim1"));
        // Without a word separator no line can be split, so OK goes off and the sample gives way
        // to a notice.
        format->Edit1->clear();
        EXPECT_FALSE(format->Button1->isEnabled());
        EXPECT_EQ(format->Label4->text(), qx::ProgramStrings::Text("synbase_no_separation"));
        QTest::keyClicks(format->Edit1, ";");
        // Selecting first makes the typed comma replace the old separator instead of being added
        // to it.
        format->Edit2->selectAll();
        QTest::keyClicks(format->Edit2, ",");
        EXPECT_TRUE(format->Label4->text().contains("word<B>;</B>synonim1<B>,</B>synonim2"));
        format->CheckBox1->setChecked(true);
        QTest::keyClick(format->Edit2, Qt::Key_Return); // OK is the default button
        return d->result();
    };
    e.messages.clear();
    f.Command("N4")->trigger();
    // лес gets чаща and бор, with the second бор dropped, so 2; поле has no synonyms and is
    // skipped; гора gets 1. The synonym editor differs: there equal lines are kept.
    EXPECT_EQ(e.messages.last(), "Добавлено слов: 2");
    EXPECT_EQ(e.words(), QStringList({"лес:2", "гора:1"}));
    TMemIniFile ini(e.root.path("projects/synlib/dboptions.ini"));
    EXPECT_TRUE(ini.ReadBool("imptxtWND", "use", false));
    EXPECT_EQ(ini.ReadString("imptxtWND", "spw", ""), ";");
    EXPECT_EQ(ini.ReadString("imptxtWND", "syw", ""), ",");
    // The dialog opens with the remembered separators.
    TGetFormatImportDataBaseForm again(&f, f.OptionsFile());
    EXPECT_EQ(again.WordSeparator(), ";");
    EXPECT_TRUE(again.CheckBox1->isChecked());
}

TEST(SynBaseEditorWindow, StoppingTheLoaderKeepsTheRowsHandedOver)
{
    Editor e;
    // Enough rows for the load to be still running when the button is pressed.
    e.fill("second.db", 20000, [](int) { return qint64(1); });
    // Not through open(), which would wait for the load before the timer below could be started.
    e.form = std::make_unique<TSynonimizerBaseControlForm>(*e.engine, "second.db");
    e.form->show();
    // The wait window runs its own loop: a timer served there clicks "&Отмена" once the worker bound it,
    // before the job's end step could disable it, so the stop is the worker's result.
    bool clicked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *wait = qobject_cast<TGraphWaitWindowCreateForm *>(w); wait && wait->Button1->isEnabled() && !clicked) {
                clicked = true;
                wait->Button1->click();
            }
    });
    // An interval of 0 fires on each pass of the event loop; `clicked` keeps the button from being
    // pressed again.
    poll.start(0);
    ASSERT_TRUE(qx::test::WaitFor([&] { return e.form->Loaded(); }));
    poll.stop();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(e.notices, QStringList({"Выполнение прервано по принуждению.."}));
    // How many rows arrive before the stop depends on timing, so just the upper bound is fixed,
    // and the status text is compared with the number really there.
    EXPECT_LE(e.form->Model().RowCount(), 20000);
    EXPECT_EQ(e.form->StatusPanel(0)->text(), qx::SynBaseEditorCountText(e.form->Model().RowCount()));
}

TEST(SynBaseEditorWindow, TheBaseLinkOfTheSynonymizerOpensTheEditor)
{
    DataRoot root;
    root.makeBaseInProcess("ru_sdb.db", {{"кошка", {"кот"}}});
    qx::RegisterSynBaseControlWindow();
    QStringList messages;
    // There is no Editor here to clear the hooks, so the end of the test does it; the lambda
    // refers to the local `messages`.
    qx::DefaultSynBaseEditorHooks().message = [&](QWidget *, const QString &t) { messages << t; };
    // The dialog is neither shown nor clicked: the command reads the word from its field once
    // Accepted is returned.
    qx::DefaultSynBaseEditorHooks().runDialog = [](QDialog *d) {
        qobject_cast<TAddNewWordInDataBaseForm *>(d)->ComboBox1->setEditText("дом");
        return int(QDialog::Accepted);
    };
    auto model = std::make_unique<qx::SynRunModel>(settings({{"SynonimizerphpMorphyLib/usephpmorphy", "0"}}));
    model->SetMorphologyFactory({});
    TSynonimizerTextForm window(nullptr, std::move(model));
    window.show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return !window.Model().Initializing(); }));
    ASSERT_EQ(window.Model().Engine().InitState(), 2);
    bool shared = false, seen = false;
    // The signal emitted below returns only when the modal editor is closed, so the work on the
    // editor is queued first and runs inside its event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(qx::test::WaitFor([&] {
            auto *editor = qobject_cast<TSynonimizerBaseControlForm *>(QApplication::activeModalWidget());
            return editor && editor->Loaded();
        }));
        auto *editor = qobject_cast<TSynonimizerBaseControlForm *>(QApplication::activeModalWidget());
        seen = editor->Model().RowCount() == 1;
        shared = editor->SharesEngineConnection();
        editor->Command("N7")->trigger();
        // N5 closes the editor. Without it the emit below would not return.
        editor->Command("N5")->trigger();
    });
    emit window.StatusLabel()->linkActivated("base:ru_sdb.db");
    EXPECT_TRUE(seen);
    EXPECT_TRUE(shared);
    EXPECT_EQ(messages, QStringList({"Добавлено слов: 1"}));
    EXPECT_TRUE(window.Model().Engine().Connection().IsOpen());
    // The new word is the engine's at once.
    EXPECT_TRUE(qx::synbase::Find(window.Model().Engine().Connection(), "дом").has_value());
    window.close();
    qx::SynonimizerPlugins() = {};
    qx::DefaultSynBaseEditorHooks() = {};
}

// As the program does it: the synonymizer from the services menu of the main window, with the
// dictionaries of qxmorphfixture; its "base:" link opens the editor of the current base, where a word is
// added with its normal form offered, given synonyms and saved with F2, a word is deleted and the chosen
// words are exported; the editor of another base of the list imports them, and the counts show at once.
TEST(SynBaseEditorProgram, FromTheSynonymizerOfTheMainWindow)
{
    DataRoot root;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // The dictionaries have to be in the data root before the main window starts the synonymizer,
    // whose engine loads them.
    ASSERT_EQ(sh(QString(QXMORPHFIXTURE) + " " + q(root.path("projects/phpmorphy/dicts")) + " " +
                 q(QString(QX_SOURCE_DIR) + "/texttools/tests/synonymizer/data/ru_words.tsv")),
              0);
    // сталь is third so that it can be deleted later as row 2.
    root.makeBase("ru_sdb.db", DataRoot::row("кошка", {"кот"}) + DataRoot::row("дом", {"изба"}) +
                                   DataRoot::row("сталь", {"железо"}));
    root.makeBase("second.db", "");
    QDir().mkpath(root.path("projects/sitemap"));
    qx::TSettingsStore store(root.path("dataparam.ini"));
    // The instance is a pointer to a local object, so it is set before the main window is made and
    // taken back at the end.
    qx::TSettingsStore::SetInstance(&store);
    QStringList messages;
    qx::SynBaseEditorHooks &hooks = qx::DefaultSynBaseEditorHooks();
    hooks.message = [&](QWidget *, const QString &t) { messages << t; };
    hooks.confirm = [&](QWidget *, const QString &t) {
        messages << t;
        return true;
    };
    hooks.saveFileName = [&](QWidget *, const QString &, const QString &) { return root.path("cats.wblist"); };
    hooks.openFileName = [&](QWidget *, const QString &, const QString &) { return root.path("cats.wblist"); };
    hooks.runDialog = [&](QDialog *d) {
        auto *add = qobject_cast<TAddNewWordInDataBaseForm *>(d);
        // A dialog of another class counts as cancelled.
        if (!add)
            return int(QDialog::Rejected);
        add->ComboBox1->lineEdit()->setFocus();
        typeText(add->ComboBox1->lineEdit(), "котами");
        EXPECT_TRUE(add->Label2->isEnabled()); // the program's morphology is there
        emit add->Label2->clicked();
        EXPECT_EQ(add->ComboBox1->itemText(0), "кот");
        // Picks the offered кот in place of the typed котами, so the normal form is what gets
        // added.
        add->ComboBox1->setCurrentIndex(0);
        add->Button1->click();
        return d->result();
    };
    qx::RegisterSynonimizerWindow();
    qx::RegisterSynBaseControlWindow();
    {
        // This scope destroys the main window before the hooks, the factories and the settings it
        // works with are cleared.
        TQuorvexAppForm main;
        main.show();
        main.findChild<QAction *>("N198")->trigger();
        auto *window = qobject_cast<TSynonimizerTextForm *>(main.ServiceWindow(qx::kServiceSynonimizer));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(qx::test::WaitFor([&] { return !window->Model().Initializing(); }));
        ASSERT_EQ(window->Model().Engine().InitState(), 2) << window->Model().Engine().InitError().toStdString();
        // The link to second.db needs it in the engine's list: a name missing there makes the
        // editor's constructor throw.
        window->Model().Engine().BaseList()->AddValList("second.db")->GetZVal("name")->SetData(QStringLiteral("Коты"));

        // Gives null while no modal window is up or while it is of another class, which lets the
        // waits below poll it.
        auto editor = [] { return qobject_cast<TSynonimizerBaseControlForm *>(QApplication::activeModalWidget()); };
        QStringList first;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(qx::test::WaitFor([&] { return editor() && editor()->Loaded(); }));
            TSynonimizerBaseControlForm *f = editor();
            EXPECT_EQ(f->StatusPanel(1)->text(), "Активная");
            f->Command("N7")->trigger();
            // A new word is appended, so it is in the last row.
            const int cat = f->Model().RowOfId(f->Model().Row(f->Model().RowCount() - 1).id);
            EXPECT_EQ(f->Model().Row(cat).word, "кот");
            QApplication::setActiveWindow(f);
            f->WordList()->setFocus();
            // No row is selected first: adding made the new word current, and Enter relies on
            // that.
            QTest::keyClick(f->WordList(), Qt::Key_Return); // the new word is focused
            EXPECT_EQ(f->WordCaption()->text(), "кот");
            f->SynonymEditor()->setText("котяра\r\nкотик");
            f->SynonymEditor()->setFocus();
            QTest::keyClick(f->SynonymEditor(), Qt::Key_F2);
            EXPECT_EQ(f->Model().Row(cat).count, "2");
            // "сталь" goes; "кошка" and "кот" are exported.
            f->WordList()->selectionModel()->clearSelection();
            f->WordList()->selectionModel()->select(f->Model().index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            f->Command("N9")->trigger();
            f->WordList()->selectionModel()->clearSelection();
            // With сталь gone the rows are кошка, дом and кот, so the first and the last are the
            // two to export. `cat` still holds the old row number and is no longer usable.
            for (int row : {0, f->Model().RowCount() - 1})
                f->WordList()->selectionModel()->select(f->Model().index(row, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
            f->Command("N2")->trigger();
            // Copied out before closing, because the rows are compared after the editor has
            // returned.
            for (int i = 0; i < f->Model().RowCount(); ++i)
                first << f->Model().Row(i).word + ":" + f->Model().Row(i).count;
            f->Command("N5")->trigger();
        });
        emit window->StatusLabel()->linkActivated("base:ru_sdb.db");
        // Also fails if the queued work never ran, as the list would then be empty.
        EXPECT_EQ(first, QStringList({"кошка:1", "дом:1", "кот:2"}));
        EXPECT_TRUE(QFile::exists(root.path("cats.wblist")));

        QStringList second;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(qx::test::WaitFor([&] { return editor() && editor()->Loaded(); }));
            TSynonimizerBaseControlForm *f = editor();
            EXPECT_EQ(f->StatusPanel(1)->text(), "");
            f->Command("N3")->trigger();
            for (int i = 0; i < f->Model().RowCount(); ++i)
                second << f->Model().Row(i).word + ":" + f->Model().Row(i).count;
            f->Command("N5")->trigger();
        });
        emit window->StatusLabel()->linkActivated("base:second.db");
        // дом was not exported, so the second base gets two words with their counts.
        EXPECT_EQ(second, QStringList({"кошка:1", "кот:2"}));
        EXPECT_TRUE(messages.last().startsWith("Добавлено слов: 2")) << messages.join("|").toStdString();

        // The synonymizer uses the edited base at once.
        window->OriginalSource()->setText("Кот и дом.");
        // The synonymizer is a child window of the main one, so it is the main window that has to
        // be active for the key to arrive.
        QApplication::setActiveWindow(&main);
        window->OriginalSource()->setFocus();
        QTest::keyClick(window->OriginalSource(), Qt::Key_F9);
        ASSERT_TRUE(qx::test::WaitFor([&] { return !window->Model().Busy(); }));
        const QString result = window->ResultSource()->text();
        // кот has two synonyms and either may be picked, while дом has just изба; the capital of
        // the replaced word is kept.
        EXPECT_TRUE(result == "Котяра и изба." || result == "Котик и изба.") << result.toStdString();
        // The window is deleted some time after close(). The pointer turns null when that happens,
        // and the test waits for it while the main window still exists.
        QPointer<QWidget> gone(window);
        main.MDInavigate->currentSubWindow()->close();
        ASSERT_TRUE(qx::test::WaitFor([&] { return gone.isNull(); }));
    }
    // Registrations and hooks are process-wide, so they are emptied for the tests that run later
    // in the same process.
    qx::RegisterServiceFactory(qx::kServiceSynonimizer, {});
    qx::SynonimizerPlugins() = {};
    qx::DefaultSynBaseEditorHooks() = {};
    qx::TSettingsStore::SetInstance(nullptr);
}
