/*
 * Turns position columns, sites and query regions into plain values a dialog can show, and writes
 * the edited values back. For a column, the values are read out, the usable controls are worked
 * out from type and operation, and the result is assigned to the column, which is then marked
 * modified. For sites, typed text is reduced to a host, a root URL and query lines. Rows made from
 * the engine columns carry a region choice per column, and only rows that are checked and have a
 * column reach the queries. Changing regions also saves the sites concerned, while adding queries
 * leaves saving to the caller.
 */
#include "PositionDialogRules.h"

#include "foundation/idn/DomainConverter.h"
#include "positions/model/PositionSites.h"

#include <QSet>
#include <QUrl>

namespace qx {

// Starts from a default ColumnControls and switches on what the type needs; `c.ok` begins as "the
// name is not blank" and later conditions can only narrow it.
ColumnControls ColumnDialogControls(int type, int operation, const QString &name, bool scriptSet,
                                    const QString &offsetText)
{
    ColumnControls c;
    const QString trimmed = name.trimmed();
    c.headerSample = trimmed.isEmpty() ? QStringLiteral("Test") : trimmed;
    c.ok = !trimmed.isEmpty();
    switch (type) {
    case pctQuery:
        // A query column needs no more than a name, so it leaves before the operation, script and
        // offset checks, which would otherwise refuse it for operation 0.
        return c;
    case pctEngine:
        c.operations = c.inMonitor = c.drawInCharts = c.skipToday = true;
        c.regionsPage = c.differenceFonts = c.pageLooks = true;
        break;
    default: // number and text
        c.operations = c.inMonitor = c.skipToday = true;
        c.valueView = true;
        // Only a domain's expiry (days) has a difference worth its own fonts.
        c.differenceFonts = type == pctText && operation == 3;
        break;
    }
    c.scriptButton = operation == 1;
    // Operation 0 counts as nothing chosen and blocks OK. Operation 1 is the scripted one: with it
    // a script must be set as well, while operation 2, say, passes without one.
    c.ok = c.ok && operation != 0 && (!c.scriptButton || scriptSet);
    if (c.pageLooks) {
        bool number = false;
        (void)offsetText.trimmed().toInt(&number);
        // The offset must be a whole number once trimmed: " 12 " passes, while an empty text or
        // "1.5" blocks OK. Only engine columns have `pageLooks`, so other types ignore the field.
        c.ok = c.ok && number;
    }
    return c;
}

// The operation lives in a different field for each type, and a query column has none and gives 0.
// AssignColumnValues writes the same fields, so the two must stay in step.
int ColumnOperation(const TPositionColumnListElement &column)
{
    switch (column.ColumnType) {
    case pctEngine: return column.EngineType;
    case pctNumber: return column.Action;
    case pctText: return column.StringAction;
    default: return 0;
    }
}

// Asks when an existing engine, number or text column changes its type or operation: an engine
// column going from operation 1 to 2 asks, and so does one turned into a query. A column that was
// a query never asks, whatever it becomes.
bool ColumnChangeAsks(int oldType, int oldOperation, int newType, int newOperation)
{
    if (oldType == newType && (oldType == pctQuery || oldOperation == newOperation))
        return false;
    return oldType != pctQuery;
}

ColumnDialogValues ColumnDialogValuesOf(const TPositionColumnListElement *column)
{
    ColumnDialogValues v;
    // No column means a new one: the dialog gets the default values.
    if (!column)
        return v;
    v.name = column->Text;
    v.type = column->ColumnType;
    v.operation = ColumnOperation(*column);
    v.valueView = column->ValView;
    v.script = column->Script;
    v.scriptSet = !column->Script.isEmpty();
    v.inMonitor = column->CheckInUseOnMonitorApp();
    v.drawInCharts = column->ActiveInGraphPaint;
    v.skipToday = column->DateDoubleIgnore;
    v.hidden = !column->Visible;
    const TPositionRegionItem *current = column->CurrentRegion;
    bool checked = false;
    for (int32_t i = 0; i < column->Regions.GetCount(); ++i) {
        const auto *r = static_cast<const TPositionRegionItem *>(column->Regions.GetItem(i));
        // Regions with a blank name are not shown, and since an engine column's regions are
        // rebuilt from these rows on assignment, they are gone after that.
        if (r->Text.trimmed().isEmpty())
            continue;
        ColumnRegionRow row{r->Text, r->Code, false};
        // The current region is matched by name and code, not by pointer. With two identical
        // regions only the first is checked, so at most one row is.
        if (!checked && current && r->Text == current->Text && r->Code == current->Code)
            row.checked = checked = true;
        v.regions.push_back(row);
    }
    v.fonts = column->Fonts;
    v.background = column->BgColor;
    v.splitLine = column->SplitLineColor;
    v.border = column->BorderLine;
    for (size_t i = 0; i < v.subTexts.size(); ++i)
        v.subTexts[i] = column->SubTexts[i];
    v.offset = QString::number(column->DeffirenceMargin);
    return v;
}

namespace {

// What every type keeps of the look: the header and the value caption.
void assignHeaderLook(TPositionColumnListElement &column, const ColumnDialogValues &v)
{
    column.SetFont(0, v.fonts[0]);
    column.BgColor = v.background;
    column.SplitLineColor = v.splitLine;
    column.BorderLine = v.border;
    column.SetFont(1, v.fonts[1]);
    column.SetSubText(0, v.subTexts[0]);
}

} // namespace

// Returns false only when SetUseInAppMonitor fails, with `error` handed to that call. The
// remaining fields are still assigned then, so a false result does not mean the column is
// unchanged.
bool AssignColumnValues(TPositionColumnListElement &column, const ColumnDialogValues &v, QString *error)
{
    bool saved = true;
    column.RenameElement(v.name.trimmed());
    column.ColumnType = uint8_t(v.type);
    // A script survives only with operation 1 and `scriptSet`; in other cases an empty one is
    // assigned, so switching the operation away drops the old script.
    const QString script = v.operation == 1 && v.scriptSet ? v.script : QString();
    switch (v.type) {
    case pctQuery:
        column.Visible = !v.hidden;
        assignHeaderLook(column, v);
        column.RegionsClear();
        break;
    case pctEngine: {
        column.EngineType = uint8_t(v.operation);
        column.SetfScript(script);
        saved = column.SetUseInAppMonitor(v.inMonitor, error);
        column.ActiveInGraphPaint = v.drawInCharts;
        column.DateDoubleIgnore = v.skipToday;
        column.Visible = !v.hidden;
        column.RegionsClear();
        // The list was cleared just above, so the rows replace the column's regions instead of
        // being added to them.
        for (const ColumnRegionRow &row : v.regions)
            column.AddNewRegion(row.name, row.code, row.checked);
        for (size_t i = 0; i < v.fonts.size(); ++i)
            column.SetFont(int(i), v.fonts[i]);
        for (size_t i = 0; i < v.subTexts.size(); ++i)
            column.SetSubText(int(i), v.subTexts[i]);
        column.BgColor = v.background;
        column.SplitLineColor = v.splitLine;
        column.BorderLine = v.border;
        // toInt gives 0 for text that is not a number; ColumnDialogControls withholds OK for such
        // text.
        column.DeffirenceMargin = v.offset.trimmed().toInt();
        break;
    }
    default: // number and text
        // Only the field of the new type is written; the operation fields of the other types keep
        // what they held.
        if (v.type == pctNumber)
            column.Action = uint8_t(v.operation);
        else
            column.StringAction = uint8_t(v.operation);
        column.SetfScript(script);
        column.Visible = !v.hidden;
        assignHeaderLook(column, v);
        column.RegionsClear();
        column.DateDoubleIgnore = v.skipToday;
        saved = column.SetUseInAppMonitor(v.inMonitor, error);
        column.ValView = uint8_t(v.valueView);
        // Same condition as `differenceFonts` in ColumnDialogControls: fonts 2 and 3 are taken
        // over only where the dialog offers them.
        if (v.type == pctText && v.operation == 3) {
            column.SetFont(3, v.fonts[3]);
            column.SetFont(2, v.fonts[2]);
        }
        break;
    }
    column.Modified = true;
    column.RegionsModified = true;
    return saved;
}

SiteAddress ParseSiteAddress(const QString &typed)
{
    QString text = typed.trimmed().toLower();
    if (text.isEmpty())
        return {};
    // Without a scheme QUrl would read a bare "example.com" as a path and leave the host empty.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    TDomain_converter_obj &idn = DomainConverter();
    idn.InitializeTableEncoding();
    // The host as the URL wrote it (punycode stays ASCII there), then in readable form.
    const QString ascii = url.host(QUrl::EncodeUnicode).toLower();
    SiteAddress out;
    out.host = idn.Decode(ascii);
    QUrl ask;
    ask.setScheme(url.scheme());
    ask.setHost(ascii);
    // port() is -1 when none was typed, and setPort(-1) leaves the port out.
    ask.setPort(url.port());
    ask.setPath(QStringLiteral("/"));
    out.url = ask.toString(QUrl::FullyEncoded);
    return out;
}

// The comparison is case-sensitive, which suits the lower-cased text ParseSiteAddress works from;
// its empty result is refused here too.
bool SiteHostAccepted(const QString &host)
{
    return !host.isEmpty() && host != QLatin1String("localhost");
}

QStringList SiteQueryLines(const QString &text)
{
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // The cut to 250 characters comes before the trim, so leading spaces use up part of the
        // limit. Trimming also removes the '\r' of Windows line ends.
        const QString query = line.left(250).trimmed();
        // At least three characters are needed: "ab" is dropped, "abc" kept.
        if (query.size() > 2)
            out << query;
    }
    return out;
}

namespace {

// A row per engine column, in column order, filled by `fill`.
template <typename Fill>
std::vector<QueryRegionRow> engineRows(const TPositionColumnListElements &columns, Fill fill)
{
    std::vector<QueryRegionRow> rows;
    for (int32_t i = 0; i < columns.GetCount(); ++i) {
        TPositionColumnListElement *c = columns.GetColumn(i);
        if (c->ColumnType != pctEngine)
            continue;
        QueryRegionRow row;
        // The row borrows the column, so rows must not outlive the list's columns.
        row.column = c;
        fill(*c, row);
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// Proposes each column's current region; without one the row keeps its default name and code.
std::vector<QueryRegionRow> SiteDialogRows(const TPositionColumnListElements &columns)
{
    return engineRows(columns, [](const TPositionColumnListElement &c, QueryRegionRow &row) {
        if (c.CurrentRegion) {
            row.name = c.CurrentRegion->Text;
            row.code = c.CurrentRegion->Code;
        }
    });
}

// Prefills from the `first` query alone. A null query, or one without data for a column, leaves
// that row at its defaults.
std::vector<QueryRegionRow> RegionDialogRows(const TPositionColumnListElements &columns,
                                             const TPositionQueryElement *first)
{
    return engineRows(columns, [first](const TPositionColumnListElement &c, QueryRegionRow &row) {
        if (const TPositionQueryRegionElement *r = first ? first->GetQueryData(c.ColumnId()) : nullptr) {
            row.name = r->Text;
            row.code = r->RegionCode;
            row.depth = r->Depth;
        }
    });
}

std::vector<TPositionQueryElement *> AddSiteQueries(TPositionURLListElement &site, const QStringList &lines,
                                                    const std::vector<QueryRegionRow> &rows)
{
    // Held until the return, so the new queries and their regions appear as one change to others
    // taking this lock.
    std::lock_guard lock(site.Lock());
    const std::vector<TPositionQueryElement *> added = site.AddNewQueries(lines);
    for (TPositionQueryElement *query : added) {
        for (const QueryRegionRow &row : rows) {
            if (!row.checked || !row.column)
                continue;
            if (TPositionQueryRegionElement *r = query->AddRegion(row.column->ColumnId(), row.name, 30, row.code))
                r->Depth = row.depth;
        }
    }
    return added;
}

// Updates the region where the query already has one for the column and adds it otherwise, then
// saves. Each query needs a non-null Site, which is dereferenced when saving.
bool ChangeQueryRegions(const std::vector<TPositionQueryElement *> &queries, const std::vector<QueryRegionRow> &rows,
                        QString *error)
{
    std::vector<TPositionURLListElement *> sites;
    QSet<TPositionURLListElement *> seen;
    for (TPositionQueryElement *query : queries) {
        for (const QueryRegionRow &row : rows) {
            if (!row.checked || !row.column)
                continue;
            const QString id = row.column->ColumnId();
            if (query->GetQueryData(id))
                query->SetNewRegionData(id, row.name, row.depth, row.code);
            else
                query->AddRegion(id, row.name, row.depth, row.code);
        }
        // Several queries may share a site: the set keeps it from being listed twice, and the
        // vector keeps the order in which sites were met.
        if (!seen.contains(query->Site)) {
            seen.insert(query->Site);
            sites.push_back(query->Site);
        }
    }
    QStringList failures;
    for (TPositionURLListElement *site : sites) {
        QString why;
        // A failed save does not stop the remaining sites, and the changes made in memory are not
        // rolled back.
        if (site->Modified && !site->SaveData(&why))
            failures << site->Text + QStringLiteral(": ") + why;
    }
    if (error)
        *error = failures.join(QLatin1Char('\n'));
    return failures.isEmpty();
}

} // namespace qx
