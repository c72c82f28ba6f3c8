// The code tree in its window: nothing scans while the text keeps changing, one scan follows the quiet
// second, double click jumps to a method's implementation.
#include "AidsTestUtil.h"
#include "foundation/testsupport/WaitFor.h"
#include "script/ui/aids/EditorAids.h"

#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace qx;

namespace {
const char *kText = R"(type
  TFoo = class
    procedure Run;
    procedure Later;
  end;
var
  A: Integer;

procedure TFoo.Run;
begin
end;

begin
end.
)";

QModelIndex find(const QAbstractItemModel *m, const QString &name, const QModelIndex &under = {})
{
    for (int r = 0; r < m->rowCount(under); ++r) {
        const QModelIndex i = m->index(r, 0, under);
        if (i.data().toString() == name) return i;
        const QModelIndex deeper = find(m, name, i);
        if (deeper.isValid()) return deeper;
    }
    return {};
}
} // namespace

TEST(CodeTreeView, DebounceThenOneScan)
{
    TcdParser p;
    EXPECT_EQ(p.Timer().interval(), 1000);
    p.SetModified(QStringLiteral("var A"));
    p.SetModified(QStringLiteral("var A:"));
    p.SetModified(QStringLiteral("var A: Integer;"));   // typing goes on: the quiet second starts again each time
    EXPECT_TRUE(p.Timer().isActive());
    EXPECT_EQ(p.ScansMerged(), 0);
    p.OnTimer();   // the second has passed
    ASSERT_TRUE(test::WaitFor([&] { return p.ScansMerged() == 1; }));
    EXPECT_EQ(p.Tree().Lines(), QStringList({"Consts\\Vars", "Consts\\Vars/A"}));
    EXPECT_EQ(p.Model()->rowCount(), 1);
    p.SetModified(QStringLiteral("var A: Integer;"));   // the same text: nothing to do
    EXPECT_FALSE(p.Timer().isActive());
    p.ForceRebuild(QStringLiteral("var A: Integer;"));   // F5
    EXPECT_TRUE(p.Timer().isActive());
    p.SetModified(QString());   // a closed tab: the tree empties after its scan
    p.OnTimer();
    ASSERT_TRUE(test::WaitFor([&] { return p.ScansMerged() == 2; }));
    EXPECT_EQ(p.Model()->rowCount(), 0);
}

TEST(CodeTreeView, PaintedNodesAndDoubleClickJumps)
{
    auto editor = test::PascalEditor(QString::fromUtf8(kText));
    QTreeView view;
    EditorAidsOptions o;
    o.codeTree = &view;
    EditorAids *aids = AttachEditorAids(editor.get(), o);
    aids->CodeTree()->OnTimer();
    ASSERT_TRUE(test::WaitFor([&] { return aids->CodeTree()->ScansMerged() == 1; }));
    const QModelIndex run = find(view.model(), QStringLiteral("Run"));
    const QModelIndex later = find(view.model(), QStringLiteral("Later"));
    ASSERT_TRUE(run.isValid() && later.isValid());
    EXPECT_FALSE(run.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(later.data(Qt::FontRole).value<QFont>().bold());   // never implemented
    emit view.doubleClicked(run);
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 8);    // "procedure TFoo.Run;"
    EXPECT_EQ(index, 10);
    emit view.doubleClicked(later);   // no implementation: its declaration
    editor->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(index, 14);
}
