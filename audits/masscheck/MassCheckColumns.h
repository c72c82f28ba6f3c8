#pragma once
// The mass check's parameter columns and their file "moreut/masspcheck/mClList<lang>.ini": one section per
// column identifier in list order, plus the marker section "HSq" that is never a column.
#include "foundation/core/ElementLists.h"
#include "foundation/sitelist/ListFont.h"

#include <QString>
#include <cstdint>
#include <memory>

class TIniFile;
class TMassCheckParamsColumns;

namespace qx {
// The value font as the file keeps it (the windows make the QFont).
using MassCheckFont = MonitorFont;
inline constexpr const char *kMassCheckMarker = "HSq";
// <data root>projects/moreut/masspcheck/ with its trailing '/'.
QString MassCheckFolder();
} // namespace qx

class TMassCheckParamsColumn : public TElementItemList {
    QX_OBJECT(TMassCheckParamsColumn, TElementItemList)
public:
    enum : uint8_t { TypeNumber = 0, TypeString = 1, TypePageUrl = 2 };

    // A fresh identifier when none is given.
    TMassCheckParamsColumn(TMassCheckParamsColumns *owner, const QString &identifier = QString());
    ~TMassCheckParamsColumn() override; // saves a modified column

    const QString &Name() const { return ID; }
    const QString &Identifier() const { return FIdentifier; }

    void LoadData();
    // Writes a modified column; false with the reason when the file could not be written (the column
    // then stays modified, so a later save tries again).
    [[nodiscard]] bool SaveData(QString *error = nullptr);
    [[nodiscard]] bool SavePosWidth(QString *error = nullptr);
    void RenameElement(const QString &name);
    void SetFFont(const qx::MassCheckFont &font) { FValFont = font; }
    [[nodiscard]] bool DeleteData(QString *error = nullptr);

    bool FModified = false;
    qx::MassCheckFont FValFont;
    bool FVisible = true;
    int32_t FWidth = 120;
    int32_t FPosition = 0;
    uint8_t FAction = 0;
    uint8_t FStringAction = 0;
    uint8_t FType = TypePageUrl;

private:
    TMassCheckParamsColumns *owner() const;
    void writePosWidth(TIniFile &ini) const;
    QString FIdentifier;
};

class TMassCheckParamsColumns : public TElementsListx {
    QX_OBJECT(TMassCheckParamsColumns, TElementsListx)
public:
    // `folder` with its trailing '/' (qx::MassCheckFolder() in the program). Throws "No created path
    // service" when the folder cannot be made.
    TMassCheckParamsColumns(const QString &folder, const QString &langSuffix);
    ~TMassCheckParamsColumns() override;

    const QString &Folder() const { return FFolder; }
    TIniFile &ColumnFile() { return *FFile; }

    // None when a column of that name exists.
    TMassCheckParamsColumn *AddColumn(const QString &name, bool renumber);
    void DeleteColumn(int32_t index);
    TMassCheckParamsColumn *GetColumn(int32_t index) const;
    // The first column named `name` (trimmed) whose index differs from `skipIndex`; none for an empty name.
    TMassCheckParamsColumn *GetColumn(const QString &name, int32_t skipIndex) const;

private:
    QString FFolder;
    std::unique_ptr<TIniFile> FFile;
};
