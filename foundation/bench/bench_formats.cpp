// Typed-value files and dBase tables at the sizes of large data folders.
#include "foundation/formats/Dbf.h"
#include "foundation/formats/TypedValues.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times a full round trip of kRecords records through two file formats, each in a temporary
// folder. The typed file is written by writeMixed, committed, reopened and read by readMixed,
// which has to ask for the values in the order they were written. The dBase table is filled and
// then scanned through one TDBF object. Both reuse one path across iterations, and a record
// written and read back counts as one item.
constexpr int kRecords = 100000;

void writeMixed(TObjectsStream &out)
{
    out.WriteHeaderDataInfo();
    out.WriteData(int32_t(kRecords));
    for (int i = 0; i < kRecords; ++i) {
        out.WriteHeaderDataInfo();
        out.WriteData(QStringLiteral("http://site%1.example/page").arg(i));
        out.WriteData(int32_t(i));
        out.WriteData(i % 2 == 0);
        // From i = 2148 on the product no longer fits a signed 32-bit integer (2148 * 1000003 =
        // 2148006444), so the values need the 64-bit type.
        out.WriteData(int64_t(i) * 1000003);
        out.WriteData(i / 7.0L);
        out.WriteAsPChar(QStringLiteral("Заметка"));
        out.WriteHeaderDataInfo();
    }
}

int readMixed(TObjectsStream &in)
{
    int loaded = 0;
    if (!in.ReadHeaderDataInfo())
        return 0;
    const int32_t count = in.GetCurrentDataInt();
    for (int i = 0; i < count; ++i) {
        if (!in.ReadHeaderDataInfo())
            break;
        in.GetCurrentDataString();
        in.GetCurrentDataInt();
        in.GetCurrentDataBool();
        in.GetCurrentDataInt64();
        in.GetCurrentDataFloat();
        in.ReadAsPChar();
        // Pairs with the header writeMixed puts after each record. A record counts only once this
        // header is read, so a file cut short gives a total below kRecords.
        if (!in.ReadHeaderDataInfo())
            break;
        ++loaded;
    }
    return loaded;
}

void BM_TypedFileWriteRead(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mixed.bin");
    int64_t bytes = 0;
    for (auto _ : state) {
        {
            // The writer has a scope of its own, so it is destroyed before the same path is opened
            // for reading.
            TObjectsStream out(path, fmCreate);
            writeMixed(out);
            bytes = out.Size();
            if (!out.Commit())
                state.SkipWithError("save failed");
        }
        TObjectsStream in(path, fmShareDenyWrite);
        if (readMixed(in) != kRecords)
            state.SkipWithError("read back fewer records");
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_TypedFileWriteRead)->Unit(benchmark::kMillisecond);

void BM_DbfAppendThenScan(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history.dbf");
    for (auto _ : state) {
        TDBF db;
        db.SetTableName(path);
        db.AddFieldDefs(QStringLiteral("date"), dbfCharacter, 15, 0);
        db.AddFieldDefs(QStringLiteral("param"), dbfCharacter, 65, 0);
        db.AddFieldDefs(QStringLiteral("value"), dbfCharacter, 60, 0);
        db.CreateTable();
        for (int i = 0; i < kRecords; ++i) {
            db.Append();
            db.SetFieldData(1, QStringLiteral("14.12.2026"));
            db.SetFieldData(2, QStringLiteral("param %1").arg(i % 50));
            db.SetFieldData(3, QString::number(i));
        }
        db.Post();
        // The values 0 to 99999 add up to 4999950000, which needs more than 32 bits.
        int64_t sum = 0;
        db.First();
        for (int i = 0; i < kRecords; ++i) {
            sum += db.GetFieldData(3).toLongLong();
            db.Next();
        }
        benchmark::DoNotOptimize(sum);
        db.Close();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DbfAppendThenScan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
