#pragma once
// The complex analysis' parameter set and its files under "full_c_analiz/": "ComplexItems<lang>.ini"
// (one section per item identifier in set order, plus the marker "HSq" that is never an item) and each
// item's script in "mComplex/<identifier>.inc". Only identifiers of 32 hex digits name a script file.
#include "audits/masscheck/MassCheckColumns.h"
#include "foundation/core/ElementLists.h"

#include <QString>
#include <cstdint>
#include <memory>

class TIniFile;
class TComplexCheckItems;

namespace qx {
// <data root>projects/full_c_analiz/ with its trailing '/'.
QString ComplexFolder();
inline const char *const kComplexGeneralSection = "General";
} // namespace qx

class TComplexCheckItem : public TElementItemList {
    QX_OBJECT(TComplexCheckItem, TElementItemList)
public:
    TComplexCheckItem(TComplexCheckItems *owner, const QString &identifier = QString());
    ~TComplexCheckItem() override; // saves a modified item

    const QString &Name() const { return ID; }
    const QString &Identifier() const { return FIdentifier; }
    // Numeric with numeric id 1, or text with text id 1.
    bool IsScript() const { return FNumeric ? FAction == 1 : FStringAction == 1; }
    // Empty when the identifier cannot name a file.
    QString ScriptFileName() const;

    void LoadData();
    // Writes a modified item (and its script when that changed); false with the reason when a file could
    // not be written (the item then stays modified).
    [[nodiscard]] bool SaveData(QString *error = nullptr);
    [[nodiscard]] bool SaveCheckedPositionValues(bool tick, bool position, QString *error = nullptr);
    void SetfScript(const QString &script);
    void SetFFont(const qx::MassCheckFont &font) { FFont = font; }
    [[nodiscard]] bool DeleteData(QString *error = nullptr);

    bool FModified = false;
    bool FScriptModified = false;
    uint8_t FAction = 0;
    uint8_t FStringAction = 0;
    bool FNumeric = true;
    qx::MassCheckFont FFont;
    QString FScript;
    int32_t FPosition = -1;
    QString FSection = QLatin1String(qx::kComplexGeneralSection);
    bool FChecked = false;
    QString FCash;
    int32_t FCashDays = 2;

private:
    TComplexCheckItems *owner() const;
    QString FIdentifier;
};

class TComplexCheckItems : public TElementsListx {
    QX_OBJECT(TComplexCheckItems, TElementsListx)
public:
    // `folder` with its trailing '/'; throws "No created path service" when it does not exist. In English
    // a missing items file is first copied from "temp/ComplexItems_en.tmp" when that exists.
    TComplexCheckItems(const QString &folder, const QString &langSuffix);
    ~TComplexCheckItems() override;

    const QString &Folder() const { return FFolder; }
    TIniFile &ItemsFile() { return *FFile; }

    TComplexCheckItem *AddComplexItem(const QString &name, bool renumber);
    TComplexCheckItem *GetComplexItem(int32_t index) const;
    TComplexCheckItem *GetComplexItem(const QString &name, int32_t skipIndex) const;

private:
    QString FFolder;
    std::unique_ptr<TIniFile> FFile;
};
