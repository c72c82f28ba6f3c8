#pragma once
// The editor's code templates: a trigger word typed and followed by a blank expands into its template.
// The list lives in the settings window and is kept in Data.bin (typed-value stream).
#include <QList>
#include <QString>
#include <memory>

namespace qx {

struct TReplaceDataItem {
    QString Name;         // shown in the settings list and the info window
    QString Word;         // trigger word, lower case
    QString Text;         // template; CR LF line breaks, "[cursor]" marks where the caret goes
    bool Enabled = false;
    bool AddEmptyLine = false;
};

// The folder of Data.bin and comp_l.ini: <root>/projects/redactor/<name> where <name> matches
// "replacedlist" ignoring case, else <root>/projects/redactor/replacedlist. `root` has a trailing '/'.
QString ReplacedListFolder(const QString &root);

class TReplacedRedactorClass {
public:
    // The folder of Data.bin (made on save when missing).
    explicit TReplacedRedactorClass(QString folder);

    const QString &Folder() const { return m_folder; }
    QString FileName() const;

    // A missing, foreign or damaged file gives an empty or shortened list, never an error.
    void LoadList();
    // False when the file could not be replaced (the old file stays as it was).
    [[nodiscard]] bool SaveList() const;

    // Adds nothing for a blank name or trigger word or one already in use.
    void AddItem(const QString &name, const QString &word, const QString &text);
    void DeleteItem(const QString &name);
    bool ModifyItem(const QString &name, const QString &word, const QString &text, const QString &newWord,
                    const QString &newName, bool enabled, bool addEmptyLine);
    void SetEnabled(const QString &name, bool enabled);
    TReplaceDataItem *FindItem(const QString &word);
    // mode 0: by name, 1: by trigger word; with `word` given: that name with exactly that trigger word.
    TReplaceDataItem *GetItemByStringDataName(const QString &text, int mode, const QString &word = QString());
    int GetCount() const { return int(m_items.size()); }
    TReplaceDataItem *GetItem(int index);
    void SetItem(int index, const TReplaceDataItem *item);
    void Clear() { m_items.clear(); }

private:
    QString m_folder;
    QList<std::shared_ptr<TReplaceDataItem>> m_items;
};

} // namespace qx
