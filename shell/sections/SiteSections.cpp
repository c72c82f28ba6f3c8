/*
 * Keeps a list of sections shown as tabs, with their fonts and counts, and stores it in a binary
 * file. LoadList fills the list; edits set fModified on it, which elements reach through their
 * owner, and SaveList writes only when that flag is set. The destructor saves too, so pending
 * changes reach the file without an explicit call. One special section, known by an fSpecialId of
 * 0 or more, is put in by LoadList when the file has none. The derived lists at the end differ in
 * their default path.
 */
#include "SiteSections.h"

#include "SectionStrings.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/formats/Streams.h"
#include "foundation/locale/LacaleAppObject.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSections, "qx.sections")

const QString kListPattern = QStringLiteral("mr_sectlist%s.bin");

// The order colour, size, name, style has to match writeFont; changing one without the other
// misreads each font and what follows it.
void readFont(TObjectsStream &s, TSectionFont &font)
{
    font.Color = s.GetCurrentDataColor();
    font.Size = s.GetCurrentDataInt();
    font.Name = s.GetCurrentDataString();
    font.Style = s.ReadRawByte();
}

void writeFont(TObjectsStream &s, const TSectionFont &font)
{
    s.WriteDataColor(font.Color);
    s.WriteDataInt(font.Size);
    s.WriteDataString(font.Name);
    s.WriteRawByte(font.Style);
}

} // namespace

// ---- TSiteSectionElement ----

TSiteSectionElement::TSiteSectionElement(TSiteSectionElements *owner) : TElementItemList(owner)
{
    fTextFont.Color = qx::sections::clBlack;
    fTextSelectedFont.Color = qx::sections::clBlue;
}

TSiteSectionElements *TSiteSectionElement::Sections() const
{
    // The cast holds because the constructor accepts only a TSiteSectionElements as owner; the
    // result may be null, which callers check.
    return static_cast<TSiteSectionElements *>(Owner);
}

void TSiteSectionElement::DoModified(bool flag)
{
    if (Sections())
        Sections()->fModified = flag;
}

QString TSiteSectionElement::GetNameAndCount() const
{
    return ID + QStringLiteral(" [") + QString::number(fCount) + QLatin1Char(']');
}

QString TSiteSectionElement::TabText(bool active) const
{
    // For "News" with a count of 5, mode 3 always shows "News [5]", mode 1 only on inactive tabs,
    // mode 2 only on the active one; other modes show plain "News".
    const bool shown = fShowCount == 3 || (fShowCount == 1 && !active) || (fShowCount == 2 && active);
    return shown ? GetNameAndCount() : ID;
}

QString TSiteSectionElement::RenameItem(const QString &newName)
{
    // Passing its own Index leaves this item out of the search, so changing only the case, "news"
    // to "News", is allowed. An empty result means success, otherwise it is the message to show.
    if (Sections() && Sections()->GetExistsItem(newName, Index))
        return qx::Format(qx::str::sections_existsrename, {qx::FormatArg::fromStr(newName)});
    ID = newName;
    DoModified(true);
    return QString();
}

void TSiteSectionElement::SetfIndexInList(int32_t value)
{
    // Setting the same value again does not mark the list, which spares a needless write of the
    // file.
    if (fIndexInList == value)
        return;
    fIndexInList = value;
    DoModified(true);
}

void TSiteSectionElement::SetfShowCount(int32_t value)
{
    if (fShowCount == value)
        return;
    fShowCount = value;
    DoModified(true);
}

void TSiteSectionElement::SetfTextFont(const TSectionFont &font)
{
    fTextFont = font;
    DoModified(true);
}

void TSiteSectionElement::SetfTextSelectedFont(const TSectionFont &font)
{
    fTextSelectedFont = font;
    DoModified(true);
}

// ---- TSiteSectionElements ----

TSiteSectionElements::TSiteSectionElements(const QString &filePath)
    : m_filePath(filePath.isEmpty() ? LanguageFileName(qx::DataPath(QStringLiteral("projects/full_c_analiz/")))
                                    : filePath)
{
}

TSiteSectionElements::~TSiteSectionElements()
{
    // A destructor has no caller to report to, so a failed save is only logged.
    QString error;
    if (!SaveList(&error))
        qCWarning(lcSections) << "section list not written:" << m_filePath << error;
}

// Static, because constructors, derived ones included, call it before the base object exists.
QString TSiteSectionElements::LanguageFileName(const QString &folder)
{
    const TLacaleAppObject *locale = LacaleAppObject();
    QString name = kListPattern;
    // Without a locale object the placeholder is simply removed, giving "mr_sectlist.bin".
    name = locale ? locale->GetLangNameEx(name) : name.replace(QStringLiteral("%s"), QString());
    return folder + name;
}

TSiteSectionElement *TSiteSectionElements::SpecialItem() const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (Item(i)->fSpecialId >= 0)
            return Item(i);
    return nullptr;
}

TSiteSectionElement *TSiteSectionElements::AddReadOnlyItem(const QString &name, int32_t position,
                                                           TColor textColor, TColor selectedColor, bool renumber)
{
    // Names are unique regardless of case; callers must expect null for an empty or taken name.
    if (name.isEmpty() || GetExistsItem(name, -1))
        return nullptr;
    auto *item = new TSiteSectionElement(this);
    item->fReadOnly = true;
    // The position is only stored in the item; it does not decide where AddItem puts it.
    item->fIndexInList = position;
    item->fTextFont.Color = textColor;
    item->fTextSelectedFont.Color = selectedColor;
    item->ID = name;
    item->fShowCount = 3;
    // fModified is not touched on this path, so putting the special section back after loading
    // does not cause a write by itself.
    AddItem(item);
    if (renumber)
        UpdateIndex();
    else
        item->Index = GetCount() - 1;
    return item;
}

TSiteSectionElement *TSiteSectionElements::AddNewItem(const QString &name, int32_t position, TColor textColor,
                                                      TColor selectedColor, bool renumber)
{
    TSiteSectionElement *item = AddReadOnlyItem(name, position, textColor, selectedColor, renumber);
    if (!item)
        return nullptr;
    // Undoes the read-only defaults of AddReadOnlyItem: the section can be edited and shows no
    // count, and the list now needs saving.
    item->fReadOnly = false;
    item->fShowCount = 0;
    fModified = true;
    return item;
}

TSiteSectionElement *TSiteSectionElements::GetExistsItem(const QString &name, int32_t excludeIndex) const
{
    const QString wanted = name.toLower();
    for (int32_t i = 0; i < GetCount(); ++i) {
        TSiteSectionElement *item = Item(i);
        // An excludeIndex of -1 leaves nothing out. The test uses the stored Index, so indexes
        // must be current.
        if (excludeIndex >= 0 && item->Index == excludeIndex)
            continue;
        if (item->ID.toLower() == wanted)
            return item;
    }
    return nullptr;
}

TSiteSectionElement *TSiteSectionElements::findCounted(const QString &name, bool special) const
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        TSiteSectionElement *item = Item(i);
        // The special section is found by its id alone, whatever its name in the current language;
        // ordinary ones need an exact match, case included.
        if (special ? item->fSpecialId == 0 : (item->fSpecialId < 0 && item->ID == name))
            return item;
    }
    return nullptr;
}

// Counts are neither written by SaveList nor do they mark the list as modified. An unknown name is
// ignored.
void TSiteSectionElements::IncSectionCount(const QString &name, bool special)
{
    if (TSiteSectionElement *item = findCounted(name, special))
        ++item->fCount;
}

void TSiteSectionElements::DecSectionCount(const QString &name, bool special)
{
    // The count stops at 0 even when there are more decrements than increments.
    if (TSiteSectionElement *item = findCounted(name, special))
        item->fCount = item->fCount > 0 ? item->fCount - 1 : 0;
}

void TSiteSectionElements::MoveItem(int32_t from, int32_t to)
{
    TElementsListx::MoveItem(from, to);
    // GetExistsItem and RenameItem identify items by Index, so it is renewed after each move.
    UpdateIndex();
    fModified = true;
}

void TSiteSectionElements::addSpecialItem()
{
    if (TSiteSectionElement *item = AddReadOnlyItem(qx::str::sections_allsites, -1, qx::sections::clBlack,
                                                    qx::sections::clBlue, true))
        item->fSpecialId = 0;
}

void TSiteSectionElements::LoadList()
{
    Clear();
    // A missing file counts as modified, so the fresh list is written at the next save.
    fModified = !QFileInfo::exists(m_filePath);
    if (fModified) {
        addSpecialItem();
        return;
    }
    try {
        TObjectsStream s(m_filePath, fmOpenRead | fmShareDenyWrite);
        if (s.ReadHeaderDataInfo()) {
            const int32_t n = s.GetCurrentDataInt();
            for (int32_t i = 0; i < n; ++i) {
                if (!s.ReadHeaderDataInfo())
                    break;
                // Owned here until AddItem takes it, so a record broken off halfway is freed and
                // the sections before it stay in the list.
                auto item = std::make_unique<TSiteSectionElement>(this);
                item->ID = s.GetCurrentDataString();
                if (item->ID.isEmpty())
                    break;
                item->fIndexInList = s.GetCurrentDataInt();
                item->fShowCount = s.GetCurrentDataInt();
                readFont(s, item->fTextFont);
                readFont(s, item->fTextSelectedFont);
                item->fSpecialId = s.GetCurrentDataInt();
                // Read-only is not stored in the file but follows from the special id.
                item->fReadOnly = item->fSpecialId >= 0;
                // The special section takes its name from the current language, not from the file.
                if (item->fReadOnly)
                    item->ID = qx::str::sections_allsites;
                // SaveList closes each record with a second header; a record lacking it is treated
                // as incomplete and ends the reading.
                if (!s.ReadHeaderDataInfo())
                    break;
                AddItem(item.release());
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcSections) << "section list not read:" << m_filePath << e.what();
    }
    // Reached after a read error too, so the items kept by then are numbered as well.
    UpdateIndex();
    // Every owner shows the special section first among its tabs' data; a list without it (an old or
    // damaged file) gets it back in memory. The file itself is left as it is until something changes.
    if (!SpecialItem())
        addSpecialItem();
}

bool TSiteSectionElements::SaveList(QString *error)
{
    if (!fModified)
        return true;
    try {
        QDir().mkpath(QFileInfo(m_filePath).absolutePath());
        TObjectsStream s(m_filePath, fmCreate);
        s.WriteHeaderDataInfo();
        // LoadList reads this count first and then expects that many records, with fields in
        // exactly the order written below.
        s.WriteDataInt(GetCount());
        for (int32_t i = 0; i < GetCount(); ++i) {
            const TSiteSectionElement *item = Item(i);
            s.WriteHeaderDataInfo();
            s.WriteDataString(item->ID);
            s.WriteDataInt(item->fIndexInList);
            s.WriteDataInt(item->fShowCount);
            writeFont(s, item->fTextFont);
            writeFont(s, item->fTextSelectedFont);
            s.WriteDataInt(item->fSpecialId);
            s.WriteHeaderDataInfo();
        }
        // On failure fModified stays set, so a later call or the destructor tries again.
        if (!s.Commit()) {
            if (error)
                *error = s.ErrorString();
            return false;
        }
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    fModified = false;
    return true;
}

// ---- the other owners' lists ----

TPositionMonitorSections::TPositionMonitorSections(const QString &filePath)
    : TSiteSectionElements(filePath.isEmpty() ? LanguageFileName(qx::DataPath(QStringLiteral("projects/engines/")))
                                              : filePath)
{
}

// The default file name here is fixed and does not go through LanguageFileName, so all interface
// languages share one list.
TSiteMapNewSections::TSiteMapNewSections(const QString &filePath)
    : TSiteSectionElements(filePath.isEmpty() ? qx::DataPath(QStringLiteral("projects/sitemap/mr_sectlist.bin"))
                                              : filePath)
{
}
