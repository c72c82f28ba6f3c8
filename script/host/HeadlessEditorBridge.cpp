/*
 * Plays the editor's part for a script run using plain data: tabs in a vector, breakpoints and
 * statement rows as "CAPTION:row" keys, marks and messages in lists. Other threads hand in work
 * through Post, and ProcessEvents runs it on the thread that calls it. The mutex guards the
 * command queue alone, so everything else must be reached from one thread, or through a posted
 * command.
 */
#include "HeadlessEditorBridge.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>

namespace qx {

HeadlessEditorBridge::HeadlessEditorBridge(const QString &scriptPath, const QString &scriptText)
    : m_folder(QFileInfo(scriptPath).absolutePath())
{
    m_tabs.push_back({QFileInfo(scriptPath).fileName(), scriptText, scriptPath});
}

void HeadlessEditorBridge::SetBreakpoint(const QString &fileName, int row)
{
    // "Unit1.pas" and row 5 become "UNIT1.PAS:5", the same form LineIsBreake builds from a tab's
    // caption, so case does not matter.
    m_breaks.insert(fileName.toUpper() + QLatin1Char(':') + QString::number(row));
}

void HeadlessEditorBridge::SetActive(int tab, int caretRow)
{
    m_active = tab;
    m_caret = caretRow;
}

void HeadlessEditorBridge::Post(std::function<void()> command)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_commands.push_back(std::move(command));
    m_posted.notify_all();
}

QString HeadlessEditorBridge::TabCaption(int tab) const
{
    return tab >= 0 && tab < TabCount() ? m_tabs[size_t(tab)].caption : QString();
}

bool HeadlessEditorBridge::GetRedactorInfo(int tab, QString &text, QString &filePath) const
{
    if (tab < 0 || tab >= TabCount()) return false;
    text = m_tabs[size_t(tab)].text;
    filePath = m_tabs[size_t(tab)].path;
    return true;
}

int HeadlessEditorBridge::GetRedactorByName(const QString &fileName, bool activate)
{
    int found = -1;
    // An empty name means the script itself. The search starts at tab 1, so the script's tab is
    // never found by its caption.
    if (fileName.isEmpty()) found = 0;
    for (int n = 1; found < 0 && n < TabCount(); ++n)
        if (m_tabs[size_t(n)].caption.compare(fileName, Qt::CaseInsensitive) == 0) found = n;
    if (found < 0) {
        // the editor opens the unit's file in a new tab
        const QStringList entries = QDir(m_folder).entryList(QDir::Files);
        // Compares the folder's entries one by one to ignore case on file systems that do not.
        // With no match, or a file that cannot be opened, the answer stays -1.
        for (const QString &e : entries) {
            if (e.compare(fileName, Qt::CaseInsensitive) != 0) continue;
            QFile f(QDir(m_folder).filePath(e));
            if (!f.open(QIODevice::ReadOnly)) break;
            m_tabs.push_back({e, QString::fromUtf8(f.readAll()), f.fileName()});
            found = TabCount() - 1;
            break;
        }
    }
    if (found >= 0 && activate) m_active = found;
    return found;
}

bool HeadlessEditorBridge::LineIsBreake(int tab, int row) const
{
    return m_breaks.contains(TabCaption(tab).toUpper() + QLatin1Char(':') + QString::number(row));
}

int HeadlessEditorBridge::CharIndexToRow(int tab, int position) const
{
    if (tab < 0 || tab >= TabCount()) return -1;
    // Rows count from 1: in "a\nb", position 2 has one line break before it and gives row 2.
    return int(m_tabs[size_t(tab)].text.left(position).count(QLatin1Char('\n'))) + 1;
}

void HeadlessEditorBridge::AddExecutionMark(int tab, int row)
{
    marks.push_back({TabCaption(tab), row});
    if (onPause) onPause(TabCaption(tab), row);
}

void HeadlessEditorBridge::DeleteAllActioLine(int tab)
{
    // A negative tab clears the marks of all tabs.
    if (tab < 0) { marks.clear(); return; }
    const QString caption = TabCaption(tab);
    marks.erase(std::remove_if(marks.begin(), marks.end(), [&](const QPair<QString, int> &m) { return m.first == caption; }), marks.end());
}

void HeadlessEditorBridge::SetRunPoint(const QString &unitName, int position)
{
    const int tab = GetRedactorByName(unitName, false);
    if (tab < 0) return;
    codeLines.insert(TabCaption(tab).toUpper() + QLatin1Char(':') + QString::number(CharIndexToRow(tab, position)));
}

void HeadlessEditorBridge::OnErrorGet(const TErrorData &data)
{
    if (data.Clear) messages.clear();
    messages.push_back(data);
    if (onMessage) onMessage(data);
}

void HeadlessEditorBridge::ProcessEvents(int waitMs)
{
    std::vector<std::function<void()>> run;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_commands.empty() && waitMs > 0)
            m_posted.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return !m_commands.empty(); });
        // The queue is emptied under the lock but run after its release, so a command may call
        // Post without a deadlock; what it posts waits for the next call.
        run.swap(m_commands);
    }
    for (auto &c : run) c();
}

} // namespace qx
