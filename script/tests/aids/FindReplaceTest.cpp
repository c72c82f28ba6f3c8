// Find and replace on a real editor: F3 repeats, the replace confirmation's answers and keys, replace
// all without a false "no match", the message when nothing is left.
#include "AidsTestUtil.h"
#include "script/ui/aids/EditorAids.h"
#include "web/tests/WhenModalShows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qx;

namespace {
struct FindReplaceFixture {
    FindReplaceFixture()
    {
        EditorAidsOptions o;
        o.caption = [] { return QStringLiteral("Script"); };
        aids = AttachEditorAids(editor.get(), o);
        form()->GetHooks().message = [this](const QString &text, const QString &caption) { messages << caption + QLatin1Char('|') + text; };
        form()->GetHooks().confirm = [this](QsciScintilla *) { return answers.isEmpty() ? 0 : answers.takeFirst(); };
    }
    TForm30 *form() const { return aids->FindDialog(); }
    QString selected() const { return editor->selectedText(); }
    int selectionStart() const
    {
        int l1, i1, l2, i2;
        editor->getSelection(&l1, &i1, &l2, &i2);
        return i1;
    }
    std::unique_ptr<QsciScintilla> editor = test::PascalEditor(QStringLiteral("alpha beta Alpha Beta alpha"));
    EditorAids *aids = nullptr;
    QStringList messages;
    QList<int> answers;
};
} // namespace

TEST(FindReplace, FindThenF3UntilNothingIsLeft)
{
    FindReplaceFixture f;
    f.editor->setCursorPosition(0, 1);   // inside "alpha": the dialog offers it
    test::WhenModalShows([&](QWidget *) {
        EXPECT_EQ(f.form()->windowTitle(), QStringLiteral("[Script]"));
        EXPECT_EQ(f.form()->ComboBox1->currentText(), QStringLiteral("alpha"));
        f.form()->FindButton->click();
    });
    f.aids->Find();
    EXPECT_EQ(f.form()->History1, QStringList{"alpha"});
    EXPECT_EQ(f.selectionStart(), 11);   // from the caret on, ignoring case: "Alpha"
    f.aids->FindNext();
    EXPECT_EQ(f.selectionStart(), 22);
    EXPECT_TRUE(f.messages.isEmpty());
    f.aids->FindNext();
    EXPECT_EQ(f.messages, QStringList{"Информация!|Совпадений не найдено!"});
    // match case, direction "Везде": always from the top
    f.form()->CheckBox1->setChecked(true);
    f.form()->ComboBox1->setEditText(QStringLiteral("Beta"));
    f.form()->ComboBox5->setCurrentIndex(2);
    f.aids->FindNext();
    EXPECT_EQ(f.selectionStart(), 17);
    f.aids->FindNext();
    EXPECT_EQ(f.selectionStart(), 17);
}

TEST(FindReplace, ConfirmedReplaceAnswersAndReplaceAll)
{
    FindReplaceFixture f;
    f.editor->setCursorPosition(0, 0);
    f.answers = {1, 2, 3};   // Нет, Да, Заменить все
    test::WhenModalShows([&](QWidget *) {
        f.form()->ComboBox2->setEditText(QStringLiteral("beta"));
        f.form()->ComboBox3->setEditText(QStringLiteral("gamma"));
        f.form()->OkButton->click();
    });
    f.aids->Replace();
    EXPECT_EQ(f.editor->text(), QStringLiteral("alpha beta Alpha Beta alpha"));   // "Нет": unchanged, still selected
    EXPECT_EQ(f.selected(), QStringLiteral("beta"));
    f.aids->FindNext();                                                             // "Да" on the next one
    EXPECT_EQ(f.editor->text(), QStringLiteral("alpha beta Alpha gamma alpha"));
    f.aids->FindNext();
    EXPECT_EQ(f.messages, QStringList{"Информация!|Совпадений не найдено!"});

    // "&Заменить всё" from the dialog: everything at once, and no confirmed pass after it
    f.messages.clear();
    f.editor->setCursorPosition(0, 0);
    test::WhenModalShows([&](QWidget *) {
        f.form()->ComboBox2->setEditText(QStringLiteral("ALPHA"));
        f.form()->ComboBox3->setEditText(QStringLiteral("a"));
        f.form()->ReplaceAllButton->click();
    });
    f.aids->Replace();
    EXPECT_EQ(f.editor->text(), QStringLiteral("a beta a gamma a"));
    EXPECT_TRUE(f.messages.isEmpty());
    EXPECT_EQ(f.form()->History2, QStringList({"ALPHA", "beta"}));
    f.editor->undo();   // one step
    EXPECT_EQ(f.editor->text(), QStringLiteral("alpha beta Alpha gamma alpha"));
}

TEST(FindReplace, ConfirmationKeysAndTheSharedDefault)
{
    TForm31::SetDefaultButton(0);
    auto answer = [](std::function<void(TForm31 *)> keys) {
        TForm31 c;
        test::WhenModalShows([&](QWidget *w) { keys(static_cast<TForm31 *>(w)); });
        c.exec();
        return c.Answer();
    };
    auto key = [](QWidget *w, int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // Left from "Да" goes round to "Отмена", Right comes back and on to "Нет"; Escape does not close
    EXPECT_EQ(answer([&](TForm31 *w) {
                  key(w, Qt::Key_Left);
                  EXPECT_TRUE(w->Button(3)->isDefault());
                  key(w, Qt::Key_Right);
                  key(w, Qt::Key_Right);
                  key(w, Qt::Key_Escape);
                  EXPECT_TRUE(w->isVisible());
                  key(w, Qt::Key_Return);
              }),
              1);
    EXPECT_EQ(TForm31::DefaultButton(), 1);   // remembered for the next confirmation
    EXPECT_EQ(answer([&](TForm31 *w) {
                  EXPECT_TRUE(w->Button(1)->isDefault());
                  key(w, Qt::Key_Right);
                  key(w, Qt::Key_Space);
              }),
              3);
    EXPECT_EQ(answer([&](TForm31 *w) { w->Button(0)->click(); }), 2);
    TForm31::SetDefaultButton(0);
}
