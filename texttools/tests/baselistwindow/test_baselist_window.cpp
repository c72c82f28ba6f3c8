// The base list window, its name dialog, the black-list editor and the download window, driven through
// their real widgets offscreen.
#include "foundation/core/ValList.h"
#include "foundation/ui/components/BalloonHint.h"
#include "web/ui/editor/EditorPopup.h"
#include "foundation/sqlite/SqliteDatabase.h"
#include "foundation/testsupport/WaitFor.h"
#include "settings/SettingsStore.h"
#include "texttools/synonymizer/DictDownloadStrings.h"
#include "texttools/synonymizer/SynBase.h"
#include "texttools/synonymizer/SynBaseList.h"
#include "texttools/synonymizer/Synonimizer.h"
#include "texttools/synonymizer/SynonimizerWindowModel.h"
#include "texttools/tests/dictdownload/DictServer.h"
#include "texttools/tests/synonymizer/SynFixture.h"
#include "texttools/ui/baselist/BaseListHooks.h"
#include "texttools/ui/baselist/BlackListWordsForm.h"
#include "texttools/ui/baselist/FilesDownloaderForm.h"
#include "texttools/ui/baselist/SynonimizerDataBasesListForm.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Types `text` into a line edit: ASCII as key presses (so refused keys stay out), the rest inserted.
void typeInto(QLineEdit *edit, const QString &text)
{
    // Text goes in at the cursor, so callers clear the field first. In "Моя (база)" the blank and
    // both brackets go in as key presses and the Cyrillic letters through insert().
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(edit, char(c.unicode()));
        else
            edit->insert(QString(c));
    }
}

// Gives each test a temporary data root, and hooks that answer for the message and question boxes.
// The tests steer and observe the windows through three members: `messages` collects messages and
// questions alike, `confirmAnswer` is the reply to every question, and `dialogLabel` keeps what
// the last name dialog showed.
class BaseListRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QUORVEX_HOME", m_dir.path().toUtf8());
        QDir().mkpath(base());
        m_store = std::make_unique<qx::TSettingsStore>(m_dir.path() + "/dataparam.ini");
        qx::TSettingsStore::SetInstance(m_store.get());
        // The hooks are process-wide, so they start from the defaults before the two that would
        // otherwise wait for a user are replaced.
        qx::DefaultBaseListHooks() = {};
        qx::DefaultBaseListHooks().message = [this](QWidget *, const QString &t) { messages << t; };
        qx::DefaultBaseListHooks().confirm = [this](QWidget *, const QString &t) {
            messages << t;
            return confirmAnswer;
        };
    }
    void TearDown() override
    {
        // The hooks hold `this`, so they must go before the fixture does. The windows are locals
        // of the test bodies and are already destroyed when the workers are counted below.
        qx::DefaultBaseListHooks() = {};
        qx::TSettingsStore::SetInstance(nullptr);
        EXPECT_EQ(qx::LiveWorkers(), 0);
    }
    // Without an argument this is the folder itself, with its closing slash, as SetUp needs to
    // create it.
    QString base(const QString &file = QString()) const { return m_dir.path() + "/projects/synlib/base/" + file; }
    void makeBase(const QString &file, int words)
    {
        qx::SqliteDatabase db;
        db.Open(base(file), qx::SqliteDatabase::OpenMode::ReadWriteCreate);
        qx::synbase::Create(db);
        // The words w0, w1 and so on are all different, so the count shown for the base should
        // equal `words`. Zero gives a base that has its tables but no entries.
        for (int i = 0; i < words; ++i)
            qx::synbase::Insert(db, QStringLiteral("w%1").arg(i), 0, QString());
    }
    void writeList(const QByteArray &text)
    {
        // The list lies one level above the bases, in a folder SetUp has made along with base/.
        // The tests write it before they build the engine.
        QFile f(m_dir.path() + "/projects/synlib/baselist.bin");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Answers the next name dialog: types into its fields (keys, so brackets are refused) and presses OK.
    void answerNameDialog(const QString &title, const QString &file)
    {
        // Call this before the click that opens the dialog: the click does not return while the
        // modal dialog runs, so the answer has to come from its event loop. The strings are
        // captured by value because the timer fires after this call has returned.
        QTimer::singleShot(0, [=] {
            auto *d = qobject_cast<TSynonimDataBaseSetNameForm *>(QApplication::activeModalWidget());
            // The dialog is not up yet, so the same answer is queued again for the next turn of
            // the event loop.
            if (!d)
                return answerNameDialog(title, file);
            d->Edit1->clear();
            typeInto(d->Edit1, title);
            // A disabled file name field keeps its text, and `file` is then ignored.
            if (d->Edit2->isEnabled()) {
                d->Edit2->clear();
                typeInto(d->Edit2, file);
            }
            // Read before OK is pressed, since the dialog may be gone afterwards; the test looks
            // at it later through the fixture.
            dialogLabel = d->Label3->text();
            d->Button1->click();
        });
    }
    // Opens the window and waits for its check of the bases.
    std::unique_ptr<TSynonimizerDataBasesListForm> open(TSynonimizer &engine)
    {
        auto w = std::make_unique<TSynonimizerDataBasesListForm>(&engine, nullptr);
        w->show();
        // Loaded with no modal window left means the check is over. The rows are then compared
        // with the engine's own list, so that tests do not look up a row that is yet to appear. A
        // timeout is recorded as a failure, but the window is still returned.
        EXPECT_TRUE(qx::test::WaitFor([&] { return w->Loaded() && !QApplication::activeModalWidget(); }));
        EXPECT_TRUE(qx::test::WaitFor([&] { return int(w->Rows().size()) == engine.BaseList()->GetCount(); }));
        return w;
    }
    // Row numbers change with sorting, renaming and deleting, so tests look a base up by its key
    // again after each such step. The result -1 also serves as the proof that a deleted entry is
    // gone.
    int rowOf(TSynonimizerDataBasesListForm &w, const QString &key)
    {
        for (size_t i = 0; i < w.Rows().size(); ++i)
            if (w.Rows()[i].key == key)
                return int(i);
        return -1;
    }
    QVariant cell(TSynonimizerDataBasesListForm &w, int row, int column, int role)
    {
        return w.List->model()->data(w.List->model()->index(row, column), role);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<qx::TSettingsStore> m_store;
    QStringList messages;
    bool confirmAnswer = true;
    QString dialogLabel;
};

} // namespace

TEST_F(BaseListRoot, SynBaseListWindowChecksTheBasesAndShowsErrorsInRed)
{
    // The list below has one entry for each case: a good base with three words, a base without a
    // file, a file that is no database, and a path that leaves the base folder.
    makeBase("ru_sdb.db", 3);
    {
        // The inner block closes the file, so its bytes are on disk before the bases are checked.
        QFile page(base("page.db"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><body>Not found</body></html>");
    }
    writeList("(=a:(ru_sdb.db=d:(name=General)d:(readonly=1)d:(active=1))a:(gone.db=d:(name=Gone)d:(active=0))"
              "a:(page.db=d:(name=Page)d:(active=0))a:(../x.db=d:(name=Evil)d:(active=0)))");
    TSynonimizer engine(nullptr);
    auto w = open(engine);
    ASSERT_EQ(w->Rows().size(), 4u);
    const int general = rowOf(*w, "ru_sdb.db"), gone = rowOf(*w, "gone.db");
    // The main base by its name in the program's language; the list keeps the name it was stored with.
    EXPECT_EQ(w->CellText(general, 0), QString("Общая"));
    // Only the display is translated: the entry itself must still say General.
    EXPECT_EQ(qx::synbaselist::Entry(engine, "ru_sdb.db")->GetVal("name")->AsString(), QString("General"));
    EXPECT_EQ(w->CellText(general, 2), QString("3"));
    EXPECT_TRUE(cell(*w, general, 1, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(cell(*w, general, 0, Qt::ForegroundRole).value<QColor>(), QColor(0, 64, 128));
    EXPECT_EQ(cell(*w, general, 2, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(w->CellText(gone, 0), QString("Gone [Файл базы данных не найден!]"));
    EXPECT_EQ(w->CellText(gone, 2), QString("0"));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(cell(*w, gone, c, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(w->CellText(rowOf(*w, "page.db"), 0), QString("Page [Файл поврежден или неизвестный формат!]"));

    // General: nothing but edit (no synonymizer window here: edit stays off too).
    w->SelectRow(general);
    EXPECT_FALSE(w->Button3->isEnabled() || w->Button4->isEnabled() || w->Button5->isEnabled());
    // The outside entry can go, and takes no file with it.
    QFile outside(m_dir.path() + "/projects/synlib/x.db");
    // From base/ the key ../x.db leads to synlib/x.db, which is this very file. It is closed
    // before the delete, so a wrong removal would show in the check that it still exists.
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("keep");
    outside.close();
    w->SelectRow(rowOf(*w, "../x.db"));
    EXPECT_TRUE(w->Button3->isEnabled());
    EXPECT_FALSE(w->Button4->isEnabled());
    // `confirmAnswer` is still true here, so a question would not hold the delete back.
    w->Button3->click();
    EXPECT_EQ(rowOf(*w, "../x.db"), -1);
    EXPECT_TRUE(QFile::exists(m_dir.path() + "/projects/synlib/x.db"));

    // Sorting by count: the larger first in ascending order; a second click flips.
    w->List->header()->sectionClicked(2);
    // Only the end of the list is checked, because ru_sdb.db is the one base with words: its 3
    // puts it first, and the flipped order puts it last.
    EXPECT_EQ(w->Rows().front().key, QString("ru_sdb.db"));
    w->List->header()->sectionClicked(2);
    EXPECT_EQ(w->Rows().back().key, QString("ru_sdb.db"));
    w->close();
}

TEST_F(BaseListRoot, SynBaseListWindowCreatesRenamesActivatesAndDeletes)
{
    // No list file is written in this test, so the entry for ru_sdb.db that it selects later has
    // to come from the program itself.
    makeBase("ru_sdb.db", 1);
    TSynonimizer engine(nullptr);
    auto w = open(engine);
    // A title with brackets loses them; a file name with capitals and a blank is stored lower case.
    answerNameDialog("Моя (база)", "My Base");
    w->Button2->click();
    // The label adds the extension but keeps the capitals as typed. Lower case comes with the
    // stored key, so My Base shows as My Base.db and is then found as my base.db.
    EXPECT_EQ(dialogLabel, QString("My Base.db"));
    const int created = rowOf(*w, "my base.db");
    // The index is used for cells and selection below, so a missing row ends the test here.
    ASSERT_GE(created, 0);
    EXPECT_EQ(w->SelectedRow(), created);
    EXPECT_EQ(w->CellText(created, 0), QString("Моя база"));
    EXPECT_TRUE(QFile::exists(base("my base.db")));

    // A forbidden character is refused with its message.
    answerNameDialog("x", "bad=ok;");
    w->Button2->click();
    EXPECT_EQ(messages.last(), QString(qx::str::synbaseforbiddenchars));

    // Activate, then rename while active: the engine's current title follows.
    w->SelectRow(created);
    w->Button4->click();
    // Activation has to reach three places: the engine's current file, the entry's active mark in
    // the list and the bold font of the row.
    EXPECT_EQ(engine.CurrentBaseFile, QString("my base.db"));
    EXPECT_TRUE(qx::synbaselist::EntryActive(engine, "my base.db"));
    EXPECT_TRUE(cell(*w, rowOf(*w, "my base.db"), 0, Qt::FontRole).value<QFont>().bold());
    w->SelectRow(rowOf(*w, "my base.db"));
    // The active base cannot be deleted, which is why the test switches back to General before it
    // tries.
    EXPECT_FALSE(w->Button3->isEnabled()); // active
    answerNameDialog("Новое имя", QString());
    w->Button5->click();
    EXPECT_EQ(engine.CurrentBaseTitle, QString("Новое имя"));

    // Counts after editing.
    {
        // A second connection adds the words behind the window's back, in a block of its own so
        // that it is gone before the count.
        qx::SqliteDatabase db;
        db.Open(base("my base.db"), qx::SqliteDatabase::OpenMode::ReadWrite);
        qx::synbase::Insert(db, "кот", 0, QString());
        qx::synbase::Insert(db, "дом", 0, QString());
    }
    // The window was not told of the two new words, so the recount is asked for by name. The base
    // was created empty, hence 2.
    w->CheckCountInBase("my base.db");
    EXPECT_EQ(w->CellText(rowOf(*w, "my base.db"), 2), QString("2"));

    // Back to General; the created base can now be deleted after the question.
    w->SelectRow(rowOf(*w, "ru_sdb.db"));
    w->Button4->click();
    w->SelectRow(rowOf(*w, "my base.db"));
    // First the refusal: the question is asked, and the file must survive it. The confirm hook
    // files its question in `messages`, so the last entry there is the question's text.
    confirmAnswer = false;
    w->Button3->click();
    EXPECT_EQ(messages.last(), QString("Вы действительно хотите удалить базу [my base.db]?\r\nПродолжить?"));
    EXPECT_TRUE(QFile::exists(base("my base.db")));
    confirmAnswer = true;
    // The row is still selected after the refusal, so the same button works again without a new
    // SelectRow.
    w->Button3->click();
    EXPECT_FALSE(QFile::exists(base("my base.db")));
    EXPECT_EQ(rowOf(*w, "my base.db"), -1);
    w->close();
}

// The focused row is the selected one, so its buttons answer at once: when the list takes the focus
// after the check of the bases, and when a delete moves the focus to the next row.
TEST_F(BaseListRoot, SynBaseListSelectsTheRowThatTakesTheFocus)
{
    makeBase("ru_sdb.db", 1);
    makeBase("a.db", 1);
    makeBase("b.db", 1);
    writeList("(=a:(ru_sdb.db=d:(name=General)d:(readonly=1)d:(active=1))a:(a.db=d:(name=A)d:(active=0))"
              "a:(b.db=d:(name=B)d:(active=0)))");
    TSynonimizer engine(nullptr);
    auto w = open(engine);
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // before the list is focused.
    QApplication::setActiveWindow(w.get());
    w->List->setFocus();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w->List->currentIndex().isValid(); }));
    // Which row takes the focus is left open; the selection only has to agree with it.
    EXPECT_EQ(w->SelectedRow(), w->List->currentIndex().row());

    w->SelectRow(rowOf(*w, "a.db"));
    w->Button3->click();
    EXPECT_EQ(rowOf(*w, "a.db"), -1);
    ASSERT_TRUE(w->List->currentIndex().isValid());
    EXPECT_EQ(w->SelectedRow(), w->List->currentIndex().row());
    // This holds for whichever row took over. If it is b.db, delete must be on; if it is
    // ru_sdb.db, which is active and read-only, it must be off.
    EXPECT_EQ(w->Button3->isEnabled(), w->Rows()[size_t(w->SelectedRow())].key == "b.db");
    w->close();
}

// A base filled while the program runs (here by another program while the base's editor is open) shows
// its words in the list once the editor closes, although the editor itself changed nothing.
TEST_F(BaseListRoot, SynBaseListCountsTheEditedBaseAgain)
{
    makeBase("ru_sdb.db", 1);
    makeBase("other.db", 0);
    writeList("(=a:(ru_sdb.db=d:(name=General)d:(readonly=1)d:(active=1))a:(other.db=d:(name=Other)d:(active=0)))");
    // Morphology is switched off in the settings and gets an empty factory, as this test needs
    // only the engine and its bases.
    auto model = std::make_unique<qx::SynRunModel>(synfix::settings({{"SynonimizerphpMorphyLib/usephpmorphy", "0"}}));
    model->SetMorphologyFactory({});
    TSynonimizerTextForm window(nullptr, std::move(model));
    ASSERT_TRUE(qx::test::WaitFor([&] { return !window.Model().Initializing(); }));
    // This stands in for the base editor. It adds three words over its own connection, then
    // returns false, the answer of an editor that changed nothing, so the new count cannot come
    // from that answer.
    qx::SynonimizerPlugins().baseController = [this](TSynonimizerTextForm *, const QString &file) {
        qx::SqliteDatabase db;
        db.Open(base(file), qx::SqliteDatabase::OpenMode::ReadWrite);
        for (const char *word : {"кот", "дом", "лес"})
            qx::synbase::Insert(db, QString::fromUtf8(word), 0, QString());
        return false;
    };
    // The synonymizer window is passed along here, unlike in open(), and with it the edit button
    // becomes available.
    TSynonimizerDataBasesListForm list(&window.Model().Engine(), &window);
    list.show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return list.Loaded() && list.Rows().size() == 2u && !QApplication::activeModalWidget(); }));
    const int other = rowOf(list, "other.db");
    EXPECT_EQ(list.CellText(other, 2), QString("0"));
    list.SelectRow(other);
    // click() does nothing on a disabled button, so this stops the test before the count below
    // would fail for a misleading reason.
    ASSERT_TRUE(list.Button6->isEnabled());
    list.Button6->click();
    EXPECT_EQ(list.CellText(rowOf(list, "other.db"), 2), QString("3"));
    // The plugin table is global and the function holds `this`; TearDown does not clear it, so the
    // test does.
    qx::SynonimizerPlugins().baseController = {};
    list.close();
}

TEST_F(BaseListRoot, SynBaseListNameDialogKeepsOkOffWithoutAFileName)
{
    TSynonimDataBaseSetNameForm d;
    d.show();
    d.Edit2->clear();
    EXPECT_FALSE(d.Button1->isEnabled());
    EXPECT_EQ(d.Label3->text(), QString("No file"));
    QTest::keyClicks(d.Edit2, "a[b]");
    // The brackets are dropped key by key and the letters around them stay, so a[b] becomes ab.
    // One accepted character is enough to turn OK on.
    EXPECT_EQ(d.Edit2->text(), QString("ab"));
    EXPECT_TRUE(d.Button1->isEnabled());
}

TEST_F(BaseListRoot, BlackListEditorSavesThroughTheCallbackAndToAFile)
{
    QStringList saved;
    int saves = 0;
    // The callback receives the whole text as lines. Counting the calls as well shows that one
    // press of the button saves exactly once.
    TBlackListWordsForm w(true, [&](const QStringList &lines) {
        saved = lines;
        ++saves;
    });
    w.SetLines({"плохо", "очень плохо"});
    w.show();
    EXPECT_EQ(w.Label1->text(), QString("Строка: 1, Позиция: 1"));
    // Filling the editor through SetLines is not an edit, so there is nothing to save yet.
    EXPECT_FALSE(w.Button2->isEnabled());
    w.Editor->setCursorPosition(1, 0);
    w.Editor->setFocus();
    QTest::keyClicks(w.Editor->viewport(), "so ");
    EXPECT_TRUE(qx::test::WaitFor([&] { return w.Label1->text() == "Строка: 2, Позиция: 4 [Modified]"; }))
        << w.Label1->text().toStdString();
    ASSERT_TRUE(w.Button2->isEnabled());
    w.Button2->click();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(saved, (QStringList{"плохо", "so очень плохо"}));
    // Saving clears the mark and turns the button off again, until the next edit.
    EXPECT_FALSE(w.Label1->text().contains("[Modified]"));
    EXPECT_FALSE(w.Button2->isEnabled());

    // "&Сохранить в файл": an existing file needs the question.
    const QString file = m_dir.path() + "/words.txt";
    // A fixed path replaces the file dialog, so both saves below aim at the same file.
    qx::DefaultBaseListHooks().saveFileName = [&](QWidget *, const QString &, const QString &) { return file; };
    w.PopupMenu1->Run(8);
    // The file did not exist, so it was written without a question. The lines are joined by a
    // single line feed, with none after the last.
    EXPECT_EQ(dictfix::readAll(file), "плохо\nso очень плохо");
    confirmAnswer = false;
    // The new text makes a wrong overwrite visible: after the refused question the file must still
    // hold the two old lines, not x.
    w.Editor->setText("x");
    w.PopupMenu1->Run(8);
    EXPECT_EQ(messages.last(), QString("Файл %1 существует! Файл будет перезаписан. Продолжить?").arg(file));
    EXPECT_EQ(dictfix::readAll(file), "плохо\nso очень плохо");
    w.close();

    // The viewer: no save button, no modified mark.
    TBlackListWordsForm viewer(false, {});
    viewer.SetLines({"кот = пёс"});
    viewer.show();
    // The key really is sent to the viewer, so the missing mark below is not just the state of an
    // untouched window.
    QTest::keyClicks(viewer.Editor->viewport(), "x");
    EXPECT_FALSE(viewer.Button2->isVisible());
    EXPECT_FALSE(viewer.Label1->text().contains("[Modified]"));
}

TEST_F(BaseListRoot, DictDownloadWindowRunsAndRefusesToCloseWhileRunning)
{
    dictfix::DictServer s;
    s.Publish({{"ru_sdb.db", QByteArray(1000000, 'x')}});
    auto checker = s.Checker(0);
    // The checker calls this hook in place of showing its own window, so the whole session with
    // the form runs inside ChekForStartSynonimizerService. The value returned at the end is what
    // the checker learns of the outcome.
    checker->Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
        // The address is changed before the form starts the download. The slow transfer keeps the
        // run going long enough to try closing, minimizing and stopping.
        for (auto &f : c.Files())
            if (f->FileName == "ru_sdb.db")
                f->BaseUrl = "/stall/"; // the base trickles in until stopped
        TFilesDownloaderForm form(&c);
        form.show();
        QAbstractItemModel *model = form.List->model();
        EXPECT_EQ(model->rowCount(), 8);
        // Ticking an optional file selects it; a required one has no check box.
        const QModelIndex optional = model->index(6, 0);
        EXPECT_TRUE(model->flags(optional) & Qt::ItemIsUserCheckable);
        EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
        EXPECT_TRUE(model->setData(optional, Qt::Checked, Qt::CheckStateRole));
        // Rows and files share their order: the tick in row 6 lands in Files()[6]. It is taken
        // back afterwards, so the optional file stays out of the download.
        EXPECT_TRUE(c.Files()[6]->Selected.load());
        EXPECT_TRUE(model->setData(optional, Qt::Unchecked, Qt::CheckStateRole));
        form.ShowInformation();
        EXPECT_EQ(form.Balloon->Title(), QString("Информация"));
        form.Button2->click();
        // Waiting for received bytes makes sure that the stop below hits a transfer already under
        // way, not one about to begin.
        EXPECT_TRUE(qx::test::WaitFor([&] { return c.Files()[5]->Loading.load() && c.Files()[5]->Received.load() > 0; }));
        // The row's text is waited for separately, because the display may follow the file's
        // counters with a delay.
        EXPECT_TRUE(qx::test::WaitFor([&] { return model->data(model->index(5, 2)).toString().startsWith("Загрузка "); }));
        // While the download runs, both closing and minimizing must be refused; Button1, which
        // stops it, is the way out.
        form.close();
        EXPECT_TRUE(form.isVisible());
        form.showMinimized();
        EXPECT_FALSE(form.windowState() & Qt::WindowMinimized);
        EXPECT_TRUE(form.Button1->isEnabled());
        form.Button1->click();
        // The stop takes effect with a delay. Both conditions are needed: the form is ready to
        // close, and the result text has arrived, which is read next.
        EXPECT_TRUE(qx::test::WaitFor([&] { return form.MayClose() && !messages.isEmpty(); }));
        EXPECT_TRUE(form.isVisible()); // a result text keeps the window open
        EXPECT_EQ(messages.value(messages.size() - 1), QString("Выполнение прервано по принуждению.."));
        // A file finished before the stop keeps its success text; the interrupted one in row 5
        // turns red.
        EXPECT_EQ(model->data(model->index(0, 2)).toString(), QString("Загрузка завершена!"));
        EXPECT_EQ(model->data(model->index(5, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // The same call that was refused during the run now closes the window.
        form.close();
        EXPECT_FALSE(form.isVisible());
        return form.Success();
    };
    // The stopped run makes the check fail, and the partly received base must not appear under its
    // real name, where it could be taken for a complete one.
    EXPECT_FALSE(checker->ChekForStartSynonimizerService(true));
    EXPECT_FALSE(QFile::exists(s.base("ru_sdb.db")));
}
