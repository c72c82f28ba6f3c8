#pragma once
// The columns of the position monitor and the regions each engine column offers. Columns live in
// `mClList<lang>.ini` (one section per column id; section "HSq" marks that the default set was made),
// a column's script in `mCl/<id>.inc` and its offered regions in `mCl/<id>.bin`.
#include "foundation/core/ElementLists.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/sitelist/ListFont.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

class TMemIniFile;

namespace qx {

struct ColumnKeys;

// A font as the files keep it; the window turns it into a real font.
using PositionFont = MonitorFont;

// The day's date as the monitors write it into their files and tables.
QString PositionDateText();
// The model's clock: today's date, or the date set (an invalid date goes back to the system's clock).
// Set it before any worker runs.
QDate PositionToday();
void SetPositionToday(const QDate &date);
QString PositionDateText(const QDate &date);

// Column types and the value kinds of data elements.
enum PositionColumnType : uint8_t { pctQuery = 0, pctEngine = 1, pctNumber = 2, pctText = 3 };

} // namespace qx

class TPositionColumnListElements;

class TPositionRegionItem : public TElementItemList {
    QX_OBJECT(TPositionRegionItem, TElementItemList)
public:
    using TElementItemList::TElementItemList;
    QString Text; // region name
    QString Code; // empty for any region
};

class TPositionColumnListElement : public TElementItemList {
    QX_OBJECT(TPositionColumnListElement, TElementItemList)
public:
    explicit TPositionColumnListElement(TPositionColumnListElements *owner, const QString &id = QString());
    ~TPositionColumnListElement() override; // saves first

    QString Text; // display name
    TElementsListx Regions;
    TPositionRegionItem *CurrentRegion = nullptr;
    bool Modified = false;
    bool ScriptModified = false;
    bool RegionsModified = false;
    int32_t Position = 0;
    int32_t DeffirenceMargin = 8;
    bool Visible = true;
    int32_t Width = 160;
    TColor BgColor = 0xFFFFFF;
    TColor SplitLineColor = 0xF0F0F0;
    QString Script;
    uint8_t ColumnType = qx::pctEngine;
    uint8_t Action = 0;
    uint8_t StringAction = 0;
    uint8_t ValView = 0;
    uint8_t EngineType = 0;
    int32_t BorderLine = 0;
    bool DateDoubleIgnore = true;
    bool ActiveInGraphPaint = false;
    TColor GraphColor = 255;
    TColor GraphTColor = 0xFF0000;
    std::array<qx::PositionFont, 10> Fonts;
    std::array<QString, 6> SubTexts;

    const QString &ColumnId() const { return ID; }
    TPositionColumnListElements *Columns() const;

    TPositionRegionItem *AddNewRegion(const QString &name, const QString &code, bool makeCurrent);
    void RegionsClear();
    void RenameElement(const QString &name);
    void SetFont(int index, const qx::PositionFont &font);
    const qx::PositionFont *GetFont(int index) const;
    void SetSubText(int index, const QString &text);
    QString GetSubText(int index) const;
    void SetfScript(const QString &text);

    void LoadElement();
    // False when a part did not reach the disk (with the file that failed in `error`); the element
    // stays modified then.
    bool SaveElement(QString *error = nullptr);
    // False when the column list could not be written (the values stay in memory for the next save).
    [[nodiscard]] bool SavePosWidth();
    [[nodiscard]] bool SaveGraphDefaultData();
    // Whole or not at all: a failed save keeps the old file and the modified flag.
    bool SaveScriptData();
    bool SaveRegionsList();
    void LoadRegionsList();
    bool CheckInUseOnMonitorApp() const;
    // False with the file's error when the column list could not be written.
    bool SetUseInAppMonitor(bool use, QString *error = nullptr);

    QString ScriptFileName() const;
    QString RegionsFileName() const;

private:
    qx::ColumnKeys keys();
};

class TPositionColumnListElements : public TElementsListx {
    QX_OBJECT(TPositionColumnListElements, TElementsListx)
public:
    // `folder` is projects/engines/ (trailing separator optional); `langSuffix` "" or "_en".
    TPositionColumnListElements(const QString &folder, const QString &langSuffix);
    ~TPositionColumnListElements() override;

    const QString &Folder() const { return m_folder; }
    TMemIniFile &Ini() { return *m_ini; }
    // Writes the ini document to its file; false (with the reason in `error`) when that failed.
    [[nodiscard]] bool FlushIni(QString *error = nullptr);

    TPositionColumnListElement *AddColumn(const QString &name, bool renumber);
    TPositionColumnListElement *GetColumn(const QString &name, int32_t excludedIndex) const;
    TPositionColumnListElement *GetColumn(int32_t index) const;
    TPositionColumnListElement *GetColumnById(const QString &id) const;
    void DeleteColumn(int32_t index);
    // False when a column did not reach the disk.
    bool SaveList();
    // Every column of the ini file (sections other than "HSq"); true when the file has "HSq". A section
    // whose name is not a column id (32 hexadecimal digits) is skipped and listed in SkippedIds().
    bool LoadList();
    const QStringList &SkippedIds() const { return m_skipped; }
    void MarkDefaultsMade();

private:
    QString m_folder;
    std::unique_ptr<TMemIniFile> m_ini;
    QStringList m_skipped;
};
