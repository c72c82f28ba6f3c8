#pragma once
// Array functions over value lists, named after their PHP namesakes. Functions that return a new list
// create it (the caller frees it); array_keys, array_pack and array_unique work in place.
//
// array_merge without copying and array_diff/array_intersect make the new list share value objects with
// the source lists: exactly one of them may free the values, the other is emptied with ClearNoFree first.
#include "foundation/core/ValList.h"

#include <QByteArray>
#include <QString>
#include <variant>
#include <vector>

// A constant handed to array_push / array_unshift; each becomes a value of the matching tag.
using TPhpConst = std::variant<int32_t, bool, QChar, long double, QString, void *, TObject *, int64_t>;

// Appends the values; the new count.
int32_t array_push(TValList *list, const std::vector<TPhpConst> &values);
// Appends each value and moves it to `position` (negative: stays at the end); the new count.
int32_t array_unshift(TValList *list, const std::vector<TPhpConst> &values, int32_t position);
// The last value (not removed) and true, or null and false for an empty list.
bool array_pop(TValList *list, TVal *&value);
// Removes duplicates (equal keys, or equal texts) in place, keeping the first (or last) of each group.
TValList *array_pack(TValList *list, bool keepLast, bool byKey);
TValList *array_unique(TValList *list);
// With a key, keeps only the values under it; then each value becomes its old key, keyed by position.
TValList *array_keys(TValList *list, const QString &key = {});
TValList *array_merge(const std::vector<TValList *> &lists, bool copy);
// The values of the first list whose text occurs in none of the others (exclude) or in at least one.
TValList *array_diff(const std::vector<TValList *> &lists, bool exclude);
TValList *array_intersect(const std::vector<TValList *> &lists);
// Values from `offset` (negative: from the end), `length` of them (0 and below: up to that many before
// the end), copied as texts under their own keys or renumbered.
TValList *array_slice(TValList *list, int32_t offset, int32_t length, bool renumber);
// Deep copy: nested TValList values become new sub-lists, every other value a text.
void CopyList(TValList *source, TValList *&target, bool duplicates);

// Reads packed little-endian binary data by a PHP-like format "a4fourcc/Vver/Vflags" (see PhpUnpack.cpp).
// Throws std::runtime_error "Unknow format data [x]" for an unknown code.
TValList *Unpack(const QString &format, const QByteArray &data, bool duplicates = false);
