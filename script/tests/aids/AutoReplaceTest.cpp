// Code templates in a real editor: the offer on the trigger word, expansion on the blank, the caret at
// the first "[cursor]", two undo steps, disabled templates.
#include "AidsTestUtil.h"
#include "script/codeinfo/ReplacedRedactor.h"
#include "script/ui/aids/EditorAids.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qx;

namespace {
struct AutoReplaceFixture {
    AutoReplaceFixture()
    {
        templates.AddItem(QStringLiteral("try finally"), QStringLiteral("tf"),
                          QStringLiteral("try\r\n  [cursor]\r\nfinally\r\n  [Cursor]\r\nend;"));
        templates.SetEnabled(QStringLiteral("try finally"), true);
        templates.AddItem(QStringLiteral("assign"), QStringLiteral("a:="), QStringLiteral("X := [cursor];"));
        templates.SetEnabled(QStringLiteral("assign"), true);
        templates.AddItem(QStringLiteral("off"), QStringLiteral("off"), QStringLiteral("nothing"));
        EditorAidsOptions o;
        o.templates = &templates;
        o.shortcuts = false;
        aids = AttachEditorAids(editor.get(), o);
    }
    QTemporaryDir dir;
    TReplacedRedactorClass templates{dir.path()};
    std::unique_ptr<QsciScintilla> editor = test::PascalEditor();
    EditorAids *aids = nullptr;
};
} // namespace

TEST(AutoReplace, ExpandsOnTheBlankWithAutoIndentAndUndoesInTwoSteps)
{
    AutoReplaceFixture f;
    f.editor->setText(QStringLiteral("begin\n  "));
    f.editor->setCursorPosition(1, 2);
    test::TypeText(f.editor.get(), QStringLiteral("tf"));
    ASSERT_TRUE(f.aids->InfoWindow()->isVisible());   // the offer while the caret stands on the word
    EXPECT_TRUE(f.aids->InfoWindow()->Text().contains(QStringLiteral("<b>try finally</b>")));
    test::TypeText(f.editor.get(), QStringLiteral(" "));
    EXPECT_FALSE(f.aids->InfoWindow()->isVisible());
    // typed line by line: each line break keeps the indent of the line before
    EXPECT_EQ(f.editor->text(), QStringLiteral("begin\n  try\n    \n    finally\n      [Cursor]\n      end;"));
    int line = 0, index = 0;
    f.editor->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);   // the first marker
    EXPECT_EQ(index, 4);
    f.editor->undo();
    EXPECT_EQ(f.editor->text(), QStringLiteral("begin\n  "));
    f.editor->undo();
    EXPECT_EQ(f.editor->text(), QStringLiteral("begin\n  tf "));
}

TEST(AutoReplace, TriggerWordsWithPunctuationDisabledAndUnknownWords)
{
    AutoReplaceFixture f;
    test::TypeText(f.editor.get(), QStringLiteral("a:= "));
    EXPECT_EQ(f.editor->text(), QStringLiteral("X := ;"));
    int line = 0, index = 0;
    f.editor->getCursorPosition(&line, &index);
    EXPECT_EQ(index, 5);
    f.editor->setText(QString());
    test::TypeText(f.editor.get(), QStringLiteral("off"));
    EXPECT_FALSE(f.aids->InfoWindow()->isVisible());   // disabled: neither offered
    test::TypeText(f.editor.get(), QStringLiteral(" x.tf "));
    EXPECT_EQ(f.editor->text(), QStringLiteral("off x.try\n  \n  finally\n    [Cursor]\n    end;"));   // "." is no word character
    f.templates.Clear();
    f.editor->setText(QString());
    test::TypeText(f.editor.get(), QStringLiteral("tf "));
    EXPECT_EQ(f.editor->text(), QStringLiteral("tf "));
}
