#pragma once
// An editor without a window, for qxhost and the tests: tab 0 holds the script, unit tabs open from
// the script's folder as the editor opens them, breakpoints and the caret are set by the caller, and
// "window events" are commands posted from any thread, run by ProcessEvents.
#include "ScriptEditorBridge.h"
#include <QList>
#include <QSet>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace qx {

class HeadlessEditorBridge : public TScriptEditorBridge {
public:
    struct Tab {
        QString caption;
        QString text;
        QString path;
    };
    // `scriptPath` names tab 0 and the folder unit tabs open from.
    HeadlessEditorBridge(const QString &scriptPath, const QString &scriptText);

    void SetBreakpoint(const QString &fileName, int row);   // file name without folder
    void SetActive(int tab, int caretRow);
    // A unit tab (an empty path: a file never saved).
    void AddTab(const QString &caption, const QString &text, const QString &path) { m_tabs.push_back({caption, text, path}); }
    // Runs on the next ProcessEvents (any thread).
    void Post(std::function<void()> command);
    // Called when a paused run shows its line (tab caption, row).
    std::function<void(const QString &caption, int row)> onPause;
    std::function<void(const TErrorData &)> onMessage;

    const std::vector<Tab> &Tabs() const { return m_tabs; }
    QList<TErrorData> messages;
    QSet<QString> codeLines;            // "CAPTION:row" of every compiled statement
    QList<QPair<QString, int>> marks;   // execution marks now shown
    int refreshes = 0;
    QString status;

    int TabCount() const override { return int(m_tabs.size()); }
    QString TabCaption(int tab) const override;
    int ActiveTab() const override { return m_active; }
    bool GetRedactorInfo(int tab, QString &text, QString &filePath) const override;
    int GetRedactorByName(const QString &fileName, bool activate) override;
    bool LineIsBreake(int tab, int row) const override;
    int CaretRow(int tab) const override { return tab == m_active ? m_caret : 0; }
    int CharIndexToRow(int tab, int position) const override;
    void AddExecutionMark(int tab, int row) override;
    void DeleteAllActioLine(int tab) override;
    void SetRunPoint(const QString &unitName, int position) override;
    void OnErrorGet(const TErrorData &data) override;
    void SetRunStatus(bool running, const QString &text) override { status = running ? text : QString(); }
    void RefreshActions() override { ++refreshes; }
    void ProcessEvents(int waitMs) override;

private:
    std::vector<Tab> m_tabs;
    QString m_folder;
    int m_active = 0;
    int m_caret = 0;
    QSet<QString> m_breaks;
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::vector<std::function<void()>> m_commands;
};

} // namespace qx
