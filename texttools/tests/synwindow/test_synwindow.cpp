// The synonymizer window under the offscreen platform, driven through its real widgets, over a data
// root with bases made by sqlite3; and the qxsynwin driver against qxsynonymize.
#include "texttools/tests/synonymizer/SynFixture.h"

#include "foundation/testsupport/OrderFaults.h"
#include "foundation/testsupport/Office.h"
#include "foundation/core/TextCodec.h"
#include "foundation/testsupport/WaitFor.h"
#include "settings/SettingsStore.h"
#include "shell/reports/DocumentOpener.h"
#include "shell/reports/OfficeFunctions.h"
#include "texttools/synonymizer/SynonimizerStrings.h"
#include "foundation/core/ValList.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "texttools/ui/synonymizer/SynSearchDialogs.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/tests/WhenModalShows.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QMenu>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <chrono>
#include <thread>

using namespace synfix;

namespace {

// A window over a data root; messages, questions and file dialogs answered by the test.
struct Window {
    // Declared first and so destroyed last: the files are still there while the form below goes
    // away.
    DataRoot root;
    // Messages, confirm questions and, with "propose " in front, the names offered by the save
    // dialog, in the order they came. A test that compares the whole list therefore checks the
    // order too.
    QStringList messages;
    // The answer to each confirm question until a test changes it.
    bool confirmAnswer = true;
    QString openName, saveName;
    // The bytes of the last document the window handed over to be opened.
    QByteArray sent;
    std::unique_ptr<TSynonimizerTextForm> form;

    // Without a base the window starts as on a fresh installation. Empty `rows` mean the three
    // default words, with one synonym each, so that the result of a run does not depend on chance.
    explicit Window(bool withBase = true, const QString &rows = {})
    {
        if (withBase)
            root.makeBase("ru_sdb.db", rows.isEmpty() ? DataRoot::row("кошка", {"кот"}) + DataRoot::row("дом", {"изба"}) +
                                                            DataRoot::row("быстрый", {"скорый"})
                                                      : rows);
        // The hooks are shared by the whole process and hold `this`, so one Window at a time may
        // live and it must not be moved. They are set before the form is built.
        qx::SynWindowHooks &hooks = qx::DefaultSynWindowHooks();
        hooks.message = [this](QWidget *, const QString &t) { messages << t; };
        hooks.confirm = [this](QWidget *, const QString &t) {
            messages << t;
            return confirmAnswer;
        };
        hooks.openFileName = [this](QWidget *) { return openName; };
        hooks.saveFileName = [this](QWidget *, const QString &proposed) {
            messages << "propose " + proposed;
            return saveName;
        };
        // Says that a program for RTF exists, so the Word commands can be tested on a machine
        // without one.
        qx::SetRtfHandlerProbe([] { return true; });
        // Stands in for the outside program: the document's bytes are kept for the test and
        // nothing is started.
        qx::SetDocumentOpener([this](const QString &path) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            sent = f.readAll();
            return true;
        });
        open();
    }
    ~Window()
    {
        // The form goes first, as closing down may still call the hooks. They are emptied after
        // it, so the next test does not reach into a dead object.
        form.reset();
        qx::DefaultSynWindowHooks() = {};
        qx::SetRtfHandlerProbe({});
        qx::SetDocumentOpener({});
    }
    // Builds a form over the same data root. After `form.reset()` it acts as a restart of the
    // program: settings, black list and bases are read from what the earlier form left on disk.
    void open()
    {
        // Morphology is off twice, by the setting and by the empty factory, so words match as they
        // are written. The fixed seed makes the choice among several synonyms repeatable.
        auto model = std::make_unique<qx::SynRunModel>(settings({{"SynonimizerphpMorphyLib/usephpmorphy", "0"}}));
        model->SetMorphologyFactory({});
        model->SetRandomSeed(5);
        form = std::make_unique<TSynonimizerTextForm>(nullptr, std::move(model));
        form->resize(800, 600);
        form->show();
        QApplication::setActiveWindow(form.get());
        // Initialising goes on after the form is shown; a test that used the model earlier would
        // meet a window without its base.
        EXPECT_TRUE(qx::test::WaitFor([&] { return !form->Model().Initializing(); }));
    }
    QAction *action(const char *name) const { return form->findChild<QAction *>(name); }
    // A left click on the first occurrence of `word` in the result editor; true once a menu is open.
    bool clickResultWord(const QString &word)
    {
        // A menu still open from an earlier click would satisfy the wait below before the new one
        // appears.
        if (form->ResultTextHelpMenu())
            form->ResultTextHelpMenu()->hide();
        QsciScintilla *e = form->ResultSource();
        // Styles the whole text now, from 0 to its end (-1), instead of leaving that to the next
        // paint.
        e->SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
        // Scintilla counts positions in UTF-8 bytes, Qt in UTF-16 units: "Кот " before the word is
        // 4 characters but 7 bytes. The word must be in the text, as its absence is not checked.
        const long pos = long(e->text().left(e->text().indexOf(word)).toUtf8().size()) + 1;
        const QPoint at(int(e->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, pos)),
                        int(e->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, pos)) + 2);
        QTest::mouseClick(e->viewport(), Qt::LeftButton, {}, at);
        return qx::test::WaitFor([&] { return form->ResultTextHelpMenu() && form->ResultTextHelpMenu()->isVisible(); });
    }
    // An item of the open alternatives menu by its objectName or caption (also inside its submenus).
    QAction *menuItem(const QString &name) const
    {
        // findChildren goes through the submenus too. The menu has to exist, so call this after
        // clickResultWord has returned true; null means that no item has the name.
        for (QAction *a : form->ResultTextHelpMenu()->findChildren<QAction *>())
            if (a->objectName() == name || a->text() == name)
                return a;
        return nullptr;
    }
    // Null when there is no tool button of that name. Callers that want to click cast the result
    // back to QToolButton.
    QWidget *button(const char *name) const { return form->findChild<QToolButton *>(name); }
    // Replaces the whole source text at once, without key events.
    void typeSource(const QString &text) { form->OriginalSource()->setText(text); }
    void pressF9()
    {
        // The key goes to the editor, as when a user starts the run while typing, so the editor
        // needs the focus first.
        form->OriginalSource()->setFocus();
        QTest::keyClick(form->OriginalSource(), Qt::Key_F9);
    }
    // A run caught in the middle: true once it has scanned its first words. The run's thread is held after
    // its eighth word until the run is stopped: left to itself, the run could end between two looks of the
    // test on a busy machine.
    bool startLongRun()
    {
        TSynonimizer &engine = form->Model().Engine();
        // Takes the place of the engine's status callback for this form. `words` lives inside the
        // callback, so the count starts at 0 with each call of startLongRun.
        engine.OnStatus = [&engine, words = 0](const QString &, int32_t) mutable {
            // Status calls from the window's own thread are not counted and, above all, not held:
            // waiting there would freeze the window that has to deliver the stop.
            if (QThread::currentThread() != qApp->thread() && ++words == 8) {
                // The stop only clears the engine's flag, so the hold looks at it; a stop that never comes
                // lets the run go on after the usual wait bound instead of hanging the test.
                const auto bound = std::chrono::steady_clock::now() + qx::test::kWaitBound;
                while (engine.Running() && std::chrono::steady_clock::now() < bound)
                    std::this_thread::yield();
            }
        };
        // 80000 words, far more than the run can get through before it is held.
        typeSource(QString("дом кошка ").repeated(40000));
        pressF9();
        return qx::test::WaitFor([&] { return form->Model().Position() > 0; });
    }
    // Waits for the run to end; false when the usual bound passes first.
    bool waitIdle() { return qx::test::WaitFor([&] { return !form->Model().Busy(); }); }
    // The style of the editor at the first occurrence of `word` (after styling the whole text).
    static int styleAt(QsciScintilla *e, const QString &word)
    {
        e->SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
        const qsizetype at = e->text().indexOf(word);
        // -1 keeps "the word is not there" apart from style 0, plain text; 1 is the style of a
        // highlighted word.
        if (at < 0)
            return -1;
        // The position is turned from characters into UTF-8 bytes, as in clickResultWord.
        return int(e->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, long(e->text().left(at).toUtf8().size())));
    }
};

// A file that cannot be opened gives an empty text, so a comparison with the expected content
// fails instead of stopping the test.
QString readText(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST(SynWindowRun, OpensTypesRunsHighlightsAndSummarises)
{
    Window w;
    EXPECT_TRUE(w.form->OriginalSource()->text().isEmpty());
    EXPECT_TRUE(w.form->ResultSource()->text().isEmpty());
    EXPECT_TRUE(w.form->StatusLabel()->isVisible());
    EXPECT_TRUE(w.form->StatusLabel()->text().contains("base:ru_sdb.db"));
    // With an empty source there is nothing to start, and without a run nothing to stop.
    EXPECT_FALSE(w.button("StartAnaliz")->isEnabled());
    EXPECT_FALSE(w.button("StopAnaliz")->isEnabled());

    w.typeSource("Быстрый дом, кошка ёлка.");
    EXPECT_TRUE(w.button("StartAnaliz")->isEnabled());
    w.pressF9();
    ASSERT_TRUE(w.waitIdle());
    // "Быстрый" hands its capital on to "Скорый", the signs stay in place, and "ёлка", which is
    // not in the base, passes unchanged.
    EXPECT_EQ(w.form->ResultSource()->text(), "Скорый изба, кот ёлка.");
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join("|").toStdString();
    // Both editors mark the replaced words: the source its originals, the result the synonyms. A
    // word left alone has the plain style.
    EXPECT_EQ(Window::styleAt(w.form->OriginalSource(), "дом"), 1);
    EXPECT_EQ(Window::styleAt(w.form->OriginalSource(), "ёлка"), 0);
    EXPECT_EQ(Window::styleAt(w.form->ResultSource(), "изба"), 1);
    EXPECT_EQ(Window::styleAt(w.form->ResultSource(), "Скорый"), 1);
    EXPECT_TRUE(w.form->StatusLabel()->text().contains("Уникальность текста"));
    EXPECT_TRUE(w.form->StatusLabel()->text().contains("replasedwords"));
    EXPECT_TRUE(w.form->findChild<QWidget *>("Panel1")->isVisible());
    EXPECT_FALSE(w.form->findChild<QWidget *>("Panel2")->isVisible());
    EXPECT_TRUE(w.action("RestoreHigkihtWords")->isEnabled());

    // The result is no undo step of its own; an edit after it is one, and is reported.
    QsciScintilla *result = w.form->ResultSource();
    EXPECT_FALSE(result->isUndoAvailable());
    // Connected after the run, so the count holds the changes made by the typing alone.
    int changes = 0;
    QObject::connect(result, &QsciScintilla::textChanged, result, [&] { ++changes; });
    result->setFocus();
    QTest::keyClicks(result, "X");
    EXPECT_GT(changes, 0);
    EXPECT_EQ(result->text(), "XСкорый изба, кот ёлка.");
    ASSERT_TRUE(result->isUndoAvailable());
    result->undo();
    EXPECT_EQ(result->text(), "Скорый изба, кот ёлка.");
    // One undo takes the typed letter back and nothing older is left: the user cannot undo into
    // the empty editor from before the run.
    EXPECT_FALSE(result->isUndoAvailable());

    // New project empties everything; the replaced-words list goes with it.
    w.action("NewProjectAction")->trigger();
    EXPECT_TRUE(w.form->OriginalSource()->text().isEmpty());
    EXPECT_EQ(w.form->Model().Replaced().size(), 0u);
    EXPECT_FALSE(w.action("RestoreHigkihtWords")->isEnabled());
}

TEST(SynWindowRun, LinksAreInertWhileBusyAndClosingMidRunStops)
{
    Window w;
    ASSERT_TRUE(w.startLongRun());
    EXPECT_TRUE(w.button("StopAnaliz")->isEnabled());
    EXPECT_FALSE(w.button("StartAnaliz")->isEnabled());
    EXPECT_FALSE(w.form->OriginalSource()->isEnabled());
    // The signal is emitted as a click on the link would do it. Initialising again during a run
    // would take the base away from under the engine.
    emit w.form->StatusLabel()->linkActivated("initself");
    EXPECT_FALSE(w.form->Model().Initializing());
    emit w.form->StatusLabel()->linkActivated("base:ru_sdb.db");
    // Out of a run this link answers with a message, as the bases test below shows, so silence
    // means that it was ignored.
    EXPECT_TRUE(w.messages.isEmpty());
    // Closing ends the run by itself and without the "forced stop" message, which would otherwise
    // come up over a window on its way out. The options are still written.
    w.form->close();
    EXPECT_FALSE(w.form->Model().Busy());
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join("|").toStdString();
    EXPECT_TRUE(QFile::exists(w.root.path("projects/synlib/dtopt.ini")));
}

TEST(SynWindowRun, StopShowsTheForcedStopOnce)
{
    Window w;
    ASSERT_TRUE(w.startLongRun());
    // Stopped once the scan is past "дом кошка ": the result then begins with their synonyms (a stop at the
    // first word leaves the text as it was).
    ASSERT_TRUE(qx::test::WaitFor([&] { return w.form->Model().Position() > 20; }));
    // The key and the button both ask for the stop, yet the message may appear once.
    QTest::keyClick(w.form->OriginalSource(), Qt::Key_F2, Qt::ControlModifier);
    static_cast<QToolButton *>(w.button("StopAnaliz"))->click();
    ASSERT_TRUE(w.waitIdle());
    // The message comes once the run's end step has returned.
    ASSERT_TRUE(qx::test::WaitFor([&] { return !w.messages.isEmpty(); }));
    EXPECT_EQ(w.messages, QStringList({"Выполнение прервано по принуждению.."}));
    // A stopped run keeps what it has done: the words scanned so far are replaced in the result.
    EXPECT_TRUE(w.form->ResultSource()->text().startsWith("изба кот"));
}

// Ctrl+F2 stops a run from the keyboard although both editors are off during it; the window's real
// message box tells the stop once the run has ended, and the editor gets the focus back.
TEST(SynWindowRun, CtrlF2StopsARunFromTheKeyboard)
{
    // Declared before the window so that it is in place while the window is being built.
    qx::test::RecordOrderFaults order;
    Window w;
    // The form is built again after the hook is emptied, so the stop is told in a real message
    // box, which `boxes` answers.
    w.form.reset();
    qx::DefaultSynWindowHooks().message = {};
    w.open();
    qx::test::AnswerMessageBoxes boxes;
    ASSERT_TRUE(w.startLongRun());
    EXPECT_FALSE(w.form->OriginalSource()->isEnabled());
    // Disabling the editor that has the focus moves the focus away. It must stay inside the
    // window, or Ctrl+F2 would have no way to reach the stop command.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == w.form.get() || w.form->isAncestorOf(focus)) << focus->objectName().toStdString();
    QTest::keyClick(focus, Qt::Key_F2, Qt::ControlModifier);
    ASSERT_TRUE(w.waitIdle());
    ASSERT_TRUE(qx::test::WaitFor([&] { return boxes.Texts().size() == 1; }));
    EXPECT_EQ(boxes.Texts()[0], "Выполнение прервано по принуждению..");
    // The editors are enabled again by now; the user can go on typing without a click.
    EXPECT_EQ(w.form->focusWidget(), w.form->OriginalSource());
    EXPECT_EQ(order.faults, QStringList());
}

TEST(SynWindowFiles, LoadCp1251SaveAskAndReadOnlyFolder)
{
    Window w;
    const QString in = w.root.path("in.txt");
    w.root.writeFile("in.txt", qx::EncodeCodePage(u"Дом   \r\nкошка\tи\r\n", qx::LegacyCodePage::Cp1251));
    w.openName = in;
    w.action("OpenOriginalSource")->trigger();
    // Loading changes more than the encoding: blanks at the line's end are cut, "\r\n" becomes
    // "\n" and the tab turns into four spaces.
    EXPECT_EQ(w.form->OriginalSource()->text(), "Дом\nкошка    и\n");

    const QString out = w.root.path("out/result.txt");
    QDir().mkpath(w.root.path("out"));
    w.root.writeFile("out/result.txt", "old");
    w.saveName = out;
    // First the refusal: the question about the existing file is answered with No, and the old
    // content must stay.
    w.confirmAnswer = false;
    w.action("SaveOriginalSource")->trigger();
    EXPECT_EQ(readText(out), "old");
    EXPECT_EQ(w.messages, QStringList({"propose original.txt",
                                       QString("Файл %1 существует! Файл будет перезаписан. Продолжить?").arg(out)}));
    w.confirmAnswer = true;
    w.action("SaveOriginalSource")->trigger();
    // The same command, now confirmed, overwrites the file, and the text is stored as UTF-8.
    EXPECT_EQ(readText(out), "Дом\nкошка    и\n");

    QFile::setPermissions(w.root.path("out"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permissions do not hold root back, so the folder would stay writable and the failure could
    // not be produced.
    if (QFileInfo(w.root.path("out")).isWritable())
        GTEST_SKIP() << "running as root";
    w.messages.clear();
    w.typeSource("новый");
    w.action("SaveOriginalSource")->trigger();
    EXPECT_EQ(readText(out), "Дом\nкошка    и\n");
    // The proposed name, the overwrite question and a third one for the save that failed. The old
    // content is still whole.
    EXPECT_EQ(w.messages.size(), 3);
    // The folder is made writable again so that the temporary data root can be removed.
    QFile::setPermissions(w.root.path("out"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(SynWindowBases, MenuSwitchesBaseAndMissingBaseStates)
{
    Window w;
    w.root.makeBase("second.db", DataRoot::row("дом", {"хата"}));
    // Both entries are put straight into the engine's list. "gone.db" is listed but never created,
    // which gives the menu an entry whose file is missing.
    TValList *bases = w.form->Model().Engine().BaseList();
    for (const char *file : {"second.db", "gone.db"}) {
        TValList *entry = bases->AddValList(file);
        entry->GetZVal("name")->SetData(QString(file).section('.', 0, 0));
        entry->GetZVal("active")->SetData(QString("0"));
    }
    emit w.form->StatusLabel()->linkActivated("selectbase");
    QMenu *menu = w.form->SelectBaseMenu();
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << (a->isSeparator() ? "-" : a->text());
    // The main base comes first under its own caption, then the listed ones in the order they were
    // added. The missing one stays visible and says why it cannot be used.
    EXPECT_EQ(captions, QStringList({"Общая", "second", "gone  (File not found!)", "-", "Управление списком баз словарей"}));
    menu->hide();
    QAction *second = menu->findChild<QAction *>("selbase_1");
    // The action need not be a child of the menu, and findChild looks at children alone; the
    // menu's own list is searched then. "selbase_1" is the second entry, counted from 0.
    if (!second)
        for (QAction *a : menu->actions())
            if (a->objectName() == "selbase_1")
                second = a;
    ASSERT_NE(second, nullptr);
    second->trigger();
    EXPECT_EQ(w.form->Model().Engine().CurrentBaseFile, "second.db");
    EXPECT_TRUE(w.form->StatusLabel()->text().contains("base:second.db"));
    // Choosing a base also writes the list to disk, not just into the engine.
    EXPECT_TRUE(QFile::exists(w.form->Model().Engine().BaseListPath()));
    w.typeSource("дом");
    w.pressF9();
    ASSERT_TRUE(w.waitIdle());
    // The main base would give "изба"; "хата" shows that the run used the base just chosen.
    EXPECT_EQ(w.form->ResultSource()->text(), "хата");

    // The other windows are not in this build yet: each says so.
    w.messages.clear();
    emit w.form->StatusLabel()->linkActivated("base:second.db");
    w.action("BlackListControllerForm")->trigger();
    // Two commands, the same message twice.
    EXPECT_EQ(w.messages, QStringList(2, qx::str::synwindownotinbuild));
}

TEST(SynWindowBases, NoMainBase)
{
    Window w(false);
    // 0 is the state without a usable base; after the base has arrived the same call gives 2.
    EXPECT_EQ(w.form->Model().Engine().InitState(), 0);
    const QString html = w.form->StatusLabel()->text();
    EXPECT_TRUE(html.contains("selectbase"));
    EXPECT_TRUE(html.contains("initself"));
    EXPECT_TRUE(html.contains("ru_sdb.db")); // why, with the download hint
    // Looking for the base must not create it: an empty file there would pass for a base at the
    // next start.
    EXPECT_FALSE(QFile::exists(w.root.base()));
    w.typeSource("дом");
    // Text alone does not enable the start, which also needs a base. The command for managing
    // bases stays on, as it is a way out of this state.
    EXPECT_FALSE(w.button("StartAnaliz")->isEnabled());
    EXPECT_TRUE(w.action("GetBaseControllerForm")->isEnabled());
    // The base arrives; the link initialises again.
    w.root.makeBase("ru_sdb.db", DataRoot::row("дом", {"изба"}));
    // The same link that is ignored during a run starts the initialising here, without a restart
    // of the program.
    emit w.form->StatusLabel()->linkActivated("initself");
    ASSERT_TRUE(qx::test::WaitFor([&] { return !w.form->Model().Initializing(); }));
    EXPECT_EQ(w.form->Model().Engine().InitState(), 2);
    EXPECT_TRUE(w.button("StartAnaliz")->isEnabled());
}

TEST(SynWindowBlackList, AdditionIsKeptAfterRestart)
{
    Window w;
    w.typeSource("дом кошка");
    QsciScintilla *e = w.form->OriginalSource();
    // Puts the caret inside "кошка". The position is in bytes: "дом ко" is 6 characters but 11
    // bytes.
    e->SendScintilla(QsciScintilla::SCI_GOTOPOS, long(QString("дом ко").toUtf8().size()));
    // Called directly instead of through a right click; it sets the captions and states of the
    // menu for the word at the caret.
    w.form->ResultPopupMenuPopup(e);
    QAction *n17 = nullptr;
    for (QAction *a : w.form->ResultPopupMenu()->actions())
        if (a->objectName() == "N17")
            n17 = a;
    ASSERT_NE(n17, nullptr);
    EXPECT_TRUE(n17->isEnabled());
    EXPECT_EQ(n17->text(), "Добавить [кошка] в черный список");
    n17->trigger();
    EXPECT_EQ(w.messages, QStringList({"Слово [кошка] добавлено в черный список!"}));
    w.form->ResultPopupMenuPopup(e);
    // The word at the caret is in the list now, so there is nothing to add: the item is off and
    // its caption names no word.
    EXPECT_FALSE(n17->isEnabled());
    EXPECT_EQ(n17->text(), "Добавить в черный список");

    w.form.reset(); // closed without the black-list editor
    w.open();
    ASSERT_NE(w.form->Model().Engine().BlackList(), nullptr);
    // Asked in capitals although "кошка" was added in small letters: the case of the added word
    // must not matter for the lookup.
    EXPECT_TRUE(w.form->Model().Engine().BlackList()->ValExists("КОШКА"));
}

TEST(SynWindowWord, TransfersPlainAndHighlightedRtf)
{
    Window w;
    // The braces and the line break have a meaning of their own in RTF, so the text checks that
    // they are carried over as text.
    w.typeSource("Быстрый {дом}\nкошка");
    w.pressF9();
    ASSERT_TRUE(w.waitIdle());
    ASSERT_TRUE(w.form->WordAvailable());
    w.action("PasteResultSourceInWord")->trigger();
    // The plain transfer sends the result as it stands, without marking the replaced words.
    EXPECT_EQ(w.sent, qx::PlainTextToRtf(w.form->ResultSource()->text()));
    w.action("PasteResultSourceHiglInWord")->trigger();
    const QByteArray rtf = w.sent;
    // The highlighted transfer brings a colour table with blue and marks words as bold and
    // underlined.
    EXPECT_TRUE(rtf.contains("{\\colortbl;\\red0\\green0\\blue255;}")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\b\\ul ")) << rtf.toStdString();
    EXPECT_TRUE(w.messages.isEmpty());

    // LibreOffice reads it back: the same text, the synonyms bold, underlined and blue.
    const QString file = w.root.path("doc.rtf");
    w.root.writeFile("doc.rtf", rtf);
    if (qx::test::Soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString out = w.root.path("conv");
    QString log;
    ASSERT_TRUE(qx::test::SofficeConvert("txt:Text (encoded):UTF8", out, {file}, &log)) << log.toStdString();
    QString text = readText(out + "/doc.txt");
    // The converted text may begin with a byte order mark, which is no part of the document.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    EXPECT_EQ(text.trimmed(), w.form->ResultSource()->text().trimmed());
    ASSERT_TRUE(qx::test::SofficeConvert("html", out, {file}, &log)) << log.toStdString();
    const QString html = readText(out + "/doc.html");
    for (const char *word : {"Скорый", "изба", "кот"}) {
        // The nesting of the font, underline and bold tags is up to the converter, so several
        // shapes are accepted; the last one asks just for blue before the word.
        const QRegularExpression styled(QString("<font color=\"#0000ff\"><u><b>%1</b></u></font>|"
                                                "<b><u><font color=\"#0000ff\">%1</font></u></b>|#0000ff[^<]*>(<[^>]+>)*%1")
                                            .arg(word),
                                        QRegularExpression::CaseInsensitiveOption);
        EXPECT_TRUE(styled.match(html).hasMatch()) << word << "\n" << html.toStdString();
    }
}

TEST(SynWindowDriver, EqualsTheEngineDriver)
{
    DataRoot root;
    // Builds the dictionaries from the word table into the data root. Unlike the window tests
    // above, the drivers work with morphology here, which is how "Кошки" and "кошка" both find
    // their base word.
    ASSERT_EQ(sh(QString(QXMORPHFIXTURE) + " " + q(root.path("projects/phpmorphy/dicts")) + " " +
                 q(QString(QX_SOURCE_DIR) + "/texttools/tests/synonymizer/data/ru_words.tsv")), 0);
    root.makeBase("ru_sdb.db", DataRoot::row("кошка", {"кот", "котяра"}) + DataRoot::row("дом", {"изба", "хата"}) +
                                   DataRoot::row("быстрый", {"скорый"}));
    root.writeFile("in.txt", "Кошки быстрые, дом.\nКошка и дом, дом!\n");
    // Runs a driver over this test's data root, given by the environment, and returns exit code
    // and output. The input channel is closed at once, so a program that reads standard input sees
    // its end instead of waiting.
    auto run = [&](const QString &program, const QStringList &args, QString *err = nullptr) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEX_HOME", root.path(""));
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return QPair<int, QString>(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
    };
    const QString in = root.path("in.txt");
    // Both programs get the same seed, as "кошка" and "дом" have two synonyms each and different
    // choices would make the outputs differ.
    const auto engine = run(QXSYNONYMIZE, {"--seed", "11", in});
    QString err;
    const auto window = run(QXSYNWIN, {"--seed", "11", "--highlights", "--status", "--rtf", root.path("w.rtf"), in}, &err);
    EXPECT_EQ(engine.first, 0);
    EXPECT_EQ(window.first, 0) << err.toStdString();
    EXPECT_EQ(window.second, engine.second);
    // Equal outputs alone would also be met by two programs that change nothing.
    EXPECT_NE(window.second, readText(in));
    EXPECT_TRUE(err.contains("hgl1\tДОМ\n")) << err.toStdString();
    EXPECT_TRUE(err.contains("Уникальность текста"));
    EXPECT_TRUE(readText(root.path("w.rtf")).startsWith("{\\rtf1"));

    // The menu over the first replaced word, and a text tool on the source.
    const QString first = window.second.section(' ', 0, 0);
    const auto menu = run(QXSYNWIN, {"--seed", "11", "--menu", first, in}, &err);
    EXPECT_EQ(menu.first, 0) << err.toStdString();
    // One line per item with name, caption, tag and a last field, parted by tabs. The tag holds
    // the action, the original in capitals and, after "=", the word shown now.
    EXPECT_TRUE(menu.second.startsWith("restoreoriginal_w_0\tВернуть [кошки]\tRESTORE:КОШКИ=" + first.toUpper() + "\t0\n"))
        << menu.second.toStdString();
    EXPECT_TRUE(menu.second.contains("\tACTION:DELETEWORD=" + first.toUpper() + "\t0\n")) << menu.second.toStdString();
    // "и" was not replaced, so there is no menu and the output is empty.
    EXPECT_TRUE(run(QXSYNWIN, {"--seed", "11", "--menu", "и", in}).second.isEmpty());
    const auto sorted = run(QXSYNWIN, {"--tool", "SortLinesByEsc", in}, &err);
    // The file ends with a line break, which makes an empty last line; sorted upwards it comes
    // first. "Кошка" goes before "Кошки" because а lies before и.
    EXPECT_EQ(sorted.second, "\nКошка и дом, дом!\nКошки быстрые, дом.") << err.toStdString();

    // The black-list word of one run is left alone by the next.
    run(QXSYNWIN, {"--blacklist", "дом", in});
    const auto after = run(QXSYNWIN, {"--seed", "11", in}, &err);
    EXPECT_TRUE(after.second.contains("дом")) << after.second.toStdString();

    // No main base: exit 2 with the reason.
    QFile::remove(root.base());
    const auto failed = run(QXSYNWIN, {in}, &err);
    EXPECT_EQ(failed.first, 2);
    EXPECT_TRUE(err.contains("ru_sdb.db"));
}

TEST(SynWindowLanguage, EnglishTextsEverywhereAUserReads)
{
    // Set before the window is built, so captions made in the constructor are English too.
    qx::test::Language english(TLacaleAppObject::English);
    Window w;
    w.typeSource("дом кошка");
    w.pressF9();
    ASSERT_TRUE(w.waitIdle());
    // Both menus get their texts when they are opened, so they have to be shown once before the
    // captions are collected.
    w.form->ResultPopupMenuPopup(w.form->OriginalSource());
    emit w.form->StatusLabel()->linkActivated("selectbase");
    w.form->SelectBaseMenu()->hide();
    QStringList texts = qx::test::WidgetCaptions(w.form.get());
    for (QAction *a : w.form->findChildren<QAction *>())
        texts << a->text() << a->toolTip();
    for (QMenu *m : w.form->findChildren<QMenu *>())
        for (QAction *a : m->actions())
            texts << a->text();
    for (QWidget *b : w.form->findChildren<QToolButton *>())
        texts << b->toolTip();
    texts << w.form->StatusLabel()->text();
    // The hints of the status links are not held by a widget, so each is asked for by its link.
    for (const char *link : {"base:x", "selectbase", "replasedwords", "selsynonim", "initself", "proghelp"})
        texts << qx::SynStatusLinkHint(link);
    // Compared with an empty list, so a failure prints the texts that are still Russian.
    EXPECT_EQ(qx::test::RussianOf(texts), QStringList());
    EXPECT_EQ(w.form->windowTitle(), "Text synonymizer");
}

TEST(SynAltMenuWindow, ClickOffersAlternativesAndEachIsOneUndoStep)
{
    Window w(true, DataRoot::row("кошка", {"кот", "котяра", "a=b"}) + DataRoot::row("дом", {"изба"}));
    w.typeSource("Кошка дом.");
    QsciScintilla *e = w.form->ResultSource();
    // A run that chose a synonym made of one word ("a=b" is two words of the editor).
    QString first = "A=b";
    // The seeds are tried in order until another synonym than "A=b" is chosen, nineteen at most.
    // Each pass is a full run whose result replaces the one before.
    for (uint64_t seed = 1; seed < 20 && first == "A=b"; ++seed) {
        w.form->Model().SetRandomSeed(seed);
        w.pressF9();
        ASSERT_TRUE(w.waitIdle());
        first = e->text().section(' ', 0, 0);
    }
    // The menu offers the two other synonyms.
    ASSERT_TRUE(QStringList({"Кот", "Котяра", "A=b"}).contains(first)) << first.toStdString();
    ASSERT_TRUE(w.clickResultWord(first));
    ASSERT_TRUE(w.menuItem("restoreoriginal_w_0"));
    EXPECT_EQ(w.menuItem("restoreoriginal_w_0")->text(), "Вернуть [кошка]");
    // The items are numbered after the restore item's 0: 1 and 2 are the two synonyms not in use,
    // so there is no 3.
    EXPECT_TRUE(w.menuItem("replaseonnewsyn_w_2"));
    EXPECT_FALSE(w.menuItem("replaseonnewsyn_w_3"));
    EXPECT_TRUE(w.menuItem("deleteselectedword_w"));
    EXPECT_FALSE(w.menuItem("r_replacewordtoeny_w_s")) << "no morphology, no forms group";

    // Another synonym: capital kept, highlighted, the old word loses its highlight; one undo step.
    const QString other = first == "Котяра" ? "кот" : "котяра";
    // The item is found by its caption, the synonym as the base holds it; the capital is added
    // when the word goes into the text.
    w.menuItem(other)->trigger();
    const QString shown = other == "кот" ? "Кот" : "Котяра";
    EXPECT_EQ(e->text(), shown + " изба.");
    EXPECT_EQ(Window::styleAt(e, shown), 1);
    EXPECT_FALSE(w.form->Model().ResultWords().Contains(first));
    e->undo();
    EXPECT_EQ(e->text(), first + " изба.");
    // Brings the replaced word back, as the next click looks for it.
    e->redo();

    // A synonym holding "=" reaches the text whole.
    ASSERT_TRUE(w.clickResultWord(shown));
    ASSERT_TRUE(w.menuItem("a=b"));
    w.menuItem("a=b")->trigger();
    EXPECT_EQ(e->text(), "A=b изба.");

    // Restore leaves the list and the highlights alone.
    ASSERT_TRUE(w.clickResultWord("изба"));
    EXPECT_EQ(w.menuItem("restoreoriginal_w_0")->text(), "Вернуть [дом]");
    w.menuItem("restoreoriginal_w_0")->trigger();
    EXPECT_EQ(e->text(), "A=b дом.");
    EXPECT_TRUE(w.form->Model().ResultWords().Contains(u"ИЗБА"));
    // Entry 1 is the second replaced word. It stays in the list although the text shows the
    // original again.
    EXPECT_EQ(w.form->Model().Replaced()[1].key, "ИЗБА");
}

TEST(SynAltMenuWindow, TypedWordDeleteAndAStaleTag)
{
    Window w;
    w.typeSource("Кошка дом.");
    w.pressF9();
    ASSERT_TRUE(w.waitIdle());
    QsciScintilla *e = w.form->ResultSource();
    ASSERT_TRUE(w.clickResultWord("изба"));
    w.menuItem("deleteselectedword_w")->trigger();
    // The word alone goes; the blank before it stays, and one undo brings the word back.
    EXPECT_EQ(e->text(), "Кот .");
    e->undo();
    EXPECT_EQ(e->text(), "Кот изба.");

    // The list cleared after the menu was built: the text is still replaced, nothing else touched.
    ASSERT_TRUE(w.clickResultWord("Кот"));
    QAction *item = w.menuItem("restoreoriginal_w_0");
    ASSERT_EQ(item->text(), "Вернуть [кошка]");
    ASSERT_TRUE(item);
    w.form->Model().ClearReplaced();
    item->trigger();
    EXPECT_EQ(e->text(), "Кошка изба.");
}

TEST(SynTextToolsWindow, ToolsActOnTheFocusedEditorInOneUndoStep)
{
    Window w;
    w.typeSource("b  a\nA c");
    QAction *sortUp = w.action("SortLinesByEsc");
    ASSERT_TRUE(sortUp);
    // No editor focused: the result editor is the target, and it is empty.
    w.form->ResultSource()->setFocus();
    // Works out anew which editor the tools are for, and with it the captions and whether they can
    // be used.
    w.form->CombuteTextActionsNames();
    EXPECT_EQ(sortUp->text(), "&Отсортировать все строки по возрастанию [Результат]");
    EXPECT_FALSE(sortUp->isEnabled());

    w.form->OriginalSource()->setFocus();
    ASSERT_TRUE(qx::test::WaitFor([&] { return w.form->OriginalSource()->hasFocus(); }));
    // RunCommand works out the target itself: the caption, last set for the result, names the
    // source afterwards.
    EXPECT_TRUE(w.form->RunCommand("SortLinesByEsc", 0));
    EXPECT_EQ(sortUp->text(), "&Отсортировать все строки по возрастанию [Оригинал]");
    // "A c" comes first because case does not count in the sort.
    EXPECT_EQ(w.form->OriginalSource()->text(), "A c\nb  a");
    w.action("DeleteMoMatchSpaces")->trigger();
    EXPECT_EQ(w.form->OriginalSource()->text(), "A c\nb a");
    w.form->OriginalSource()->undo();
    EXPECT_EQ(w.form->OriginalSource()->text(), "A c\nb  a");
    // Two tools were run, so two undos lead back to the typed text, one step for each.
    w.form->OriginalSource()->undo();
    EXPECT_EQ(w.form->OriginalSource()->text(), "b  a\nA c");
}

namespace {

// A window whose search dialog and replace confirmation are answered by the test.
struct SearchWindow : Window {
    qx::synonymizer::SynSearchDialogState answer; // what the dialog gives back on OK
    QString shownSearchText;                      // what the dialog was opened with
    QList<int> confirmAnswers;                    // 0 Yes, 1 No, 2 Yes to all, 3 Cancel; empty: Cancel
    QStringList confirmed;
    QStringList questions;
    // The answer to the question whether to search the whole text; true lets the search go on.
    bool questionAnswer = true;

    SearchWindow()
    {
        // The base constructor has already opened a form without these hooks, so it is closed and
        // built again once they are set.
        qx::SynWindowHooks &hooks = qx::DefaultSynWindowHooks();
        hooks.searchDialog = [this](QWidget *, bool, qx::synonymizer::SynSearchDialogState &state) {
            shownSearchText = state.searchText;
            // The whole state is replaced by `answer`, as if the user had filled in each field.
            // Set `answer` before the command is triggered; a field left out has its default.
            state = answer;
            return true;
        };
        hooks.confirmReplace = [this](QWidget *, const QString &found, const QRect &) {
            confirmed << found;
            // The prepared answers are used up from the front. An empty list means Cancel, so a
            // test that prepares too few ends instead of looping.
            return confirmAnswers.isEmpty() ? 3 : confirmAnswers.takeFirst();
        };
        hooks.question = [this](QWidget *, const QString &text) {
            questions << text;
            return questionAnswer;
        };
        form.reset();
        open();
        // The search state is static and outlives the window. It is cleared here and in the
        // destructor, or one test's search text and options would show up in the next.
        TSynonimizerTextForm::SearchState() = {};
    }
    ~SearchWindow() { TSynonimizerTextForm::SearchState() = {}; }
    QString selected(QsciScintilla *e) const { return e->selectedText(); }
    // The search commands work on the editor with the focus, so a test waits here until the focus
    // has really arrived.
    void focus(QsciScintilla *e)
    {
        e->setFocus();
        ASSERT_TRUE(qx::test::WaitFor([&] { return e->hasFocus(); }));
    }
};

} // namespace

TEST(SynSearchWindow, FindNextPreviousAndNotFoundInTheFocusedEditor)
{
    SearchWindow w;
    QsciScintilla *src = w.form->OriginalSource();
    w.typeSource("кот и Кот, котик\nещё кот");
    w.focus(src);
    // Find next needs an earlier search, so it is off at first and on after the first Ctrl+F.
    EXPECT_FALSE(w.action("ActionFindNext")->isEnabled());
    w.answer.searchText = "кот";
    w.answer.wholeWords = true;
    w.answer.fromCaret = false;
    QTest::keyClick(src, Qt::Key_F, Qt::ControlModifier);
    int l1, i1, l2, i2;
    src->getSelection(&l1, &i1, &l2, &i2);
    // Lines and columns count from 0, the columns in characters: the first "кот" runs from 0 to 3.
    EXPECT_EQ(QList<int>({l1, i1, l2, i2}), QList<int>({0, 0, 0, 3}));
    EXPECT_TRUE(w.action("ActionFindNext")->isEnabled());
    // F3 goes on from the caret; "котик" is no whole word.
    QTest::keyClick(src, Qt::Key_F3);
    // "Кот" is found by "кот": case does not count unless the dialog asks for it.
    EXPECT_EQ(w.selected(src), "Кот");
    QTest::keyClick(src, Qt::Key_F3);
    src->getSelection(&l1, &i1, &l2, &i2);
    // The next match is in the second line, columns 4 to 7 of "ещё кот"; "котик" in between is
    // passed over.
    EXPECT_EQ(QList<int>({l1, i1, l2, i2}), QList<int>({1, 4, 1, 7}));
    QTest::keyClick(src, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(w.selected(src), "Кот");
    src->getCursorPosition(&l1, &i1);
    EXPECT_EQ(i1, 6); // backwards: the caret at the match's start
    EXPECT_TRUE(w.messages.isEmpty());
    // Past the last match: the message, the selection collapsed to its end.
    src->setSelection(1, 4, 1, 7);
    QTest::keyClick(src, Qt::Key_F3);
    EXPECT_EQ(w.messages, QStringList({"Текст не найден!"}));
    EXPECT_FALSE(src->hasSelectedText());
    src->getCursorPosition(&l1, &i1);
    EXPECT_EQ(QList<int>({l1, i1}), QList<int>({1, 7}));
    // The main menu's "Find next" reaches the same command.
    EXPECT_TRUE(w.form->RunCommand("ActionFindNext", 0));
    // The second message comes from RunCommand, which met the same end of the text.
    EXPECT_EQ(w.messages.size(), 2);
}

// The real search dialog opened from the source editor searches the source editor, although the focus
// comes back to it only some time after the dialog has closed; a word only the result holds is then not
// found there (the real message box says so).
TEST(SynSearchWindow, TheRealDialogOpenedFromTheSourceSearchesTheSource)
{
    Window w;
    // Built again without the message hook, so a failed search shows a real message box.
    w.form.reset();
    qx::DefaultSynWindowHooks().message = {};
    w.open();
    TSynonimizerTextForm::SearchState() = {};
    qx::test::AnswerMessageBoxes boxes;
    QsciScintilla *src = w.form->OriginalSource();
    w.typeSource("слон и кот");
    // The result editor holds a word the source does not have. If the search went to the wrong
    // editor, it would find that word.
    w.form->ResultSource()->setText("собака");
    // The user clicks into the source editor and presses Ctrl+F.
    const auto search = [&](const QString &text) {
        QApplication::setActiveWindow(w.form.get());
        src->setFocus();
        ASSERT_TRUE(qx::test::WaitFor([&] { return src->hasFocus(); }));
        // Set up before the key press: the dialog is modal, so keyClick comes back after it has
        // closed, and nothing could fill it in later.
        qx::test::WhenModalOfTypeShows<TSynSearchTextForm>([text](TSynSearchTextForm *dialog) {
            dialog->SearchText()->setEditText(text);
            dialog->accept();
        });
        QTest::keyClick(src, Qt::Key_F, Qt::ControlModifier);
    };
    search("слон");
    EXPECT_EQ(src->selectedText(), "слон");
    EXPECT_EQ(boxes.Texts(), QStringList());
    search("собака");
    ASSERT_TRUE(qx::test::WaitFor([&] { return boxes.Texts().size() == 1; }));
    // A message that the text is missing, although the result editor holds it, shows that the
    // source was searched.
    EXPECT_EQ(boxes.Texts()[0], "Текст не найден!");
    EXPECT_FALSE(w.form->ResultSource()->hasSelectedText());
    // This test uses the plain Window, which does not clear the static search state.
    TSynonimizerTextForm::SearchState() = {};
}

TEST(SynSearchWindow, TextAtCaretOverTwoLinesTakesTheWordAtTheCaret)
{
    SearchWindow w;
    // The form is closed before the options file is written, as closing writes the same file and
    // would undo the setting. The new form then reads it.
    w.form.reset();
    QFile ini(w.root.path("projects/synlib/dtopt.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nSearchTextAtCaret=1\n");
    ini.close();
    w.open();
    QsciScintilla *src = w.form->OriginalSource();
    w.typeSource("первая строка\nвторая строка");
    w.focus(src);
    // The selection spans the line break and so is no use as a search text; the word at the caret
    // is offered instead.
    src->setSelection(0, 7, 1, 6); // caret after "вторая"
    w.answer.searchText = "строка";
    w.action("ActionFind")->trigger();
    EXPECT_EQ(w.shownSearchText, "вторая");
    // A selection within one line is taken over as it is.
    src->setSelection(0, 0, 0, 6);
    w.action("ActionFind")->trigger();
    EXPECT_EQ(w.shownSearchText, "первая");
}

TEST(SynSearchWindow, ReplaceAllInTheResultWithoutAskingAndInTheSourceMatchByMatch)
{
    SearchWindow w;
    w.answer.searchText = "кот";
    w.answer.replaceText = "пёс";
    w.answer.fromCaret = false;
    QsciScintilla *res = w.form->ResultSource();
    res->setText("кот кот кот");
    w.focus(res);
    QTest::keyClick(res, Qt::Key_R, Qt::ControlModifier);
    // In the result the matches are replaced without a question, and one undo takes all three
    // back.
    EXPECT_EQ(res->text(), "пёс пёс пёс");
    EXPECT_TRUE(w.confirmed.isEmpty());
    res->undo();
    EXPECT_EQ(res->text(), "кот кот кот");

    QsciScintilla *src = w.form->OriginalSource();
    w.typeSource("кот, кот; кот. кот");
    w.focus(src);
    // No, Yes, Yes to all: the first "кот" stays, the second is replaced, and the third and fourth
    // are replaced with no further question. So there are four matches but three questions.
    w.confirmAnswers = {1, 0, 2};
    w.action("ActionReplace")->trigger();
    EXPECT_EQ(w.confirmed, QStringList({"кот", "кот", "кот"}));
    EXPECT_EQ(src->text(), "кот, пёс; пёс. пёс");
    // The confirmed replacements form one undo step as well, although they were asked about one by
    // one.
    src->undo();
    EXPECT_EQ(src->text(), "кот, кот; кот. кот");
    // Cancel stops at once; a match equal to its replacement is not asked about.
    w.confirmed.clear();
    w.answer.replaceText = "кот";
    w.action("ActionReplace")->trigger();
    EXPECT_TRUE(w.confirmed.isEmpty());
    w.answer.replaceText = "пёс";
    // Cancel at the first match: one question was asked and the text is unchanged.
    w.confirmAnswers = {3};
    w.action("ActionReplace")->trigger();
    EXPECT_EQ(w.confirmed.size(), 1);
    EXPECT_EQ(src->text(), "кот, кот; кот. кот");
}

TEST(SynSearchWindow, RegexErrorsRunawaysAndSelectionScope)
{
    SearchWindow w;
    QsciScintilla *src = w.form->OriginalSource();
    w.typeSource(QString(5000, u'a') + "!");
    w.focus(src);
    w.answer.regex = true;
    w.answer.fromCaret = false;
    // The bracket is not closed, so the pattern is invalid. The user must see another message than
    // the one for a text that was not found.
    w.answer.searchText = "(a";
    w.action("ActionFind")->trigger();
    ASSERT_EQ(w.messages.size(), 1);
    EXPECT_NE(w.messages[0], "Текст не найден!");
    // The "!" at the end keeps the pattern from matching, and nested repeats over 5000 letters
    // could be tried in a huge number of ways. The search has to give up and answer "not found"
    // instead of hanging.
    w.answer.searchText = "^(a+)+$";
    w.action("ActionFind")->trigger();
    EXPECT_EQ(w.messages.value(1), "Текст не найден!");

    // In selection only: a selection other than the search text limits the search to it.
    w.messages.clear();
    w.typeSource("кот дом кот дом");
    w.answer = {};
    w.answer.searchText = "дом";
    w.answer.selectionOnly = true;
    w.answer.fromCaret = false;
    // Columns 8 to 15 hold the second "кот дом". The match must be the "дом" at 12; the one at 4
    // lies outside.
    src->setSelection(0, 8, 0, 15);
    w.action("ActionFind")->trigger();
    int l1, i1, l2, i2;
    src->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(QList<int>({i1, i2}), QList<int>({12, 15}));
    EXPECT_TRUE(w.questions.isEmpty());
    // The selection is the search text itself: the question; No ends the search.
    w.questionAnswer = false;
    // F3 finds the last match still selected. That selection is a result and no area to search in,
    // hence the question; with No, the option and the selection stay as they were.
    QTest::keyClick(src, Qt::Key_F3);
    EXPECT_EQ(w.questions, QStringList({"Нет выделенных фрагментов, выполнить поиск по всему тексту?"}));
    EXPECT_TRUE(TSynonimizerTextForm::SearchState().selectionOnly);
    src->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(QList<int>({i1, i2}), QList<int>({12, 15}));
    w.questionAnswer = true;
    // An empty selection also leads to the question. Yes switches the option off for good, and the
    // search goes on through the whole text.
    src->setSelection(0, 0, 0, 0);
    QTest::keyClick(src, Qt::Key_F3);
    EXPECT_FALSE(TSynonimizerTextForm::SearchState().selectionOnly);
    EXPECT_EQ(w.selected(src), "дом");
}

TEST(SynAltMenuWindow, WholeListPickerReplacesWithThePickedSynonym)
{
    QStringList synonyms;
    for (int i = 1; i <= 40; ++i)
        synonyms << QString("сн%1").arg(i, 2, 10, QChar(u'0'));
    Window w(true, DataRoot::row("дом", synonyms));
    QStringList shown;
    QString preselected;
    QString pick;
    // The variables are held by reference, so a later change of `pick` counts at the next click
    // without setting the hook again. An empty `pick` stands for a cancelled dialog.
    qx::DefaultSynWindowHooks().pickSynonym = [&](QWidget *, const TValList *list, const QString &word) {
        shown.clear();
        for (int32_t i = 0; list && i < list->GetCount(); ++i)
            shown << list->GetVal(i)->AsString();
        preselected = word;
        return pick;
    };
    w.form.reset();
    w.open();
    w.typeSource("Дом.");
    w.pressF9();
    ASSERT_TRUE(w.waitIdle());
    QsciScintilla *e = w.form->ResultSource();
    // Which of the forty the run chose depends on the seed; the full stop is cut off to get the
    // word.
    const QString first = e->text().chopped(1);
    ASSERT_TRUE(w.clickResultWord(first));
    QAction *all = w.menuItem("replaseonnewsyn_w_n_31");
    ASSERT_TRUE(all);
    // The number is that of the whole list, the synonym in use included, and the picker below gets
    // all forty.
    EXPECT_EQ(all->text(), "Просмотр всего списка синонимов слова (40)");
    // Cancelled: nothing changes.
    all->trigger();
    EXPECT_EQ(shown, synonyms);
    // The word is passed in small letters, as the list holds it, so the picker can mark it
    // although the text shows a capital.
    EXPECT_EQ(preselected, first.toLower());
    EXPECT_EQ(e->text(), first + ".");
    // The pick has to differ from the word in use, or the replacement could not be seen.
    pick = first == "Сн40" ? "сн39" : "сн40";
    ASSERT_TRUE(w.clickResultWord(first));
    w.menuItem("replaseonnewsyn_w_n_31")->trigger();
    const QString now = first == "Сн40" ? "Сн39" : "Сн40";
    EXPECT_EQ(e->text(), now + ".");
    // The picked word is highlighted like a synonym chosen by the run, and a single undo brings
    // the old one back.
    EXPECT_EQ(Window::styleAt(e, now), 1);
    e->undo();
    EXPECT_EQ(e->text(), first + ".");
}

TEST(SynAltMenuWindow, NextSynonymComesToTheMiddleOfTheEditor)
{
    Window w;
    QStringList lines(200, "строка");
    lines[150] = "а кот тут";
    lines[152] = "и кот там";
    QsciScintilla *e = w.form->ResultSource();
    e->setText(lines.join('\n'));
    // The word is entered as replaced without a run, which leaves the text free: 200 lines with
    // just two places to find.
    w.form->Model().ResultWords().Add("кот");
    e->setCursorPosition(0, 0);
    w.form->SelectNextWord(e);
    int l1, i1, l2, i2;
    e->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(QList<int>({l1, i1, l2, i2}), QList<int>({150, 2, 150, 5}));
    const int visible = int(e->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
    // The lines around the match have to fit in the window, or the check that the second jump does
    // not scroll would mean nothing.
    ASSERT_GT(visible, 6);
    // The match ends up in the middle: with 20 visible lines the first one is 150 - 20 / 2 = 140.
    EXPECT_EQ(e->firstVisibleLine(), 150 - visible / 2);
    // The next one lies well inside the window: no scroll.
    e->setCursorPosition(150, 5);
    w.form->SelectNextWord(e);
    e->getSelection(&l1, &i1, &l2, &i2);
    EXPECT_EQ(l1, 152);
    EXPECT_EQ(e->firstVisibleLine(), 150 - visible / 2);
}
