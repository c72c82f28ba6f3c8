#pragma once
#include "ObjList.h"

#include <QList>
#include <QString>

class TElementsListx;

// An item of a model list: knows the list that owns it, a position number and an identifier.
class TElementItemList : public TObject {
    QX_OBJECT(TElementItemList, TObject)
public:
    explicit TElementItemList(TElementsListx *owner = nullptr) : Owner(owner) {}
    ~TElementItemList() override = default;
    TElementsListx *GetOwner() const { return Owner; }

    TElementsListx *Owner = nullptr;
    int32_t Index = 0;
    QString ID;
};

// A list that owns its items and frees them. Renumbering is never implicit.
class TElementsListx : public TObject {
    QX_OBJECT(TElementsListx, TObject)
public:
    TElementsListx() = default;
    ~TElementsListx() override;
    TElementsListx(const TElementsListx &) = delete;
    TElementsListx &operator=(const TElementsListx &) = delete;

    void AddItem(TElementItemList *item);
    int32_t GetCount() const { return int32_t(m_items.Count()); }
    TElementItemList *GetItem(int32_t index) const;
    void DeleteItem(int32_t index, bool Renumber);
    // Frees the items at these indexes (any order, repeats and bad ones ignored) and renumbers the
    // rest, in one pass over the list.
    void DeleteItems(const QList<int32_t> &indexes);
    void UpdateIndex();
    // Moves the item at `from` to position `to` (both in range; otherwise nothing); no renumbering.
    void MoveItem(int32_t from, int32_t to);
    // Frees the items from the last to the first, then empties the list.
    void Clear();

private:
    TObjList m_items;
};
