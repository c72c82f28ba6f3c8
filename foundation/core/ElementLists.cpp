/*
 * Keeps model items as untyped pointers in one list and deletes them when they are removed or the
 * list is destroyed. AddItem drops null and DeleteItems squeezes out the slots it empties, since
 * UpdateIndex dereferences every slot. Adding or moving an item leaves Index stale until
 * UpdateIndex runs.
 */
#include "ElementLists.h"

TElementsListx::~TElementsListx()
{
    Clear();
}

void TElementsListx::AddItem(TElementItemList *item)
{
    if (item)
        m_items.Add(item);
}

TElementItemList *TElementsListx::GetItem(int32_t index) const
{
    if (index < 0)
        return nullptr;
    return static_cast<TElementItemList *>(m_items.GetItem(uint32_t(index)));
}

void TElementsListx::DeleteItem(int32_t index, bool Renumber)
{
    if (TElementItemList *item = GetItem(index)) {
        delete item;
        m_items.Delete(uint32_t(index));
    }
    if (Renumber)
        UpdateIndex();
}

void TElementsListx::DeleteItems(const QList<int32_t> &indexes)
{
    bool any = false;
    for (int32_t index : indexes)
        if (TElementItemList *item = GetItem(index)) {
            delete item;
            // Emptying the slot keeps the other indexes valid during the loop, and a repeat, as in
            // {2, 2}, reads null and is skipped.
            m_items.SetItem(uint32_t(index), nullptr);
            any = true;
        }
    if (!any)
        return;
    m_items.DeleteIf([](void *item) { return item == nullptr; });
    UpdateIndex();
}

void TElementsListx::UpdateIndex()
{
    for (int32_t i = 0; i < GetCount(); ++i)
        GetItem(i)->Index = i;
}

void TElementsListx::MoveItem(int32_t from, int32_t to)
{
    if (from < 0 || to < 0 || from >= GetCount() || to >= GetCount() || from == to)
        return;
    void *moved = m_items.GetItem(uint32_t(from));
    const int32_t step = to > from ? 1 : -1;
    // Shifts the items between by one: from 1 to 3 turns A B C D into A C D D, then the saved B
    // fills slot 3.
    for (int32_t i = from; i != to; i += step)
        m_items.SetItem(uint32_t(i), m_items.GetItem(uint32_t(i + step)));
    m_items.SetItem(uint32_t(to), moved);
}

void TElementsListx::Clear()
{
    for (int32_t i = GetCount() - 1; i >= 0; --i)
        delete GetItem(i);
    m_items.Clear();
}
