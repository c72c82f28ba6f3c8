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

void TElementsListx::UpdateIndex()
{
    for (int32_t i = 0; i < GetCount(); ++i)
        GetItem(i)->Index = i;
}

void TElementsListx::Clear()
{
    for (int32_t i = GetCount() - 1; i >= 0; --i)
        delete GetItem(i);
    m_items.Clear();
}
