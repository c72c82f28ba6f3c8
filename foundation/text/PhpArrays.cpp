/*
 * Array operations over TValList, several of them thin forms of another: array_push runs through
 * array_unshift, array_unique through array_pack and array_intersect through array_diff, so a
 * change to one of those reaches its partner. Results differ in ownership: array_diff puts the
 * source's own value objects into the new list, while array_slice and CopyList fill new values
 * with texts. array_pop hands out a pointer to a value that stays in its list.
 */
#include "PhpArrays.h"

#include <QSet>

namespace {

void setConst(TVal *value, const TPhpConst &c)
{
    std::visit(
        [value](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            // void * has a setter of its own; the other types pick their SetData overload.
            if constexpr (std::is_same_v<T, void *>)
                value->SetPointer(v);
            else if constexpr (std::is_same_v<T, TObject *>)
                value->SetData(v);
            else
                value->SetData(v);
        },
        c);
}

// Stores a text in a value, freeing a list it held.
void setText(TVal *value, const QString &text)
{
    value->FreeObject();
    value->SetData(text);
}

} // namespace

int32_t array_push(TValList *list, const std::vector<TPhpConst> &values)
{
    return array_unshift(list, values, -1);
}

int32_t array_unshift(TValList *list, const std::vector<TPhpConst> &values, int32_t position)
{
    if (!list)
        return 0;
    try {
        for (const TPhpConst &c : values) {
            // The key is the count before adding, so a list of three gets "3".
            TVal *value = list->AddVal(QString::number(list->GetCount()));
            setConst(value, c);
            // Each value moves to the same position, so several end up reversed: A and B at 0 give
            // B, A. A position past the end becomes the last one.
            if (position >= 0)
                value->Move(position < list->GetCount() ? position : list->GetCount() - 1);
        }
    } catch (...) {
        // Values added before the exception stay in the list, so UpdateIndex runs on this path
        // too.
        list->UpdateIndex(false);
        throw;
    }
    list->UpdateIndex(false);
    return list->GetCount();
}

bool array_pop(TValList *list, TVal *&value)
{
    value = list && list->GetCount() > 0 ? list->GetVal(list->GetCount() - 1) : nullptr;
    return value != nullptr;
}

TValList *array_pack(TValList *list, bool keepLast, bool byKey)
{
    if (!list || list->GetCount() == 0)
        return list;
    // The survivor of each group is its first value (or its last with keepLast); the rest go.
    const int32_t count = list->GetCount();
    // Duplicates are marked first and deleted afterwards from the end, so the marked positions
    // stay valid and the survivors keep their order. With keepLast, the texts a, b, a become b, a.
    std::vector<bool> drop(size_t(count), false);
    QSet<QString> seen;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = keepLast ? count - 1 - k : k;
        TVal *value = list->GetVal(i);
        const QString id = byKey ? value->Key : value->AsString();
        if (seen.contains(id))
            drop[size_t(i)] = true;
        else
            seen.insert(id);
    }
    for (int32_t i = count - 1; i >= 0; --i)
        if (drop[size_t(i)])
            list->DeleteVal(i);
    return list;
}

TValList *array_unique(TValList *list)
{
    return array_pack(list, false, false);
}

TValList *array_keys(TValList *list, const QString &key)
{
    if (!list)
        return list;
    if (!key.isEmpty())
        for (int32_t i = list->GetCount() - 1; i >= 0; --i)
            if (list->GetVal(i)->Key != key)
                list->DeleteVal(i);
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        TVal *value = list->GetVal(i);
        // The old key must be read before the next line overwrites it with the position.
        setText(value, value->Key);
        value->Key = QString::number(i);
    }
    return list;
}

TValList *array_merge(const std::vector<TValList *> &lists, bool copy)
{
    auto *merged = new TValList;
    for (TValList *list : lists) {
        if (!list)
            continue;
        if (copy)
            CopyList(list, merged, true);
        else
            merged->MargeList(list);
    }
    return merged;
}

TValList *array_diff(const std::vector<TValList *> &lists, bool exclude)
{
    auto *result = new TValList;
    if (lists.empty() || !lists.front())
        return result;
    TValList *first = lists.front();
    const int32_t count = first->GetCount();
    std::vector<TVal *> taken;
    for (int32_t i = 0; i < count; ++i) {
        TVal *value = first->GetVal(i);
        const QString text = value->AsString();
        bool inOther = false;
        // Null lists are skipped. With a single list nothing is found elsewhere, so array_diff
        // keeps all its values and array_intersect none.
        for (size_t l = 1; l < lists.size() && !inOther; ++l)
            inOther = lists[l] && lists[l]->FindValueData(text);
        if (exclude ? !inOther : inOther)
            taken.push_back(value);
    }
    for (TVal *value : taken)
        result->AddValSimply(value, true);
    return result;
}

TValList *array_intersect(const std::vector<TValList *> &lists)
{
    return array_diff(lists, false);
}

TValList *array_slice(TValList *list, int32_t offset, int32_t length, bool renumber)
{
    auto *result = new TValList;
    if (!list)
        return result;
    const int64_t count = list->GetCount();
    // For five values, offset -2 starts at 3, and offset -9 is raised to 0. The 64-bit sums cannot
    // overflow for extreme arguments.
    int64_t from = offset < 0 ? int64_t(offset) + count : offset;
    if (from < 0)
        from = 0;
    // For five values, offset 1 and length -1 take -1 + 5 - 1 = 3 values, positions 1 to 3; length
    // 0 takes 4, up to the end.
    int64_t take = length <= 0 ? int64_t(length) + count - from : length;
    for (int64_t i = from; take > 0 && i < count; ++i, --take) {
        TVal *value = list->GetVal(int32_t(i));
        const QString key = renumber ? QString::number(result->GetCount()) : value->Key;
        setText(result->GetZVal(key), value->AsString());
    }
    return result;
}

void CopyList(TValList *source, TValList *&target, bool duplicates)
{
    // Done before the source check, so the caller gets a list even from a null source.
    if (!target)
        target = new TValList;
    if (!source)
        return;
    // The target may be the caller's list, so its setting is put back on both the normal and the
    // exception path.
    const bool savedDuplicates = target->Duplicates;
    target->Duplicates = duplicates;
    try {
        for (int32_t i = 0; i < source->GetCount(); ++i) {
            TVal *value = source->GetVal(i);
            TObject *held = value->AsObject();
            // An exact class comparison: an object of a class derived from TValList is copied as
            // text.
            if (held && held->ClassType() == TValList::StaticClass()) {
                TVal *slot = target->GetZVal(value->Key);
                slot->FreeObject(); // a list held under a repeated key is replaced, not leaked
                auto *sub = new TValList;
                // The slot takes the sub-list before it is filled, so an exception in the nested
                // copy does not leave it without a holder.
                slot->SetData(static_cast<TObject *>(sub));
                CopyList(static_cast<TValList *>(held), sub, duplicates);
            } else {
                setText(target->GetZVal(value->Key), value->AsString());
            }
        }
    } catch (...) {
        target->Duplicates = savedDuplicates;
        throw;
    }
    target->Duplicates = savedDuplicates;
}
