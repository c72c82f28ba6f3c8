/*
 * Keeps the monitored sites: each has its last two numbers per column, texts, icon, hint and
 * section names in memory, and its number history in a DBF table. A scanned number goes to the
 * table first, then into memory; SaveData writes the memory values to the site's .bin file, then
 * its URL and sections to the list's ini index. FLock guards a site's value lists, the index lock
 * guards the ini file. Destroying a modified site saves it, so its list must still exist then.
 */
#include "URLListElements.h"

#include "foundation/locale/CommonStrings.h"

#include "MonitorFiles.h"
#include "foundation/formats/Dbf.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/ini/IniFile.h"
#include "foundation/sitelist/HistoryTable.h"
#include "foundation/sitelist/SiteListFiles.h"

#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Positions in the table, counted from 1, in the order openTable adds the field definitions; a
// changed order there has to be followed here.
constexpr int kFieldDate = 1, kFieldValue = 2, kFieldColumn = 3;

// Leaves value untouched when the text is no whole number or does not fit in 64 bits. The trim
// matters because DBF character fields are padded with blanks: "42   " gives 42, while "4.5" or an
// empty field gives false.
bool ParseInt64(const QString &text, int64_t &value)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (ok)
        value = v;
    return ok;
}

// TURLListDataElement deletes its two values itself, so it needs objects of its own, apart from
// those in the history list.
TURLListHistoryElement *CopyOf(const TURLListHistoryElement *e, TURLListElement *site)
{
    if (!e)
        return nullptr;
    auto *c = new TURLListHistoryElement(site);
    c->ID = e->ID;
    c->FColumnID = e->FColumnID;
    c->FValue = e->FValue;
    c->FRecNo = e->FRecNo;
    c->FDate = e->FDate;
    return c;
}

template <class T>
T *ItemAt(const TElementsListx &list, int32_t i)
{
    return static_cast<T *>(list.GetItem(i));
}

// Removes the items `drop` selects, keeping the order of the others.
template <class T, class Pred>
int RemoveWhere(TElementsListx &list, Pred drop)
{
    // Back to front, so a removal only shifts items already tested: taking item 2 of 5 moves items
    // 3 and 4, which were seen before it.
    int removed = 0;
    for (int32_t i = list.GetCount() - 1; i >= 0; --i)
        if (drop(ItemAt<T>(list, i))) {
            list.DeleteItem(i, false);
            ++removed;
        }
    return removed;
}

} // namespace

// --- TURLListDataElement --------------------------------------------------------------------------------

TURLListDataElement::~TURLListDataElement()
{
    delete FPrevElement;
    delete FNowElement;
}

// Takes ownership of the new value and shifts the pair: with 10 before and 20 now, a 30 deletes
// the 10 and leaves 20 before and 30 now. Null changes nothing. The element already held as
// current must not be passed in, or the destructor would delete it twice.
void TURLListDataElement::ChangeNowElement(TURLListHistoryElement *element)
{
    if (!element)
        return;
    delete FPrevElement;
    FPrevElement = FNowElement;
    FNowElement = element;
}

// --- TURLListElement ------------------------------------------------------------------------------------

TURLListElement::TURLListElement(TURLListElements *owner, const QString &siteId)
    : TElementItemList(owner), FSiteID(siteId.isEmpty() ? qx::NewMonitorId() : siteId.toUpper())
{
    // The table is opened or made while the site is constructed. If this throws, no site exists
    // and its destructor, hence SaveData, does not run.
    InitializeBase();
}

TURLListElement::~TURLListElement()
{
    QString error;
    if (!SaveData(&error))
        qWarning("site %s not saved: %s", qPrintable(FSiteID), qPrintable(error));
}

TURLListElements *TURLListElement::owner() const
{
    return static_cast<TURLListElements *>(Owner);
}

QString TURLListElement::URL() const
{
    return ID;
}

void TURLListElement::SetURL(const QString &url)
{
    if (ID != url) {
        ID = url;
        FModified = true;
    }
}

QString TURLListElement::GetDbFileName() const
{
    QDir().mkpath(owner()->Folder() + QStringLiteral("mDb"));
    return dbFileName();
}

QString TURLListElement::dbFileName() const
{
    return owner()->Folder() + QStringLiteral("mDb/") + FSiteID + QStringLiteral(".db");
}

QString TURLListElement::GetBinFileName() const
{
    return owner()->Folder() + QStringLiteral("mUl/") + FSiteID + QStringLiteral(".bin");
}

void TURLListElement::openTable(TDBF &table) const
{
    // The folder is made only for a table to create: a list of thousands of sites opens each one.
    const QString name = dbFileName();
    table.SetExclusive(false);
    table.SetTableName(name);
    try {
        table.Open();
        return;
    } catch (const ED &) {
        if (QFileInfo::exists(name))
            throw; // an existing table that cannot be opened is never made anew
    }
    QDir().mkpath(owner()->Folder() + QStringLiteral("mDb"));
    table.AddFieldDefs(QStringLiteral("pDate"), dbfCharacter, 15, 0);
    table.AddFieldDefs(QStringLiteral("pValue"), dbfCharacter, 65, 0);
    table.AddFieldDefs(QStringLiteral("pColumn"), dbfCharacter, 60, 0);
    if (QString why; !table.CreateTable(&why))
        throw ED(qx::FileNotSavedText(name, why));
    if (!table.Active())
        table.Open();
}

// The id becomes part of file names, so it is checked before a path is built from it. Opening and
// closing the table makes a missing one and lets an unreadable one stop the construction.
void TURLListElement::InitializeBase()
{
    if (!qx::IsListItemId(FSiteID))
        throw ED(QStringLiteral("Invalid site id: ") + FSiteID);
    TDBF table;
    openTable(table);
    table.Close();
}

// The caller holds FLock. Numbers, history and texts go; icon, hint and sections stay.
void TURLListElement::clearValuesLocked()
{
    // An empty list is left as it is: clearing one still reallocates its slots, for every site loaded.
    for (TElementsListx *list : {FHistoryList.get(), FDataList.get(), &FStringDataList})
        if (list->GetCount() > 0)
            list->Clear();
}

// Reads the .bin file in the order SaveData writes it: numbers, icon, texts, hint. The index lock
// is taken inside FLock; code holding the index lock must therefore not wait for FLock, or two
// threads could block each other.
void TURLListElement::LoadData()
{
    if (FSiteID.isEmpty())
        return;
    std::lock_guard guard(FLock);
    clearValuesLocked();
    {
        const auto indexLock = owner()->LockIndex();
        ID = owner()->IndexFile().ReadString(FSiteID, QStringLiteral("URL"), ID);
    }
    try {
        // A missing file raises here and leaves the site without values, as a damaged one would.
        TObjectsStream s(GetBinFileName(), fmShareDenyWrite);
        // A site's values name their column and the few days of its scans over and over: equal texts
        // share one buffer (thousands of sites are held at once).
        std::vector<QString> days;
        auto shared = [](QString text, const QString &same) { return text == same ? same : text; };
        auto day = [&](const QString &text) {
            for (const QString &known : days)
                if (known == text)
                    return known;
            if (days.size() < 8)
                days.push_back(text);
            return text;
        };
        // Run in place so that a return ends only the reading: whichever block is missing,
        // FModified is still reset below.
        [&] {
            const bool values = qx::ReadCountedItems(s, [&](TObjectsStream &) {
                auto data = std::make_unique<TURLListDataElement>(this);
                data->ID = ID;
                data->FColumnID = s.GetCurrentDataString();
                auto readValue = [&]() -> TURLListHistoryElement * {
                    if (!s.GetCurrentDataBool())
                        return nullptr;
                    auto *e = new TURLListHistoryElement(this);
                    e->ID = ID;
                    e->FColumnID = shared(s.GetCurrentDataString(), data->FColumnID);
                    e->FValue = s.GetCurrentDataInt64();
                    e->FDate = day(s.GetCurrentDataString());
                    return e;
                };
                data->FPrevElement = readValue();
                data->FNowElement = readValue();
                return data;
            }, [&](std::unique_ptr<TURLListDataElement> data) { FDataList->AddItem(data.release()); });
            if (!values)
                return;
            if (!s.ReadHeaderDataInfo())
                return;
            FIcon = qx::ReadSiteIcon(s);
            const bool texts = qx::ReadCountedItems(s, [&](TObjectsStream &) {
                auto text = std::make_unique<TURLListStringDataElement>();
                text->ID = ID;
                text->FColumnID = s.GetCurrentDataString();
                text->FValue = s.GetCurrentDataString();
                text->FDate = day(s.GetCurrentDataString());
                return text;
            }, [&](std::unique_ptr<TURLListStringDataElement> text) { FStringDataList.AddItem(text.release()); });
            if (!texts)
                return;
            if (!s.ReadHeaderDataInfo())
                return;
            if (s.Position() < s.Size())
                FHint = s.ReadAsPChar();
        }();
    } catch (const std::exception &) {
        // A damaged file keeps what was read before the damage.
    }
    // Reset even after a missing or damaged file, so destroying the site does not by itself
    // overwrite that file with the little that was read.
    FModified = false;
}

// An unmodified site gives true without touching a file. A failure at any step keeps FModified
// set, so the next call writes everything again.
bool TURLListElement::SaveData(QString *error)
{
    if (!FModified)
        return true;
    const QString folder = owner()->Folder() + QStringLiteral("mUl");
    QDir().mkpath(folder);
    bool ok = false;
    QString why;
    try {
        TObjectsStream s(GetBinFileName(), fmCreate);
        {
            // The lists must not change between a count and the items written after it. FLock is
            // released before Commit and before the index lock is taken.
            std::lock_guard guard(FLock);
            s.WriteHeaderDataInfo();
            s.WriteDataInt(FDataList->GetCount());
            auto writeValue = [&](const TURLListHistoryElement *e) {
                s.WriteDataBool(e != nullptr);
                if (e) {
                    s.WriteDataString(e->FColumnID);
                    s.WriteDataInt64(e->FValue);
                    s.WriteDataString(e->FDate);
                }
            };
            for (int32_t i = 0; i < FDataList->GetCount(); ++i) {
                const auto *d = ItemAt<TURLListDataElement>(*FDataList, i);
                s.WriteHeaderDataInfo();
                s.WriteDataString(d->FColumnID);
                writeValue(d->FPrevElement);
                writeValue(d->FNowElement);
                s.WriteHeaderDataInfo();
            }
            // LoadData reads the headers between the blocks back in the same places; adding or
            // dropping one here shifts everything it reads afterwards.
            s.WriteHeaderDataInfo();
            qx::WriteSiteIcon(s, FIcon);
            s.WriteHeaderDataInfo();
            s.WriteDataInt(FStringDataList.GetCount());
            for (int32_t i = 0; i < FStringDataList.GetCount(); ++i) {
                const auto *t = ItemAt<TURLListStringDataElement>(FStringDataList, i);
                s.WriteHeaderDataInfo();
                s.WriteDataString(t->FColumnID);
                s.WriteDataString(t->FValue);
                s.WriteDataString(t->FDate);
                s.WriteHeaderDataInfo();
            }
            s.WriteHeaderDataInfo();
            s.WriteAsPChar(FHint);
            s.WriteHeaderDataInfo();
        }
        ok = s.Commit();
        if (!ok)
            why = qx::FileNotSavedText(GetBinFileName(), s.ErrorString());
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    }
    // The site's own file first, the index that names it last: a program killed in between leaves a
    // file no index names yet, never a listed site without its file. Scan threads save sites while the
    // window reads and writes the same index: every use holds its lock.
    if (ok) {
        auto indexLock = owner()->LockIndex();
        TIniFile &index = owner()->IndexFile();
        index.WriteString(FSiteID, QStringLiteral("URL"), ID);
        // SaveSections takes the index lock again while it is held here, so LockIndex has to allow
        // the same thread to enter twice.
        ok = SaveSections(&why);
        // The ini file is rewritten only if a key changed, and not while AddURLs is adding: 1000
        // new sites then cost one index write at its end rather than 1000.
        if (ok && !owner()->IndexWriteDeferred() && index.Modified() && !index.UpdateFile(&why))
            ok = false;
    }
    if (ok)
        FModified = false;
    else if (error)
        *error = why;
    return ok;
}

// Adds the names to the section counters without taking old ones off first, so calling it twice
// for one site counts its sections twice.
void TURLListElement::LoadSections()
{
    FSections.clear();
    QString hex;
    {
        const auto indexLock = owner()->LockIndex();
        hex = owner()->IndexFile().ReadString(FSiteID, QStringLiteral("Sections"), QString());
    }
    FSections = qx::SectionsFromKeyText(hex);
    IncSections();
}

// Writes the ini file at once when sections changed. If that fails, the flag stays set and the
// next call tries again.
bool TURLListElement::SaveSections(QString *error)
{
    if (!FSectionsModified)
        return true;
    const auto indexLock = owner()->LockIndex();
    TIniFile &index = owner()->IndexFile();
    index.WriteString(FSiteID, QStringLiteral("Sections"), qx::SectionsKeyText(FSections));
    if (index.Modified() && !index.UpdateFile(error))
        return false;
    FSectionsModified = false;
    return true;
}

// Records one scanned number. A blank column or date gives null and stores nothing; both are
// trimmed first, so table and lists hold the same text.
TURLListDataElement *TURLListElement::AddNewParamValue(const QString &columnId, const QString &date, int64_t value)
{
    const QString column = columnId.trimmed(), day = date.trimmed();
    if (column.isEmpty() || day.isEmpty())
        return nullptr;
    auto *e = new TURLListHistoryElement(this);
    e->ID = ID;
    e->FColumnID = column;
    e->FValue = value;
    e->FDate = day;
    // The table comes first: if it throws, the new element is deleted, the exception goes on and
    // the lists stay as they were.
    try {
        TDBF table;
        openTable(table);
        table.Append();
        table.SetFieldData(kFieldDate, day);
        table.SetFieldData(kFieldValue, QString::number(value));
        table.SetFieldData(kFieldColumn, column);
        e->FRecNo = table.RecNo();
        table.Post();
        table.Close();
    } catch (...) {
        delete e;
        throw;
    }
    std::lock_guard guard(FLock);
    FHistoryList->AddItem(e);
    TURLListDataElement *data = paramDataLocked(column);
    if (data) {
        data->ChangeNowElement(CopyOf(e, this));
    } else {
        data = new TURLListDataElement(this);
        data->ID = ID;
        data->FColumnID = column;
        data->FNowElement = CopyOf(e, this);
        FDataList->AddItem(data);
    }
    FModified = true;
    return data;
}

// A text column keeps just its latest value: a second call for the same column overwrites text and
// date, and no row goes to the table.
TURLListStringDataElement *TURLListElement::AddNewStringParamValue(const QString &columnId, const QString &date,
                                                                   const QString &value)
{
    std::lock_guard guard(FLock);
    TURLListStringDataElement *t = nullptr;
    for (int32_t i = 0; i < FStringDataList.GetCount() && !t; ++i)
        if (ItemAt<TURLListStringDataElement>(FStringDataList, i)->FColumnID == columnId)
            t = ItemAt<TURLListStringDataElement>(FStringDataList, i);
    if (!t) {
        t = new TURLListStringDataElement;
        t->ID = ID;
        t->FColumnID = columnId;
        FStringDataList.AddItem(t);
    }
    t->FValue = value;
    t->FDate = date;
    FModified = true;
    return t;
}

// Fills an empty place and never replaces a value, so elements must come newest first: 30, 20, 10
// gives 30 now, 20 before, and the 10 is ignored. The list gets copies; the element passed in
// stays the caller's.
TURLListDataElement *TURLListElement::addParamDataTo(TElementsListx &list, TURLListHistoryElement *element)
{
    TURLListDataElement *data = findParamData(list, element->FColumnID);
    if (!data) {
        data = new TURLListDataElement(this);
        data->ID = ID;
        data->FColumnID = element->FColumnID;
        data->FNowElement = CopyOf(element, this);
        list.AddItem(data);
    } else if (!data->FNowElement) {
        data->FNowElement = CopyOf(element, this);
    } else if (!data->FPrevElement) {
        data->FPrevElement = CopyOf(element, this);
    }
    return data;
}

// Needs FLock held. Fullness is looked up beforehand, since afterwards a pair just completed and
// one that was full look alike; only a pair that took a value marks the site modified.
TURLListDataElement *TURLListElement::addParamDataLocked(TURLListHistoryElement *element)
{
    const TURLListDataElement *before = findParamData(*FDataList, element->FColumnID);
    const bool full = before && before->FNowElement && before->FPrevElement;
    TURLListDataElement *data = addParamDataTo(*FDataList, element);
    if (!full)
        FModified = true;
    return data;
}

TURLListDataElement *TURLListElement::AddParamData(TURLListHistoryElement *element)
{
    if (!element)
        return nullptr;
    std::lock_guard guard(FLock);
    return addParamDataLocked(element);
}

// Linear search by exact id; a blank id finds nothing, so an element without a column is never
// returned.
TURLListDataElement *TURLListElement::findParamData(const TElementsListx &list, const QString &columnId)
{
    if (columnId.trimmed().isEmpty())
        return nullptr;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (ItemAt<TURLListDataElement>(list, i)->FColumnID == columnId)
            return ItemAt<TURLListDataElement>(list, i);
    return nullptr;
}

TURLListDataElement *TURLListElement::paramDataLocked(const QString &columnId) const
{
    return findParamData(*FDataList, columnId);
}

// The lock ends with the call while the caller keeps the pointer: a later LoadData, LoadHistory or
// deletion of the column frees the element behind it.
TURLListDataElement *TURLListElement::GetParamData(const QString &columnId) const
{
    std::lock_guard guard(FLock);
    return paramDataLocked(columnId);
}

TURLListStringDataElement *TURLListElement::GetStrParamData(const QString &columnId) const
{
    std::lock_guard guard(FLock);
    for (int32_t i = 0; i < FStringDataList.GetCount(); ++i)
        if (ItemAt<TURLListStringDataElement>(FStringDataList, i)->FColumnID == columnId)
            return ItemAt<TURLListStringDataElement>(FStringDataList, i);
    return nullptr;
}

// Type 0 compares the date of the current number alone, not of the previous one or the history;
// type 1 compares that of the text; other types give false.
bool TURLListElement::CheckForDoubleDateAnaliz(const QString &columnId, const QString &date, int columnType) const
{
    std::lock_guard guard(FLock);
    if (columnType == 0) {
        const TURLListDataElement *d = paramDataLocked(columnId);
        return d && d->FNowElement && d->FNowElement->FDate == date;
    }
    if (columnType == 1) {
        for (int32_t i = 0; i < FStringDataList.GetCount(); ++i) {
            const auto *t = ItemAt<TURLListStringDataElement>(FStringDataList, i);
            if (t->FColumnID == columnId)
                return t->FDate == date;
        }
    }
    return false;
}

// The table is read without FLock, so other threads go on using the present values; Finish is
// given the lock for the short exchange at the end.
bool TURLListElement::LoadHistory(const THistoryProgress &progress)
{
    // Rebuilt aside, newest row first, and put in place only when the pass ran through: a stop keeps
    // the values and the history the site had.
    struct Rebuilt {
        std::unique_ptr<TElementsListx> history = std::make_unique<TElementsListx>();
        std::unique_ptr<TElementsListx> data = std::make_unique<TElementsListx>();
    };
    qx::HistoryRebuild<Rebuilt> pass;
    FStopLoad.store(false);
    TDBF table;
    openTable(table);
    TURLListHistoryElement *last = nullptr;
    const bool stopped = !qx::ReadHistoryTable(
        table, [this] { return FStopLoad.load(); },
        [&](int32_t rec) {
            int64_t value = 0;
            if (!ParseInt64(table.GetFieldData(kFieldValue), value))
                return false;
            auto *e = new TURLListHistoryElement(this);
            e->ID = ID;
            e->FColumnID = table.GetFieldData(kFieldColumn);
            e->FValue = value;
            e->FDate = table.GetFieldData(kFieldDate);
            e->FRecNo = rec;
            pass.Fresh().history->AddItem(e);
            // Rows arrive newest first, which is what addParamDataTo needs to make the last two
            // values of each column.
            addParamDataTo(*pass.Fresh().data, e);
            last = e;
            return true;
        },
        [&](int percent) {
            if (progress)
                progress(percent, last);
        });
    table.Close();
    FStopLoad.store(false);
    return pass.Finish(stopped, FLock, [this](Rebuilt &fresh) {
        // After the swaps the old lists sit in fresh. The site counts as modified because the .bin
        // file may hold other pairs than the rebuilt ones.
        FHistoryList.swap(fresh.history);
        FDataList.swap(fresh.data);
        FHistoryLoaded = true;
        FModified = true;
    });
}

// Works on the table first and then calls LoadHistory, because packing renumbers the records that
// the loaded rows point to through FRecNo.
void TURLListElement::PackHistory(const THistoryProgress &progress)
{
    // One row per date and column: the largest value (the first of equal ones). Rows whose value is no
    // number stay. A stop leaves the table as it was, so the rows loaded before still match it.
    FStopLoad.store(false);
    TDBF table;
    openTable(table);
    const qx::HistoryPack packed = qx::PackHistoryTable(
        table,
        [](const TDBF &t) -> std::optional<qx::HistoryRowRank> {
            int64_t value = 0;
            if (!ParseInt64(t.GetFieldData(kFieldValue), value))
                return std::nullopt;
            // The separator keeps different pairs from making one key: without it, "1" with "23"
            // and "12" with "3" would both be "123". Of rows under one key worth 5, 9 and 9, the
            // first 9 stays.
            return qx::HistoryRowRank{t.GetFieldData(kFieldDate) + QChar(1) + t.GetFieldData(kFieldColumn), value};
        },
        [this] { return FStopLoad.load(); },
        [&progress](int percent) {
            if (progress)
                progress(percent, nullptr);
        });
    table.Close();
    if (packed == qx::HistoryPack::Stopped) {
        FStopLoad.store(false);
        return;
    }
    if (LoadHistory(progress))
        return;
    // Stopped while reading the packed table back: the values stay, but the history rows loaded before
    // no longer match the table's record numbers, so they go and the next opener loads them again.
    std::lock_guard guard(FLock);
    FHistoryList->Clear();
    FHistoryLoaded = false;
}

// Removes one column's numbers from memory and table; texts are left to DeleteStringParamElement.
// The .bin file follows only with the next SaveData. An empty id does nothing.
void TURLListElement::DeleteHistoryElement(const QString &columnId)
{
    if (columnId.isEmpty())
        return;
    {
        std::lock_guard guard(FLock);
        for (int32_t i = FDataList->GetCount() - 1; i >= 0; --i)
            if (ItemAt<TURLListDataElement>(*FDataList, i)->FColumnID == columnId) {
                FDataList->DeleteItem(i, false);
                FModified = true;
                break;
            }
        RemoveWhere<TURLListHistoryElement>(*FHistoryList,
                                            [&](const TURLListHistoryElement *e) { return e->FColumnID == columnId; });
    }
    TDBF table;
    openTable(table);
    if (!table.IsEmpty()) {
        // Records count from 1. Marking does not move them, so the loop can run upward; PackTable
        // then drops the marked rows in one go.
        for (int32_t rec = 1; rec <= table.RecordCount(); ++rec) {
            table.GoToRecord(rec);
            if (table.GetFieldData(kFieldColumn) == columnId)
                table.SetDeleteStatus(true);
        }
        table.PackTable();
        table.Post();
    }
    table.Close();
}

// The record number alone is not enough: column, date and number are compared too. An empty table
// gives 0, and the loaded lists are not changed here.
int64_t TURLListElement::DeleteHistoryItemElement(int64_t recNo, const QString &columnId, const QString &date,
                                                  int64_t value)
{
    TDBF table;
    openTable(table);
    const int32_t deleted = table.IsEmpty() ? 0 : qx::DeleteHistoryRow(table, recNo, [&](const TDBF &t) {
        int64_t stored = 0;
        return t.GetFieldData(kFieldColumn) == columnId && t.GetFieldData(kFieldDate) == date &&
               ParseInt64(t.GetFieldData(kFieldValue), stored) && stored == value;
    });
    table.Close();
    return deleted;
}

void TURLListElement::DeleteStringParamElement(const QString &columnId)
{
    std::lock_guard guard(FLock);
    for (int32_t i = FStringDataList.GetCount() - 1; i >= 0; --i)
        if (ItemAt<TURLListStringDataElement>(FStringDataList, i)->FColumnID == columnId) {
            FStringDataList.DeleteItem(i, false);
            FModified = true;
            return;
        }
}

// Frees the numbers and history but keeps texts, icon and hint. Clearing FHistoryLoaded tells that
// the rows have to be read again.
void TURLListElement::ClearElementMemory()
{
    std::lock_guard guard(FLock);
    FHistoryList->Clear();
    FDataList->Clear();
    FHistoryLoaded = false;
}

// Removes the site's files, but its index section only in memory: the caller has to write the ini
// file, as DeleteURLs does once for all its sites.
void TURLListElement::DeleteData()
{
    {
        std::lock_guard guard(FLock);
        clearValuesLocked();
    }
    // With both flags down, the destructor does not write the deleted files again.
    FModified = false;
    FSectionsModified = false;
    if (!qx::IsListItemId(FSiteID))
        return;
    QFile::remove(GetDbFileName());
    QFile::remove(GetBinFileName());
    const auto indexLock = owner()->LockIndex();
    owner()->IndexFile().EraseSection(FSiteID);
}

bool TURLListElement::CheckForSection(const QString &name) const
{
    for (const QString &s : FSections)
        if (!s.isEmpty() && s == name)
            return true;
    return false;
}

void TURLListElement::DecIncList(const QStringList &list, bool decrement)
{
    qx::SiteSectionCounters *counters = owner() ? owner()->SectionsCounters() : nullptr;
    if (!counters)
        return;
    for (const QString &name : list) {
        if (name.isEmpty())
            continue;
        if (decrement)
            counters->DecSectionCount(name, false);
        else
            counters->IncSectionCount(name, false);
    }
}

void TURLListElement::IncSections()
{
    DecIncList(FSections, false);
}

// Old names are counted down before the new ones are counted up, so a name in both lists ends
// where it was: from A, B to B, C only A and C change.
void TURLListElement::SetNewSectionList(const QStringList &list)
{
    if (&list == &FSections)
        return;
    DecIncList(FSections, true);
    FSections = list;
    IncSections();
    FSectionsModified = true;
    {
        // A site the index does not name yet gets its sections with its first save, after its file.
        const auto indexLock = owner()->LockIndex();
        if (!owner()->IndexFile().SectionExists(FSiteID))
            return;
    }
    QString error;
    if (!SaveSections(&error))
        qWarning("sections of site %s not saved: %s", qPrintable(FSiteID), qPrintable(error));
}

// Section counters are not touched here, unlike in SetNewSectionList. Only the first entry of that
// name is removed.
void TURLListElement::DeleteSectionItem(const QString &name)
{
    if (name.isEmpty())
        return;
    const qsizetype i = FSections.indexOf(name);
    if (i >= 0)
        FSections.removeAt(i);
    FSectionsModified = true;
    QString error;
    if (!SaveSections(&error))
        qWarning("sections of site %s not saved: %s", qPrintable(FSiteID), qPrintable(error));
}

void TURLListElement::RenameSectionItem(const QString &oldName, const QString &newName)
{
    if (oldName == newName)
        return;
    const qsizetype i = FSections.indexOf(oldName);
    if (i >= 0)
        FSections[i] = newName;
    FSectionsModified = true;
    QString error;
    if (!SaveSections(&error))
        qWarning("sections of site %s not saved: %s", qPrintable(FSiteID), qPrintable(error));
}

void TURLListElement::SetFHint(const QString &note)
{
    if (FHint != note) {
        FHint = note;
        FModified = true;
    }
}

void TURLListElement::SetIcon(const QByteArray &icoBytes)
{
    if (FIcon != icoBytes) {
        FIcon = icoBytes;
        FModified = true;
    }
}

// --- TURLListElements -----------------------------------------------------------------------------------

TURLListElements::TURLListElements(const QString &folder, const QString &langSuffix,
                                   qx::SiteSectionCounters *sections)
    : FFolder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')),
      FIndexFile(std::make_unique<TIniFile>(FFolder + QStringLiteral("mUlList%1.ini").arg(langSuffix))),
      FSections(sections)
{
    QDir().mkpath(FFolder);
}

TURLListElements::~TURLListElements()
{
    Clear(); // each site saves itself while the index file is still here
}

// Turns an ED into null and a reason; other exceptions pass on. The new site still needs its
// SaveData.
TURLListElement *TURLListElements::AddNewURL(const QString &url, QString *error)
{
    try {
        return AddURL(url, QString(), true);
    } catch (const ED &e) {
        // Its table could not be made (a full disk): nothing was added.
        if (error)
            *error = e.Message();
        return nullptr;
    }
}

// If the constructor throws, nothing has been added or counted. With reindex false, a caller
// adding many sites calls UpdateIndex once itself.
TURLListElement *TURLListElements::AddURL(const QString &url, const QString &siteId, bool reindex)
{
    auto *site = new TURLListElement(this, siteId);
    site->ID = url;
    site->SetModified(true); // a new site is written by the caller's SaveData; LoadData clears this
    AddItem(site);
    if (FSections)
        FSections->IncSectionCount(QString(), true);
    if (reindex)
        UpdateIndex();
    return site;
}

// Each site's own file is saved inside the loop. The first failure ends it, yet the sites saved
// before are still indexed below; the failed one stays in the list, and in added, still modified.
bool TURLListElements::AddURLs(const QStringList &hosts, QList<TURLListElement *> *added, QStringList *skipped,
                               QString *error)
{
    QSet<QString> known;
    known.reserve(GetCount() + hosts.size());
    // Lower-cased names in a set replace a search of the whole list per host, and catch repeats
    // within hosts too: of "Example.com" and "example.com" the second goes to skipped.
    for (int32_t i = 0; i < GetCount(); ++i)
        known.insert(GetURL(i)->ID.toLower());
    // Clears the flag on every way out, as AddURL can throw; left set, later SaveData calls would
    // no longer write the index.
    struct Deferred {
        bool &flag;
        ~Deferred() { flag = false; }
    } deferred{FDeferIndexWrite};
    FDeferIndexWrite = true;
    bool ok = true;
    QString why;
    for (const QString &host : hosts) {
        const QString key = host.toLower();
        if (known.contains(key)) {
            if (skipped)
                *skipped << host;
            continue;
        }
        known.insert(key);
        TURLListElement *site = AddURL(host, QString(), false);
        if (added)
            *added << site;
        if (!site->SaveData(&why)) {
            ok = false;
            break;
        }
    }
    UpdateIndex();
    FDeferIndexWrite = false;
    QString indexError;
    if (!SaveIndex(&indexError) && ok) {
        ok = false;
        why = indexError;
    }
    if (!ok && error)
        *error = why;
    return ok;
}

TURLListElement *TURLListElements::GetURL(int32_t index) const
{
    return static_cast<TURLListElement *>(GetItem(index));
}

TURLListElement *TURLListElements::GetURL_2(const QString &url, int32_t exceptIndex) const
{
    const QString wanted = url.toLower();
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (exceptIndex >= 0 && i == exceptIndex)
            continue;
        if (GetURL(i)->ID.toLower() == wanted)
            return GetURL(i);
    }
    return nullptr;
}

bool TURLListElements::DeleteURL(int32_t index, QString *error)
{
    TURLListElement *site = GetURL(index);
    return !site || DeleteURLs({site}, error);
}

// Three steps: data and counters of each chosen site, one index write, then the objects. Pointers
// not in this list are ignored. The sites leave the list even if the index write failed and false
// is returned.
bool TURLListElements::DeleteURLs(const QList<TURLListElement *> &sites, QString *error)
{
    const QSet<TURLListElement *> wanted(sites.cbegin(), sites.cend());
    std::vector<int32_t> indexes;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (wanted.contains(GetURL(i)))
            indexes.push_back(i);
    if (indexes.empty())
        return true;
    for (int32_t index : indexes) {
        TURLListElement *site = GetURL(index);
        site->SetModified(false);
        const QStringList sections = site->Sections();
        site->DeleteData();
        if (FSections) {
            FSections->DecSectionCount(QString(), true);
            site->DecIncList(sections, true);
        }
    }
    const bool saved = SaveIndex(error);
    // Highest index first: with 2 and 5, removing 2 first would turn 5 into 4 and the wrong site
    // would go.
    for (auto index = indexes.rbegin(); index != indexes.rend(); ++index)
        DeleteItem(*index, true);
    return saved;
}

// flags is a bit set: 1 for numbers with their history, 2 for texts, 3 for both. A site that
// cannot be saved adds "URL: reason" to the answer and the loop goes on.
QStringList TURLListElements::DeleteHistory(const QString &columnId, int flags)
{
    QStringList failures;
    if (flags == 0)
        return failures;
    for (int32_t i = 0; i < GetCount(); ++i) {
        TURLListElement *site = GetURL(i);
        if (flags & 1)
            site->DeleteHistoryElement(columnId);
        if (flags & 2)
            site->DeleteStringParamElement(columnId);
        QString error;
        if (!site->SaveData(&error))
            failures << site->ID + QStringLiteral(": ") + error;
    }
    return failures;
}

void TURLListElements::DeleteSection(const QString &name)
{
    for (int32_t i = 0; i < GetCount(); ++i)
        GetURL(i)->DeleteSectionItem(name);
}

void TURLListElements::RenameSection(const QString &oldName, const QString &newName)
{
    if (oldName == newName)
        return;
    for (int32_t i = 0; i < GetCount(); ++i)
        GetURL(i)->RenameSectionItem(oldName, newName);
}

// Takes the index lock because scan threads may be changing keys; the sites' own files are not
// written here.
bool TURLListElements::SaveIndex(QString *error)
{
    const auto indexLock = LockIndex();
    return FIndexFile->UpdateFile(error);
}
