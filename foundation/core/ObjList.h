#pragma once
#include "TObject.h"

#include <cstdint>
#include <functional>
#include <vector>

// A growable array of untyped pointers that owns nothing. Grows in steps of 32 slots and compacts
// itself after every 129 changes, so memory comes back after mass deletions without shrinking on
// every Delete. Bad indexes never raise: reads give null, writes and deletions are ignored.
class TObjList : public TObject {
    QX_OBJECT(TObjList, TObject)
public:
    // Answers True when the two entries of an adjacent pair must change places; it receives
    // (the later entry, the earlier entry).
    using CompareFn = std::function<bool(void *later, void *earlier)>;

    TObjList();
    ~TObjList() override = default;

    void Add(void *item);
    void *GetItem(uint32_t index) const;
    void SetItem(uint32_t index, void *item);
    void Delete(uint32_t index);
    // Removes the first `n` entries (every entry when n >= Count()) in one move.
    void DeleteFirst(uint32_t n);
    // Removes every entry `remove` answers true for, keeping the order of the rest, in one pass.
    void DeleteIf(const std::function<bool(void *item)> &remove);
    virtual void Clear();
    void Recreate();
    void ShortData(const CompareFn &laterBeforeEarlier);

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    uint32_t ChangeCounter() const { return m_changes; }

protected:
    std::vector<void *> m_items; // size() == capacity
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_changes = 0;
};

// The storage of the value list: the same container plus MoveItem.
class m_TObjList : public TObjList {
    QX_OBJECT(m_TObjList, TObjList)
public:
    // Moves entry `from` so that it ends at position `to`; a target below 0, or at or past the last
    // position, moves it last. An out-of-range `from` changes nothing.
    void MoveItem(int32_t from, int32_t to);
};
