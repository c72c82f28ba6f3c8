#pragma once
// What the position monitor's column, site and region dialogs decide, apart from their windows: which
// controls the column dialog enables for a type and operation, how its controls map onto a column's
// fonts and sub-texts, when a type change costs the column's history, and what the site dialog makes
// of the typed address and query lines.
#include "positions/model/PositionColumns.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class TPositionQueryElement;
class TPositionURLListElement;

namespace qx {

// The column dialog's control states for a type (pctQuery...pctText) and operation index.
struct ColumnControls {
    bool ok = false;
    bool operations = false;      // ComboBox1
    bool scriptButton = false;    // Button3
    bool inMonitor = false;       // CheckBox4
    bool drawInCharts = false;    // CheckBox3
    bool skipToday = false;       // CheckBox2
    bool regionsPage = false;     // the page "Регионы" is shown
    bool valueView = false;       // ComboBox3 and its label are shown
    bool differenceFonts = false; // Panel6, Panel7
    bool pageLooks = false;       // Panel8, Edit3, Panel10-Panel14, Edit4, Edit5, Edit6, Edit7
    QString headerSample;         // what Panel3 shows: the trimmed name or "Test"
};
ColumnControls ColumnDialogControls(int type, int operation, const QString &name, bool scriptSet,
                                    const QString &offsetText);

// The sample panel of each of a column's ten fonts, and the caption edit of sub-texts 0-4.
inline constexpr std::array<const char *, 10> kColumnFontPanels = {
    "Panel3", "Panel5", "Panel7", "Panel6", "Panel8", "Panel11", "Panel10", "Panel12", "Panel13", "Panel14"};
inline constexpr std::array<const char *, 5> kColumnSubTextEdits = {"Edit2", "Edit3", "Edit4", "Edit5", "Edit7"};

// The operation a column of `type` stands for: its engine type, number action or text action (0 for a
// query column).
int ColumnOperation(const TPositionColumnListElement &column);
// True when changing a column from (oldType, oldOperation) to (newType, newOperation) drops what its
// history means, so the user is asked before the history goes.
bool ColumnChangeAsks(int oldType, int oldOperation, int newType, int newOperation);

struct ColumnRegionRow {
    QString name;
    QString code;
    bool checked = false; // the column's current region
};

// Everything the column dialog edits.
struct ColumnDialogValues {
    QString name;
    int type = pctEngine;
    int operation = 0;
    int valueView = 0;
    QString script;
    bool scriptSet = false;
    bool inMonitor = true;
    bool drawInCharts = false;
    bool skipToday = true;
    bool hidden = false;
    std::vector<ColumnRegionRow> regions;
    std::array<PositionFont, 10> fonts;
    TColor background = 0xFFFFFF;
    TColor splitLine = 0xF0F0F0;
    int border = 0;
    std::array<QString, 5> subTexts = {QStringLiteral("Значение"), QStringLiteral("Страница"), QStringLiteral("Дата"),
                                       QStringLiteral("Регион"), QStringLiteral(" \\ ")};
    QString offset = QStringLiteral("8");
};
// The dialog's values for a column, or for a new one (null).
ColumnDialogValues ColumnDialogValuesOf(const TPositionColumnListElement *column);
// Puts the dialog's values into the column (the model half of OK): name, type, what the type keeps,
// regions and looks. False with `error` when the companion-monitor flag did not reach the disk.
bool AssignColumnValues(TPositionColumnListElement &column, const ColumnDialogValues &values,
                        QString *error = nullptr);

// The host the site dialog makes of a typed address (trimmed, lower case, decoded from punycode;
// empty when there is none) and the address it asks: the typed scheme and port ("http" and the
// scheme's port when none was typed) with the host alone.
struct SiteAddress {
    QString host;
    QString url;
};
SiteAddress ParseSiteAddress(const QString &typed);
// A host that may become a site: not empty and not "localhost".
bool SiteHostAccepted(const QString &host);
// The queries of the site dialog's text: each line's first 250 characters, trimmed, kept when longer
// than two characters.
QStringList SiteQueryLines(const QString &text);

// A row of the site and region dialogs: one engine column with the region and depth it gives queries.
struct QueryRegionRow {
    TPositionColumnListElement *column = nullptr;
    QString name;
    QString code;
    int32_t depth = 30;
    bool checked = true;
};
// One row per engine column in column order: the site dialog takes the column's current region
// (none: an empty name and code, shown as "Нет"); the region dialog takes `first`'s setting of the
// column (none: empty).
std::vector<QueryRegionRow> SiteDialogRows(const TPositionColumnListElements &columns);
std::vector<QueryRegionRow> RegionDialogRows(const TPositionColumnListElements &columns,
                                             const TPositionQueryElement *first);

// Adds the lines as queries of `site` (a repeat is skipped), each with a setting per checked row.
std::vector<TPositionQueryElement *> AddSiteQueries(TPositionURLListElement &site, const QStringList &lines,
                                                    const std::vector<QueryRegionRow> &rows);
// Sets every checked row's region and depth on every query, then saves each site that changed. False
// with the failed sites' errors (one a line) when a save failed.
bool ChangeQueryRegions(const std::vector<TPositionQueryElement *> &queries, const std::vector<QueryRegionRow> &rows,
                        QString *error = nullptr);

} // namespace qx
