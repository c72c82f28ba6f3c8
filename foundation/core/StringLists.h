#pragma once
#include "ObjList.h"

#include <QString>
#include <QStringList>
#include <mutex>

// A list of texts, each entry owning its own copy.
class TObjStringList : public TObject {
    QX_OBJECT(TObjStringList, TObject)
public:
    TObjStringList() = default;
    ~TObjStringList() override;
    TObjStringList(const TObjStringList &) = delete;
    TObjStringList &operator=(const TObjStringList &) = delete;

    virtual void Add(const QString &text);
    virtual void Delete(int32_t index);
    // True when a stored text equals the lower-cased needle exactly; only texts stored in lower case
    // can therefore match. Searches from the last entry to the first.
    virtual bool FindString(const QString &text) const;
    virtual void Clear();

    bool FindStringOriginal(const QString &text) const;
    int32_t Count() const { return int32_t(m_entries.Count()); }
    QString GetItem(int32_t index) const;
    void SetItem(int32_t index, const QString &text);

protected:
    TObjList m_entries; // of QString*, owned
};

// A TObjStringList whose Add is serialized, for lists that several threads append to. Readers that
// may run while others add use Snapshot(), or hold Mutex() around their work.
class TObjStringListX : public TObjStringList {
    QX_OBJECT(TObjStringListX, TObjStringList)
public:
    void Add(const QString &text) override;
    QStringList Snapshot() const;
    std::mutex &Mutex() const { return m_lock; }

private:
    mutable std::mutex m_lock;
};

// A list that owns the objects it holds and frees them, from the first to the last. Never holds null.
class TObjectsList : public TObject {
    QX_OBJECT(TObjectsList, TObject)
public:
    TObjectsList() = default;
    ~TObjectsList() override;
    TObjectsList(const TObjectsList &) = delete;
    TObjectsList &operator=(const TObjectsList &) = delete;

    void Add(TObject *object);
    int32_t Count() const { return int32_t(m_entries.Count()); }
    TObject *GetItem(int32_t index) const;
    // Replaces the entry without freeing the object it held, which becomes the caller's.
    void SetItem(int32_t index, TObject *object);
    void Delete(int32_t index);
    void Clear();
    // True when `object` is an instance of some entry's class or of a class derived from it.
    bool FindObject(const TObject *object) const;

private:
    TObjList m_entries; // of TObject*, owned
};
