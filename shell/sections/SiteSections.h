#pragma once
// The sections (tabs) that group the sites of the site-parameter monitor, the position monitor and the
// sitemap, and their list file. A site may belong to several sections; the special section "Все сайты"
// (fSpecialId >= 0) always shows every site. Counts follow the owner's sites and are never stored.
//
// List file (typed values): marker, N, then N records of marker, name, fIndexInList, fShowCount,
// inactive font (colour, size, name, style byte), active font (the same), fSpecialId, marker.
#include "SectionFont.h"
#include "foundation/core/ElementLists.h"

#include <QString>
#include <cstdint>

class TSiteSectionElements;

class TSiteSectionElement : public TElementItemList {
    QX_OBJECT(TSiteSectionElement, TElementItemList)
public:
    explicit TSiteSectionElement(TSiteSectionElements *owner);

    TSiteSectionElements *Sections() const;
    const QString &Name() const { return ID; }

    // Sets the owning list's fModified to `flag`.
    void DoModified(bool flag);
    // "name [count]".
    QString GetNameAndCount() const;
    // The tab text for the count mode: the name, with " [count]" when the mode shows it for `active`.
    QString TabText(bool active) const;
    // Empty on success; the error text (nothing changed) when another section has the name in any case.
    QString RenameItem(const QString &newName);
    void SetfIndexInList(int32_t value);
    void SetfShowCount(int32_t value);
    void SetfTextFont(const TSectionFont &font);
    void SetfTextSelectedFont(const TSectionFont &font);

    bool fReadOnly = false;
    int32_t fIndexInList = -1;
    TSectionFont fTextFont;
    TSectionFont fTextSelectedFont;
    int32_t fSpecialId = -1;
    int64_t fCount = 0;
    int32_t fShowCount = 0; // 0 never, 1 inactive tab, 2 active tab, 3 always
};

class TSiteSectionElements : public TElementsListx {
    QX_OBJECT(TSiteSectionElements, TElementsListx)
public:
    // The site-parameter monitor's list (projects/full_c_analiz/mr_sectlist%s.bin), or `filePath`.
    explicit TSiteSectionElements(const QString &filePath = QString());
    // Writes the list when it was changed (a failure is logged), then frees the sections.
    ~TSiteSectionElements() override;

    const QString &FilePath() const { return m_filePath; }
    bool fModified = false;

    TSiteSectionElement *Item(int32_t index) const { return static_cast<TSiteSectionElement *>(GetItem(index)); }
    // The special section "Все сайты"; null when the list has none.
    TSiteSectionElement *SpecialItem() const;

    // A read-only section (count always shown); null for an empty or existing name. Does not mark the
    // list modified.
    TSiteSectionElement *AddReadOnlyItem(const QString &name, int32_t position, TColor textColor,
                                         TColor selectedColor, bool renumber);
    // An ordinary section (count never shown); marks the list modified.
    TSiteSectionElement *AddNewItem(const QString &name, int32_t position, TColor textColor,
                                    TColor selectedColor, bool renumber);
    // The first section named `name` in any letter case, skipping the one at `excludeIndex` (when >= 0).
    TSiteSectionElement *GetExistsItem(const QString &name, int32_t excludeIndex) const;
    // Counts one site more / less in the special section (`special`) or the ordinary section named
    // exactly `name`. Counts never go below 0.
    void IncSectionCount(const QString &name, bool special);
    void DecSectionCount(const QString &name, bool special);
    // Moves the section at `from` to `to` and renumbers (the sections dialog's move page).
    void MoveItem(int32_t from, int32_t to);

    // Replaces the list with the file's sections. A missing file gives the special section alone and
    // marks the list for writing; a damaged file keeps the sections before the damage. Either way the
    // list ends with a special section.
    void LoadList();
    // Writes the list when fModified, replacing the file in one step; fModified is cleared only when
    // the file was written. False (and the reason in `error`) when it could not be.
    [[nodiscard]] bool SaveList(QString *error = nullptr);

    // "mr_sectlist%s.bin" of the given folder with the interface language's suffix.
    static QString LanguageFileName(const QString &folder);

private:
    TSiteSectionElement *findCounted(const QString &name, bool special) const;
    void addSpecialItem();

    QString m_filePath;
};

// The position monitor's sections: projects/engines/mr_sectlist%s.bin.
class TPositionMonitorSections : public TSiteSectionElements {
    QX_OBJECT(TPositionMonitorSections, TSiteSectionElements)
public:
    explicit TPositionMonitorSections(const QString &filePath = QString());
};

// The sitemap's sections: projects/sitemap/mr_sectlist.bin (one file for both languages).
class TSiteMapNewSections : public TSiteSectionElements {
    QX_OBJECT(TSiteMapNewSections, TSiteSectionElements)
public:
    explicit TSiteMapNewSections(const QString &filePath = QString());
};
