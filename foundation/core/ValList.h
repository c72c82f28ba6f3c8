#pragma once
// The value list: an ordered associative array of tagged values modelled on the PHP array. Keys are
// texts compared exactly, insertion order is kept, a value can hold a nested TValList (trees).
//
// Ownership: a list owns its values. A value frees a held TValList always, any other held object only
// when OwnsObject is set. MargeList and AddValSimply make two lists hold the same value objects:
// exactly one of them may free them, the other is emptied with ClearNoFree first. Share lets several
// values hold one list (read-only by convention): each holder frees it, the last one deletes it.
#include "ObjList.h"

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

class TValList;
class TObjStringList;

enum TValTag : uint8_t {
    vtInteger = 0,
    vtBoolean = 1,
    vtChar = 2,
    vtExtended = 3,
    vtString = 4,
    vtPointer = 5,
    vtObject = 7,
    vtInt64 = 16,
};

class TVal : public TObject {
    QX_OBJECT(TVal, TObject)
public:
    explicit TVal(TValList *owner);
    ~TVal() override;
    TVal(const TVal &) = delete;
    TVal &operator=(const TVal &) = delete;

    void FreeObject();
    void NullData();

    void SetData(QChar value);
    void SetData(long double value);
    void SetData(double value) { SetData((long double)value); }
    void SetData(int32_t value);
    void SetData(bool value);
    void SetData(TObject *value);
    void SetData(int64_t value);
    void SetData(const QString &value);
    void SetData(const char *value) { SetData(QString::fromUtf8(value)); }
    void SetPointer(void *value);

    bool AsBoolean() const;
    QChar AsChar() const;
    int32_t AsInteger() const;
    int64_t AsInt64() const;
    TObject *AsObject() const;
    long double AsExtended() const;
    QString AsString() const;
    // The held value list, or null.
    TValList *AsList() const;

    void Delete();
    void Move(int32_t toPosition);
    // Looks `key` up in the value list this value holds; raises when the value holds no object.
    TVal *GetSubList(const QString &key) const;

    TValTag Tag() const { return m_tag; }
    TValList *Owner = nullptr;
    QString Key;
    int32_t Position = 0;
    bool OwnsObject = false;
    bool Taken = false;

private:
    void clearData();

    // One value at a time, chosen by the tag: value lists hold many values, and a field for every kind
    // made each value nearly twice as large. The extended number is kept as its bytes, so the value
    // needs no 16-byte alignment.
    TValTag m_tag = vtString;
    union {
        int32_t m_int;
        bool m_bool;
        char16_t m_char;
        unsigned char m_extended[sizeof(long double)];
        void *m_ptr; // tag 5: treated as an object reference
        TObject *m_obj;
        int64_t m_int64;
        QString m_string; // alive exactly while the tag is vtString
    };
};

class TValList : public TObject {
    QX_OBJECT(TValList, TObject)
public:
    using ValueFn = std::function<void(TVal *)>;
    using FetchFn = std::function<bool(TVal *)>;

    TValList() = default;
    ~TValList() override;
    TValList(const TValList &) = delete;
    TValList &operator=(const TValList &) = delete;

    int32_t GetCount() const { return int32_t(m_entries.Count()); }
    TVal *AddVal(const QString &key);
    TVal *GetVal(const QString &key) const;
    TVal *GetVal(int32_t position) const;
    TVal *GetZVal(const QString &key);
    void SetZVal(const QString &key, TVal *value);
    bool ValExists(const QString &key) const { return GetVal(key) != nullptr; }
    bool DataExists(const QString &text) const;
    TVal *FindValueData(const QString &text) const;
    void DeleteVal(int32_t position);
    void Clear();
    void ClearNoFree();

    TValList *AddValList(const QString &key);
    TValList *GetList(const QString &key) const;
    TValList *GetLists(const QString &key);
    void AddValSimply(TVal *value, bool reown);
    void MargeList(TValList *other);

    void UpdateIndex(bool renameKeys);
    void RebuildKeysNames();
    void Sort(bool rebuildKeys, bool descending);
    bool DoOnShort(TVal *later, TVal *earlier) const;

    TVal *First();
    TVal *Next();
    TVal *Prev();
    TVal *Lost();
    TVal *RandomVal();
    TValList *FirstList();
    TValList *NextList();
    void List_Map(const ValueFn &fn);
    void FetchList(const FetchFn &fn);
    void WriteToStrings(TObjStringList *list);
    void MixerList();

    // The value's place moved inside this list (TVal::Move).
    void MoveVal(int32_t from, int32_t to);

    // One more value will hold this list (SetData(list->Share())); every holder frees it through the
    // value, the last one deletes it. A list nobody shared has one holder.
    TValList *Share()
    {
        m_holders.fetch_add(1, std::memory_order_relaxed);
        return this;
    }
    // Drops one holder; true when none is left and the caller deletes the list.
    bool ReleaseHolder() { return m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    int32_t Holders() const { return m_holders.load(std::memory_order_relaxed); }

    // The re-entrant busy lock; a list shared between threads is only used under it.
    std::recursive_mutex &BusyLock() { return m_busy; }

    bool Duplicates = false;
    bool SortDescending = false;
    int32_t Cursor = 0;
    bool Modified = false;

private:
    TVal *appendNew(const QString &key);
    void renumber(int32_t from = 0);

    m_TObjList m_entries;
    std::recursive_mutex m_busy;
    std::atomic<int32_t> m_holders{1};
};

QChar gBool(bool value);
void gBool(bool value, QString &out);
// The identifying text of an object value: the address as two hexadecimal halves, "7FFF:0A1B2C3D";
// a null reference gives "0000:00000000".
QString PtrToHex(const void *object);
