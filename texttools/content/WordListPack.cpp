/*
 * Keeps word items in order and owns them through unique_ptr. A pointer from GetItem is borrowed:
 * it dies when SetItem replaces that item or Clear runs. The two lookups trim both sides and
 * compare with case, so "Word" and "word" differ.
 */
#include "WordListPack.h"

void TWordListPack::Add(TWordItem *item)
{
    m_items.emplace_back(item);
}

void TWordListPack::Clear()
{
    m_items.clear();
}

TWordItem *TWordListPack::GetItem(int32_t index) const
{
    return index >= 0 && size_t(index) < m_items.size() ? m_items[size_t(index)].get() : nullptr;
}

void TWordListPack::SetItem(int32_t index, TWordItem *item)
{
    if (index < 0 || size_t(index) >= m_items.size()) {
        // Ownership has passed even when the index is refused, so the item is freed here.
        delete item;
        return;
    }
    m_items[size_t(index)].reset(item);
}

int32_t TWordListPack::GetInputsCount(const QString &word) const
{
    const QString w = word.trimmed();
    if (w.isEmpty())
        return 0;
    int32_t n = 0;
    for (const auto &item : m_items)
        if (item->Word.trimmed() == w)
            ++n;
    return n;
}

bool TWordListPack::WordExists(const QString &word) const
{
    const QString w = word.trimmed();
    if (w.isEmpty())
        return true;
    for (const auto &item : m_items)
        if (item->Word.trimmed() == w)
            return true;
    return false;
}
