/*
 * Compiles and runs scripts on one pscript engine, for the editor window or, with a null bridge,
 * for a worker. The constructor hangs handlers on the engine, which call back during compile() to
 * settle host units, unit files and includes. In editor mode the debugger also calls back during
 * execute(): OnLineData for lines, PSIdle while paused. Run therefore stays on the stack for the
 * whole script, and editor commands reach it from window events handled inside those callbacks, as
 * flags or debugger modes. Run mode uses CompileForRun, then ExecuteForRun, which turn failures
 * into ScriptHostError.
 */
#include "ScriptExecClass.h"
#include "HostStrings.h"
#include "HostUnitTable.h"
#include "foundation/core/DelphiFormat.h"
#include "script/stdlib/StockUnits.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>

namespace qx {

namespace {
constexpr int kEventInterval = 30;   // ms between event runs while a script runs (editor)
constexpr int kIdleWait = 30;        // ms an idle call waits for an event while paused

// Cuts at the last dot of the file name proper, so a dot in a folder name does not count:
// "a/b.pas" has a base of 5 with its dot at 1, and left(7 - 4) gives "a/b". A name like ".pas"
// stays whole.
QString withoutExtension(const QString &fileName)
{
    const QString base = QFileInfo(fileName).fileName();
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(fileName.size() - (base.size() - dot)) : fileName;
}
} // namespace

// Resets just the result; the inputs, callbacks and other outputs in the slots keep their values.
void TScriptExecClass::RunSlots::clearResult()
{
    result.Value = QStringLiteral("no_r_ddt");
    result.IntValue = 0;
    result.SecondPicFile = QStringLiteral("no_r_ddt");
}

// The handlers capture this, so the host must stay at one address while its engine lives. Without
// an editor m_debugger stays null, and code shared by both modes tests it first.
TScriptExecClass::TScriptExecClass(TScriptEditorBridge *editor, const QStringList &unitFolders, const QString &programFolder)
    : m_editor(editor), m_unitFolders(unitFolders), m_programFolder(programFolder)
{
    m_engine.setHostData(this);
    m_engine.setUnitRegisterHandler([this](pscript::ScriptEngine &e, const QString &up) { return DoGetAdvansedUsesData(e, up); });
    m_engine.setUnitSourceHandler([this](const QString &name, QString &fileName, QString &text, QString &error) {
        return DoGetUsesData(name, fileName, text, error);
    });
    m_engine.setIncludeHandler([this](const QString &name, QString &fileName, QString &text) { return DoOnNeedFile(name, fileName, text); });
    m_currentUnitName = QStringLiteral("-");
    m_engine.setSymbolsWanted(m_editor != nullptr);   // only the editor shows names
    if (m_editor) {
        m_currentUnitName.clear();
        m_debugger = std::make_unique<pscript::ScriptDebugger>(m_engine);
        m_debugger->setLineHandler([this](const QString &f, int row) { OnLineData(f, row); });
        m_debugger->setIdleHandler([this] { PSIdle(); });
        m_debugger->setExecuteHandlers([this] { OnExecData(); }, [this] { psAfterExecute(true); });
        m_engine.setCodeLineHandler([this](const QString &f, int, int position) { m_editor->SetRunPoint(f, position); });
        m_engine.setProcedureHandlers(
            [this](const QString &name, int row) {
                // A start that comes while a record is open is ignored, so the record keeps the
                // earlier name and row until an end reports it.
                if (!m_proc.open) m_proc = {name, row, true};
            },
            [this](int row) {
                if (!m_proc.open) return;
                m_proc.open = false;
                m_editor->AddProcPosition(m_proc.name, m_proc.first, row);
            });
    }
    m_engine.setDefines(Defines());
    m_slots.clearResult();
}

TScriptExecClass::~TScriptExecClass() { Stop(); }

QStringList TScriptExecClass::Defines() const
{
    return {m_editor ? QStringLiteral("DESIGNED_MODE") : QStringLiteral("NO_DESIGNED_MODE")};
}

// ---- units ------------------------------------------------------------------------------------------

bool TScriptExecClass::DoGetAdvansedUsesData(pscript::ScriptEngine &e, const QString &upperName)
{
    // Reports used names just for the unit in the active tab, whose caption Compile stored in
    // m_currentUnitName. For the main script that name is empty, like the file name Compile gives
    // the engine.
    if (m_editor && m_currentUnitName != QLatin1String("-")
        && m_currentUnitName.compare(e.currentFileName(), Qt::CaseInsensitive) == 0)
        m_editor->AddNewUsesList(m_currentUnitName.toUpper(), upperName);
    for (const HostUnitEntry &u : HostUnitTable()) {
        // Case-sensitive: a table name must be spelled exactly as the engine passes it.
        if (upperName != QLatin1String(u.name)) continue;
        u.registration(e, *this);
        return true;
    }
    return false;
}

// Tries the exact spelling first and lists the folder only when that fails, so "UNIT1.pas" also
// finds "Unit1.pas" on a case-sensitive file system. Empty when nothing matches.
QString TScriptExecClass::FindFileIgnoringCase(const QString &folder, const QString &fileName) const
{
    QDir dir(folder);
    const QString exact = dir.filePath(fileName);
    if (QFileInfo::exists(exact)) return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Readable | QDir::Hidden);
    for (const QString &e : entries)
        if (e.compare(fileName, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return QString();
}

// Never answers empty: when no folder has the file, the result is the path it would have in the
// program's units folder, which DoGetUsesData then names in its error.
QString TScriptExecClass::CheckUsesFile(const QString &name) const
{
    const QString file = name + QStringLiteral(".pas");
    for (const QString &folder : m_unitFolders) {
        // QDir takes an empty path as the current directory, which must not be searched by
        // accident.
        if (folder.trimmed().isEmpty()) continue;
        const QString found = FindFileIgnoringCase(folder, file);
        if (!found.isEmpty()) return found;
    }
    const QString units = QDir(m_programFolder).filePath(QStringLiteral("projects/redactor/units"));
    const QString found = FindFileIgnoringCase(units, file);
    return found.isEmpty() ? QDir(units).filePath(file) : found;
}

bool TScriptExecClass::DoGetUsesData(const QString &name, QString &fileName, QString &text, QString &error)
{
    const QString path = CheckUsesFile(name);
    if (m_editor) {
        // an open unit tab gives its text (unsaved edits included) unless it shows another file
        const QString caption = name.toUpper() + QStringLiteral(".PAS");
        for (int tab = 1; tab < m_editor->TabCount(); ++tab) {
            if (m_editor->TabCaption(tab).toUpper() != caption) continue;
            QString tabText, tabPath;
            if (!m_editor->GetRedactorInfo(tab, tabText, tabPath)) break;
            // The tab counts when it was never saved, when its file is gone or when it shows the
            // very file found on disk. Otherwise a same-named file from another folder would be
            // compiled.
            if (tabPath.isEmpty() || !QFileInfo::exists(tabPath) || tabPath.toUpper() == path.toUpper()) {
                text = tabText;
                fileName = m_editor->TabCaption(tab);
                return true;
            }
        }
    }
    if (!QFileInfo::exists(path)) {
        error = pscript::ScriptEngine::compileErrorText(pscript::HostCompileError::FileNotFound, path);
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = pscript::ScriptEngine::compileErrorText(pscript::HostCompileError::UnitNotFound, path);
        return false;
    }
    text = QString::fromUtf8(f.readAll());
    // readAll() returns what it got before a failure, so only error() tells a cut text from a
    // whole one.
    if (f.error() != QFileDevice::NoError) {
        error = pscript::ScriptEngine::compileErrorText(pscript::HostCompileError::UnitNotFound, path);
        return false;
    }
    fileName = QFileInfo(path).fileName();
    return true;
}

bool TScriptExecClass::DoOnNeedFile(const QString &name, QString &fileName, QString &text)
{
    // an include resolves by its own name, also inside a unit
    const bool hasSuffix = !QFileInfo(name).suffix().isEmpty();
    QString path;
    // "defs.inc" is searched under that name, while "defs" goes through CheckUsesFile and becomes
    // "defs.pas". Only the first way can leave path empty.
    if (hasSuffix) {
        for (const QString &folder : m_unitFolders) {
            if (folder.trimmed().isEmpty()) continue;
            path = FindFileIgnoringCase(folder, name);
            if (!path.isEmpty()) break;
        }
        if (path.isEmpty()) path = FindFileIgnoringCase(QDir(m_programFolder).filePath(QStringLiteral("projects/redactor/units")), name);
    } else {
        path = CheckUsesFile(name);
    }
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return false;
    text = QString::fromUtf8(f.readAll());
    fileName = QFileInfo(path).fileName();
    return true;
}

QString TScriptExecClass::GetCurentUnitName() const
{
    if (!m_editor) return QStringLiteral("-");
    const int tab = m_editor->ActiveTab();
    if (tab <= 0) return QString();
    return m_editor->TabCaption(tab);
}

// ---- compile ----------------------------------------------------------------------------------------

bool TScriptExecClass::Compile()
{
    if (!m_editor) return false;
    // Must precede compile(), whose uses handler compares against this name. CleanupUnits likewise
    // comes first, because the handlers add to the editor's lists while compiling.
    m_currentUnitName = GetCurentUnitName();
    m_editor->CleanupUnits();
    m_proc = {};
    m_compiled = m_engine.compile(m_source, QString());
    if (!m_compiled) {
        // a routine cut by the error still gets its rows
        const auto &msgs = m_engine.messages();
        for (const pscript::CompileMessage &m : msgs) {
            if (m.kind != pscript::MessageKind::Error) continue;
            // A routine begun at row 10 with the first error at row 14 is reported as rows 10 to
            // 14. Later errors do not matter, as the loop ends at the first.
            if (m_proc.open && m.row > m_proc.first) {
                m_proc.open = false;
                m_editor->AddProcPosition(m_proc.name, m_proc.first, m.row);
            }
            break;
        }
    }
    m_proc = {};
    m_editor->OnGetCompiledInfo(m_compiled);
    GetCompileError();
    return m_compiled;
}

bool TScriptExecClass::Compile(const QString &source)
{
    SetData(source);
    return Compile();
}

// Hashes the source text, not compiled code. SetData clears m_compiled, so the marker is empty
// again until the new text compiles.
QString TScriptExecClass::CompiledOutput() const
{
    if (!m_compiled) return QString();
    return QStringLiteral("QXPS:") + QString::fromLatin1(QCryptographicHash::hash(m_source.toUtf8(), QCryptographicHash::Md5).toHex());
}

void TScriptExecClass::GetCompileError()
{
    if (!m_editor) return;
    TErrorData clear;
    clear.Text = QStringLiteral("clear data");
    clear.Clear = true;
    // Sent even when there are no messages, so a clean compile also empties the list.
    m_editor->OnErrorGet(clear);
    for (const pscript::CompileMessage &m : m_engine.messages()) {
        if (m.text.isEmpty()) continue;
        TErrorData d;
        d.Text = m.text;
        d.UnitName = withoutExtension(m.unitName);
        d.Position = uint32_t(m.position);
        const QString word = m.typeWord.toUpper();
        // Goes by the message's word, not its kind: "Error" gives 0, "Hint" gives 2, any other
        // word 1. The first 0 ends the report.
        d.Kind = word == QLatin1String("ERROR") ? 0 : word == QLatin1String("HINT") ? 2 : 1;
        m_editor->OnErrorGet(d);
        if (d.Kind == 0) break;
    }
}

// Returns without throwing when there are no messages or only hints, so a caller needs its own
// fallback. The text comes out as "Error: message (unit - 120)", with 120 the character position.
void TScriptExecClass::RaiseCompiledError()
{
    const pscript::CompileMessage *pick = nullptr;
    for (const pscript::CompileMessage &m : m_engine.messages())
        if (m.kind == pscript::MessageKind::Error) { pick = &m; break; }
    if (!pick)
        for (const pscript::CompileMessage &m : m_engine.messages())
            if (m.kind != pscript::MessageKind::Hint) { pick = &m; break; }
    if (!pick) return;
    throw ScriptHostError(QStringLiteral("%1: %2 (%3 - %4)").arg(pick->typeWord, pick->text, withoutExtension(pick->unitName)).arg(pick->position));
}

QString TScriptExecClass::RunErrorText() const
{
    const pscript::RunError &r = m_engine.runError();
    return Format(str::err_in_get_output_scr,
                  {FormatArg::fromStr(r.unitName), FormatArg::fromInt(r.row), FormatArg::fromInt(r.col),
                   FormatArg::fromInt(r.routine), FormatArg::fromInt(r.position), FormatArg::fromStr(r.text)});
}

// ---- editor run ---------------------------------------------------------------------------------------

bool TScriptExecClass::Run(bool stopAtFirstLine)
{
    if (!m_editor) return false;
    if (Running()) {
        // The first Run call is still inside execute(), so this one only leaves a request, which
        // PSIdle takes up while the script is paused.
        m_resumeRequest = true;
        return true;
    }
    // A stop stays in force in the engine until reset, and would end the new run too.
    m_engine.resetStop();
    m_userStop = false;
    m_firstLine = true;
    m_stopAtFirstLine = stopAtFirstLine;
    if (!m_compiled && !Compile()) {
        m_editor->RefreshActions();
        return false;
    }
    m_sinceEvents.start();
    const bool ok = m_engine.execute();
    m_firstLine = true;
    if (ok) return true;
    const pscript::RunError &r = m_engine.runError();
    // A stop through Stop() is no error for the message list; a script error, or a stop from
    // elsewhere, is.
    if (!(r.stopped && m_userStop)) {
        TErrorData d;
        d.Text = RunErrorText();
        d.UnitName = r.unitName;
        d.Position = uint32_t(r.position);
        d.Kind = 0;
        m_editor->OnErrorGet(d);
    }
    m_editor->RefreshActions();
    return false;
}

bool TScriptExecClass::RunToCursor()
{
    if (!m_editor) return false;
    const int tab = m_editor->ActiveTab();
    // Upper case because OnLineData compares it with the upper-cased file name; empty stands for
    // the main script. Set before Run, which blocks when it starts the script.
    m_cursorFile = tab <= 0 ? QString() : m_editor->TabCaption(tab).toUpper();
    m_cursorRow = m_editor->CaretRow(tab);
    return Run(false);
}

// With no run going, the first step starts the script and halts on its first line. Within a run
// the old mark goes before the debugger moves on, and the next halt comes through OnLineData.
void TScriptExecClass::StepOver()
{
    if (!m_editor) return;
    if (m_firstLine && !Running()) {
        Run(true);
    } else if (Running()) {
        m_editor->DeleteAllActioLine(-1);
        m_editor->SetRunStatus(true, str::_script_runnig);
        m_debugger->stepOver();
    } else if (m_compiled) {
        m_debugger->stepOver();
        Run(false);
    }
    m_editor->RefreshActions();
}

// Works like StepOver but enters called routines.
void TScriptExecClass::TraceInfo()
{
    if (!m_editor) return;
    if (m_firstLine && !Running()) {
        Run(true);
    } else if (Running()) {
        m_editor->DeleteAllActioLine(-1);
        m_editor->SetRunStatus(true, str::_script_runnig);
        m_debugger->stepInto();
    } else if (m_compiled) {
        m_debugger->stepInto();
        Run(false);
    }
    m_editor->RefreshActions();
}

void TScriptExecClass::Pause()
{
    if (m_debugger && Running()) {
        m_debugger->pause();
        m_debugger->stepInto();   // pauses at the next line and shows it
    }
    if (m_editor) m_editor->RefreshActions();
}

void TScriptExecClass::Stop()
{
    // Set before the stop itself, so Run finds it when execute() returns. Atomic, as the caller
    // may be on another thread.
    m_userStop = true;
    if (m_debugger) m_debugger->stop();
    else m_engine.stop();
}

bool TScriptExecClass::getCompileEnabled() const { return !Running(); }

// In a run the command means "go on", so it is enabled in every debugger mode but Run, the one
// mode that enables Pause.
bool TScriptExecClass::getRunEnabled() const
{
    if (!Running()) return true;
    const auto mode = m_debugger ? m_debugger->debugMode() : pscript::ScriptDebugger::Mode::Run;
    return mode != pscript::ScriptDebugger::Mode::Run;
}

bool TScriptExecClass::getPauseEnabled() const
{
    return Running() && m_debugger && m_debugger->debugMode() == pscript::ScriptDebugger::Mode::Run;
}

bool TScriptExecClass::getStopEnabled() const { return Running(); }

bool TScriptExecClass::getStepOverTraceInfoEnabled() const { return getRunEnabled(); }

// ---- debugger events ------------------------------------------------------------------------------------

void TScriptExecClass::MarkPausedLine(int tab, int row)
{
    // Said before the mark shows: the editor's events run from there on until the run goes on.
    m_editor->SetRunStatus(true, Format(str::_script_paused, {FormatArg::fromInt(row)}));
    m_editor->AddExecutionMark(tab, row);
    m_runLineTab = tab;
    m_editor->RefreshActions();
}

// Runs before each reported line. A first-line or cursor halt only sets the debugger to paused and
// loops, and the second pass then marks the line; a breakpoint marks it directly.
void TScriptExecClass::OnLineData(const QString &fileName, int row)
{
    using Mode = pscript::ScriptDebugger::Mode;
    m_currentExecFile = fileName;
    for (int pass = 0; pass < 2; ++pass) {
        if (m_debugger->debugMode() == Mode::Paused) {
            const int tab = m_editor->GetRedactorByName(fileName, true);
            if (tab >= 0) { MarkPausedLine(tab, row); return; }
        }
        if (pass == 1) break;
        // Looks without activating, or the shown tab would jump with every line; the tab comes
        // forward only on a halt.
        const int tab = m_editor->GetRedactorByName(fileName, false);
        if (tab >= 0 && m_editor->LineIsBreake(tab, row)) {
            m_debugger->pause();
            MarkPausedLine(m_editor->GetRedactorByName(fileName, true), row);
            return;
        }
        if (m_firstLine) {
            m_firstLine = false;
            m_editor->RefreshActions();
            if (m_stopAtFirstLine) {
                m_stopAtFirstLine = false;
                m_debugger->pause();
                continue;
            }
        }
        // Cleared on the hit, so a loop passing the row again does not halt twice.
        if (m_cursorRow >= 0 && m_cursorRow == row && fileName.toUpper() == m_cursorFile) {
            m_cursorRow = -1;
            m_cursorFile.clear();
            m_editor->RefreshActions();
            m_debugger->pause();
            continue;
        }
        if (m_sinceEvents.elapsed() >= kEventInterval) {
            m_editor->ProcessEvents(0);
            m_sinceEvents.restart();
        }
        return;
    }
}

void TScriptExecClass::PSIdle()
{
    m_editor->ProcessEvents(kIdleWait);
    // exchange() reads and clears in one step, so one request resumes once.
    if (m_resumeRequest.exchange(false)) {
        psAfterExecute(false);
        m_debugger->resume();
        m_editor->RefreshActions();
        m_editor->SetRunStatus(true, str::_script_runnig);
    }
}

void TScriptExecClass::OnExecData() { UpdateButtonsAction(true); }

// With byEngine false the script merely goes on after a pause. The cursor row must then survive,
// because RunToCursor on a paused script sets it and resumes through here.
void TScriptExecClass::psAfterExecute(bool byEngine)
{
    m_currentExecFile.clear();
    if (byEngine) {
        m_firstLine = true;
        m_cursorRow = -1;
    }
    m_editor->DeleteAllActioLine(-1);
    m_runLineTab = -1;
    m_editor->RefreshActions();
    if (byEngine) m_editor->SetRunStatus(false, QString());
}

void TScriptExecClass::UpdateButtonsAction(bool running)
{
    m_editor->RefreshActions();
    if (running) {
        m_editor->SetRunStatus(true, str::_script_runnig);
        m_editor->ProcessEvents(0);
    }
}

// ---- feature runs ---------------------------------------------------------------------------------------

bool TScriptExecClass::CompileForRun(const QString &source)
{
    m_source = source;
    if (m_engine.compile(source, QString())) return true;
    // Throws in the usual case; the line after it covers a failed compile that left nothing but
    // hints or no message.
    RaiseCompiledError();
    throw ScriptHostError(str::error_excex_script);
}

void TScriptExecClass::ExecuteForRun()
{
    if (!m_engine.execute()) throw ScriptHostError(RunErrorText());
}

} // namespace qx
