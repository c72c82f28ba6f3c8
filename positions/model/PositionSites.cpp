/*
 * Keeps the watched sites with their queries, their column values and the history of position
 * checks, and moves them between memory and disk. A site lives in three places: a binary file in
 * mUl/ (values, icon, queries), a table in mDb/ with one row per check, and a section of the
 * shared ini (host, section names). AddNewEngineData writes its row at once; other changes wait
 * behind Modified until SaveData writes the site file and then the ini. m_checks owns the checks,
 * while History and Datas only point to them. Nested calls take the site's lock and IniLock again,
 * so both must be recursive.
 */
#include "PositionSites.h"

#include <QSet>

#include <QDebug>

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/TextCodec.h"
#include "foundation/formats/Md5.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/sitelist/HistoryTable.h"
#include "foundation/sitelist/SiteListFiles.h"
#include "foundation/threads/KeepAnswering.h"
#include "shell/sections/SiteSections.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QUrl>
#include <limits>
#include <optional>

namespace {

// These are the 1-based field numbers of the history table, in the order of the AddFieldDefs calls
// in CreateBase: pDate is 1, posValue is 2, and so on up to cValue, which is 8. A field moved in
// one place but not in the other would be read and written under the wrong number.
enum HistoryField { fDate = 1, fPos, fPage, fRegion, fColumn, fQuery, fRegionCode, fCount };
// This counts characters, while the query field is 250 bytes wide, so text outside ASCII also
// needs the byte cut in StoredQuery.
constexpr int kQueryChars = 249;
// Past this many deleted queries, their graph files are found in one listing of the folder.
constexpr qsizetype kGraphsTriedOneByOne = 64;

// Blanks around the number are dropped, as dBASE pads its character fields with them. On failure
// the value becomes 0 and the result is false: " 12 " gives 12, while an empty text and "12a"
// fail.
bool parseInt64(const QString &text, int64_t &value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

// Opens the site's table for one operation (creating it when missing) and closes it again.
class TableUse {
public:
    // InitializeBase throws ED when the file is missing and cannot be made, so the code after a
    // TableUse can count on a table. Table is one object per site, so the methods here that make a
    // TableUse do it with the site's lock held.
    explicit TableUse(TPositionURLListElement &site) : m_table(site.Table)
    {
        site.InitializeBase();
        if (!m_table.Active())
            m_table.Open();
    }
    // Closes the table even when it was open before this object was made, so two uses must not be
    // nested. PackHistory therefore ends its own block before it calls LoadHistory, which opens
    // the table again.
    ~TableUse() { m_table.Close(); }
    TableUse(const TableUse &) = delete;
    TableUse &operator=(const TableUse &) = delete;

private:
    TDBF &m_table;
};

// The order of these values is the file format, and readCheck must take them in the same order.
// Site, Text and RecNo are not written: newCheck sets the first two again, and the record number
// has a meaning only together with the table.
template <class Stream>
void writeCheck(Stream &s, const TPositionURLListHistoryElement &c)
{
    s.WriteData(c.ColumnId);
    s.WriteDataInt64(c.Position);
    s.WriteDataInt64(c.Page);
    s.WriteData(c.RegionName);
    s.WriteData(c.RegionCode);
    s.WriteData(c.Query);
    s.WriteData(c.Date);
    s.WriteDataInt64(c.CountAll);
}

// Expects a check made by newCheck, which has already set Site and Text. Values come from the
// stream one after another, so a swapped line would shift the meaning of the fields without any
// error from here.
void readCheck(TObjectsStream &s, TPositionURLListHistoryElement &c)
{
    c.ColumnId = s.GetCurrentDataString();
    c.Position = s.GetCurrentDataInt64();
    c.Page = s.GetCurrentDataInt64();
    c.RegionName = s.GetCurrentDataString();
    c.RegionCode = s.GetCurrentDataString();
    c.Query = s.GetCurrentDataString();
    c.Date = s.GetCurrentDataString();
    c.CountAll = s.GetCurrentDataInt64();
}

} // namespace

// Shifts the pair of checks by one: with Previous A and Current B, a new check C gives Previous B
// and Current C. A is only let go, not freed, because the site's m_checks still owns it.
void TPositionURLListDataElement::ChangeNowElement(TPositionURLListHistoryElement *check)
{
    if (!check)
        return;
    Previous = Current;
    Current = check;
}

// --- queries -----------------------------------------------------------------------------------------

TPositionQueryRegionElement *TPositionQueryElement::AddRegion(const QString &columnId, const QString &regionName,
                                                              int32_t depth, const QString &regionCode)
{
    std::lock_guard lock(Site->Lock());
    for (int32_t i = 0; i < Regions.GetCount(); ++i) {
        auto *r = RegionAt(i);
        // A column may have several settings as long as their region codes differ. The code is
        // compared without case, so "US" and "us" for one column are the same setting and the
        // second call returns null without adding anything.
        if (r->ColumnId == columnId && r->RegionCode.compare(regionCode, Qt::CaseInsensitive) == 0)
            return nullptr;
    }
    auto *r = new TPositionQueryRegionElement;
    r->Owner = &Regions;
    r->Text = regionName;
    r->ColumnId = columnId;
    r->RegionCode = regionCode;
    r->Depth = depth;
    Regions.AddItem(r);
    r->Index = Regions.GetCount() - 1;
    Site->Modified = true;
    return r;
}

// Changes the first setting of the column in place and adds none when the column has none.
// Modified is set only for a real difference, so applying the same settings again does not cause
// another write of the site file.
void TPositionQueryElement::SetNewRegionData(const QString &columnId, const QString &regionName, int32_t depth,
                                             const QString &regionCode)
{
    std::lock_guard lock(Site->Lock());
    TPositionQueryRegionElement *r = GetQueryData(columnId);
    if (!r)
        return;
    if (r->Text != regionName || r->Depth != depth || r->RegionCode != regionCode) {
        r->Text = regionName;
        r->Depth = depth;
        r->RegionCode = regionCode;
        Site->Modified = true;
    }
}

// Returns the first setting in list order, which matters when AddRegion has put several region
// codes under one column. It takes no lock itself; SetNewRegionData calls it with the site's lock
// held.
TPositionQueryRegionElement *TPositionQueryElement::GetQueryData(const QString &columnId) const
{
    for (int32_t i = 0; i < Regions.GetCount(); ++i)
        if (RegionAt(i)->ColumnId == columnId)
            return RegionAt(i);
    return nullptr;
}

QString TPositionQueryElement::GetEncodeQueryName() const
{
    // Percent-encoded UTF-8 outside the unreserved set, so "&", "#", "+", "=", "?" and ";" stay part of
    // the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(Text.toLower()));
}

QString TPositionQueryElement::GetEncodeQueryNameXML() const
{
    // Lower case comes first, so the entities made afterwards are not touched. toHtmlEscaped
    // replaces the ampersand, the angle brackets and the double quote but leaves the apostrophe,
    // so an attribute holding this text needs double quotes around it.
    return Text.toLower().toHtmlEscaped();
}

// Host and query text together make the name, so one query under two sites has two files. It also
// means that changing either text points to another file and leaves the old one behind.
QString TPositionQueryElement::GetFileNamed() const
{
    return Site->Sites()->Folder() + QStringLiteral("mUl/") + MD5(Site->Text + Text).toUpper() +
           QStringLiteral(".qur");
}

void TPositionQueryElement::DeleteGraphFile() const
{
    QFile::remove(GetFileNamed());
}

void TPositionQueryElement::ReadGraphData(const QString &columnId, qx::PositionGraphLine &line) const
{
    // The reset supplies the fallback for each key below, so a missing file, section or key yields
    // the default and not what the caller's line held before. The file has one section per column
    // id.
    line = qx::PositionGraphLine{};
    if (!QFile::exists(GetFileNamed()))
        return;
    TMemIniFile ini(GetFileNamed());
    line.lineColor = ini.ReadInteger(columnId, QStringLiteral("LineColor"), line.lineColor);
    line.textColor = ini.ReadInteger(columnId, QStringLiteral("TextColor"), line.textColor);
    line.width = ini.ReadInteger(columnId, QStringLiteral("Width"), line.width);
    line.checked = ini.ReadBool(columnId, QStringLiteral("Checked"), line.checked);
    line.visible = ini.ReadBool(columnId, QStringLiteral("Visible"), line.visible);
}

bool TPositionQueryElement::WriteGraphData(const QString &columnId, const qx::PositionGraphLine &line,
                                           QString *error) const
{
    QDir().mkpath(Site->Sites()->Folder() + QStringLiteral("mUl"));
    // The ini object starts from the file's present contents, so the sections of the other columns
    // are written back together with this one.
    TMemIniFile ini(GetFileNamed());
    ini.WriteInteger(columnId, QStringLiteral("LineColor"), line.lineColor);
    ini.WriteInteger(columnId, QStringLiteral("TextColor"), line.textColor);
    ini.WriteInteger(columnId, QStringLiteral("Width"), line.width);
    ini.WriteBool(columnId, QStringLiteral("Checked"), line.checked);
    ini.WriteBool(columnId, QStringLiteral("Visible"), line.visible);
    return ini.UpdateFile(error);
}

void TPositionQueryElement::DeleteParamData(const QString &columnId)
{
    std::lock_guard lock(Site->Lock());
    // Runs from the end, because deleting an item moves the later ones down and a forward loop
    // would skip the neighbour of each deleted item.
    for (int32_t i = Regions.GetCount() - 1; i >= 0; --i)
        if (RegionAt(i)->ColumnId == columnId)
            Regions.DeleteItem(i, true);
    // Without this test, a query that never had graph settings would get a file just for erasing a
    // section from it.
    if (QFile::exists(GetFileNamed())) {
        TMemIniFile ini(GetFileNamed());
        ini.EraseSection(columnId);
        (void)ini.UpdateFile();
    }
    Site->Modified = true;
}

// --- sites -------------------------------------------------------------------------------------------

TPositionURLListElement::TPositionURLListElement(TPositionURLListElements *owner, const QString &host,
                                                 const QString &id)
    : TElementItemList(owner), Text(host)
{
    // The id must be set before the next line, since GetDbFileName builds the table's name from it
    // and from the owner's folder.
    ID = id;
    Table.SetTableName(GetDbFileName());
}

// A failed save can only be logged, as a destructor has no caller to report to. Saving has to come
// before ClearElementMemory, otherwise an emptied site would replace the stored one. SaveData does
// nothing while Modified is false, and DeleteURL uses this to drop a site without writing it back.
TPositionURLListElement::~TPositionURLListElement()
{
    QString error;
    if (!SaveData(&error))
        qWarning().noquote() << error;
    CloseDb();
    ClearElementMemory();
}

// The cast is unchecked: a site must be made with a TPositionURLListElements as its owner. Without
// an owner the result is null, which is why SaveData tests Owner before it asks for any path.
TPositionURLListElements *TPositionURLListElement::Sites() const
{
    return static_cast<TPositionURLListElements *>(Owner);
}

QString TPositionURLListElement::GetDbFileName() const
{
    return Sites()->Folder() + QStringLiteral("mDb/") + ID + QStringLiteral(".db");
}

QString TPositionURLListElement::GetSiteFileName() const
{
    return Sites()->Folder() + QStringLiteral("mUl/") + ID + QStringLiteral(".bin");
}

// Turns the error text of CreateBase into an ED exception, for callers such as TableUse that have
// no other way to report a failure.
void TPositionURLListElement::InitializeBase()
{
    QString error;
    if (!CreateBase(&error))
        throw ED(error);
}

// An existing file is taken as it is, without a look at its fields; only a missing one is made.
// The error text is optional, and it is set on both ways to fail: the folder and the table itself.
bool TPositionURLListElement::CreateBase(QString *error)
{
    if (QFile::exists(GetDbFileName()))
        return true;
    QString why;
    if (!qx::MakeFolders(Sites()->Folder() + QStringLiteral("mDb"), &why)) {
        if (error)
            *error = qx::FileNotSavedText(GetDbFileName(), why);
        return false;
    }
    TDBF db;
    db.SetTableName(GetDbFileName());
    // Positions, pages and counts are kept as text and parsed again by LoadHistory. The widths of
    // regValue, pColumn, qValue and rcodeValue (250, 60, 250, 150) are the limits AddNewEngineData
    // cuts its texts to, so change them together.
    db.AddFieldDefs(QStringLiteral("pDate"), dbfCharacter, 15, 0);
    db.AddFieldDefs(QStringLiteral("posValue"), dbfCharacter, 65, 0);
    db.AddFieldDefs(QStringLiteral("pageValue"), dbfCharacter, 65, 0);
    db.AddFieldDefs(QStringLiteral("regValue"), dbfCharacter, 250, 0);
    db.AddFieldDefs(QStringLiteral("pColumn"), dbfCharacter, 60, 0);
    db.AddFieldDefs(QStringLiteral("qValue"), dbfCharacter, 250, 0);
    db.AddFieldDefs(QStringLiteral("rcodeValue"), dbfCharacter, 150, 0);
    db.AddFieldDefs(QStringLiteral("cValue"), dbfCharacter, 65, 0);
    if (db.CreateTable(&why))
        return true;
    if (error)
        *error = qx::FileNotSavedText(GetDbFileName(), why);
    return false;
}

void TPositionURLListElement::CloseDb()
{
    if (Table.Active())
        Table.Close();
}

// Gives the query in the form its table row holds. The cut by characters is not enough, because
// the field counts bytes: 249 Cyrillic letters take 498 bytes in UTF-8, so only the first 125
// letters fit into 250 bytes. Rows are matched by this same form.
QString TPositionURLListElement::StoredQuery(const QString &query)
{
    const QByteArray utf8 = query.left(kQueryChars).toUtf8();
    return QString::fromUtf8(utf8.left(qx::Utf8PrefixLength(utf8, 250)));
}

// Accepts a stored text cut by bytes as well as one cut by characters only. For a short ASCII
// query both forms equal the query itself, so the two tests differ only for long or non-ASCII
// texts.
bool TPositionURLListElement::queryMatches(const QString &stored, const QString &query) const
{
    return stored == StoredQuery(query) || stored == query.left(kQueryChars);
}

TPositionURLListHistoryElement *TPositionURLListElement::newCheck() { return newCheck(m_checks); }

// The container owns the check and the caller gets a plain pointer. The pointer stays valid while
// the container grows, because each check is a separate allocation. LoadHistory passes a container
// of its own, so the checks it builds stay apart from the site's until it finishes.
TPositionURLListHistoryElement *TPositionURLListElement::newCheck(Checks &checks)
{
    checks.push_back(std::make_unique<TPositionURLListHistoryElement>());
    TPositionURLListHistoryElement *c = checks.back().get();
    c->Site = this;
    c->Text = Text;
    return c;
}

void TPositionURLListElement::SetModified()
{
    std::lock_guard lock(m_lock);
    Modified = true;
}

TPositionQueryElement *TPositionURLListElement::GetQuery(const QString &text) const
{
    for (const auto &q : Queries)
        if (q->Text == text)
            return q.get();
    return nullptr;
}

TPositionQueryElement *TPositionURLListElement::AddNewQuery(const QString &text)
{
    std::lock_guard lock(m_lock);
    // The comparison in GetQuery is exact, including case. A null result means that the query was
    // already there and nothing changed.
    return GetQuery(text) ? nullptr : appendQuery(text);
}

std::vector<TPositionQueryElement *> TPositionURLListElement::AddNewQueries(const QStringList &texts)
{
    std::lock_guard lock(m_lock);
    // The set replaces a search through all queries for each new text, and it also catches repeats
    // within the texts: with "a" present, adding "a", "b", "b" appends a single "b". The result
    // holds just the queries that were really added.
    QSet<QString> known;
    known.reserve(qsizetype(Queries.size()) + texts.size());
    for (const auto &q : Queries)
        known.insert(q->Text);
    std::vector<TPositionQueryElement *> added;
    for (const QString &text : texts)
        if (!known.contains(text)) {
            known.insert(text);
            added.push_back(appendQuery(text));
        }
    return added;
}

// Does not look for duplicates and takes no lock: both callers have done the one and hold the
// other. Index is the place in Queries, which DeleteQueries has to restore after it removes some.
TPositionQueryElement *TPositionURLListElement::appendQuery(const QString &text)
{
    Queries.push_back(std::make_unique<TPositionQueryElement>(this));
    TPositionQueryElement *q = Queries.back().get();
    q->Text = text;
    q->Index = int32_t(Queries.size()) - 1;
    Modified = true;
    return q;
}

// The match function gets no argument; it reads the fields of the record that GoToRecord has just
// made current. Rows are only flagged inside the loop, so the record numbers (from 1) do not shift
// under it, and a single PackTable at the end removes them together. Called under the site's lock.
void TPositionURLListElement::markRowsDeleted(const std::function<bool()> &match)
{
    TableUse use(*this);
    if (Table.IsEmpty())
        return;
    bool any = false;
    for (int32_t row = 1; row <= Table.RecordCount(); ++row) {
        Table.GoToRecord(row);
        if (!Table.GetDeleteStatus() && match()) {
            Table.SetDeleteStatus(true);
            any = true;
        }
    }
    if (any)
        Table.PackTable();
}

void TPositionURLListElement::DeleteQuery(int32_t index) { DeleteQueries({index}); }

void TPositionURLListElement::DeleteQueries(const QList<int32_t> &indexes)
{
    std::lock_guard lock(m_lock);
    QSet<QString> texts;
    std::vector<bool> gone(Queries.size(), false);
    for (int32_t index : indexes) {
        // Indexes out of range or given twice are ignored, so the caller need not clean its list.
        if (index < 0 || index >= int32_t(Queries.size()) || gone[size_t(index)])
            continue;
        gone[size_t(index)] = true;
        texts.insert(Queries[size_t(index)]->Text);
    }
    if (texts.isEmpty())
        return;
    std::erase_if(Datas, [&](const auto &d) {
        return d->DataKind == TPositionURLListDataElement::kEngine && texts.contains(d->Query);
    });
    // This removes only the pointers. The checks themselves remain in m_checks until the site's
    // memory is cleared or its history is rebuilt.
    History.removeIf([&](TPositionURLListHistoryElement *c) { return texts.contains(c->Query); });
    // Many queries going: their graph files are looked up in one listing of the folder, not tried one
    // by one.
    QSet<QString> graphs;
    const bool listed = texts.size() > kGraphsTriedOneByOne;
    if (listed) {
        const QString folder = Sites()->Folder() + QStringLiteral("mUl/");
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.qur")}, QDir::Files))
            graphs.insert(folder + name);
    }
    // The counter follows the elements as erase_if visits them in order, and it is captured by
    // reference so that copies of the predicate share it. With queries A, B, C and indexes 0 and
    // 2, the flags are true, false, true; B stays and gets Index 0 below.
    size_t at = 0;
    std::erase_if(Queries, [&](const auto &q) {
        if (!gone[at++])
            return false;
        // A folder without graph files spares working out each name.
        if (!listed || (!graphs.isEmpty() && graphs.contains(q->GetFileNamed())))
            q->DeleteGraphFile();
        return true;
    });
    for (size_t i = 0; i < Queries.size(); ++i)
        Queries[i]->Index = int32_t(i);
    Modified = true;
    // The queries as the history table keeps them, worked out once the table has a row to match.
    QSet<QString> stored;
    // The set is filled on the first call, so a table without rows costs no encoding. Both stored
    // forms go in, the same two that queryMatches accepts, because rows may hold either.
    markRowsDeleted([&] {
        if (stored.isEmpty())
            for (const QString &query : std::as_const(texts)) {
                stored.insert(StoredQuery(query));
                stored.insert(query.left(kQueryChars));
            }
        return stored.contains(Table.GetFieldData(fQuery));
    });
}

// Removes a column from this site: its settings and graph sections in each query, its values, and
// for an engine column its checks and table rows. DeleteParamData takes the site's lock again
// while it is held here.
void TPositionURLListElement::DeleteHistoryElement(const QString &columnId)
{
    std::lock_guard lock(m_lock);
    for (const auto &q : Queries)
        q->DeleteParamData(columnId);
    bool engine = false;
    std::erase_if(Datas, [&](const auto &d) {
        if (d->ColumnId != columnId)
            return false;
        engine = engine || d->DataKind == TPositionURLListDataElement::kEngine;
        return true;
    });
    Modified = true;
    // Number and text columns have no rows in the history table, so the table is not opened for
    // them.
    if (!engine)
        return;
    History.removeIf([&](TPositionURLListHistoryElement *c) { return c->ColumnId == columnId; });
    markRowsDeleted([&] { return Table.GetFieldData(fColumn) == columnId; });
}

// The site's value of a number or text column, made on first use. Called under the site's lock.
TPositionURLListDataElement *TPositionURLListElement::columnData(const QString &columnId, uint8_t kind)
{
    if (TPositionURLListDataElement *d = GetData(columnId, {kind}, QString()))
        return d;
    Datas.push_back(std::make_unique<TPositionURLListDataElement>());
    TPositionURLListDataElement *d = Datas.back().get();
    d->Site = this;
    d->Text = Text;
    d->ColumnId = columnId;
    d->DataKind = kind;
    return d;
}

// A number column holds one value per site: a new one overwrites the old value and its date, and
// no history is kept. AddStringData does the same for text columns.
void TPositionURLListElement::AddIntData(const QString &columnId, const QString &date, int64_t value)
{
    std::lock_guard lock(m_lock);
    TPositionURLListDataElement *d = columnData(columnId, TPositionURLListDataElement::kNumber);
    d->IntValue = value;
    d->Date = date;
    Modified = true;
}

void TPositionURLListElement::AddStringData(const QString &columnId, const QString &value, const QString &date)
{
    std::lock_guard lock(m_lock);
    TPositionURLListDataElement *d = columnData(columnId, TPositionURLListDataElement::kText);
    d->StringValue = value;
    d->Date = date;
    Modified = true;
}

// Records a finished check in memory and in the table, then makes it the Current one of its column
// and query. Without a setting, the region name and code stay empty. Of the values changed here,
// those in Datas reach the disk only with the next SaveData.
TPositionURLListDataElement *TPositionURLListElement::AddNewEngineData(const QString &columnId, const QString &query,
                                                                       TPositionQueryRegionElement *setting,
                                                                       int64_t position, int64_t page,
                                                                       int64_t countAll, const QString &date)
{
    std::lock_guard lock(m_lock);
    TPositionURLListHistoryElement *c = newCheck();
    c->ColumnId = columnId;
    c->Position = position;
    c->Page = page;
    c->CountAll = countAll;
    c->Date = date;
    c->RegionName = setting ? setting->Text : QString();
    c->RegionCode = setting ? setting->RegionCode : QString();
    c->Query = query;
    History.prepend(c); // the list is newest first
    {
        TableUse use(*this);
        Table.Append();
        Table.SetFieldData(fDate, date);
        Table.SetFieldData(fPos, QString::number(position));
        Table.SetFieldData(fPage, QString::number(page));
        // The texts are cut to the field widths for the row only; the check in memory keeps them
        // whole.
        Table.SetFieldData(fRegion, c->RegionName.left(250));
        Table.SetFieldData(fColumn, columnId.left(60));
        Table.SetFieldData(fQuery, StoredQuery(query));
        Table.SetFieldData(fRegionCode, c->RegionCode.left(150));
        Table.SetFieldData(fCount, QString::number(countAll));
        Table.Post();
        // Taken after Post, when the row is in the table. The number links the check to its row,
        // so that DeleteHistoryItemElement can be told where to look.
        c->RecNo = Table.RecNo();
    }
    // An existing series moves its Current check to Previous through ChangeNowElement; a new
    // series starts with Current only, and Previous stays null until the second check.
    TPositionURLListDataElement *d = GetData(columnId, {TPositionURLListDataElement::kEngine}, query);
    if (d) {
        d->ChangeNowElement(c);
        d->Date = date;
    } else {
        Datas.push_back(std::make_unique<TPositionURLListDataElement>());
        d = Datas.back().get();
        d->Site = this;
        d->Text = Text;
        d->ColumnId = columnId;
        d->DataKind = TPositionURLListDataElement::kEngine;
        d->Current = c;
        d->Date = date;
        d->Query = query;
    }
    Modified = true;
    return d;
}

void TPositionURLListElement::AddParamData(TPositionURLListHistoryElement *check)
{
    std::lock_guard lock(m_lock);
    addEngineData(Datas, check);
    Modified = true;
}

// Relies on the order of the calls: the first check of a series becomes Current, the second
// Previous, and later ones change nothing. LoadHistory feeds the newest row first, so positions 3,
// 5, 9 from newest to oldest give Current 3 and Previous 5. It works on the list it is given,
// either Datas or a rebuilt one.
void TPositionURLListElement::addEngineData(DataList &datas, TPositionURLListHistoryElement *check) const
{
    TPositionURLListDataElement *d = nullptr;
    for (const auto &e : datas)
        if (e->DataKind == TPositionURLListDataElement::kEngine && e->ColumnId == check->ColumnId &&
            queryMatches(check->Query, e->Query)) {
            d = e.get();
            break;
        }
    if (!d) {
        datas.push_back(std::make_unique<TPositionURLListDataElement>());
        d = datas.back().get();
        d->Site = const_cast<TPositionURLListElement *>(this);
        d->Text = Text;
        d->ColumnId = check->ColumnId;
        d->DataKind = TPositionURLListDataElement::kEngine;
        d->Current = check;
        d->Date = check->Date;
        d->Query = check->Query;
        // A long query's row holds its prefix: the data element takes the query's full text.
        for (const auto &q : Queries)
            if (queryMatches(check->Query, q->Text)) {
                // GetData compares whole texts, so an element left with the cut text would not be
                // found for its query. When no query of the site matches, the text from the row
                // stays.
                d->Query = q->Text;
                break;
            }
    } else if (!d->Current) {
        d->Current = check;
    } else if (!d->Previous) {
        d->Previous = check;
    }
}

// The query counts only when the engine kind is among those asked for; number and text values
// belong to the site as a whole, and their callers pass an empty query. Returns the first match or
// null and takes no lock itself.
TPositionURLListDataElement *TPositionURLListElement::GetData(const QString &columnId,
                                                              std::initializer_list<uint8_t> kinds,
                                                              const QString &query) const
{
    const bool engine = std::find(kinds.begin(), kinds.end(), uint8_t(TPositionURLListDataElement::kEngine)) !=
                        kinds.end();
    for (const auto &d : Datas) {
        if (d->ColumnId != columnId || std::find(kinds.begin(), kinds.end(), d->DataKind) == kinds.end())
            continue;
        if (engine && d->Query != query)
            continue;
        return d.get();
    }
    return nullptr;
}

// True means there is nothing left to measure for this date. A query column has no value to fetch,
// so it is always done; an unknown type never is. Dates are compared as text, so the caller must
// use the same format the value was stored with.
bool TPositionURLListElement::CheckForDoubleAnaliz(const TPositionColumnListElement *column, const QString &date,
                                                   const QString &query)
{
    std::lock_guard lock(m_lock);
    const TPositionURLListDataElement *d = nullptr;
    switch (column->ColumnType) {
    case qx::pctQuery:
        return true;
    case qx::pctEngine:
        d = GetData(column->ID, {TPositionURLListDataElement::kEngine}, query);
        break;
    case qx::pctNumber:
        d = GetData(column->ID, {TPositionURLListDataElement::kNumber}, QString());
        break;
    case qx::pctText:
        d = GetData(column->ID, {TPositionURLListDataElement::kText}, QString());
        break;
    default:
        return false;
    }
    return d && d->Date == date;
}

// --- site file -----------------------------------------------------------------------------------------

QByteArray TPositionURLListElement::siteFileBytes() const
{
    // readSiteFile must mirror this sequence exactly: the values, the icon, then the queries with
    // their regions, with header marks between the parts. The two flags before the checks tell the
    // reader whether a check follows. Called under the site's lock, since it walks Datas and
    // Queries.
    TStreamEx s;
    s.WriteHeaderDataInfo();
    s.WriteDataInt(int32_t(Datas.size()));
    for (const auto &d : Datas) {
        s.WriteHeaderDataInfo();
        s.WriteData(d->ColumnId);
        s.WriteDataInt(d->DataKind);
        s.WriteDataInt64(d->IntValue);
        s.WriteData(d->StringValue);
        s.WriteData(d->Date);
        s.WriteData(d->Query);
        s.WriteDataBool(d->Previous != nullptr);
        if (d->Previous)
            writeCheck(s, *d->Previous);
        s.WriteDataBool(d->Current != nullptr);
        if (d->Current)
            writeCheck(s, *d->Current);
        s.WriteHeaderDataInfo();
    }
    s.WriteHeaderDataInfo();
    qx::WriteSiteIcon(s, Icon);
    s.WriteHeaderDataInfo();
    s.WriteHeaderDataInfo();
    s.WriteDataInt(int32_t(Queries.size()));
    for (const auto &q : Queries) {
        s.WriteHeaderDataInfo();
        s.WriteData(q->Text);
        s.WriteDataInt(q->Regions.GetCount());
        for (int32_t i = 0; i < q->Regions.GetCount(); ++i) {
            const TPositionQueryRegionElement *r = q->RegionAt(i);
            s.WriteHeaderDataInfo();
            s.WriteData(r->ColumnId);
            s.WriteData(r->RegionCode);
            s.WriteData(r->Text);
            s.WriteDataInt(r->Depth);
            s.WriteData(r->LastUrl);
            s.WriteHeaderDataInfo();
        }
        s.WriteHeaderDataInfo();
    }
    s.WriteHeaderDataInfo();
    return s.Bytes();
}

bool TPositionURLListElement::writeSiteFile(uint64_t generation, QString *error)
{
    // Threads that finish values of this site while another one writes it wait here; the first of them
    // writes the newest contents for all of them, the others find their values already on disk.
    std::lock_guard fileLock(m_fileLock);
    // Example: A comes with generation 5 and B with 6 while A holds the file lock. A picks up the
    // newest bytes, those of 6, and notes 6 as written; B then finds 6 >= 6 and returns without
    // touching the disk. m_writtenGeneration is guarded by the file lock, m_generation and
    // m_unwritten by the other one.
    if (m_writtenGeneration >= generation)
        return true;
    QByteArray bytes;
    uint64_t newest = 0;
    {
        std::lock_guard lock(m_unwrittenLock);
        bytes = m_unwritten;
        newest = m_generation;
    }
    QDir().mkpath(Sites()->Folder() + QStringLiteral("mUl"));
    QString why;
    if (!qx::SaveFileAtomic(GetSiteFileName(), bytes, &why))
        why = qx::FileNotSavedText(GetSiteFileName(), why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    m_writtenGeneration = newest;
    std::lock_guard lock(m_unwrittenLock);
    // Newer contents may have arrived while the disk was busy. They must stay for the thread that
    // waits with their generation; only bytes already written are released.
    if (m_generation == newest)
        m_unwritten.clear();
    return true;
}

void TPositionURLListElement::readSiteFile()
{
    // A site without a file is not an error: it stays empty, as after ClearElementMemory.
    if (!QFile::exists(GetSiteFileName()))
        return;
    TObjectsStream s(GetSiteFileName(), fmOpenRead | fmShareDenyWrite);
    const bool whole = qx::ReadCountedItems(s, [&](TObjectsStream &) {
        auto d = std::make_unique<TPositionURLListDataElement>();
        d->Site = this;
        d->Text = Text;
        d->ColumnId = s.GetCurrentDataString();
        d->DataKind = uint8_t(s.GetCurrentDataInt());
        d->IntValue = s.GetCurrentDataInt64();
        d->StringValue = s.GetCurrentDataString();
        d->Date = s.GetCurrentDataString();
        d->Query = s.GetCurrentDataString();
        if (s.GetCurrentDataBool()) {
            d->Previous = newCheck();
            readCheck(s, *d->Previous);
        }
        if (s.GetCurrentDataBool()) {
            d->Current = newCheck();
            readCheck(s, *d->Current);
        }
        return d;
    }, [&](std::unique_ptr<TPositionURLListDataElement> d) { Datas.push_back(std::move(d)); });
    if (!whole)
        return;
    if (!s.ReadHeaderDataInfo())
        return;
    // An empty icon in the file leaves the present one in place.
    if (const QByteArray icon = qx::ReadSiteIcon(s); !icon.isEmpty())
        Icon = icon;
    // Two marks are read because siteFileBytes writes one to close the icon and another to open
    // the queries.
    if (!s.ReadHeaderDataInfo() || !s.ReadHeaderDataInfo())
        return;
    const int32_t q = s.GetCurrentDataInt();
    for (int32_t i = 0; i < q; ++i) {
        if (!s.ReadHeaderDataInfo())
            return;
        // The query joins the site only after its regions and its closing mark were read. A file
        // that breaks off inside a query loses that query, while the ones before it stay.
        auto query = std::make_unique<TPositionQueryElement>(this);
        query->Text = s.GetCurrentDataString();
        const int32_t r = s.GetCurrentDataInt();
        for (int32_t j = 0; j < r; ++j) {
            if (!s.ReadHeaderDataInfo())
                return;
            auto *region = new TPositionQueryRegionElement;
            region->Owner = &query->Regions;
            region->ColumnId = s.GetCurrentDataString();
            region->RegionCode = s.GetCurrentDataString();
            region->Text = s.GetCurrentDataString();
            region->Depth = s.GetCurrentDataInt();
            region->LastUrl = s.GetCurrentDataString();
            query->Regions.AddItem(region);
            region->Index = query->Regions.GetCount() - 1;
            if (!s.ReadHeaderDataInfo())
                return;
        }
        if (!s.ReadHeaderDataInfo())
            return;
        query->Index = int32_t(Queries.size());
        Queries.push_back(std::move(query));
    }
}

void TPositionURLListElement::LoadData()
{
    std::lock_guard lock(m_lock);
    if (ID.isEmpty())
        return;
    ClearElementMemory();
    {
        std::lock_guard iniLock(Sites()->IniLock());
        // The host is read before the site file, because readSiteFile copies Text into each value
        // and check it builds. LoadList adds its sites with an empty host and relies on this line
        // to name them.
        const QString host = Sites()->Ini().ReadString(ID, QStringLiteral("URL"), QString());
        if (!host.isEmpty())
            Text = host;
    }
    // An exception from the stream ends the reading of this site but does not reach LoadList,
    // which goes on with the next one.
    try {
        readSiteFile();
    } catch (...) {
    }
    Modified = false;
}

bool TPositionURLListElement::SaveData(QString *error, bool answering)
{
    std::unique_lock lock(m_lock);
    // A site with no changes reports success without touching the disk.
    if (!Modified || !Owner)
        return true;
    // The site's own file goes first, the list that names it last: a program killed in between leaves
    // a site file no list names yet, never a listed site without its file.
    // The contents are taken under the lock; the file is written outside it, so measuring goes on while
    // the disk works.
    QByteArray bytes;
    try {
        bytes = siteFileBytes();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    uint64_t generation = 0;
    {
        std::lock_guard unwritten(m_unwrittenLock);
        m_unwritten = std::move(bytes);
        generation = ++m_generation;
    }
    // Cleared before the lock is released: a value added during the write sets the flag again and
    // is not lost. Cleared after the write, that new change would be taken for saved. A failure
    // below sets it back to true.
    Modified = false;
    lock.unlock();
    bool written = false;
    if (answering)
        qx::AnswerWhile([&] { written = writeSiteFile(generation, error); });
    else
        written = writeSiteFile(generation, error);
    lock.lock();
    if (written) {
        std::lock_guard iniLock(Sites()->IniLock());
        TMemIniFile &ini = Sites()->Ini();
        // The list file is rewritten only when this site's entry changed.
        const bool listed = ini.ReadString(ID, QStringLiteral("URL"), QString()) == Text;
        if (!listed)
            ini.WriteString(ID, QStringLiteral("URL"), Text);
        QString why;
        // Succeeds without writing the ini when the host is listed already and the sections are
        // unchanged; otherwise SaveSections decides. If that fails, the site stays modified
        // although its own file is on disk.
        if (!(!listed || SectionsModified) || SaveSections(&why))
            return true;
        if (error)
            *error = qx::FileNotSavedText(ini.FileName(), why);
    }
    Modified = true;
    return false;
}

// Also adds the site to the count of each of its sections, so calling it twice for one site would
// count it twice.
void TPositionURLListElement::LoadSections()
{
    std::lock_guard iniLock(Sites()->IniLock());
    Sections = qx::SectionsFromKeyText(Sites()->Ini().ReadString(ID, QStringLiteral("Sections"), QString()));
    SectionsModified = false;
    if (TPositionMonitorSections *list = Sites()->SectionList())
        for (const QString &name : Sections)
            list->IncSectionCount(name, false);
}

void TPositionURLListElement::SetNewSectionList(const QStringList &sections)
{
    // The old names are counted down before the new ones are counted up, so a section in both
    // lists ends with the count it had. A monitor without a section list skips the counting.
    if (TPositionMonitorSections *list = Sites()->SectionList()) {
        for (const QString &name : Sections)
            list->DecSectionCount(name, false);
        for (const QString &name : sections)
            list->IncSectionCount(name, false);
    }
    Sections = sections;
    SectionsModified = true;
    {
        // A site the list does not name yet gets its sections with its first save, after its file.
        std::lock_guard iniLock(Sites()->IniLock());
        if (!Sites()->Ini().SectionExists(ID)) {
            SetModified();
            return;
        }
    }
    // Not written: the site's next save tries again.
    if (!SaveSections())
        SetModified();
}

// Flushes the ini even when the sections did not change, because SaveData also uses this call to
// write a new host entry. SectionsModified is cleared only after the flush succeeded, so a failed
// write leaves the names due for the next try.
bool TPositionURLListElement::SaveSections(QString *why)
{
    std::lock_guard iniLock(Sites()->IniLock());
    if (SectionsModified) {
        Sites()->Ini().WriteString(ID, QStringLiteral("Sections"), qx::SectionsKeyText(Sections));
    }
    if (!Sites()->FlushIni(why))
        return false;
    SectionsModified = false;
    return true;
}

// --- history -------------------------------------------------------------------------------------------

void TPositionURLListElement::freeChecks()
{
    // The pointers in History and in the engine values must go before m_checks, which owns what
    // they point to. Number and text values stay.
    History.clear();
    for (const auto &d : Datas)
        if (d->DataKind == TPositionURLListDataElement::kEngine)
            d->Current = d->Previous = nullptr;
    std::erase_if(Datas, [](const auto &d) { return d->DataKind == TPositionURLListDataElement::kEngine; });
    m_checks.clear();
}

void TPositionURLListElement::ClearEngineMemory()
{
    std::lock_guard lock(m_lock);
    freeChecks();
}

// Empties the memory only; files, table and ini entry are untouched. As in freeChecks, the owner
// of the checks is cleared last.
void TPositionURLListElement::ClearElementMemory()
{
    std::lock_guard lock(m_lock);
    History.clear();
    Datas.clear();
    Queries.clear();
    m_checks.clear();
}

// Deletes the graph files on disk, not the queries. The file names come from the query texts, so
// Queries must still be loaded when this runs.
void TPositionURLListElement::ClearQueryDatas()
{
    for (const auto &q : Queries)
        q->DeleteGraphFile();
}

bool TPositionURLListElement::LoadHistory(const Progress &progress, QObject *worker)
{
    // Rebuilt aside, newest row first, and put in place only when the pass ran through: a stop keeps
    // the values and the history the site had.
    struct Rebuilt {
        QList<TPositionURLListHistoryElement *> history;
        Checks checks;
        DataList engine;
    };
    std::lock_guard lock(m_lock);
    // A stop left over from an earlier pass must not end this one at its first row.
    StopRequest = false;
    qx::HistoryRebuild<Rebuilt> pass;
    Rebuilt &fresh = pass.Fresh();
    {
        TableUse use(*this);
        TPositionURLListHistoryElement *last = nullptr;
        qx::ReadHistoryTable(
            Table, [this] { return StopRequest.load(); },
            [&](int32_t row) {
                int64_t pos = 0, page = 0, count = 0;
                // A row whose position, page or count is not a number makes no check and enters
                // neither the history nor the values.
                if (!parseInt64(Table.GetFieldData(fPos), pos) || !parseInt64(Table.GetFieldData(fPage), page) ||
                    !parseInt64(Table.GetFieldData(fCount), count))
                    return false;
                TPositionURLListHistoryElement *c = newCheck(fresh.checks);
                c->Date = Table.GetFieldData(fDate);
                c->Position = pos;
                c->Page = page;
                c->RegionName = Table.GetFieldData(fRegion);
                c->ColumnId = Table.GetFieldData(fColumn);
                c->Query = Table.GetFieldData(fQuery);
                c->RegionCode = Table.GetFieldData(fRegionCode);
                c->CountAll = count;
                c->RecNo = row;
                fresh.history.append(c);
                addEngineData(fresh.engine, c);
                last = c;
                return true;
            },
            [&](int percent) {
                if (progress)
                    progress(worker, percent, last);
            });
    }
    // The answer is kept before the flag is cleared for the next pass, since Finish still needs
    // it.
    const bool stopped = StopRequest;
    StopRequest = false;
    return pass.Finish(stopped, m_lock, [this](Rebuilt &rebuilt) {
        // The engine values of Datas give way to the rebuilt ones; the replaced ones and their checks
        // leave with the pass.
        DataList engine;
        // Number and text values keep their order and the rebuilt engine values follow them: N1,
        // E1, T1 with a rebuilt E2 becomes N1, T1, E2. Moving an old engine value out leaves a
        // null in Datas, which the erase_if removes before the new ones are added.
        engine.swap(rebuilt.engine);
        for (auto &d : Datas)
            if (d->DataKind == TPositionURLListDataElement::kEngine)
                rebuilt.engine.push_back(std::move(d));
        std::erase_if(Datas, [](const auto &d) { return !d; });
        for (auto &d : engine)
            Datas.push_back(std::move(d));
        History.swap(rebuilt.history);
        m_checks.swap(rebuilt.checks);
        HistoryLoaded = true;
        Modified = true;
    });
}

void TPositionURLListElement::PackHistory(const Progress &progress, QObject *worker)
{
    // One row per day and series (column and query): the smallest position that is not 0 (a day with
    // only 0 keeps its first row; of equal positions the first). Rows whose position is no number stay.
    // A stop leaves the table as it was, so the checks loaded before still match it.
    std::lock_guard lock(m_lock);
    StopRequest = false;
    qx::HistoryPack packed = qx::HistoryPack::Unchanged;
    {
        TableUse use(*this);
        packed = qx::PackHistoryTable(
            Table,
            [](const TDBF &t) -> std::optional<qx::HistoryRowRank> {
                int64_t pos = 0;
                if (!parseInt64(t.GetFieldData(fPos), pos))
                    return std::nullopt;
                // A found position beats 0, a smaller one a larger one.
                const int64_t score = pos == 0                                 ? std::numeric_limits<int64_t>::min()
                                      : pos == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                                                                                   : -pos;
                // The separator keeps the parts of the key apart, so "ab" with "c" and "a" with
                // "bc" do not fall together. The score is the negated position: 14, 3 and 0 on one
                // day give -14, -3 and the smallest int64, so 3 wins. The smallest int64 is
                // handled on its own because negating it would overflow.
                return qx::HistoryRowRank{t.GetFieldData(fDate) + QChar(1) + t.GetFieldData(fColumn) + QChar(1) +
                                              t.GetFieldData(fQuery),
                                          score};
            },
            [this] { return StopRequest.load(); },
            [&](int percent) {
                if (progress)
                    progress(worker, percent, nullptr);
            });
    }
    if (packed == qx::HistoryPack::Stopped) {
        StopRequest = false;
        return;
    }
    // The table is read back even when packing changed nothing, so checks and record numbers match
    // the table afterwards. The block above has closed the table by now, and the site's lock is
    // taken a second time inside.
    if (!LoadHistory(progress, worker)) {
        // Stopped while reading the packed table back: the values stay, but the history rows loaded
        // before no longer match the table's record numbers, so they go and the next opener loads them.
        History.clear();
        HistoryLoaded = false;
    }
    StopRequest = false;
}

// Removes the row from the table only; History and Datas stay as they are. The record number alone
// is not trusted: the row must also agree with the check in date, column, query and its three
// numbers. Returns the number of deleted rows, and 0 with a text in error when the table could not
// be used or no row matched.
int64_t TPositionURLListElement::DeleteHistoryItemElement(int64_t recNo, const TPositionURLListHistoryElement &check,
                                                          QString *error)
{
    std::lock_guard lock(m_lock);
    int32_t deleted = 0;
    try {
        TableUse use(*this);
        if (!Table.IsEmpty())
            deleted = qx::DeleteHistoryRow(Table, recNo, [&](const TDBF &t) {
                int64_t pos = 0, page = 0, count = 0;
                // The query is tested in two forms because a check made by AddNewEngineData holds
                // the full text, while one loaded from the table holds the cut one.
                return t.GetFieldData(fDate) == check.Date && t.GetFieldData(fColumn) == check.ColumnId &&
                       (t.GetFieldData(fQuery) == check.Query || t.GetFieldData(fQuery) == StoredQuery(check.Query)) && parseInt64(t.GetFieldData(fPos), pos) &&
                       pos == check.Position && parseInt64(t.GetFieldData(fPage), page) && page == check.Page &&
                       parseInt64(t.GetFieldData(fCount), count) && count == check.CountAll;
            });
    } catch (const ED &e) {
        if (error)
            *error = e.Message();
        return 0;
    }
    if (deleted == 0 && error)
        *error = QStringLiteral("%1: the check of %2 (position %3) is no longer in the table")
                     .arg(GetDbFileName(), check.Date)
                     .arg(check.Position);
    return deleted;
}

void TPositionURLListElement::DeleteData()
{
    std::lock_guard lock(m_lock);
    // The graph files go first, as their names need the queries that the next line frees. The
    // table is closed before its file is removed, since Windows does not let an open file be
    // deleted in general.
    ClearQueryDatas();
    ClearElementMemory();
    CloseDb();
    QFile::remove(GetDbFileName());
    QFile::remove(GetSiteFileName());
    std::lock_guard iniLock(Sites()->IniLock());
    Sites()->Ini().EraseSection(ID);
    (void)Sites()->FlushIni();
    // Keeps the destructor from writing the site file and the ini entry again.
    Modified = false;
}

// --- list of sites ---------------------------------------------------------------------------------------

TPositionURLListElements::TPositionURLListElements(const QString &folder, const QString &langSuffix,
                                                   TPositionMonitorSections *sections)
    : m_folder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')), m_sections(sections)
{
    // The suffix selects a list per language, such as mUlList.ini and mUlList_en.ini, while the
    // folders mDb/ and mUl/ carry no suffix. Paths are joined as plain text, which is why the
    // constructor makes sure that the folder ends with a slash.
    m_ini = std::make_unique<TMemIniFile>(m_folder + QStringLiteral("mUlList") + langSuffix + QStringLiteral(".ini"));
}

TPositionURLListElements::~TPositionURLListElements()
{
    // Has to run here and not in the base class: a site saves itself when destroyed and needs
    // m_ini and the folder for it, and both are gone once this destructor has finished.
    Clear();
}

// The callers in SaveSections and DeleteData hold IniLock, because the ini document is shared by
// the sites of the list.
bool TPositionURLListElements::FlushIni(QString *why)
{
    QDir().mkpath(m_folder);
    return m_ini->UpdateFile(why);
}

TPositionURLListElement *TPositionURLListElements::AddURL(const QString &host, const QString &id, bool renumber,
                                                          QString *error)
{
    const QString siteId = id.isEmpty() ? MD5(qx::GetNewDateIdentifier()).toUpper() : id;
    // The id becomes a file name in mDb/ and mUl/, so one that is not a plain file name is
    // refused. The result is null with no error text, and LoadList passes over such a section.
    if (!qx::IsPlainFileName(siteId))
        return nullptr;
    auto site = std::make_unique<TPositionURLListElement>(this, host, siteId);
    // A new site is listed only once its table is there; a listed one makes its table when first used.
    if (id.isEmpty() && !site->CreateBase(error))
        return nullptr;
    AddItem(site.get());
    site->Index = GetCount() - 1;
    // A new site must reach the disk with its first save, while one read from the list has nothing
    // to write yet.
    if (id.isEmpty())
        site->Modified = true;
    // DeleteURL takes this count back with the same arguments, so the two calls must stay a pair.
    if (m_sections)
        m_sections->IncSectionCount(QString(), true);
    if (renumber)
        UpdateIndex();
    return site.release();
}

// An index out of range gives null, and DeleteURL relies on this for its own check.
TPositionURLListElement *TPositionURLListElements::GetURL(int32_t index) const
{
    return index < 0 || index >= GetCount() ? nullptr : static_cast<TPositionURLListElement *>(GetItem(index));
}

// Host names do not depend on case, so the comparison ignores it. The excluded index lets a site
// be renamed without finding itself; an index that no site has excludes none.
TPositionURLListElement *TPositionURLListElements::GetURL(const QString &host, int32_t excludedIndex) const
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        TPositionURLListElement *s = GetURL(i);
        if (s->Index != excludedIndex && s->Text.compare(host, Qt::CaseInsensitive) == 0)
            return s;
    }
    return nullptr;
}

void TPositionURLListElements::DeleteURL(int32_t index)
{
    TPositionURLListElement *s = GetURL(index);
    if (!s)
        return;
    // Both flags are cleared so that DeleteItem, which destroys the site, does not bring back the
    // files and the ini entry that DeleteData removes.
    s->Modified = false;
    s->SectionsModified = false;
    if (m_sections) {
        m_sections->DecSectionCount(QString(), true);
        for (const QString &name : s->Sections)
            m_sections->DecSectionCount(name, false);
    }
    s->DeleteData();
    DeleteItem(index, true);
}

// Only the sites' own lists are changed; the counts of the section list are not touched here. A
// site whose names could not be written is marked modified, so that its next save tries again.
void TPositionURLListElements::DeleteSection(const QString &name)
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        TPositionURLListElement *s = GetURL(i);
        if (s->Sections.removeAll(name) > 0) {
            s->SectionsModified = true;
            if (!s->SaveSections())
                s->SetModified();
        }
    }
}

void TPositionURLListElements::RenameSection(const QString &oldName, const QString &newName)
{
    if (oldName == newName)
        return;
    for (int32_t i = 0; i < GetCount(); ++i) {
        TPositionURLListElement *s = GetURL(i);
        const qsizetype at = s->Sections.indexOf(oldName);
        if (at >= 0) {
            // The new name takes the place of the old one, so the order of the site's sections
            // stays.
            s->Sections[at] = newName;
            s->SectionsModified = true;
            if (!s->SaveSections())
                s->SetModified();
        }
    }
}

bool TPositionURLListElements::CheckForSection(const QString &name) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (GetURL(i)->Sections.contains(name))
            return true;
    return false;
}

// A site that fails to save does not stop the others. The result has one line per failed site,
// host and reason, and is empty when each save went through.
QStringList TPositionURLListElements::DeleteHistory(const QString &columnId)
{
    QStringList failures;
    for (int32_t i = 0; i < GetCount(); ++i) {
        GetURL(i)->DeleteHistoryElement(columnId);
        QString error;
        if (!GetURL(i)->SaveData(&error))
            failures << GetURL(i)->Text + QStringLiteral(": ") + error;
    }
    return failures;
}

void TPositionURLListElements::LoadList()
{
    Clear();
    for (const QString &id : m_ini->ReadSections()) {
        if (id.isEmpty())
            continue;
        // With an id given, AddURL neither creates a table nor marks the site as modified, so
        // loading the list writes nothing. Renumbering is left to the single UpdateIndex after the
        // loop.
        TPositionURLListElement *s = AddURL(QString(), id, false);
        if (!s)
            continue;
        s->LoadData();
        s->LoadSections();
    }
    UpdateIndex();
}
