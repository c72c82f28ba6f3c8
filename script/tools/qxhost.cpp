// qxhost: runs a script through the script host, as a feature or as the editor's debugger would.
//
//   qxhost [--entry params|position|keygen] [--debug into|over] [--break FILE:ROW]... [--hold] [--vars]
//          [--stop-after MS] script.pas
//
// Every kind of run has the program's data set up as the program does: the data root ($QUORVEX_HOME),
// the settings, the parameter cache and the program variables. Without --entry (and without
// --debug/--break) the script is a whole program (`program ... end.`) run with every host unit at hand;
// Writeln lines go to standard output; a compile or run error prints "error: <text>" (exit code 1).
// Readln reads a line of standard input in every kind of run.
//
// Units are looked up beside the script. --entry calls that entry point with a test caller, prints the
// Writeln lines, then "result: <text>" or "found: <Page> <Position> <AllCountPages> <QueryLinkEngine>",
// or "error: <text>" (exit code 1). --debug and --break run in editor mode with a headless editor:
// --debug starts as F7/F8 and repeats it at each pause, --break runs as F9 and resumes at each pause
// unless --hold; each pause prints "pause <file>:<row>" and, with --vars, "<name>: <type> = <value>"
// lines of the paused frame. Editor messages go to stderr. --stop-after calls Stop from another thread
// MS milliseconds after the run's first statement began (the compile does not count), in every kind of
// run (a Readln waiting for input ends then too).
#include "foundation/core/ConsoleOutput.h"
#include "script/host/HeadlessEditorBridge.h"
#include "script/host/ScriptExecClass.h"
#include "script/host/ScriptOutput.h"
#include "foundation/core/DataFolder.h"
#include "settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/cache/VariableListClass.h"
#include "web/params/SiteParamRows.h"
#include <QDir>
#include <cerrno>
#include <string>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

void out(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct ToolCaller : qx::TScriptRunCaller {
    qx::ScriptCallerKind kind;
    QString script;
    explicit ToolCaller(qx::ScriptCallerKind k, const QString &s) : kind(k), script(s) {}
    qx::ScriptCallerKind Kind() const override { return kind; }
    bool UrlForms(qx::TSetSeoScanItem &f) const override
    {
        f.Url = QStringLiteral("http://www.example.com/");
        f.HostUrl = QStringLiteral("www.example.com");
        f.HostNoWWW = QStringLiteral("example.com");
        f.HostWithWWW = QStringLiteral("www.example.com");
        f.HostWithHttp = QStringLiteral("http://www.example.com");
        return true;
    }
    qx::PositionCheckInputs PositionInputs() const override
    {
        qx::PositionCheckInputs in;
        in.QueryString = QStringLiteral("example query");
        in.MaxGeepLook = 100;
        return in;
    }
    qx::KeyGenSettings GeneratorSettings() const override
    {
        qx::KeyGenSettings k;
        k.Script = script;
        return k;
    }
};

// Readln: the next line of standard input. The wait looks at the run's stop now and then, so a stopped
// run does not hang on a terminal nobody types into. False at the end of the input or on a stop.
bool readStdinLine(QString &text, const std::function<bool()> &stopped)
{
    static std::string pending;
    static bool ended = false;
    for (;;) {
        const size_t lf = pending.find('\n');
        if (lf != std::string::npos || (ended && !pending.empty())) {
            const size_t end = lf == std::string::npos ? pending.size() : lf;
            std::string line = pending.substr(0, end);
            pending.erase(0, lf == std::string::npos ? end : end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            text = QString::fromStdString(line);
            return true;
        }
        if (ended || (stopped && stopped())) return false;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&in, 1, 100);
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ended = true;
        else pending.append(chunk, size_t(n));
    }
}

// --stop-after: Stop from another thread the given time after the run's first statement began, unless the
// run ends first. The clock starts at the first statement, not before the compile: on a slow machine the
// compile alone could take the whole time, and the script would be stopped before it did anything.
class Stopper {
public:
    explicit Stopper(int ms) : m_ms(ms) {}
    ~Stopper() { End(); }
    // Starts the clock when `host`'s next run reaches its first statement.
    void StartWithRun(qx::TScriptExecClass &host)
    {
        if (m_ms < 0) return;
        host.Engine().setLineHandler([this, &host](const QString &, int) {
            if (!m_thread.joinable()) start([&host] { host.Stop(); });
        });
    }
    void End()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_finished = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

private:
    void start(std::function<void()> stop)
    {
        m_thread = std::thread([this, stop = std::move(stop)] {
            std::unique_lock<std::mutex> lock(m_lock);
            if (!m_cv.wait_for(lock, std::chrono::milliseconds(m_ms), [this] { return m_finished; })) stop();
        });
    }

    int m_ms;
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_finished = false;
    std::thread m_thread;
};

// The program's own set-up for a script run, as its start does: data root, settings store (with the
// outside addresses and the program variables), parameter cache with its options and table.
struct ProgramData {
    std::unique_ptr<qx::TSettingsStore> settings;
    std::unique_ptr<TCashClass> cache;
    ProgramData()
    {
        QString error;
        if (!qx::PrepareDataRoot(&error)) std::fputs(("warning: " + error + "\n").toUtf8().constData(), stderr);
        settings = std::make_unique<qx::TSettingsStore>(qx::DataPath(QStringLiteral("dataparam.ini")));
        qx::TSettingsStore::SetInstance(settings.get());
        qx::RegisterWebEndpoints(*settings);
        qx::RegisterSiteParameterFetches();
        QDir().mkpath(TCashClass::DefaultFolder());
        try {
            cache = std::make_unique<TCashClass>(TCashClass::DefaultFolder());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "warning: no parameter cache: %s\n", e.what());
        }
        if (cache) cache->Variables().DeclareIn(*settings);
        settings->LoadAll();
        if (!cache) return;
        cache->Variables().LoadFrom(*settings);
        cache->LoadOptList();
        cache->LoadCash();
        (void)cache->WaitLoaded();
        TCashClass::SetInstance(cache.get());
    }
    ~ProgramData()
    {
        TCashClass::SetInstance(nullptr);
        cache.reset();
        qx::TSettingsStore::SetInstance(nullptr);
    }
};

int runProgram(const QString &source, const QString &scriptPath, const QString &folder, Stopper &stopper)
{
    qx::SetScriptOutputSink(out);
    int code = 0;
    {
        qx::TScriptExecClass host(nullptr, {folder}, folder);
        stopper.StartWithRun(host);
        pscript::ScriptEngine &e = host.Engine();
        if (!e.compile(source, QFileInfo(scriptPath).fileName())) {
            out(QStringLiteral("error: ") + e.firstErrorText());
            code = 1;
        } else if (!e.execute()) {
            const pscript::RunError &r = e.runError();
            out(QStringLiteral("error: %1 (%2:%3)").arg(r.text).arg(r.row).arg(r.col));
            code = 1;
        }
        stopper.End();
    }
    qx::SetScriptOutputSink({});
    return code;
}

int usage()
{
    std::fputs("usage: qxhost [--entry params|position|keygen] [--debug into|over] [--break FILE:ROW]... [--hold] [--vars] "
               "[--stop-after MS] script.pas\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    QString entry, debug, scriptPath;
    QStringList breaks;
    bool hold = false, vars = false;
    int stopAfter = -1;
    const QStringList args = app.arguments();
    for (int n = 1; n < args.size(); ++n) {
        const QString &a = args[n];
        auto value = [&]() -> QString { return n + 1 < args.size() ? args[++n] : QString(); };
        if (a == QLatin1String("--entry")) entry = value();
        else if (a == QLatin1String("--debug")) debug = value();
        else if (a == QLatin1String("--break")) breaks << value();
        else if (a == QLatin1String("--hold")) hold = true;
        else if (a == QLatin1String("--vars")) vars = true;
        else if (a == QLatin1String("--stop-after")) stopAfter = value().toInt();
        else if (a.startsWith(QLatin1String("--"))) return usage();
        else scriptPath = a;
    }
    if (scriptPath.isEmpty() || (!debug.isEmpty() && debug != QLatin1String("into") && debug != QLatin1String("over"))) return usage();
    QFile f(scriptPath);
    if (!f.open(QIODevice::ReadOnly)) {
        out(QStringLiteral("error: cannot read %1").arg(scriptPath));
        return 1;
    }
    const QString source = QString::fromUtf8(f.readAll());
    const QString folder = QFileInfo(scriptPath).absolutePath();

    qx::SetScriptInputSource(readStdinLine);
    const ProgramData data;
    Stopper stopper(stopAfter);

    if (entry.isEmpty() && debug.isEmpty() && breaks.isEmpty()) return runProgram(source, scriptPath, folder, stopper);
    if (debug.isEmpty() && breaks.isEmpty()) {
        qx::TScriptExecClass host(nullptr, {folder}, folder);
        host.SetOutputHandler(out);
        const qx::ScriptCallerKind kind = entry == QLatin1String("position") ? qx::ScriptCallerKind::PositionCheck
                                          : entry == QLatin1String("keygen") ? qx::ScriptCallerKind::KeywordGenerator
                                                                             : qx::ScriptCallerKind::ParamsScanner;
        ToolCaller caller(kind, source);
        stopper.StartWithRun(host);
        int code = 0;
        try {
            if (kind == qx::ScriptCallerKind::PositionCheck) {
                qx::TScanMonitorParamsPack pack;
                host.ExcecScriptForPositionMonitor(&caller, source, {}, pack);
                out(QStringLiteral("found: %1 %2 %3 %4").arg(pack.Page).arg(pack.Position).arg(pack.AllCountPages).arg(pack.QueryLinkEngine));
            } else if (kind == qx::ScriptCallerKind::KeywordGenerator) {
                QString result;
                host.ExcecScriptForGenerateKeyWords(&caller, {}, result);
                out(QStringLiteral("result: ") + result);
            } else {
                out(QStringLiteral("result: ") + host.ExcecScriptForParamsMonitor(&caller, source, {}));
            }
        } catch (const qx::ScriptHostError &e) {
            out(QStringLiteral("error: ") + e.text());
            code = 1;
        }
        stopper.End();
        return code;
    }

    qx::HeadlessEditorBridge bridge(scriptPath, source);
    qx::TScriptExecClass host(&bridge, {folder}, folder);
    host.SetOutputHandler(out);
    host.SetData(source);
    for (const QString &b : breaks) {
        const int colon = b.lastIndexOf(QLatin1Char(':'));
        if (colon <= 0) return usage();
        bridge.SetBreakpoint(b.left(colon), b.mid(colon + 1).toInt());
    }
    bridge.onMessage = [](const qx::TErrorData &d) {
        if (d.Clear) return;
        std::fputs(QStringLiteral("%1 (%2 - %3)\n").arg(d.Text, d.UnitName).arg(d.Position).toUtf8().constData(), stderr);
    };
    bridge.onPause = [&](const QString &caption, int row) {
        out(QStringLiteral("pause %1:%2").arg(caption).arg(row));
        if (vars)
            for (const pscript::VariableView &v : host.Debugger()->frameVariables(0))
                out(QStringLiteral("%1: %2 = %3").arg(v.name, v.typeName, v.value));
        if (debug == QLatin1String("into")) bridge.Post([&] { host.TraceInfo(); });
        else if (debug == QLatin1String("over")) bridge.Post([&] { host.StepOver(); });
        else if (!hold) bridge.Post([&] { host.Run(false); });
    };
    stopper.StartWithRun(host);
    bool ok;
    if (debug == QLatin1String("into")) { host.TraceInfo(); ok = true; }
    else if (debug == QLatin1String("over")) { host.StepOver(); ok = true; }
    else ok = host.Run(false);
    stopper.End();
    for (const qx::TErrorData &d : bridge.messages)
        if (!d.Clear && d.Kind == 0) ok = false;
    return ok ? 0 : 1;
}
