// Hints and completion in a real editor over a real compile: "." lists members, typing filters, Enter
// inserts with "(  )", Ctrl+P lists every name, the mouse resting on a name shows its declaration.
#include "AidsTestUtil.h"
#include "foundation/testsupport/WaitFor.h"
#include "script/tests/codeinfo/CodeInfoTestUtil.h"
#include "script/ui/aids/EditorAids.h"
#include "script/ui/aids/ScriptCompliterDialogForm.h"

#include <QAction>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qx;

namespace {
struct CompletionFixture {
    CompletionFixture()
    {
        QString text = QString::fromUtf8(test::kInfoScript);
        // Only the main block closes with "end." and a dot; the routine bodies end in "end;" and
        // stay as they are.
        text.replace(QStringLiteral("begin\nend.\n"), QStringLiteral("begin\n  P.X := 1;\n  \nend.\n"));
        editor = test::PascalEditor(text);
        // The text ends with a line break, so the last line, lines() - 1, is empty; "end." is at
        // lines() - 2.
        line = editor->lines() - 3;   // the blank line of the main block
        EditorAidsOptions o;
        o.info = &info;
        o.compileForHints = [this] {
            // Counted so that a test can check that an action compiled once and not again.
            ++compiles;
            (void)test::CompileInto(info, editor->text());
        };
        o.unitName = [] { return QString(); };
        o.caption = [] { return QStringLiteral("Script"); };
        // In the fixture's own temporary folder, so a size or sort order stored by one test cannot
        // reach another.
        o.completionIni = dir.path() + QStringLiteral("/comp_l.ini");
        o.shortcuts = true;
        aids = AttachEditorAids(editor.get(), o);
        editor->setCursorPosition(line, 2);
    }
    QTemporaryDir dir;
    TCompileInfoClass info;
    // Members are destroyed in reverse order: the editor goes before info, whose address the aids
    // were given, and before the folder.
    std::unique_ptr<QsciScintilla> editor;
    EditorAids *aids = nullptr;
    int line = 0;
    int compiles = 0;
    TScriptCompliterDialogForm *list() const { return aids->Completion()->List(); }
    QStringList visibleNames() const
    {
        // Hidden rows still count as top level items, so they are skipped; the name is in column
        // 1.
        QStringList n;
        for (int i = 0; i < list()->LList->topLevelItemCount(); ++i)
            if (!list()->LList->topLevelItem(i)->isHidden()) n << list()->LList->topLevelItem(i)->text(1);
        return n;
    }
};
} // namespace

TEST(Completion, DotListsMembersTypingFiltersEnterInserts)
{
    CompletionFixture f;
    test::TypeText(f.editor.get(), QStringLiteral("G."));
    EXPECT_EQ(f.compiles, 1);   // the text changed since the last compile
    ASSERT_TRUE(f.list()->IsShown());
    // THostObj brings Create, Add, Items and Origin, and its base THostBase brings Clear and
    // Count: six in all.
    EXPECT_EQ(f.visibleNames().size(), 6);
    test::TypeText(f.editor.get(), QStringLiteral("c"));
    EXPECT_EQ(f.visibleNames(), QStringList({"Create", "Clear", "Count"}));   // by kind: constructor, procedure, property
    // The choice moves before the filter narrows. After "r" only Create is left, so Enter has to
    // insert that and not a row that is now hidden.
    test::Type(f.editor.get(), Qt::Key_Down);
    test::TypeText(f.editor.get(), QStringLiteral("r"));
    EXPECT_EQ(f.visibleNames(), QStringList({"Create"}));
    test::Type(f.editor.get(), Qt::Key_Return);
    EXPECT_FALSE(f.list()->IsShown());
    EXPECT_EQ(f.editor->text(f.line), QStringLiteral("  G.Create(  )\n"));
    int line = 0, index = 0;
    f.editor->getCursorPosition(&line, &index);
    // Two blanks, "G." and "Create" fill columns 0 to 9, "(" is column 10 and a blank column 11;
    // the caret waits at 12, between the two blanks.
    EXPECT_EQ(index, 12);
    f.editor->undo();   // the insertion is one step
    EXPECT_EQ(f.editor->text(f.line), QStringLiteral("  G.cr\n"));

    // a property with an index gets "[  ]"; a non-identifier closes the list
    f.editor->setCursorPosition(f.line, 6);
    // Column 6 is just behind "  G.cr". Three backspaces take away "r", "c" and the dot, so the
    // dot typed next opens the list anew.
    for (int i = 0; i < 3; ++i) test::Type(f.editor.get(), Qt::Key_Backspace, QStringLiteral("\b"));
    test::TypeText(f.editor.get(), QStringLiteral("."));
    ASSERT_TRUE(f.list()->IsShown());
    test::TypeText(f.editor.get(), QStringLiteral("Ite"));
    test::Type(f.editor.get(), Qt::Key_Return);
    EXPECT_EQ(f.editor->text(f.line), QStringLiteral("  G.Items[  ]\n"));
    test::TypeText(f.editor.get(), QStringLiteral("."));
    EXPECT_FALSE(f.list()->IsShown());   // Items is a string: nothing to list
}

TEST(Completion, CtrlPListsEveryNameAndDoubleClickInserts)
{
    CompletionFixture f;
    QAction *ctrlP = nullptr;
    // Looked up by its key among the editor's own actions, which needs the shortcuts option the
    // fixture turns on. Triggering the action directly does not depend on keyboard focus.
    for (QAction *a : f.editor->actions())
        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_P)) ctrlP = a;
    ASSERT_TRUE(ctrlP);
    ctrlP->trigger();
    ASSERT_TRUE(f.list()->IsShown());
    const QStringList all = f.visibleNames();
    // One name of each origin: a function and a constant of the script, and a function registered
    // by the host.
    EXPECT_TRUE(all.contains(QStringLiteral("Sum")) && all.contains(QStringLiteral("CMax")) && all.contains(QStringLiteral("HostLen")));
    // Searches the name column; value(0) gives null when nothing matches, which the assertion
    // below catches before the item is used.
    QTreeWidgetItem *sum = f.list()->LList->findItems(QStringLiteral("Sum"), Qt::MatchExactly, 1).value(0);
    ASSERT_TRUE(sum);
    // Emitting the signal by hand does not select the row as a real double click would, so it is
    // made current first.
    f.list()->LList->setCurrentItem(sum);
    emit f.list()->LList->itemDoubleClicked(sum, 1);
    EXPECT_EQ(f.editor->text(f.line), QStringLiteral("  Sum(  )\n"));
}

TEST(Completion, SortModeAndSizeSurviveARestart)
{
    QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/comp_l.ini");
    {
        // The inner block ends this form's life before a second one opens the same ini file, as a
        // restart would.
        TScriptCompliterDialogForm list(ini);
        EXPECT_EQ(list.size(), QSize(373, 212));
        EXPECT_EQ(list.SortMode(), 0);
        list.SetItems({{"var", "b", ":", 1}, {"function", "a", ":", 5}});
        EXPECT_EQ(list.LList->topLevelItem(0)->text(1), QStringLiteral("a"));   // "function" before "var"
        // The sort mode and the size below differ from the defaults checked above, 0 and 373 by
        // 212, so the second form can only have them from the file.
        list.SetSortMode(1);
        list.resize(300, 150);
    }
    TScriptCompliterDialogForm again(ini);
    EXPECT_EQ(again.SortMode(), 1);
    EXPECT_EQ(again.size(), QSize(300, 150));
}

TEST(Hints, MouseRestingOnANameShowsItsDeclaration)
{
    CompletionFixture f;
    const int pos = f.editor->positionFromLineIndex(f.line - 1, 2);   // "P" of "  P.X := 1;"
    // A few pixels are added to both coordinates so that the point lies inside the letter and not
    // on its edge.
    const int x = int(f.editor->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, pos)) + 2;
    const int y = int(f.editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos)) + 3;
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), f.editor->viewport()->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // Sent to the viewport because the points Scintilla returns are relative to it; the real mouse
    // pointer is not moved.
    QApplication::sendEvent(f.editor->viewport(), &move);
    // the first rest compiles (the information was not valid), the next one answers
    ASSERT_TRUE(test::WaitFor([&] { return !f.aids->Completion()->ShownHint().isEmpty(); }));
    EXPECT_EQ(f.compiles, 1);
    // The expected position is read from the compiled symbol, so the check holds wherever P is
    // declared in the script.
    const pscript::SymbolInfo *p = f.info.GetGlobalVarByName(QStringLiteral("P"));
    ASSERT_TRUE(p);
    EXPECT_EQ(f.aids->Completion()->ShownHint(), QStringLiteral("var P: TPoint - Script.pas (%1)").arg(p->position));
    // over a reserved word: no hint
    const int kw = f.editor->positionFromLineIndex(f.line + 1, 1);   // "end."
    f.aids->Completion()->ShowRedactorHint(QPoint(int(f.editor->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, kw)) + 2,
                                                  int(f.editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, kw)) + 3));
    // Called directly, so the empty hint is checked after the lookup has run, not while it is
    // still pending.
    f.aids->Completion()->OnTimeData();
    EXPECT_TRUE(f.aids->Completion()->ShownHint().isEmpty());
}
