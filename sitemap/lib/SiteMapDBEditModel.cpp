/*
 * Shows the scanned links of a site's database in three table models, one per tab, and edits them
 * there. ReadEditRow turns database rows into items; the loader fills the lists in batches through
 * DoPost while it holds the database lock. A list stores all its rows, and a view of indexes picks
 * the visible ones, so row numbers passed between the editor and a list are visible rows. The
 * editor works on the active tab and writes changes to both database and list, bulk edits inside
 * one transaction helper. Two functions at the end read and write the column layout and sort
 * state.
 */
#include "SiteMapDBEditModel.h"

#include "SiteMapItemNew.h"
#include "SitemapStrings.h"
#include "sitemap_lib.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/core/TextCodec.h"
#include "foundation/formats/Streams.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/helpers/SqlText.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/idn/DomainConverter.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/threads/KeepAnswering.h"
#include "web/links/LinkHelpers.h"
#include "web/links/ParseUrl.h"

#include <QCollator>
#include <QColor>
#include <QFile>
#include <mutex>
#include <algorithm>

namespace qx {

namespace {

// The position in this array is the column number that the switches on column use throughout, so a
// reordered heading needs the same change in textOf, EditItemText, CompareEditItems, data and
// Sort.
const char16_t *const kHeaders[kEditColumnCount] = {
    u"Ссылка",       u"Оригинальная ссылка", u"Расположена на", u"Размер",      u"Дата последнего обновления",
    u"Частота обновления", u"Приоритет",     u"Дата сканирования", u"Битая ссылка", u"Ошибка сканирования"};

QCollator editCollator()
{
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// Compares without regard to case by the locale's rules and reduces the result to -1, 0 or 1, so
// "ABC" and "abc" give 0. Each thread builds its collator once and keeps it, which avoids both a
// new one per comparison and sharing one between threads.
int compareText(const QString &a, const QString &b)
{
    thread_local QCollator collator = editCollator();
    const int r = collator.compare(a, b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Gives an invalid date when the text does not fit dd.MM.yyyy. The ISO form is for the last
// update, stored as yyyy-MM-dd; it has to pass through GetWinFormatdate first.
QDate readEditDate(const QString &text, bool isoForm)
{
    return QDate::fromString(isoForm ? GetWinFormatdate(text) : text, QStringLiteral("dd.MM.yyyy"));
}

// Dates order later first; a text that is no date orders after every date, by text; empty first.
int compareDates(const QString &a0, const QString &b0, bool isoForm)
{
    const QString a = a0.trimmed(), b = b0.trimmed();
    // With one side empty the text comparison puts the empty one first; two empty texts are equal.
    if (a.isEmpty() || b.isEmpty())
        return compareText(a, b);
    const QDate da = readEditDate(a, isoForm), db = readEditDate(b, isoForm);
    if (da.isValid() && db.isValid())
        return da > db ? -1 : da < db ? 1 : 0;
    // Just one side is a date here, and it goes before the text that is none.
    if (da.isValid() != db.isValid())
        return da.isValid() ? -1 : 1;
    return compareText(a, b);
}

using TextOf = QString (*)(const TSiteMapDataBaseEditItem &);

// The text a text column sorts by, or null for the other columns.
TextOf textOf(int column)
{
    switch (column) {
    case 0:
        return [](const TSiteMapDataBaseEditItem &e) { return e.URL; };
    case 1:
        return [](const TSiteMapDataBaseEditItem &e) { return e.OriginalURL; };
    case 2:
        return [](const TSiteMapDataBaseEditItem &e) { return e.TargetURL; };
    case 5:
        return [](const TSiteMapDataBaseEditItem &e) { return e.ChangeFrequency; };
    case 6:
        return [](const TSiteMapDataBaseEditItem &e) { return e.Priority; };
    // Sorts by the text the cell shows, which is the redirect message or the error. The frequency
    // and priority columns above sort by the stored value instead, not by the shown one.
    case 9:
        return [](const TSiteMapDataBaseEditItem &e) { return EditItemText(e, 9); };
    default:
        return nullptr;
    }
}

// For texts that were written through StringToSQL: links and error messages. Dates, frequency and
// priority are stored without that step and are read with plain(); mixing the two would alter the
// text.
QString decoded(SqliteStatement &st, int column) { return StringFromSQL(DecodeText(st.ColumnView(column)), true); }
QString plain(SqliteStatement &st, int column) { return DecodeText(st.ColumnView(column)); }

// Cuts at the last colon: "site.example:2" gives "site.example". A text without a colon, or with
// its only colon at the start, comes back whole.
QString siteHost(const QString &projectUrl)
{
    const int colon = projectUrl.lastIndexOf(QLatin1Char(':'));
    return colon > 0 ? projectUrl.left(colon) : projectUrl;
}

} // namespace

QString EditItemText(const TSiteMapDataBaseEditItem &item, int column)
{
    switch (column) {
    case 0:
        return item.URL;
    case 1:
        return item.OriginalURL;
    case 2:
        return item.TargetURL;
    case 3:
        return FloatToStrF(item.Size, 2, 5, 2) + u' ' + str::size_unit_kb.Text();
    case 4:
        return item.LastModification.isEmpty() ? QString(str::sm_dbe_no) : item.LastModification;
    case 5:
        // The stored value is mapped to an index and the index to the shown text, so the cell can
        // differ from what the database holds.
        return GetChangeFreqByIndex2(GetIndexChangeFreq(item.ChangeFrequency));
    case 6:
        return GetPriorityByIndex2(GetIndexPriority(item.Priority));
    case 7:
        return item.ScanDate;
    case 8:
        return item.Broken != 0 ? QString(str::sm_dbe_yes) : QString(str::sm_dbe_no);
    case 9:
        // A redirect takes precedence over the error text; data() colours the cell in the same
        // order.
        return item.RedirectURL.isEmpty() ? item.ErrorText : SmFormat(str::sm_dbe_redirect, {item.RedirectURL});
    default:
        return {};
    }
}

// A negative result puts a before b in ascending order. For sizes, dates and the broken flag
// "ascending" means largest, latest and broken first: sizes 12 and 5 give -1. Sort uses this
// directly for the size and broken columns, and builds keys for the others that must keep the same
// order.
int CompareEditItems(const TSiteMapDataBaseEditItem &a, const TSiteMapDataBaseEditItem &b, int column)
{
    if (const auto text = textOf(column))
        return compareText(text(a), text(b));
    switch (column) {
    case 3: // the larger first
        return a.Size > b.Size ? -1 : a.Size < b.Size ? 1 : 0;
    case 4:
        return compareDates(a.LastModification, b.LastModification, true);
    case 7:
        return compareDates(a.ScanDate, b.ScanDate, false);
    case 8: { // broken first
        const bool x = a.Broken != 0, y = b.Broken != 0;
        return x == y ? 0 : x ? -1 : 1;
    }
    default:
        return 0;
    }
}

// Reads by column position, so each case depends on the field order given in its comment. Column 0
// is the row id in all three tables, the id that later updates and deletions go by.
TSiteMapDataBaseEditItem ReadEditRow(int tab, SqliteStatement &st)
{
    TSiteMapDataBaseEditItem e;
    e.RowId = st.ColumnInt64(0);
    switch (tab) {
    case kEditOutsideTab: // urlid,url,lowerurl,urlsize,datescan,isbreakurl,errorurl,targeturl
        e.URL = decoded(st, 1);
        e.Size = st.Column(3).toDouble();
        e.ScanDate = plain(st, 4);
        e.Broken = int32_t(st.ColumnInt64(5));
        e.ErrorText = decoded(st, 6);
        e.TargetURL = decoded(st, 7);
        e.Kind = 1;
        break;
    case kEditImagesTab: // imgid,imgurl,imglowerurl,imgoriginalurl,imgtargeturl,datescan,isbreakimg,errorimg
        e.URL = decoded(st, 1);
        e.OriginalURL = decoded(st, 3);
        e.TargetURL = decoded(st, 4);
        e.ScanDate = plain(st, 5);
        e.Broken = int32_t(st.ColumnInt64(6));
        e.ErrorText = decoded(st, 7);
        break;
    default: // urlid,url,lowerurl,originalurl,urlsize,datescan,isbreakurl,datelostupdate,fregupdate,
             // proirityurl,errorurl,targeturl
        e.URL = decoded(st, 1);
        e.OriginalURL = decoded(st, 3);
        e.Size = st.Column(4).toDouble();
        e.ScanDate = plain(st, 5);
        e.Broken = int32_t(st.ColumnInt64(6));
        e.LastModification = plain(st, 7);
        e.ChangeFrequency = plain(st, 8);
        e.Priority = plain(st, 9);
        e.ErrorText = decoded(st, 10);
        e.TargetURL = decoded(st, 11);
        // Without a column 12 the redirect stays empty, and the last table column then shows the
        // error text.
        if (st.ColumnCount() > 12) // redirecturl, in files of this version
            e.RedirectURL = decoded(st, 12);
        break;
    }
    return e;
}

// SiteMapDBEditList ------------------------------------------------------------------------------------

SiteMapDBEditList::SiteMapDBEditList(int tab, QObject *parent) : QAbstractTableModel(parent), m_tab(tab)
{
    for (const char16_t *h : kHeaders)
        m_headers << QString::fromUtf16(h);
}

// A valid parent has no children: this is a flat table, not a tree.
int SiteMapDBEditList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : VisibleCount(); }
int SiteMapDBEditList::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kEditColumnCount; }

QVariant SiteMapDBEditList::data(const QModelIndex &index, int role) const
{
    // Counts visible rows, as index.row() is a row of the view; Item() then leads to the stored
    // row.
    if (!index.isValid() || index.row() >= VisibleCount())
        return {};
    const TSiteMapDataBaseEditItem &e = Item(index.row());
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return EditItemText(e, c);
    case Qt::ForegroundRole:
        if (c == 0)
            return QColor(0, 64, 128);
        if (c == 8 && e.Broken != 0)
            return QColor(64, 0, 0);
        if (c == 9 && !e.RedirectURL.isEmpty())
            return QColor(0, 64, 128);
        if (c == 9 && !e.ErrorText.isEmpty())
            return QColor(255, 128, 128);
        return {};
    case ImageIndexRole:
        // A broken link has icon 2 whatever its kind; otherwise the kind itself is the icon
        // number, 1 for rows of the outside tab.
        return c == 0 ? QVariant(e.Broken != 0 ? 2 : e.Kind) : QVariant();
    case BrokenRole:
        return e.Broken;
    default:
        return {};
    }
}

QVariant SiteMapDBEditList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kEditColumnCount)
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool SiteMapDBEditList::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kEditColumnCount)
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

// Adds the row count to the tab's name: "Pages (10)" when all rows show, "Pages (4\10)" when a
// filter leaves 4 of 10 visible.
QString SiteMapDBEditList::Caption(const QString &baseName) const
{
    if (VisibleCount() == TotalCount())
        return QStringLiteral("%1 (%2)").arg(baseName).arg(TotalCount());
    return QStringLiteral("%1 (%2\\%3)").arg(baseName).arg(VisibleCount()).arg(TotalCount());
}

// Returns copies in the order asked for and leaves out rows beyond the view, so the result stays
// usable after the list changes.
QVector<TSiteMapDataBaseEditItem> SiteMapDBEditList::Items(const QVector<int> &rows) const
{
    QVector<TSiteMapDataBaseEditItem> out;
    out.reserve(rows.size());
    for (int r : rows)
        if (r >= 0 && r < VisibleCount())
            out << Item(r);
    return out;
}

// Maps view rows to positions in m_rows: with rows visible, hidden, visible the view is {0, 2}. It
// has to run after each change to the order, number or visibility of stored rows, and inside the
// caller's reset or layout signals, since it sends none itself.
void SiteMapDBEditList::rebuildView()
{
    m_view.clear();
    m_view.reserve(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].visible)
            m_view << i;
}

void SiteMapDBEditList::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_view.clear();
    endResetModel();
}

void SiteMapDBEditList::Append(QVector<TSiteMapDataBaseEditItem> items)
{
    if (items.isEmpty())
        return;
    // The new rows go to the end of both the storage and the view, visible whatever filter or sort
    // was applied before. With 3 of 5 rows visible, two more become view rows 3 and 4, pointing at
    // stored rows 5 and 6.
    beginInsertRows({}, VisibleCount(), VisibleCount() + int(items.size()) - 1);
    // Growth by the vector's own steps: an exact reserve per batch would copy every row each time.
    for (auto &e : items) {
        // Must come before the push_back: the size is then still the index the new row will get.
        m_view << int(m_rows.size());
        m_rows.push_back({std::move(e), true});
    }
    endInsertRows();
}

void SiteMapDBEditList::Reserve(qint64 rows)
{
    // Just a hint for a large load. Counts of 2^31 and more are ignored, because the view holds
    // its indexes as int.
    if (rows > 0 && rows < (qint64(1) << 31))
        m_rows.reserve(m_rows.size() + size_t(rows));
}

int SiteMapDBEditList::AppendOne(const TSiteMapDataBaseEditItem &item)
{
    Append({item});
    // Append adds its rows visible and last, so the last view row is the new one.
    return VisibleCount() - 1;
}

// Takes view rows in any order, duplicates and out-of-range values included. They are first
// translated to stored rows, as positions shift once rows go; rows hidden by a filter stay. For a
// view {0, 2}, removing row 1 deletes stored row 2.
void SiteMapDBEditList::RemoveRows(QVector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return;
    beginResetModel();
    std::vector<bool> gone(m_rows.size(), false);
    for (int r : rows)
        if (r >= 0 && r < VisibleCount())
            gone[size_t(m_view[r])] = true;
    std::vector<Row> kept;
    kept.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!gone[i])
            kept.push_back(std::move(m_rows[i]));
    m_rows = std::move(kept);
    rebuildView();
    endResetModel();
}

void SiteMapDBEditList::RowsChanged(const QVector<int> &rows)
{
    // One change over the span of the rows: the view repaints what it shows of it once.
    int first = VisibleCount(), last = -1;
    for (int r : rows)
        if (r >= 0 && r < VisibleCount()) {
            first = std::min(first, r);
            last = std::max(last, r);
        }
    // last is still -1 when no given row was in range, and nothing is sent then. Rows 7, 2 and 4
    // give one change from 2 to 7.
    if (last >= 0)
        emit dataChanged(index(first, 0), index(last, kEditColumnCount - 1));
}

// Choosing the current sort column again reverses it; another column starts ascending. After
// ResetSort no column is current, so the next choice starts ascending too.
void SiteMapDBEditList::SortByColumn(int column)
{
    if (column == m_sortColumn)
        Sort(column, !m_ascending);
    else
        Sort(column, true);
}

// Sorts an array of positions rather than the rows, then moves each row once into its place.
// Hidden rows are sorted along with the visible ones, so they are in order when a filter shows
// them again. View row numbers taken before the call no longer point at the same items.
void SiteMapDBEditList::Sort(int column, bool ascending)
{
    if (column < 0 || column >= kEditColumnCount)
        return;
    emit layoutAboutToBeChanged();
    m_sortColumn = column;
    m_ascending = ascending;
    std::vector<int> order(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const auto sortBy = [&](auto &&less) {
        // Descending swaps the arguments instead of reversing the result, so equal rows keep their
        // present order in both directions. Sorting by one column and then by another therefore
        // leaves the first order within equal values.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ascending ? less(a, b) : less(b, a); });
    };
    if (const auto text = textOf(column)) {
        // Text columns compare collation keys made once per row.
        QCollator collator = editCollator();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(m_rows.size());
        for (const Row &r : m_rows)
            keys.push_back(collator.sortKey(text(r.item)));
        // The keys are looked up by the row's position before the sort, so m_rows must not move
        // until the order is complete.
        sortBy([&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    } else if (column == 4 || column == 7) {
        // Dates are read once per row: empty first, then the dates (later first), then other texts.
        struct Key {
            int tier;
            qint64 day;
            QString text;
        };
        std::vector<Key> keys;
        keys.reserve(m_rows.size());
        for (const Row &r : m_rows) {
            const QString t = (column == 4 ? r.item.LastModification : r.item.ScanDate).trimmed();
            const QDate d = readEditDate(t, column == 4);
            // The day is negated so that a plain less-than puts later dates first: of Julian days
            // 100 and 101, -101 is the smaller. The tiers give the same order as compareDates:
            // empty 0, date 1, other text 2.
            keys.push_back({t.isEmpty() ? 0 : d.isValid() ? 1 : 2, d.isValid() ? -d.toJulianDay() : 0, t});
        }
        sortBy([&](int a, int b) {
            const Key &x = keys[size_t(a)], &y = keys[size_t(b)];
            if (x.tier != y.tier)
                return x.tier < y.tier;
            if (x.tier == 1)
                return x.day < y.day;
            // Two empty texts, tier 0, count as equal; just the texts that are no dates are
            // compared as text.
            return x.tier == 2 && compareText(x.text, y.text) < 0;
        });
    } else {
        sortBy([&](int a, int b) { return CompareEditItems(m_rows[size_t(a)].item, m_rows[size_t(b)].item, column) < 0; });
    }
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int i : order)
        sorted.push_back(std::move(m_rows[size_t(i)]));
    m_rows = std::move(sorted);
    rebuildView();
    emit layoutChanged();
}

// Forgets the sort column and direction without moving any row.
void SiteMapDBEditList::ResetSort()
{
    m_sortColumn = -1;
    m_ascending = true;
}

// Changes just the rows its rule matches, and the others keep their state, so filters add up:
// hiding the broken rows and then the others leaves nothing visible, and showing the broken ones
// brings back those alone. An unknown item changes nothing.
void SiteMapDBEditList::ApplyFilter(int item)
{
    struct Rule {
        int item;
        int broken; // -1: every row
        bool visible;
    };
    static const Rule rules[] = {{kHideNotBroken, 0, false}, {kHideBroken, 1, false}, {kShowNotBroken, 0, true},
                                 {kShowBroken, 1, true},     {kShowAll, -1, true}};
    const auto rule = std::find_if(std::begin(rules), std::end(rules), [item](const Rule &r) { return r.item == item; });
    if (rule == std::end(rules))
        return;
    beginResetModel();
    for (Row &r : m_rows)
        if (rule->broken < 0 || r.item.Broken == rule->broken)
            r.visible = rule->visible;
    rebuildView();
    endResetModel();
}

// SiteMapDBEditor --------------------------------------------------------------------------------------

SiteMapDBEditor::SiteMapDBEditor(TSiteMapItemNew *site) : m_site(site)
{
    for (int i = 0; i < 3; ++i)
        m_lists[size_t(i)] = std::make_unique<SiteMapDBEditList>(i);
}

void SiteMapDBEditor::EnsureOpen()
{
    // The test and the opening happen under one lock, so two callers cannot both find the database
    // closed.
    std::lock_guard g(m_site->Database().Lock());
    if (!m_site->Database().IsOpen())
        m_site->InitDB();
}

void SiteMapDBEditor::DeleteSelected(const QVector<int> &rows)
{
    SiteMapDBEditList &list = Active();
    if (rows.isEmpty())
        return;
    // Compared with all rows, not just the visible ones: with 4 of 10 visible, selecting those 4
    // deletes by id and keeps the 6 hidden rows.
    if (rows.size() >= list.TotalCount()) {
        DeleteAll();
        return;
    }
    // The ids are collected before RemoveRows, because the row numbers are void afterwards. The
    // database goes first, so if it throws the list still shows the rows.
    QVector<qint64> ids;
    for (int r : rows)
        if (r >= 0 && r < list.VisibleCount() && list.Item(r).RowId >= 0)
            ids << list.Item(r).RowId;
    EnsureOpen();
    m_site->Database().DeleteRows(m_activeTab, ids);
    list.RemoveRows(rows);
}

void SiteMapDBEditor::DeleteAll()
{
    EnsureOpen();
    m_site->Database().DeleteAllRows(m_activeTab);
    Active().Clear();
}

// Sets one value for all given rows: the priority for tag 0, otherwise the update frequency. True
// also when there was nothing to do, on another tab or without rows; false means a database error,
// with the rows handled before it kept.
bool SiteMapDBEditor::SetPageValue(int tag, const QString &text, const QVector<int> &rows)
{
    if (m_activeTab != kEditPagesTab || rows.isEmpty())
        return true;
    SiteMapDBEditList &list = Active();
    const bool ok = inTransaction([&] {
        for (int r : rows) {
            TSiteMapDataBaseEditItem &e = list.Item(r);
            // The column names are spelled as the table has them, see the field list in
            // ReadEditRow. The item changes after its record, so a row whose update throws keeps
            // its old value on screen.
            m_site->Database().UpdateRow(kEditPagesTab, e.RowId, {{tag == 0 ? "proirityurl" : "fregupdate", text}});
            (tag == 0 ? e.Priority : e.ChangeFrequency) = text;
        }
    });
    list.RowsChanged(rows);
    return ok;
}

// Which link types a tab takes. The images tab accepts inside, outside and subdomain links. A
// subdomain link otherwise belongs to the pages tab when subdomains are scanned; when they are
// not, it goes to the outside tab, and there just if such links count as outside links.
bool SiteMapDBEditor::Accepts(int tab, int linkType) const
{
    switch (linkType) {
    case ltInside:
        return tab != kEditOutsideTab;
    case ltOutside:
        return tab != kEditPagesTab;
    case ltSubdomain:
        if (tab == kEditImagesTab)
            return true;
        if (m_site->Params.ScanSubDomains)
            return tab == kEditPagesTab;
        return tab == kEditOutsideTab && m_site->Params.SubLinksAsOutSideLinks;
    default:
        return false;
    }
}

// Takes the part before the first "|=|" and gives the link in readable form, or an empty text when
// it is no web address or its type does not fit the active tab. The type is judged after the host
// name is decoded.
QString SiteMapDBEditor::LinkOfLine(const QString &line) const
{
    QString link = line.split(QStringLiteral("|=|")).value(0).trimmed();
    if (!IsWebAddress(link))
        return {};
    {
        TDomain_converter_obj idn;
        const QString readable = idn.DecodeURL(link);
        if (!readable.isEmpty())
            link = readable;
    }
    if (!Accepts(m_activeTab, GetLinkTypeOfState(siteHost(m_site->URL), link, true)))
        return {};
    return link;
}

// Adds a single line outside inTransaction, so an SqliteError from the insertion is not caught
// here. The list gets the row just after the record exists; row is left alone when nothing was
// added.
bool SiteMapDBEditor::AddNewLinkToList(const QString &line, const EditLinkParams &p, int *row)
{
    TSiteMapDataBaseEditItem e;
    if (!insertLink(line, p, e))
        return false;
    const int added = Active().AppendOne(e);
    if (row)
        *row = added;
    return true;
}

// Writes one "link|=|original|=|target" line to the active tab's table and fills e to match the
// new record. False, with e untouched, when the link does not fit the tab or its lookup key is
// already there. It adds nothing to the list: the callers do that, AddLines for the whole batch at
// once.
bool SiteMapDBEditor::insertLink(const QString &line, const EditLinkParams &p, TSiteMapDataBaseEditItem &e)
{
    const QStringList parts = line.split(QStringLiteral("|=|"));
    const QString link = LinkOfLine(line);
    QString original = parts.value(1).trimmed();
    const QString target = parts.value(2).trimmed();
    if (link.isEmpty())
        return false;
    const int tab = m_activeTab;
    const QString stored = StringToSQL(link);
    // The key both finds duplicates and is stored in the new row, so later lookups find this
    // record by the same form.
    const QString key = LinkLookupKey(link);
    if (original.isEmpty())
        original = link;
    const int broken = p.broken ? 1 : 0;
    const QString error = p.broken ? p.errorText : QString();
    const QString today = LinkDateToday();
    // Date, frequency and priority exist for pages alone; on the other tabs they stay empty. The
    // date is stored as yyyy-MM-dd, the form the sort of that column expects.
    const QString lastMod =
        tab == kEditPagesTab && p.useDate ? p.date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    const QString freq = tab == kEditPagesTab ? GetChangeFreqByIndex(p.freqIndex) : QString();
    const QString priority = tab == kEditPagesTab ? GetPriorityByIndex(p.priorityIndex) : QString();

    LinkDatabase &db = m_site->Database();
    // Under AddLines the same thread already holds this lock through inTransaction, so it has to
    // be one that can be taken again. It keeps the duplicate test, the insertion and the row id
    // together.
    std::lock_guard g(db.Lock());
    switch (tab) {
    case kEditOutsideTab: {
        if (db.HasOutside(key))
            return false;
        LinkOutsideRow r{stored, key, 0, today, broken, StringToSQL(error), StringToSQL(target)};
        db.InsertOutside(r);
        break;
    }
    case kEditImagesTab: {
        if (db.HasImage(key))
            return false;
        LinkImageRow r{stored, key, StringToSQL(original), StringToSQL(target), today, broken, StringToSQL(error)};
        db.InsertImage(r);
        break;
    }
    default: {
        if (db.HasPage(key))
            return false;
        LinkPageRow r{stored, key, StringToSQL(original), 0, today, broken, lastMod, freq, priority,
                      StringToSQL(error), StringToSQL(target), QString()};
        db.InsertPage(r);
        break;
    }
    }
    // Read before the lock is released, as another insertion would change it.
    e.RowId = db.LastInsertRowId();
    e.URL = link;
    // The outside table has no field for the original link, so the item leaves it empty, just as a
    // reloaded row would.
    e.OriginalURL = tab == kEditOutsideTab ? QString() : original;
    e.TargetURL = target;
    e.LastModification = lastMod;
    e.ChangeFrequency = freq;
    e.Priority = priority;
    e.ScanDate = today;
    e.ErrorText = error;
    e.Broken = broken;
    e.Kind = tab == kEditOutsideTab ? 1 : 0;
    return true;
}

// Compares the dialog's values with the item and writes just those that differ; false when none
// did. The view is not told: ModifyRows does that for all its rows together.
bool SiteMapDBEditor::ModifyItemSelected(int row, const EditLinkParams &p)
{
    const int tab = m_activeTab;
    TSiteMapDataBaseEditItem &e = Active().Item(row);
    QVector<QPair<QByteArray, QVariant>> values;
    if (tab == kEditPagesTab) {
        const QString lastMod = p.useDate ? p.date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        const QString freq = GetChangeFreqByIndex(p.freqIndex);
        const QString priority = GetPriorityByIndex(p.priorityIndex);
        if (lastMod != e.LastModification) {
            values.push_back({"datelostupdate", lastMod});
            e.LastModification = lastMod;
        }
        if (freq != e.ChangeFrequency) {
            values.push_back({"fregupdate", freq});
            e.ChangeFrequency = freq;
        }
        if (priority != e.Priority) {
            values.push_back({"proirityurl", priority});
            e.Priority = priority;
        }
    }
    const bool wasBroken = e.Broken != 0;
    // The error text counts just while the link is broken. Broken with "404" and set to broken
    // with "404" again writes nothing; cleared, it writes 0 and an empty error, whatever text the
    // dialog still holds.
    if (wasBroken != p.broken || (p.broken && e.ErrorText != p.errorText)) {
        const bool images = tab == kEditImagesTab;
        const QString error = p.broken ? p.errorText : QString();
        values.push_back({images ? "isbreakimg" : "isbreakurl", qint64(p.broken ? 1 : 0)});
        values.push_back({images ? "errorimg" : "errorurl", StringToSQL(error)});
        e.Broken = p.broken ? 1 : 0;
        e.ErrorText = error;
    }
    if (values.isEmpty())
        return false;
    m_site->Database().UpdateRow(tab, e.RowId, values);
    return true;
}

// Runs body in a transaction with the database open and locked. False when body or the commit
// raised an SqliteError, which does not mean that nothing was stored, so callers update their
// lists in either case.
bool SiteMapDBEditor::inTransaction(const std::function<void()> &body)
{
    LinkDatabase &db = m_site->Database();
    EnsureOpen();
    std::lock_guard g(db.Lock());
    bool ok = true;
    try {
        db.CheckTransaction();
        body();
    } catch (const SqliteError &) {
        ok = false;
    }
    // Committed in every case: the rows handled before an error stay.
    try {
        db.Commit();
    } catch (const SqliteError &) {
        ok = false;
    }
    return ok;
}

bool SiteMapDBEditor::AddLines(const QStringList &lines, const EditLinkParams &params, int *added,
                               QVector<int> *newRows)
{
    // The rows come in one insertion after the records, also those written before an error.
    QVector<TSiteMapDataBaseEditItem> items;
    const bool ok = inTransaction([&] {
        LinkDatabase &db = m_site->Database();
        // Comes before the loop because each line is looked up by its key to find duplicates.
        db.EnsureLookupIndexes();
        KeepAnswering answering;
        for (const QString &l : lines) {
            // The part written so far is committed before Step. ModifyRows keeps the same order.
            if (answering.Due())
                db.CommitPart();
            answering.Step();
            const QString line = l.trimmed();
            TSiteMapDataBaseEditItem e;
            if (!line.isEmpty() && insertLink(line, params, e))
                items << std::move(e);
        }
    });
    *added = int(items.size());
    // Taken before Append, since the new rows start where the view ended: 10 visible rows and 3
    // added give rows 10, 11 and 12. Lines that were empty, unsuitable or already present are not
    // counted, and newRows is added to, not cleared.
    const int first = Active().VisibleCount();
    Active().Append(std::move(items));
    if (newRows)
        for (int r = first; r < first + *added; ++r)
            *newRows << r;
    return ok;
}

// Changes the given rows in one transaction and repaints their span once at the end, after an
// error too, because the rows before it have changed.
bool SiteMapDBEditor::ModifyRows(const QVector<int> &rows, const EditLinkParams &params)
{
    const bool ok = inTransaction([&] {
        KeepAnswering answering;
        for (int r : rows) {
            ModifyItemSelected(r, params);
            if (answering.Due())
                m_site->Database().CommitPart();
            answering.Step();
        }
    });
    Active().RowsChanged(rows);
    return ok;
}

// Without case sensitivity both sides are lowered first. An empty search text matches every row
// unless the whole text is compared, when it finds just empty fields. Values of where outside 0
// and 2 to 4 search the link itself.
bool SiteMapDBEditor::Matches(const TSiteMapDataBaseEditItem &e, const EditFindParams &p) const
{
    const QString pattern = p.caseSensitive ? p.text : p.text.toLower();
    const auto test = [&](const QString &t0) {
        const QString t = p.caseSensitive ? t0 : t0.toLower();
        return p.wholeText ? t == pattern : t.contains(pattern);
    };
    switch (p.where) {
    case 0:
        return test(e.URL) || test(e.OriginalURL) || test(e.TargetURL) || test(e.ErrorText);
    case 2:
        return test(e.OriginalURL);
    case 3:
        return test(e.TargetURL);
    case 4:
        return test(e.ErrorText);
    default:
        return test(e.URL);
    }
}

// Gives the first row to test, with ok false when there is none. Direction 0 starts at the top, 1
// goes up from the row before the focused one, any other goes down from the row after it: from row
// 4 these are 0, 3 and 5. The focused row is skipped so that repeated searches move on.
int SiteMapDBEditor::findStart(const EditFindParams &p, int focusedRow, bool *ok) const
{
    const int count = Active().VisibleCount();
    *ok = true;
    if (p.direction == 0 || focusedRow < 0 || focusedRow >= count) {
        *ok = count > 0;
        return 0;
    }
    const int next = p.direction == 1 ? focusedRow - 1 : focusedRow + 1;
    *ok = next >= 0 && next < count;
    return next;
}

// Looks at visible rows alone and stops at the end of the list without wrapping round; -1 when
// nothing is found.
int SiteMapDBEditor::FindNext(const EditFindParams &p, int focusedRow)
{
    bool ok = false;
    int r = findStart(p, focusedRow, &ok);
    if (!ok)
        return -1;
    SiteMapDBEditList &list = Active();
    const int step = p.direction == 1 ? -1 : 1;
    for (; r >= 0 && r < list.VisibleCount(); r += step)
        if (Matches(list.Item(r), p))
            return r;
    return -1;
}

// Collects from the starting row to the end of the list in the search direction, so an upward
// search gives descending row numbers and leaves out the rows below the focus.
QVector<int> SiteMapDBEditor::FindAll(const EditFindParams &p, int focusedRow)
{
    QVector<int> out;
    bool ok = false;
    int r = findStart(p, focusedRow, &ok);
    if (!ok)
        return out;
    SiteMapDBEditList &list = Active();
    const int step = p.direction == 1 ? -1 : 1;
    for (; r >= 0 && r < list.VisibleCount(); r += step)
        if (Matches(list.Item(r), p))
            out << r;
    return out;
}

// Column file --------------------------------------------------------------------------------------------

EditHeaderRecords ReadEditColumnFile(const QString &path)
{
    // Records that are not reached keep their defaults, so the result can be used whatever the
    // file held: one cut off within the second record still gives the first.
    EditHeaderRecords out;
    TMemoryStream s;
    if (!QFile::exists(path) || !s.LoadFromFile(path))
        return out;
    s.SetPosition(0);
    if (!typed::ReadMarker(s))
        return out;
    // A record counts only when the marker after it follows.
    for (auto &record : out) {
        EditHeaderRecord r;
        r.state = typed::HexToBytes(typed::ReadStringBytes(s));
        r.sortColumn = typed::ReadInt(s);
        r.ascending = typed::ReadBool(s);
        // Also rejects a sort column the table does not have; -1 is allowed and means unsorted.
        // The marker read here serves as the opening marker of the next record.
        if (!typed::ReadMarker(s) || r.sortColumn < -1 || r.sortColumn >= kEditColumnCount)
            return out;
        record = r;
    }
    return out;
}

bool WriteEditColumnFile(const QString &path, const std::array<EditHeaderRecord, 3> &records)
{
    TMemoryStream s;
    for (const auto &r : records) {
        typed::WriteMarker(s);
        typed::WriteStringBytes(s, typed::BytesToHex(r.state));
        typed::WriteInt(s, r.sortColumn);
        typed::WriteBool(s, r.ascending);
    }
    // The closing marker makes the last record count when the file is read: three records have
    // four markers.
    typed::WriteMarker(s);
    return SaveFileAtomic(path, s.Bytes());
}

} // namespace qx

// TSiteMapDBLoaderNew ------------------------------------------------------------------------------------

TSiteMapDBLoaderNew::TSiteMapDBLoaderNew(TSiteMapWaitWindow *waitWindow, TSiteMapItemNew *site,
                                         qx::SiteMapDBEditor *editor)
    : m_waitWindow(waitWindow), m_site(site), m_editor(editor)
{
}

void TSiteMapDBLoaderNew::PrepereToAction()
{
    if (m_waitWindow) {
        m_waitWindow->WorkerPrepared(this);
        m_waitWindow->SetStatusText(qx::str::sm_dbe_load_init);
    }
}

void TSiteMapDBLoaderNew::report(const QString &status)
{
    if (m_waitWindow) {
        m_waitWindow->SetStatusText(status);
        // The position runs over all three tables together, so the percentage does not start again
        // with each tab.
        m_waitWindow->SetPercent(int32_t(GetPosX(m_position, m_total)));
    }
}

// Loads all three tables into the lists, reading here and changing the lists just in posted steps.
// The clearing is posted before any rows. When the run is stopped, reading ends at the next row
// and the rows already read are still handed over.
void TSiteMapDBLoaderNew::DoActionDataList()
{
    m_position = 0;
    qx::SiteMapDBEditor *editor = m_editor;
    DoPost([editor] {
        for (int tab = 0; tab < 3; ++tab)
            editor->List(tab).Clear();
    });
    qx::LinkDatabase &db = m_site->Database();
    // Held until the whole load is over, so other users of the database wait that long. The posted
    // steps touch the lists alone; one that needed this lock would have to wait for the load as
    // well.
    std::lock_guard g(db.Lock());
    if (!db.IsOpen())
        m_site->InitDB();
    m_total = 0;
    qint64 counts[3];
    for (int tab = 0; tab < 3; ++tab)
        m_total += counts[tab] = db.CountRows(tab);
    const QString statuses[3] = {qx::str::sm_dbe_load_pages, qx::str::sm_dbe_load_outside,
                                 qx::str::sm_dbe_load_images};
    for (int tab = 0; tab < 3 && Running(); ++tab) {
        QVector<TSiteMapDataBaseEditItem> batch;
        batch.reserve(kBatch);
        const auto post = [&] {
            if (batch.isEmpty())
                return;
            // The batch is moved into the step, so the reader no longer shares it. The lambda must
            // be mutable: otherwise rows would be const and the inner move would become a copy.
            DoPost([editor, tab, rows = std::move(batch)]() mutable { editor->List(tab).Append(std::move(rows)); });
            batch = {};
            batch.reserve(kBatch);
        };
        DoPost([editor, tab, n = counts[tab]] { editor->List(tab).Reserve(n); });
        report(statuses[tab]);
        try {
            db.ReadRows(tab, [&](qx::SqliteStatement &st) {
                if (!Running())
                    return false;
                batch << qx::ReadEditRow(tab, st);
                ++m_position;
                if (batch.size() >= kBatch) {
                    post();
                    report(statuses[tab]);
                }
                return true;
            });
        } catch (...) {
            // Hands over the rows read before the error, then lets the error go on to the caller.
            post();
            throw;
        }
        post();
    }
    if (Running() && m_waitWindow) {
        m_waitWindow->SetStatusText(qx::str::sm_dbe_load_done);
        m_waitWindow->SetPercent(100);
    }
}

void TSiteMapDBLoaderNew::FinishedAction()
{
    if (m_waitWindow)
        m_waitWindow->WorkerFinished(ResultText());
}
