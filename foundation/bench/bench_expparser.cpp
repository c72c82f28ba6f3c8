// Tokenizing a large script: many short lines, and one line holding a long string constant.
#include "foundation/scripttext/ExpParser.h"

#include <benchmark/benchmark.h>

namespace {

// Times TExpParser by walking a source text to toEOF in tokenize, over two inputs of opposite
// shape. Each benchmark keeps its text in a static, because the library may call the function
// several times while it settles on an iteration count. Building the parser and taking every
// token's text are part of the timed work.
QString manyLines()
{
    QString s;
    for (int i = 0; i < 20000; ++i)
        s += QStringLiteral("  if Count%1 > $1F then Result := 'line '#13#10 + IntToStr(%1) + 1.5e3; // note\n").arg(i);
    return s;
}

void tokenize(benchmark::State &state, const QString &source)
{
    for (auto _ : state) {
        TExpParser p(source);
        int n = 0;
        while (p.Token() != toEOF) {
            benchmark::DoNotOptimize(p.TokenString());
            p.NextToken();
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
    // A QString holds two-byte units, so the constant of 4194304 characters counts as about 8 MiB
    // a pass.
    state.SetBytesProcessed(int64_t(state.iterations()) * source.size() * 2);
}

void BM_ManyLines(benchmark::State &state)
{
    static const QString source = manyLines();
    tokenize(state, source);
}

void BM_LongStringConstant(benchmark::State &state)
{
    static const QString source = "const Big = '" + QString(4 * 1024 * 1024, QChar(u'x')) + "';";
    tokenize(state, source);
}

} // namespace

BENCHMARK(BM_ManyLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongStringConstant)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
