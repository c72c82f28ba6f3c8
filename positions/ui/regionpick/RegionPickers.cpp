/*
 * Fills the region dialog from an engine's or a column's regions, as rows of name and code with
 * the current one focused, or -1 for none. The engine picker also installs an accept check that
 * writes the choice back to the engine and saves it; the column picker leaves reading the choice
 * to its caller.
 */
#include "RegionPickers.h"

#include "positions/competitors/EngineElement.h"
#include "positions/competitors/EngineTreeModel.h"
#include "positions/model/PositionColumns.h"

namespace qx {

std::unique_ptr<TSelectRegionForm> MakeEngineRegionPicker(QWidget *parent, TEngineListItem *row,
                                                          std::function<void(const QString &)> saveError)
{
    std::vector<TIElementReg> rows;
    int focus = -1;
    TEngineElementItem *engine = row ? row->Engine.get() : nullptr;
    if (engine)
        for (int i = 0; i < engine->fRegions.GetCount(); ++i) {
            const TRegionEngineItem *r = engine->fRegions.GetItem(i);
            if (r == engine->fSelectedRegion)
                focus = int(rows.size());
            rows.push_back({r->FText, r->fValue, 0});
        }
    auto form = std::make_unique<TSelectRegionForm>(parent, std::move(rows), focus);
    // Holds the raw engine pointer, so the engine must outlive the form's use of this check.
    form->SetAcceptCheck([engine, saveError = std::move(saveError)](const TIElementReg &chosen) {
        if (!engine)
            return false;
        for (int i = 0; i < engine->fRegions.GetCount(); ++i) {
            TRegionEngineItem *r = engine->fRegions.GetItem(i);
            if (r->FText != chosen.Name || r->fValue != chosen.Code)
                continue;
            // Set before saving and kept if the save fails; the choice is accepted either way.
            engine->fSelectedRegion = r;
            QString error;
            if (!engine->SaveEngine(QString(), &error) && saveError)
                saveError(error);
            return true;
        }
        return false;
    });
    return form;
}

std::unique_ptr<TSelectRegionForm> MakeColumnRegionPicker(QWidget *parent, TObject *column, const QString &code,
                                                          const QString &name)
{
    std::vector<TIElementReg> rows;
    int focus = -1;
    if (auto *c = dynamic_cast<TPositionColumnListElement *>(column))
        for (int i = 0; i < c->Regions.GetCount(); ++i)
            if (auto *r = dynamic_cast<TPositionRegionItem *>(c->Regions.GetItem(i))) {
                // The first match wins, and the focus counts rows, not `i`: if item 0 fails the
                // cast and item 1 matches, it is 0.
                if (focus < 0 && r->Text == name && r->Code == code)
                    focus = int(rows.size());
                rows.push_back({r->Text, r->Code, 0});
            }
    return std::make_unique<TSelectRegionForm>(parent, std::move(rows), focus);
}

} // namespace qx
