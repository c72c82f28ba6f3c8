// Editor-mode runs through the headless bridge: stepping into and over a two-unit script, breakpoints,
// run to cursor, resuming by Run, and Stop from another thread while running and while paused.
#include "HostTestUtil.h"
#include "script/host/HeadlessEditorBridge.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace qx;

namespace {

const char *kUnit =
    "unit Helper;\n"                          // 1
    "interface\n"                             // 2
    "function Twice(X: Integer): Integer;\n"  // 3
    "implementation\n"                        // 4
    "function Twice(X: Integer): Integer;\n"  // 5
    "begin\n"                                 // 6
    "  Result := X * 2;\n"                    // 7
    "end;\n"                                  // 8
    "end.\n";

const char *kMain =
    "uses Helper;\n"              // 1
    "var G: Integer;\n"           // 2
    "procedure Bump;\n"           // 3
    "begin\n"                     // 4
    "  G := Twice(G);\n"          // 5
    "end;\n"                      // 6
    "begin\n"                     // 7
    "  G := 1;\n"                 // 8
    "  Bump;\n"                   // 9
    "  Writeln(IntToStr(G));\n"   // 10
    "end.\n";

struct Editor {
    QTemporaryDir dir;
    QString mainPath;
    std::unique_ptr<HeadlessEditorBridge> bridge;
    std::unique_ptr<TScriptExecClass> host;
    QStringList pauses, output;
    explicit Editor(const QString &main = QString::fromUtf8(kMain))
    {
        WriteText(dir.filePath(QStringLiteral("helper.pas")), QString::fromUtf8(kUnit));
        mainPath = dir.filePath(QStringLiteral("main.pas"));
        WriteText(mainPath, main);
        bridge = std::make_unique<HeadlessEditorBridge>(mainPath, main);
        host = std::make_unique<TScriptExecClass>(bridge.get(), QStringList{dir.path()}, dir.path());
        host->SetOutputHandler([this](const QString &l) { output << l; });
        host->SetData(main);
    }
    // At each pause: record the place and post the next command.
    void atPause(std::function<void()> next)
    {
        bridge->onPause = [this, next](const QString &caption, int row) {
            pauses << caption + QLatin1Char(':') + QString::number(row);
            bridge->Post(next);
        };
    }
};

} // namespace

TEST(EditorDebug, StepIntoAndOverAcrossTwoUnits)
{
    Editor e;
    e.atPause([&] { e.host->TraceInfo(); });
    e.host->TraceInfo();   // F7 starts the run paused at its first line
    EXPECT_EQ(e.pauses.join(' '), QStringLiteral("main.pas:8 main.pas:9 main.pas:5 helper.pas:7 main.pas:10"));
    EXPECT_EQ(e.output, QStringList{QStringLiteral("2")});
    // the code lines the compile reported are exactly the rows stepping reached
    QSet<QString> stepped;
    for (const QString &p : e.pauses) stepped.insert(p.toUpper());
    EXPECT_EQ(e.bridge->codeLines, stepped);
    EXPECT_TRUE(e.bridge->marks.isEmpty());   // the run's end removed the execution mark

    Editor over;
    over.atPause([&] { over.host->StepOver(); });
    over.host->StepOver();
    EXPECT_EQ(over.pauses.join(' '), QStringLiteral("main.pas:8 main.pas:9 main.pas:10"));
}

TEST(EditorDebug, BreakpointRunToCursorAndResumeByRun)
{
    Editor e;
    e.bridge->SetBreakpoint(QStringLiteral("helper.pas"), 7);
    QList<pscript::VariableView> vars;
    QString pausedStatus, runningStatus;
    e.host->SetOutputHandler([&](const QString &l) {
        e.output << l;
        runningStatus = e.bridge->status;
    });
    e.atPause([&] {
        vars = e.host->Debugger()->frameVariables(0);
        pausedStatus = e.bridge->status;
        EXPECT_TRUE(e.host->Run(false));   // Run while paused resumes
    });
    EXPECT_TRUE(e.host->Run(false));
    EXPECT_EQ(e.pauses.join(' '), QStringLiteral("helper.pas:7"));
    // The status says where the run stands while it is stopped, and that it runs once it goes on.
    EXPECT_EQ(pausedStatus, QStringLiteral("Остановлено на строке 7"));
    EXPECT_EQ(runningStatus, QStringLiteral("Выполняется..."));
    ASSERT_GE(vars.size(), 2);
    EXPECT_EQ(vars[0].name + QLatin1Char('=') + vars[0].value, QStringLiteral("X=1"));
    EXPECT_EQ(e.output, QStringList{QStringLiteral("2")});

    // run to the caret row of the active tab (the main script)
    Editor c;
    c.atPause([&] { c.host->Run(false); });
    c.bridge->SetActive(0, 10);
    EXPECT_TRUE(c.host->RunToCursor());
    EXPECT_EQ(c.pauses.join(' '), QStringLiteral("main.pas:10"));
}

TEST(EditorDebug, StopFromAnotherThreadRunningAndPaused)
{
    {   // running: an endless loop
        Editor e(QStringLiteral("begin\n  while True do ;\nend.\n"));
        std::atomic<bool> started{false};
        e.bridge->onMessage = [](const TErrorData &d) { EXPECT_TRUE(d.Clear) << d.Text.toStdString(); };
        std::thread stopper([&] {
            started = qx::test::WaitFor([&] { return e.host->getStopEnabled(); });
            e.host->Stop();
        });
        EXPECT_FALSE(e.host->Run(false));
        stopper.join();
        EXPECT_TRUE(started);
        EXPECT_TRUE(e.host->getCompileEnabled());
    }
    {   // paused at a breakpoint, nobody resumes
        Editor e(QStringLiteral("begin\n  Sleep(1);\n  Sleep(600000);\nend.\n"));
        e.bridge->SetBreakpoint(QStringLiteral("main.pas"), 2);
        std::atomic<bool> paused{false};
        e.bridge->onPause = [&](const QString &, int) { paused = true; };
        std::thread stopper([&] {
            EXPECT_TRUE(qx::test::WaitFor([&] { return paused.load(); }));
            e.host->Stop();
        });
        EXPECT_FALSE(e.host->Run(false));
        stopper.join();
        // a user's stop is no error message
        for (const TErrorData &d : e.bridge->messages) EXPECT_TRUE(d.Clear) << d.Text.toStdString();
    }
    {   // sleeping: Sleep ends at once
        Editor e(QStringLiteral("begin\n  Sleep(600000);\nend.\n"));
        std::thread stopper([&] {
            EXPECT_TRUE(qx::test::WaitFor([&] { return e.host->getStopEnabled(); }));
            e.host->Stop();
        });
        EXPECT_FALSE(e.host->Run(false));
        stopper.join();
    }
}

TEST(EditorDebug, RunErrorGoesToTheMessageList)
{
    Editor e(QStringLiteral("var i: Integer;\nbegin\n  i := 0;\n  i := 1 div i;\nend.\n"));
    EXPECT_FALSE(e.host->Run(false));
    ASSERT_FALSE(e.bridge->messages.isEmpty());
    EXPECT_EQ(e.bridge->messages.last().Text, QStringLiteral("[Ошибка выполнения скрипта] (4:3), bytecode(0:34): Division by zero"));
    EXPECT_EQ(e.bridge->messages.last().Kind, 0);
}
