// Console runner (a test tool): compiles and runs a script file, printing its Writeln output to stdout
// and compile or run errors to stderr. Units and include files are looked for beside the script.
//   qxscript [-D SYMBOL]... [--max-steps N] [--time] [--repeat N] script.pas
#include "foundation/core/ConsoleOutput.h"
#include "script/engine/ScriptEngine.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <cstdio>

namespace {
// Decodes the file as UTF-8. When it can't be opened, text keeps its old value; the script, its
// units and its includes all load through here.
bool readText(const QString &path, QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    text = QString::fromUtf8(f.readAll());
    return true;
}
void out(FILE *f, const QString &s) { std::fputs(s.toUtf8().constData(), f); }
} // namespace

// The exit code tells how far the run got: 2 for bad usage or an unreadable script, 1 for a
// compile error, 3 for a run error, 0 for success.
int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    // No application object: the engine needs no event loop, and a run starts sooner without one.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QStringList defines;
    qint64 maxSteps = 0;
    int repeat = 1;
    bool timing = false;
    QString file;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-D") && i + 1 < args.size()) defines << args[++i];
        else if (args[i] == QLatin1String("--max-steps") && i + 1 < args.size()) maxSteps = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--repeat") && i + 1 < args.size()) repeat = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--time")) timing = true;
        else file = args[i];
    }
    if (file.isEmpty()) {
        out(stderr, QStringLiteral("usage: qxscript [-D SYMBOL]... [--max-steps N] [--time] [--repeat N] script.pas\n"));
        return 2;
    }
    QString source;
    if (!readText(file, source)) {
        out(stderr, QStringLiteral("cannot read %1\n").arg(file));
        return 2;
    }
    const QDir dir = QFileInfo(file).absoluteDir();
    pscript::ScriptEngine e;
    e.setDefines(defines);
    pscript::RunLimits lim;
    lim.maxSteps = maxSteps;
    e.setLimits(lim);
    // A file beside the script wins. Only without one does a listed library name, in any letter
    // case, get an empty unit: SysUtils becomes "unit SysUtils; end.". Any other name fails with
    // the path that was tried.
    e.setUnitSourceHandler([&](const QString &name, QString &fileName, QString &text, QString &error) {
        const QString path = dir.filePath(name + QStringLiteral(".pas"));
        if (!QFileInfo::exists(path)) {
            // the runner's own names for the library units every Delphi program lists
            static const QStringList library = {"SYSUTILS", "MATH", "CLASSES", "STRUTILS", "DATEUTILS", "VARIANTS"};
            if (library.contains(name.toUpper())) { fileName = name; text = QStringLiteral("unit %1; end.").arg(name); return true; }
            error = QStringLiteral("File '%1' not found!").arg(path);
            return false;
        }
        fileName = QFileInfo(path).fileName();
        return readText(path, text);
    });
    // Include names are used as written, with no ".pas" added as for units.
    e.setIncludeHandler([&](const QString &name, QString &fileName, QString &text) {
        fileName = name;
        return readText(dir.filePath(name), text);
    });
    e.setOutputHandler([](const QString &line) { out(stdout, line + QLatin1Char('\n')); });

    QElapsedTimer t;
    t.start();
    bool ok = true;
    // Stops at the first failure; however many compiles are asked for, the script is executed only
    // once.
    for (int n = 0; n < repeat && ok; ++n) ok = e.compile(source, QFileInfo(file).fileName());
    // Average per compile: 30 ms over 10 repeats is reported as 3.000 ms.
    const qint64 compileNs = t.nsecsElapsed() / repeat;
    if (!ok) {
        const auto &m = e.messages().first();
        // The message text goes in with the last arg call, so a percent sign in it is not taken
        // for a place marker.
        out(stderr, QStringLiteral("[%1] %2(%3:%4) pos %5: %6\n").arg(m.typeWord, m.unitName).arg(m.row).arg(m.col).arg(m.position).arg(m.text));
        return 1;
    }
    t.restart();
    ok = e.execute();
    const qint64 runNs = t.nsecsElapsed();
    // Script output is pushed out first, so it precedes the timing or error lines when both
    // streams share a terminal.
    std::fflush(stdout);
    if (timing)
        out(stderr, QStringLiteral("compile %1 ms, run %2 ms\n").arg(compileNs / 1e6, 0, 'f', 3).arg(runNs / 1e6, 0, 'f', 1));
    if (!ok) {
        const auto &r = e.runError();
        out(stderr, QStringLiteral("[Runtime error] %1(%2:%3), bytecode(%4:%5): %6%7\n").arg(r.unitName).arg(r.row).arg(r.col)
                        .arg(r.routine).arg(r.position).arg(r.exceptionClass.isEmpty() ? QString() : r.exceptionClass + QStringLiteral(": "), r.text));
        return 3;
    }
    return 0;
}
