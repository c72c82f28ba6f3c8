#pragma once
// TScriptRedactorClass: the registry of the editor's tabs (the editing operations on their texts are
// in RedactorText.h): one entry a tab, at the tab's index, with the tab's editor and
// its file name (tab 0: the tab caption; a unit from disk: the full path; a new unit: its generated
// name). Calls with an index out of range find nothing and change nothing.
#include <QString>
#include <QVector>

class QsciScintilla;

namespace qx {

struct TPageRedactorInfo {
    QsciScintilla *Editor = nullptr;
    QString FileName;
};

class TScriptRedactorClass {
public:
    void AdRedactor(QsciScintilla *editor, const QString &fileName) { m_pages.push_back({editor, fileName}); }
    void DeleteRedactor(int index)
    {
        if (index >= 0 && index < m_pages.size()) m_pages.remove(index);
    }
    QsciScintilla *GetRedactor(int index) const { return GetRedactorInfo(index) ? m_pages[index].Editor : nullptr; }
    const TPageRedactorInfo *GetRedactorInfo(int index) const
    {
        return index >= 0 && index < m_pages.size() ? &m_pages[index] : nullptr;
    }
    // Sets the entry's file name when that file exists.
    void SenNewFileName(int index, const QString &fileName);
    void SetFileName(int index, const QString &fileName)
    {
        if (index >= 0 && index < m_pages.size()) m_pages[index].FileName = fileName;
    }
    int Count() const { return int(m_pages.size()); }
    int IndexOfEditor(const QsciScintilla *editor) const
    {
        for (int i = 0; i < m_pages.size(); ++i)
            if (m_pages[i].Editor == editor) return i;
        return -1;
    }

private:
    QVector<TPageRedactorInfo> m_pages;
};

} // namespace qx
