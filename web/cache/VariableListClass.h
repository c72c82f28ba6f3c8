#pragma once
// The program's environment variables: named texts that tune how data is split and shown
// ("keywordsdelim" splits a page's META keywords, "longnumbersdelim" separates digit groups).
// Two are built in; the settings window overwrites their values from the settings file. Readers on
// any thread: every access takes the list's lock.
#include <QString>
#include <QVector>
#include <cstdint>
#include <mutex>

namespace qx {
class TSettingsStore;
}

class TVariableElement {
public:
    QString Name; // lower case
    QString Value;
    QString Description;
};

class TVariableListClass {
public:
    // With the two built-in variables.
    TVariableListClass();

    // Appends; a name blank after trimming is ignored; the name is kept lower-cased (ASCII).
    void AddVar(const QString &name, const QString &value, const QString &description);
    int32_t GetCount() const;
    // A copy of the element at `index`; false out of range.
    bool GetVar(int32_t index, TVariableElement &out) const;
    // The value of the last element with that name (any case); empty when none.
    QString GetVarValue(const QString &name) const;
    // Sets value and description at `index` when the name is empty or matches; else nothing.
    void ModifyVar(int32_t index, const QString &name, const QString &value, const QString &description);
    void Cleanup();

    // In step with the settings store, which reads and writes them in the settings file: DeclareIn
    // hands the list (built-in values) to the store before its first load; LoadFrom takes the store's
    // values and descriptions by name; SaveTo hands the current ones back before the store saves.
    void DeclareIn(qx::TSettingsStore &store) const;
    void LoadFrom(const qx::TSettingsStore &store);
    void SaveTo(qx::TSettingsStore &store) const;

    // The program-wide list: the parameter cache's when one is set, else a list with the built-ins.
    static TVariableListClass &Global();

private:
    mutable std::mutex m_lock;
    QVector<TVariableElement> m_items;
};

namespace qx {

// The value in digit groups of `groupSize` joined by `delimiter`, a leading minus kept; 0 gives "0".
QString GroupDigits(int64_t value, int32_t groupSize, const QString &delimiter);

} // namespace qx

// The value in digit groups joined by the program variable "longnumbersdelim"; `separator` is not
// used (callers of the Windows program passed one).
QString format_numberQ(QChar separator, int32_t groupSize, int64_t value);
