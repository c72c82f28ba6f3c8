// The code tree's scan and merge over scripts of 1,000 to 20,000 lines: the time should grow in
// step with the length.
#include "script/codeinfo/CodeTree.h"

#include <benchmark/benchmark.h>

namespace {
QString makeScript(int lines)
{
    QString s = QStringLiteral("program Bench;\nuses Classes, SysUtils;\n");
    int n = 0, made = 2;
    while (made < lines) {
        // One arg() call replaces every %1 in the block, so the names declared in one round differ
        // from those of the next.
        s += QStringLiteral("type\n  TRec%1 = record A, B: Integer; end;\n  TCls%1 = class(TObject)\n  private\n    F%1: Integer;\n"
                            "  public\n    procedure Run%1(const S: string); { note }\n    property P%1: Integer read F%1;\n  end;\n"
                            "const C%1 = %1; // constant\nvar V%1, W%1: string;\n"
                            "procedure TCls%1.Run%1(const S: string);\nvar L: Integer;\nbegin\n  if S <> '' then begin L := 1; end;\nend;\n"
                            "function Free%1(A: Integer): Integer;\nbegin\n  Result := A;\nend;\n")
                 .arg(n++);
        made += 22;
    }
    return s + QStringLiteral("begin\nend.\n");
}
} // namespace

static void BM_CodeTreeScan(benchmark::State &state)
{
    const QString text = makeScript(int(state.range(0)));
    uint64_t gen = 0;
    // The tree outlives the iterations: the first pass adds the nodes, later passes find them
    // again, so the timing is mostly of a rescan merged in place.
    qx::CodeTree tree;
    for (auto _ : state) {
        // Each pass needs a new number, or the last pass's nodes would already count as confirmed.
        tree.Begin(++gen);
        bool complete = false;
        for (const qx::TCodeTreePath &p : qx::ScanCodeTree(text, nullptr, &complete)) tree.Add(p);
        tree.End(complete);
    }
    state.SetComplexityN(state.range(0));
}
// Complexity() without an argument lets the library pick the curve that fits best.
BENCHMARK(BM_CodeTreeScan)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();
