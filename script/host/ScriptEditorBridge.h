#pragma once
// What an editor-mode script host needs of the script editor: its tabs, breakpoints, gutter marks,
// status panel, action refresh, event processing and the compile information calls. The editor
// window implements it; qxhost and the tests have headless ones.
#include <QString>
#include <cstdint>

namespace qx {

// A compile or run message for the editor's message list.
struct TErrorData {
    QString Text;
    QString UnitName;        // file of the message, without extension for compile messages
    uint32_t Position = 0;   // character position in that file
    uint8_t Kind = 0;        // 0 error, 1 warning or other, 2 hint
    bool Clear = false;      // the first record of a compile report: forget earlier messages
};

class TScriptEditorBridge {
public:
    virtual ~TScriptEditorBridge() = default;

    // ---- tabs (tab 0 holds the main script) ----
    virtual int TabCount() const = 0;
    virtual QString TabCaption(int tab) const = 0;      // file name with extension for unit tabs
    virtual int ActiveTab() const = 0;
    // The tab's current text (unsaved edits included) and the path of its file (empty when never saved).
    virtual bool GetRedactorInfo(int tab, QString &text, QString &filePath) const = 0;
    // The tab of a file name (tab 0 for an empty name), opening the file's tab as the editor does;
    // -1 when there is none. With `activate` the tab becomes the active one.
    virtual int GetRedactorByName(const QString &fileName, bool activate) = 0;
    virtual bool LineIsBreake(int tab, int row) const = 0;
    virtual int CaretRow(int tab) const = 0;
    virtual int CharIndexToRow(int tab, int position) const = 0;

    // ---- marks ----
    // Scrolls to the row and marks it as the line a paused script stands on.
    virtual void AddExecutionMark(int tab, int row) = 0;
    // Removes the execution marks of a tab (-1: of every tab).
    virtual void DeleteAllActioLine(int tab) = 0;
    // A compiled statement's place (the compiler's line information).
    virtual void SetRunPoint(const QString &unitName, int position) = 0;

    // ---- window ----
    virtual void OnErrorGet(const TErrorData &data) = 0;
    // The run-state panel: running shows the text highlighted; not running restores the old look.
    virtual void SetRunStatus(bool running, const QString &text) = 0;
    virtual void RefreshActions() = 0;
    // Handles pending window events; with waitMs > 0 waits up to that long for one first.
    virtual void ProcessEvents(int waitMs) = 0;

    // ---- compile information ----
    virtual void CleanupUnits() {}
    virtual void AddNewUsesList(const QString & /*unitName*/, const QString & /*usedName*/) {}
    virtual void AddProcPosition(const QString & /*unitAndName*/, int /*firstRow*/, int /*lastRow*/) {}
    // After each editor compile (also a failed one).
    virtual void OnGetCompiledInfo(bool /*compiled*/) {}
};

} // namespace qx
