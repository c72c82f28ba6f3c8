// Ini files: loading a large settings file and reading every key, and writing many keys.
#include "foundation/ini/IniFile.h"

#include <benchmark/benchmark.h>

namespace {

// Times TMemIniFile on three jobs: taking in a file's bytes, reading by name, and writing keys
// followed by serializing. The first two get their input from bigFile before the timed loop
// starts. Its key names repeat in every section, so a value is identified only by section and key
// together.
QByteArray bigFile(int sections, int keys)
{
    QByteArray out;
    for (int s = 0; s < sections; ++s) {
        out += "[Section" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < keys; ++k)
            out += "Key" + QByteArray::number(k) + "=value number " + QByteArray::number(k) + "\r\n";
    }
    return out;
}

void BM_IniParse(benchmark::State &state)
{
    const QByteArray bytes = bigFile(int(state.range(0)), 100);
    for (auto _ : state) {
        TMemIniFile ini;
        ini.SetBytes(bytes);
        benchmark::DoNotOptimize(ini.SectionExists("Section1"));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_IniParse)->Arg(10)->Arg(200);

void BM_IniReadAll(benchmark::State &state)
{
    TMemIniFile ini;
    ini.SetBytes(bigFile(200, 100));
    // Steps of 7 and 3 give 29 sections by 34 keys, 986 reads a pass. The names differ in letter
    // case from the stored ones: section7 and KEY3 against Section7 and Key3.
    for (auto _ : state)
        for (int s = 0; s < 200; s += 7)
            for (int k = 0; k < 100; k += 3)
                benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("section%1").arg(s), QStringLiteral("KEY%1").arg(k), QString()));
}
BENCHMARK(BM_IniReadAll);

void BM_IniWriteNewKeys(benchmark::State &state)
{
    for (auto _ : state) {
        // A new object each pass keeps every write an insertion, never an overwrite.
        TMemIniFile ini;
        for (int k = 0; k < state.range(0); ++k)
            ini.WriteInteger(QStringLiteral("S"), QStringLiteral("Key%1").arg(k), k);
        benchmark::DoNotOptimize(ini.ToBytes());
    }
}
BENCHMARK(BM_IniWriteNewKeys)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
