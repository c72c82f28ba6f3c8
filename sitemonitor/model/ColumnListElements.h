#pragma once
// The monitor's parameter columns: their keys in "mClList<lang>.ini" (one section per column id, plus
// the marker section "HSq" that is never a column) and the script of a scripted column in "mCl/<id>.inc".
#include "foundation/core/ElementLists.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/sitelist/ListFont.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TIniFile;
class TValParameterClass;
class TColumnListElements;

namespace qx {

struct ColumnKeys;

// The windows' button-face system colour as the ini files store it.
inline constexpr TColor kClBtnFace = TColor(0xFF00000F);

// The graph window's per-column record; four of its fields live in the column's section.
struct TGraphRecord {
    TColor lineColor = 255;
    TColor textColor = 0xFF0000;
    bool showValues = false;
    int32_t lineWidth = 1;
    bool checked = false;
};

inline constexpr const char *kColumnMarkerSection = "HSq";

} // namespace qx

class TColumnListElement : public TElementItemList {
    QX_OBJECT(TColumnListElement, TElementItemList)
public:
    TColumnListElement(TColumnListElements *owner, const QString &columnId);
    ~TColumnListElement() override; // saves a modified column

    const QString &ColumnID() const { return FColumnID; }
    const QString &Title() const { return ID; }

    void LoadElement();
    // Writes the keys and script of a modified column; false with the reason when the index file could
    // not be written (the column then stays modified).
    [[nodiscard]] bool SaveElement(QString *error = nullptr);
    void SavePosWidth();
    [[nodiscard]] bool SaveScriptData(QString *error = nullptr);
    void SaveGraphDefaultData();
    void LoadGraphRecord(qx::TGraphRecord *record) const;
    void SaveGraphRecord(const qx::TGraphRecord *record);
    void DeleteData();
    void RenameElement(const QString &title);
    void SetfScript(const QString &script);
    QString GetLinkForHandLook(const QString &url) const;
    QString ScriptFileName() const;

    bool FModified = false;
    bool FScriptModified = false;
    int32_t FPosition = 0;
    bool FVisible = true;
    int32_t FWidth = 130;
    TColor FBgColor = 0xFFFFFF;
    TColor FSplitLineColor = qx::kClBtnFace;
    QString FScript;
    uint8_t FType = 0;
    uint8_t FAction = 0;
    uint8_t FStringAction = 0;
    qx::MonitorFont FHg, FFirstNumb, FSecondNumb, FSecondNumbMinus, FSecondNumbPlus, FSeparation, FStringFontsData;
    QString FIntFontsFistrText = QStringLiteral("Text 1");
    QString FIntFontsSecondText = QStringLiteral("Text 2");
    QString FIntFontsSeparationStr = QStringLiteral("\\");
    int32_t FIntFontsSecondNumbMarginTop = 8;
    QString FStringFontsSubText = QStringLiteral("Sub Text");
    int32_t FBorderLine = 0;
    bool FDateDoubleIgnore = false;
    bool FActiveInGraphPaint = false;
    TColor FGraphColor = 255;
    TColor FGraphTColor = 0xFF0000;

private:
    qx::ColumnKeys keys();
    // The fonts by their key prefix, in the order they are written.
    static const std::vector<std::pair<QString, qx::MonitorFont TColumnListElement::*>> &fonts();
    TColumnListElements *owner() const;
    QString FColumnID;
};

class TColumnListElements : public TElementsListx {
    QX_OBJECT(TColumnListElements, TElementsListx)
public:
    TColumnListElements(const QString &folder, const QString &langSuffix);
    ~TColumnListElements() override;

    const QString &Folder() const { return FFolder; }
    TIniFile &IndexFile() { return *FIndexFile; }
    TValParameterClass &ParamObject() const { return *FParams; }

    TColumnListElement *AddColumn(const QString &title, uint8_t type, bool reindex);
    TColumnListElement *GetColumn(const QString &title, int32_t exceptIndex) const;
    TColumnListElement *GetColumn_2(int32_t index) const;
    void DeleteColumn(int32_t index);
    // Saves every column, then the index; false with the first failure's reason.
    [[nodiscard]] bool SaveList(QString *error = nullptr);
    // Writes the column index when a key changed in memory (SavePosWidth of a moved, resized, shown or
    // hidden column); false with the reason when it could not be written.
    [[nodiscard]] bool SaveIndex(QString *error = nullptr);

private:
    QString FFolder;
    std::unique_ptr<TIniFile> FIndexFile;
    std::unique_ptr<TValParameterClass> FParams;
};
