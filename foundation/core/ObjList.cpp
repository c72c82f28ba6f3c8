/*
 * Keeps the entries packed in the first m_count slots of m_items, whose size stays equal to
 * m_capacity. Add and Delete count their changes and call Recreate once the counter passes its
 * limit; Clear and the bulk removals that took something out call it at once. ShortData reorders
 * the entries in place, and MoveItem rebuilds the list through Clear and Add.
 */
#include "ObjList.h"

#include <algorithm>

namespace {
constexpr uint32_t kInitialCapacity = 16;
constexpr uint32_t kGrowStep = 32;
constexpr uint32_t kMinCompacted = 64;
constexpr uint32_t kChangesBeforeCompaction = 128;
} // namespace

TObjList::TObjList()
    : m_items(kInitialCapacity, nullptr), m_capacity(kInitialCapacity)
{
}

void TObjList::Add(void *item)
{
    if (m_count >= m_capacity) {
        m_capacity += kGrowStep;
        m_items.resize(m_capacity, nullptr);
    }
    m_items[m_count++] = item;
    if (++m_changes > kChangesBeforeCompaction)
        Recreate();
}

void *TObjList::GetItem(uint32_t index) const
{
    return index < m_count ? m_items[index] : nullptr;
}

void TObjList::SetItem(uint32_t index, void *item)
{
    if (index < m_count)
        m_items[index] = item;
}

void TObjList::Delete(uint32_t index)
{
    if (index >= m_count)
        return;
    for (uint32_t i = index; i + 1 < m_count; ++i)
        m_items[i] = m_items[i + 1];
    m_items[--m_count] = nullptr;
    if (++m_changes > kChangesBeforeCompaction)
        Recreate();
}

void TObjList::DeleteFirst(uint32_t n)
{
    n = std::min(n, m_count);
    if (n == 0)
        return;
    std::move(m_items.begin() + n, m_items.begin() + m_count, m_items.begin());
    std::fill(m_items.begin() + (m_count - n), m_items.begin() + m_count, nullptr);
    m_count -= n;
    Recreate();
}

void TObjList::DeleteIf(const std::function<bool(void *item)> &remove)
{
    // `remove` must not add to or delete from this list, since that could invalidate the iterators
    // in use here.
    const auto end = std::remove_if(m_items.begin(), m_items.begin() + m_count, remove);
    const auto kept = uint32_t(end - m_items.begin());
    if (kept == m_count)
        return;
    std::fill(end, m_items.begin() + m_count, nullptr);
    m_count = kept;
    Recreate();
}

void TObjList::Clear()
{
    m_count = 0;
    Recreate();
}

void TObjList::Recreate()
{
    m_changes = 0;
    // Rounds up to whole steps of 32, with 64 as the least: 65 entries give 96 slots, 10 give 64.
    // The result is at least m_count, so the resize cuts off no entry.
    uint32_t cap = (m_count + kGrowStep - 1) / kGrowStep * kGrowStep;
    if (cap < kMinCompacted)
        cap = kMinCompacted;
    // The slot count follows the compaction rule exactly; the memory behind it is only given back when
    // it is mostly unused, so that steady appends do not copy the whole block every 129 changes.
    m_items.resize(cap, nullptr);
    if (m_items.capacity() > 2 * size_t(cap) + 1024)
        m_items.shrink_to_fit();
    m_capacity = cap;
}

void TObjList::ShortData(const CompareFn &laterBeforeEarlier)
{
    if (!laterBeforeEarlier)
        return;
    // Neighbours change places until a pass exchanges nothing: 3, 1, 2 in ascending order is
    // sorted by the first pass, and the second ends the loop. The comparison must answer false for
    // equal entries, or the loop would not end.
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        const uint32_t steps = m_count;
        for (uint32_t i = 0; i < steps; ++i) {
            void *earlier = GetItem(i);
            void *later = GetItem(i + 1);
            // Past the last entry GetItem gives null, which ends the pass; a stored null ends it
            // too.
            if (!earlier || !later)
                break;
            if (laterBeforeEarlier(later, earlier)) {
                m_items[i] = later;
                m_items[i + 1] = earlier;
                exchanged = true;
            }
        }
    }
}

void m_TObjList::MoveItem(int32_t from, int32_t to)
{
    if (from < 0 || from > int32_t(m_count) - 1)
        return;
    void *taken = m_items[from];
    std::vector<void *> rest;
    rest.reserve(m_count);
    for (uint32_t i = 0; i < m_count; ++i)
        if (i != uint32_t(from))
            rest.push_back(m_items[i]);
    Clear();
    bool placed = false;
    // `to` is matched against the list without the taken entry: moving 0 to 2 in A B C D puts A
    // before D, giving B C A D.
    for (size_t i = 0; i < rest.size(); ++i) {
        if (!placed && to >= 0 && size_t(to) == i) {
            Add(taken);
            placed = true;
        }
        Add(rest[i]);
    }
    if (!placed)
        Add(taken);
}
