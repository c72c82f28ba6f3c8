// The stop-word editor driven through its widgets: what typing lets through, pasting, the confirmed
// save (and the refused one), appending a file, a missing file, the popup's states and the main menu
// command that opens it.
#include "ContentWindowFixture.h"
#include "texttools/ui/content/StopWordsForm.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/ui/editor/EditorPopup.h"

#include <Qsci/qsciscintilla.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QKeyEvent>
#include <QTest>

using StopWordsEditor = ContentWindowFixture;

namespace {
// Types `text` into `editor` one character at a time, as the keyboard sends it.
void type(QWidget *editor, const QString &text)
{
    // The key code is 0 for all but the space, so the character reaches the editor through the
    // event's text, and that is what its filter has to judge. sendEvent delivers at once, so the
    // caller can read the result without running the event loop.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c == u' ' ? Qt::Key_Space : 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, c == u' ' ? Qt::Key_Space : 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &release);
    }
}
} // namespace

// Latin letters, digits, spaces, the apostrophe and the Cyrillic letters typed here pass, apart
// from "ё" in either case; the hyphen and the punctuation are dropped. A refused character just
// disappears and the rest close up: "из-за" becomes "изза".
TEST_F(StopWordsEditor, TypingKeepsOnlyStopWordCharacters)
{
    TStopWordsForm editor;
    editor.show();
    const struct {
        QString typed, kept;
    } cases[] = {
        {"abc XYZ", "abc XYZ"}, {"don't 42", "don't 42"}, {"Слово", "Слово"}, {"ёжик", "жик"},
        {"из-за", "изза"},      {"a,b;c.", "abc"},       {"Ёлка", "лка"},
    };
    for (const auto &c : cases) {
        editor.Editor->clear();
        type(editor.Editor, c.typed);
        EXPECT_EQ(editor.Editor->text(), c.kept) << c.typed.toStdString();
    }
    // Editing keys work as usual.
    editor.Editor->setText("ab");
    // Puts the caret behind the "b" so that Backspace has that letter to remove. Return then has
    // to pass the filter although it is no word character, leaving "a" and an empty second line.
    editor.Editor->setCursorPosition(0, 2);
    QTest::keyClick(editor.Editor, Qt::Key_Backspace);
    EXPECT_EQ(editor.Editor->text(), "a");
    QTest::keyClick(editor.Editor, Qt::Key_Return);
    EXPECT_EQ(editor.Editor->lines(), 2);
    // Pasting is free.
    editor.Editor->clear();
    QApplication::clipboard()->setText("ёлка из-за");
    // The items' states are refreshed before one is run, as they depend on the clipboard and the
    // selection. Item 4 pastes, and the text keeps the "ё" and the hyphen that typing would lose.
    editor.PopupMenu1->UpdateItems();
    editor.PopupMenu1->Run(4);
    EXPECT_EQ(editor.Editor->text(), "ёлка из-за");
}

TEST_F(StopWordsEditor, SavesOnlyWhenConfirmed)
{
    write("projects/content_analiz/stopwords.txt", "и\nили\n");
    TStopWordsForm editor;
    editor.show();
    EXPECT_EQ(editor.windowTitle(), "Редактор стоп-слов");
    EXPECT_EQ(editor.Editor->text(), "и\nили\n");
    EXPECT_TRUE(editor.Button2->isDefault());
    editor.Editor->append("но\n");

    // The refused save asks its question and leaves the file alone, but the edit stays in the
    // editor: the second click writes the same added line without it being entered again.
    m_answer = false;
    editor.Button1->click();
    EXPECT_EQ(m_questions, QStringList{"Вопрос..|Вы действительно хотите применить изменения?"});
    EXPECT_EQ(read("projects/content_analiz/stopwords.txt"), "и\nили\n");

    m_answer = true;
    editor.Button1->click();
    EXPECT_EQ(read("projects/content_analiz/stopwords.txt"), "и\nили\nно\n");
    EXPECT_TRUE(editor.Button1->isEnabled());
    EXPECT_TRUE(editor.isVisible()) << "the window stays open";

    // Cancel closes without saving; the placement is kept under its section.
    editor.Editor->append("да\n");
    editor.Button2->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(read("projects/content_analiz/stopwords.txt"), "и\nили\nно\n");
    EXPECT_TRUE(read("PosWND.ini").contains("[EditorStopWordsWND]"));
}

// Lines typed (Enter writes "\r\n"), loaded and appended from a file of another line end are saved
// with one line end.
TEST_F(StopWordsEditor, SavesOneLineEndWhereverTheLinesCameFrom)
{
    write("projects/content_analiz/stopwords.txt", "и\nили\n");
    write("more.txt", "а\r\nбез\r\n");
    TStopWordsForm editor;
    editor.show();
    // The caret goes to the empty line after "или", so the typed word becomes the third line. The
    // editor then holds line ends of both kinds, from the loaded file and from Enter and more.txt,
    // and the saved file has "\n" alone.
    editor.Editor->setCursorPosition(2, 0);
    type(editor.Editor, "но");
    QTest::keyClick(editor.Editor, Qt::Key_Return);
    m_openFile = path("more.txt");
    editor.PopupMenu1->UpdateItems();
    editor.PopupMenu1->Run(7);
    m_answer = true;
    editor.Button1->click();
    EXPECT_EQ(read("projects/content_analiz/stopwords.txt"), "и\nили\nно\nа\nбез\n");
}

// The real question box: Yes saves (the box answers 6, not 1), No leaves the file; Escape in the editor
// closes the window like "&Отмена".
TEST_F(StopWordsEditor, TheRealQuestionSavesOnYesAndEscapeCloses)
{
    qx::TextWindowHooks() = {};
    // The boxes answer No until SetAnswer changes it. Their texts add up over the test, hence 2
    // after the second click.
    qx::test::AnswerMessageBoxes boxes(QMessageBox::No);
    write("projects/content_analiz/stopwords.txt", "и\n");
    TStopWordsForm editor;
    editor.show();
    editor.Editor->append("но\n");
    editor.Button1->click();
    EXPECT_EQ(boxes.Texts(), QStringList{"Вы действительно хотите применить изменения?"});
    EXPECT_EQ(read("projects/content_analiz/stopwords.txt"), "и\n");
    boxes.SetAnswer(QMessageBox::Yes);
    editor.Button1->click();
    EXPECT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(read("projects/content_analiz/stopwords.txt"), "и\nно\n");

    // The key is sent to the editor itself, so this checks that the editor does not keep Escape to
    // itself but lets it close the dialog as rejected.
    editor.Editor->setFocus();
    QTest::keyClick(editor.Editor, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Rejected);
}

TEST_F(StopWordsEditor, MissingFileStartsEmptyAndSavingCreatesIt)
{
    // The whole folder goes, not just the file, so saving has to create both. The click handler is
    // called directly on a window that is not shown, and the fixture's default answer confirms the
    // save.
    ASSERT_TRUE(QDir(path("projects/content_analiz")).removeRecursively());
    TStopWordsForm editor;
    EXPECT_TRUE(editor.Editor->text().isEmpty());
    editor.Editor->setText("the\n");
    editor.Button1Click();
    EXPECT_EQ(read("projects/content_analiz/stopwords.txt"), "the\n");
}

TEST_F(StopWordsEditor, PopupAppendsAFileAndFollowsTheEditor)
{
    write("more.txt", "а\nбез\n");
    TStopWordsForm editor;
    // The text has no line end on purpose: the appended file must start on a line of its own,
    // giving "и\nа\nбез\n" and not "иа".
    editor.Editor->setText("и");
    qx::EditorPopup *popup = editor.PopupMenu1;
    EXPECT_EQ(popup->Item(7)->text(), "&Добавить из файла");
    popup->UpdateItems();
    EXPECT_FALSE(popup->Item(2)->isEnabled()) << "nothing selected to copy";
    EXPECT_TRUE(popup->Item(6)->isEnabled());
    m_openFile = path("more.txt");
    popup->Run(7);
    EXPECT_EQ(editor.Editor->text(), "и\nа\nбез\n");
    // An empty name is how the file hook stands for a cancelled dialog.
    m_openFile.clear();
    popup->Run(7);
    EXPECT_EQ(editor.Editor->text(), "и\nа\nбез\n") << "a cancelled dialog adds nothing";
    // Item 6 selects everything, which is what enables item 5 once the states are refreshed; item
    // 5 then deletes the selection.
    popup->Run(6);
    popup->UpdateItems();
    EXPECT_TRUE(popup->Item(5)->isEnabled());
    popup->Run(5);
    EXPECT_TRUE(editor.Editor->text().isEmpty());
}

// Asks the registered factories directly, without a main form. The dialog is made without a
// parent, so the unique_ptr is its sole owner, and the same holds for the service window below.
TEST_F(StopWordsEditor, IsTheMainMenuCommand)
{
    qx::RegisterContentAnalizWindow();
    const qx::CommandFactory make = qx::CommandFactoryFor("N39");
    ASSERT_TRUE(make);
    std::unique_ptr<QDialog> dialog(make(nullptr));
    EXPECT_NE(qobject_cast<TStopWordsForm *>(dialog.get()), nullptr);
    const qx::ServiceFactory window = qx::ServiceFactoryFor(qx::kServiceContentAnaliz);
    ASSERT_TRUE(window);
    std::unique_ptr<TServiceWindow> made(window());
    EXPECT_EQ(made->objectName(), "TContentAnalizForm");
}
