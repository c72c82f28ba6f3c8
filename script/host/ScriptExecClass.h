#pragma once
// TScriptExecClass: the program's script host. It owns one engine, decides which names of a script's
// `uses` clause are the program's host units and which are unit files, compiles a source anew for
// every run, runs it, turns engine messages into the program's error texts and, in editor mode,
// drives the debugger for the editor window.
//
// Run mode (no editor): a feature's worker owns one host and calls one of the ExcecScriptFor...
// entry points per item on its own thread; "NO_DESIGNED_MODE" is defined and the feature units'
// run-input constants exist. Every error reaches the caller as a ScriptHostError. Stop() may come
// from any thread; so may a stop through the worker's token (SetStopToken).
//
// Editor mode (a TScriptEditorBridge): "DESIGNED_MODE" is defined; the run-input constants of the units
// a script uses hold stand-in values (empty texts, zeros, a new engine's settings), and a script may
// declare such a name itself. Run, RunToCursor, StepOver, TraceInfo, Pause and Stop drive the debugger.
// Run blocks the calling (main) thread while the script runs, handling window events through the
// bridge at most every 30 ms, and while paused waits for them in the idle handler.
#include "ScriptEditorBridge.h"
#include "ScriptRunRecords.h"
#include "script/engine/ScriptDebugger.h"
#include "script/engine/ScriptEngine.h"
#include <QElapsedTimer>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>

namespace qx {

// An error of a script run, with the exact text the worker keeps.
class ScriptHostError : public std::runtime_error {
public:
    explicit ScriptHostError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }
private:
    QString m_text;
};

class TScriptExecClass {
public:
    // `editor` null: run mode. `unitFolders` (copied) are searched in order for unit files, then
    // `<programFolder>/projects/redactor/units/`.
    TScriptExecClass(TScriptEditorBridge *editor, const QStringList &unitFolders, const QString &programFolder);
    ~TScriptExecClass();
    TScriptExecClass(const TScriptExecClass &) = delete;
    TScriptExecClass &operator=(const TScriptExecClass &) = delete;

    bool IsEditorMode() const { return m_editor != nullptr; }
    QStringList Defines() const;

    void SetData(const QString &source) { m_source = source; m_compiled = false; }
    // Editor compile; in run mode it does nothing and answers false.
    bool Compile();
    bool Compile(const QString &source);
    // A marker of the compiled script, non-empty after a successful editor compile.
    QString CompiledOutput() const;

    // ---- editor commands ----
    bool Run(bool stopAtFirstLine);
    bool RunToCursor();
    void StepOver();
    void TraceInfo();
    void Pause();
    // Ends a running or paused script; any thread.
    void Stop();
    bool getCompileEnabled() const;
    bool getRunEnabled() const;
    bool getPauseEnabled() const;
    bool getStopEnabled() const;
    bool getStepOverTraceInfoEnabled() const;

    // ---- messages ----
    void GetCompileError();
    // Throws the first compile Error (else the first message that is not a hint) as a ScriptHostError.
    void RaiseCompiledError();
    QString CheckUsesFile(const QString &name) const;
    QString GetCurentUnitName() const;

    // ---- feature runs (run mode; each blocks until the script ends) ----
    QString ExcecScriptForParamsMonitor(TScriptRunCaller *caller, const QString &source, TrafficCallback traffic);
    std::unique_ptr<TGetSeoScanItem> ExcecScriptForFullCheckParams(const TFullCheckParamItem *item, const TSetSeoScanItem *inputs);
    void ExcecScriptForFindConcurents(const TFindConcurentsRequest *request, ResultElementCallback element,
                                      TextCallback status, TextCallback newLink);
    void ExcecScriptForPositionMonitor(TScriptRunCaller *caller, const QString &source, TrafficCallback traffic,
                                       TScanMonitorParamsPack &pack);
    void ExcecScriptForGenerateKeyWords(TScriptRunCaller *generator, TextCallback status, QString &result);

    // A host whose run was stopped runs again only after its owner calls this (never during a run).
    void ResetStop() { m_engine.resetStop(); }
    // The worker's stop source: a stop there ends this host's runs like Stop().
    void SetStopToken(std::stop_token token) { m_engine.setStopToken(std::move(token)); }
    // Writeln lines of this host's runs; without one they go to the process-wide sink (ScriptOutput.h).
    void SetOutputHandler(std::function<void(const QString &)> h)
    {
        m_ownOutput = bool(h);
        m_engine.setOutputHandler(std::move(h));
    }
    bool HasOwnOutput() const { return m_ownOutput; }

    pscript::ScriptEngine &Engine() { return m_engine; }
    pscript::ScriptDebugger *Debugger() { return m_debugger.get(); }

    // ---- run slots (the feature units' routines read and write them during a run) ----
    struct RunSlots {
        std::optional<TSetSeoScanItem> siteInputs;
        TGetSeoScanItem result;
        TScriptRunCaller *caller = nullptr;
        TrafficCallback traffic;
        TextCallback status, newLink;
        ResultElementCallback element;
        const TFindConcurentsRequest *request = nullptr;
        QString engineStatus;   // iStatusq
        bool positionFound = false;
        TScanMonitorParamsPack position;
        QString keywordResult;
        void clearResult();
    };
    RunSlots &Slots() { return m_slots; }

private:
    bool DoGetAdvansedUsesData(pscript::ScriptEngine &engine, const QString &upperName);
    bool DoGetUsesData(const QString &name, QString &fileName, QString &text, QString &error);
    bool DoOnNeedFile(const QString &name, QString &fileName, QString &text);
    QString FindFileIgnoringCase(const QString &folder, const QString &fileName) const;
    bool CompileForRun(const QString &source);
    void ExecuteForRun();
    QString RunErrorText() const;
    // debugger events (editor mode)
    void OnLineData(const QString &fileName, int row);
    void PSIdle();
    void OnExecData();
    void psAfterExecute(bool byEngine);
    void UpdateButtonsAction(bool running);
    void MarkPausedLine(int tab, int row);
    bool Running() const { return m_engine.isRunning(); }

    TScriptEditorBridge *m_editor = nullptr;
    pscript::ScriptEngine m_engine;
    std::unique_ptr<pscript::ScriptDebugger> m_debugger;
    QString m_source;
    bool m_compiled = false;
    QStringList m_unitFolders;
    QString m_programFolder;
    QString m_currentUnitName;
    // editor state
    std::atomic<bool> m_resumeRequest{false};
    QString m_currentExecFile;
    bool m_firstLine = true;
    bool m_stopAtFirstLine = false;
    std::atomic<bool> m_userStop{false};
    QString m_cursorFile;
    int m_cursorRow = -1;
    int m_runLineTab = -1;
    struct ProcRecord { QString name; int first = 0; bool open = false; } m_proc;
    QElapsedTimer m_sinceEvents;
    RunSlots m_slots;
    bool m_ownOutput = false;
};

} // namespace qx
