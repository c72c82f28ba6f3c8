// libFuzzer target: compiles and runs any input as a script, with tight limits, under the debugger: a
// command sequence drawn from the input pauses, steps and resumes the run and reads the paused frames.
// The engine must never crash, hang or exhaust memory, whatever the text.
#include "script/engine/ScriptDebugger.h"
#include "script/engine/ScriptEngine.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 32768) return 0;
    const QString src = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    pscript::ScriptEngine e;
    pscript::RunLimits l;
    l.maxSteps = 20000;
    l.maxCallDepth = 200;
    l.maxLength = 4096;
    l.maxCells = 1 << 20;
    e.setLimits(l);
    e.setDefines({QStringLiteral("NO_DESIGNED_MODE")});
    // a script's Sleep would only make the fuzzer wait: the host's version does nothing
    e.setUnitRegisterHandler([](pscript::ScriptEngine &eng, const QString &unit) {
        if (unit != QLatin1String("SYSTEM")) return false;
        eng.registerFunction(QStringLiteral("procedure Sleep(Milliseconds: Cardinal);"), [](pscript::NativeCall &) {});
        return true;
    });
    // a unit and an include file the input may name
    e.setUnitSourceHandler([](const QString &name, QString &fileName, QString &text, QString &error) {
        if (name.compare(QLatin1String("U1"), Qt::CaseInsensitive) == 0) {
            fileName = QStringLiteral("U1.pas");
            text = QStringLiteral("unit U1;\ninterface\nuses U2;\nvar G: Integer;\nfunction F(x: Integer): Integer;\n"
                                  "implementation\nfunction F(x: Integer): Integer;\nbegin\n  Result := x + G;\nend;\n"
                                  "initialization\n  G := 1;\nend.");
            return true;
        }
        if (name.compare(QLatin1String("U2"), Qt::CaseInsensitive) == 0) {
            fileName = QStringLiteral("U2.pas");
            text = QStringLiteral("unit U2;\ninterface\nconst K = 2;\nimplementation\nend.");
            return true;
        }
        error = QStringLiteral("File '%1' not found!").arg(name);
        return false;
    });
    e.setIncludeHandler([](const QString &name, QString &fileName, QString &text) {
        fileName = name;
        text = QStringLiteral("const IncConst = 3;\n{$I self.inc}\n");   // includes itself: the depth bound ends it
        return true;
    });
    e.setOutputHandler([](const QString &) {});
    pscript::ScriptDebugger dbg(e);
    uint32_t seed = 2166136261u;
    for (size_t n = 0; n < size; ++n) seed = (seed ^ data[n]) * 16777619u;
    auto nextCommand = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 16) % 8; };
    dbg.setLineHandler([&](const QString &, int) {
        if (nextCommand() == 0) dbg.pause();
    });
    dbg.setIdleHandler([&] {
        const auto stack = dbg.callStack();
        for (int n = 0; n <= int(stack.size()); ++n) (void)dbg.frameVariables(n);
        switch (nextCommand() % 3) {
        case 0: dbg.stepInto(); break;
        case 1: dbg.stepOver(); break;
        default: dbg.resume(); break;
        }
    });
    if (nextCommand() < 2) dbg.stepInto();
    if (e.compile(src, QStringLiteral("Fuzz"))) (void)e.execute();
    return 0;
}
