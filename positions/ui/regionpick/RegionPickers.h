#pragma once
// "Выбор региона" over the positions' lists.
#include "foundation/ui/components/SelectRegionForm.h"

#include <memory>

class TObject;
struct TEngineListItem;

namespace qx {

// The regions of a competitor engine's row; its selected region is focused. OK takes the focused
// row's region (same name and code) as the engine's selected region and saves the engine; when that
// region is no longer the engine's, the dialog stays open. `saveError` (when given) gets a failed
// save's reason, which is also shown.
std::unique_ptr<TSelectRegionForm> MakeEngineRegionPicker(QWidget *parent, TEngineListItem *row,
                                                          std::function<void(const QString &)> saveError = {});
// The regions of a position-monitor column (TPositionColumnListElement; anything else: no rows); the
// first row of exactly `code` and `name` is focused. OK sets Tag 1; the caller reads FocusedRow().
std::unique_ptr<TSelectRegionForm> MakeColumnRegionPicker(QWidget *parent, TObject *column, const QString &code,
                                                          const QString &name);

} // namespace qx
