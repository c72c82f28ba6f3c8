// The code tree: what the scanner reports and how scans merge into the tree.
#include "foundation/testsupport/QStringPrinter.h"
#include "script/codeinfo/CodeTree.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>


using namespace qx;

namespace {
QStringList treeOf(const QString &text) { return CodeTreeDump(text); }
} // namespace

TEST(CodeTree, ScansAProgram)
{
    // B stands in a comment and C inside a string, so neither may appear. TRef and the forward
    // TFwd leave no node, and the record's fields F and G are not listed.
    const QString text = QStringLiteral(R"(program x;
uses Classes, SysUtils; // Windows
const
  A = 1; { B = 2; }
  S: string = 'var C: Integer;';
var
  X, Y: Integer;
  X: string;
type
  TNum = Integer;
  TRec = packed record
    F: Integer;
    case Integer of 0: (G: Byte);
  end;
  TRef = class of TFoo;
  TFwd = class;
  TFoo = class(TObject)
    FA, FB: Integer;
  private
    FC: Integer;
    procedure Hidden; virtual; abstract;
  public
    constructor Create;
    function Done(const S: string): Boolean;
    property Count: Integer read FA;
  private
    FD: Integer;
  end;
  IThing = interface
    ['{00000000-0000-0000-0000-000000000000}']
    procedure Go;
    property Size: Integer read GetSize;
  end;

procedure Run(N: Integer);
var
  Local: Integer;
begin
  if N > 0 then begin Run(N - 1); end;
end;

procedure Run(S: string); overload;
begin
end;

constructor TFoo.Create;
begin
end;

function TFoo.Done(const S: string): Boolean;
begin
  case 1 of 1: ; end;
end;

begin
  Run(3);
end.
)");
    // The second X goes below the first and is red, while the second Run goes below the first
    // without a mark. Both private sections share one node, so FD follows Hidden; FA and FB stand
    // before any section word and land in Published. Hidden and Go are bold as they have no body,
    // unlike Create and Done. Local is listed although it is declared inside Run.
    EXPECT_EQ(treeOf(text).join('\n').toStdString(), QStringList({
                                "Uses", "Uses/Classes", "Uses/SysUtils",
                                "Consts\\Vars", "Consts\\Vars/A", "Consts\\Vars/S", "Consts\\Vars/X", "Consts\\Vars/X/X [red]",
                                "Consts\\Vars/Y", "Consts\\Vars/Local",
                                "Types", "Types/TNum",
                                "Records", "Records/TRec",
                                "TFoo", "TFoo/Published", "TFoo/Published/FA", "TFoo/Published/FB",
                                "TFoo/Private", "TFoo/Private/FC", "TFoo/Private/Hidden [bold]", "TFoo/Private/FD",
                                "TFoo/Public", "TFoo/Public/Create", "TFoo/Public/Done", "TFoo/Public/Count",
                                "IThing", "IThing/Methods", "IThing/Methods/Go [bold]", "IThing/Properties", "IThing/Properties/Size",
                                "procedures", "procedures/Run", "procedures/Run/Run",
                            }).join('\n').toStdString());
}

TEST(CodeTree, UnitWithImplementationSkipsBodiesAndListsRoutinesOnce)
{
    // Shown is declared and then implemented but gives one node, and Extra is listed although the
    // interface lacks it. The locals Hidden and Inner stay out, unlike Local in the program above.
    // The nested "end" words have to be paired for Extra to be found after the first body.
    const QString text = QStringLiteral(R"(unit U;
interface
procedure Shown;
implementation
procedure Shown;
var Hidden: Integer;
begin
  try begin end; finally end;
end;
function Extra: Integer;
const Inner = 2;
begin
end;
end.
)");
    EXPECT_EQ(treeOf(text), QStringList({"procedures", "procedures/Shown", "procedures/Extra"}));
}

TEST(CodeTree, MergeKeepsNodesAndRemovesStaleOnesOnlyAfterACompleteScan)
{
    struct Log : CodeTree::Listener {
        int nAdded = 0, nChanged = 0, nRemoved = 0;
        void added(CodeTree::Node *) override { ++nAdded; }
        void changed(CodeTree::Node *) override { ++nChanged; }
        void removing(CodeTree::Node *) override { ++nRemoved; }
    } log;
    CodeTree tree;
    tree.SetListener(&log);
    auto scan = [&](const QString &text, uint64_t gen, bool complete = true) {
        // Each scan gets a new number. Only a complete one lets End remove the nodes it did not
        // add again.
        tree.Begin(gen);
        for (const TCodeTreePath &p : ScanCodeTree(text)) tree.Add(p);
        tree.End(complete);
    };
    scan(QStringLiteral("var A: Integer;\nvar A: Integer;\nvar B: Integer;"), 1);
    EXPECT_EQ(tree.Lines(), QStringList({"Consts\\Vars", "Consts\\Vars/A", "Consts\\Vars/A/A [red]", "Consts\\Vars/B"}));
    // The group node counts too: Consts\Vars, A, the second A below it, and B.
    EXPECT_EQ(log.nAdded, 4);
    // Kept to compare identity across scans; the last scan removes this node, so the pointer must
    // not be used after it.
    CodeTree::Node *a = tree.Root()->children[0]->children[0].get();
    // a line inserted above: the same nodes, updated in place
    scan(QStringLiteral("\nvar A: Integer;\nvar A: Integer;\nvar B: Integer;"), 2);
    EXPECT_EQ(tree.Root()->children[0]->children[0].get(), a);
    EXPECT_EQ(a->data.Line, 2);
    EXPECT_EQ(log.nAdded, 4);
    // The inserted line moves both A nodes and B, which makes three changes; the group node
    // reports none. Lines count from 1, so the first A went from 1 to 2.
    EXPECT_EQ(log.nChanged, 3);
    // a stopped scan leaves the old nodes
    scan(QStringLiteral("var C: Integer;"), 3, false);
    // The four old nodes and the new C.
    EXPECT_EQ(tree.Lines().size(), 5);
    // an empty text removes every node after its scan
    scan(QString(), 4);
    EXPECT_TRUE(tree.Lines().isEmpty());
    // One call for each node, children included. Five also shows that the stopped scan removed
    // nothing.
    EXPECT_EQ(log.nRemoved, 5);
}

TEST(CodeTree, BadTextEndsTheScan)
{
    const QStringList texts = {
        QStringLiteral("begin begin begin"), QStringLiteral("type TFoo = class private procedure X;"),
        QStringLiteral("{ never closed"), QStringLiteral("(* never"), QStringLiteral("var 'abc"), QStringLiteral("uses"),
        QStringLiteral("procedure"), QStringLiteral("type T = record case"), QStringLiteral("))))((((]]]"),
    };
    // The result does not matter here: the test passes when each scan returns at all.
    for (const QString &t : texts) (void)ScanCodeTree(t);
    QString binary;
    // A fixed seed gives the same text on every run, so a failure can be repeated.
    QRandomGenerator rnd(7);
    // The upper bound is exclusive, so the characters run from 1 to 0xD7FE: no null character and
    // no surrogates, which start at 0xD800.
    for (int i = 0; i < 20000; ++i) binary += QChar(char16_t(rnd.bounded(1, 0xD7FF)));
    bool complete = false;
    (void)ScanCodeTree(binary, nullptr, &complete);
    EXPECT_TRUE(complete);
    std::atomic<bool> stop{true};
    // The flag is set before the scan starts, so nothing is reported. The variable still holds
    // true from the scan above, so the false below must have been written by this call.
    EXPECT_TRUE(ScanCodeTree(QStringLiteral("var A: Integer;"), &stop, &complete).isEmpty());
    EXPECT_FALSE(complete);
}
