#pragma once
// One cache option: a kind of cached value with its keep-days and use flag. Built-in options keep
// their captions and are never removed; user options come from index2.ini or are added at run time.
// Fields are read and changed under the owning cache's lock.
#include <QString>
#include <cstdint>

class TCashClass;
class TProgramString;

class TCashOptItem {
public:
    TCashOptItem(TCashClass *owner, const QString &identifier, const QString &caption, int32_t days, bool use,
                 bool userDefined);
    // A built-in option whose caption is a program-wide string (the running language's text).
    TCashOptItem(TCashClass *owner, const QString &identifier, const TProgramString &caption, int32_t days);

    const QString &Identifier() const { return m_identifier; }
    QString Caption() const;
    int32_t DaySave() const;
    bool Use() const;
    bool UserDefined() const { return m_userDefined; }
    bool Changed() const;

    void SetFDaysSave(int32_t days);
    void SetFUse(bool use);
    void SetFName(const QString &caption); // user options only

    // index.ini (and index2.ini for user options). Save writes only when something changed.
    void Load();
    void Save();
    void Delete();

private:
    friend class TCashClass; // the load reads keep-days and use under its own lock
    TCashClass *m_owner;
    QString m_identifier;
    QString m_caption;
    const TProgramString *m_captionString = nullptr;
    int32_t m_daySave;
    bool m_use;
    bool m_userDefined;
    bool m_changed = false;
};
