#pragma once
// The link-database editor without its window: one table model per list (pages of dumptable, outside
// links of dumpouturl, images of dumpimages) over TSiteMapDataBaseEditItem rows, and the editor's
// operations on the site's link database (delete, priority and frequency, add and change rows, find),
// the loader that reads the three tables behind a wait window, and the column file.
//
// A list model shows only its visible rows, in display (sorted) order; the editor's commands name rows
// by their model row. Every statement goes through the site's qx::LinkDatabase, values bound.
#include "SiteMapNewFileCreater.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class TSiteMapItemNew;

namespace qx {

enum : int { kEditPagesTab = 0, kEditOutsideTab = 1, kEditImagesTab = 2, kEditColumnCount = 10 };

// The shown text of one column of a row (the list's display text).
QString EditItemText(const TSiteMapDataBaseEditItem &item, int column);
// The order of two rows by a column in the ascending direction: below 0 `a` first, 0 equal. A strict
// weak ordering for every column (equal keys compare equal).
int CompareEditItems(const TSiteMapDataBaseEditItem &a, const TSiteMapDataBaseEditItem &b, int column);
// A record of the tab's table, stepped by "select * from" (columns by position), decoded.
class SqliteStatement;
TSiteMapDataBaseEditItem ReadEditRow(int tab, SqliteStatement &st);

// Items of the filter box (ComboBox1).
enum EditFilter : int { kFilterNone = 0, kHideNotBroken = 2, kHideBroken = 3, kShowNotBroken = 5, kShowBroken = 6, kShowAll = 8 };

class SiteMapDBEditList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { ImageIndexRole = Qt::UserRole + 1, BrokenRole };

    explicit SiteMapDBEditList(int tab, QObject *parent = nullptr);

    int Tab() const { return m_tab; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;

    int TotalCount() const { return int(m_rows.size()); }
    int VisibleCount() const { return int(m_view.size()); }
    // "name (total)" when every row shows, else "name (visible\total)".
    QString Caption(const QString &baseName) const;

    const TSiteMapDataBaseEditItem &Item(int row) const { return m_rows[m_view[row]].item; }
    TSiteMapDataBaseEditItem &Item(int row) { return m_rows[m_view[row]].item; }
    QVector<TSiteMapDataBaseEditItem> Items(const QVector<int> &rows) const;

    void Clear();
    void Append(QVector<TSiteMapDataBaseEditItem> items);
    // Room for that many more rows (the loader knows a table's count before its rows).
    void Reserve(qint64 rows);
    // Returns the model row of the new row.
    int AppendOne(const TSiteMapDataBaseEditItem &item);
    void RemoveRows(QVector<int> rows);
    void RowsChanged(const QVector<int> &rows);

    // A click on a column: another column sorts ascending, the sorted one toggles.
    void SortByColumn(int column);
    void Sort(int column, bool ascending);
    // No sort column, ascending; the rows keep their order.
    void ResetSort();
    int SortColumn() const { return m_sortColumn; }
    bool Ascending() const { return m_ascending; }

    void ApplyFilter(int item);

private:
    struct Row {
        TSiteMapDataBaseEditItem item;
        bool visible = true;
    };
    void rebuildView();

    const int m_tab;
    QStringList m_headers;
    std::vector<Row> m_rows; // display order
    QVector<int> m_view;     // indexes of the visible rows
    int m_sortColumn = -1;
    bool m_ascending = true;
};

// Values of the links dialog.
struct EditLinkParams {
    QDate date;
    bool useDate = true;
    int freqIndex = 3;
    int priorityIndex = 5;
    bool broken = false;
    QString errorText;
};

struct EditFindParams {
    QString text;
    int where = 1;     // 0 everywhere, 1 link, 2 original, 3 target, 4 error text
    bool caseSensitive = false;
    bool wholeText = false;
    int direction = 2; // 0 from the start, 1 up, 2 down
};

class SiteMapDBEditor {
public:
    explicit SiteMapDBEditor(TSiteMapItemNew *site);

    TSiteMapItemNew *Site() const { return m_site; }
    SiteMapDBEditList &List(int tab) { return *m_lists[size_t(ListIndex(tab))]; }
    static int ListIndex(int tab) { return tab == 1 || tab == 2 ? tab : 0; }
    int ActiveTab() const { return m_activeTab; }
    void SetActiveTab(int tab) { m_activeTab = ListIndex(tab); }
    SiteMapDBEditList &Active() { return List(m_activeTab); }
    const SiteMapDBEditList &Active() const { return *m_lists[size_t(m_activeTab)]; }

    // Opens the site's database when it is closed.
    void EnsureOpen();
    // The rows of the active list, in display order, go; all rows selected deletes the whole table.
    void DeleteSelected(const QVector<int> &rows);
    void DeleteAll();
    // Pages only: tag 0 priority, 1 change frequency. False on a database error (rows before it changed).
    bool SetPageValue(int tag, const QString &text, const QVector<int> &rows);

    // The link a line of the links dialog ("link|=|original|=|placed on") gives the active table: a web
    // address whose kind the tab takes, readable IDN; empty when the line is none.
    QString LinkOfLine(const QString &line) const;
    // One line of the links dialog into the active table; true when it became a row (its model row
    // in `row`).
    bool AddNewLinkToList(const QString &line, const EditLinkParams &params, int *row = nullptr);
    // Writes the changed values into the row and its record; true when a column changed.
    bool ModifyItemSelected(int row, const EditLinkParams &params);
    // The links command's database part: one transaction over every line (Tag 0) or selected row
    // (Tag 1), committed in every case. False (rows handled before kept) on a database error.
    bool AddLines(const QStringList &lines, const EditLinkParams &params, int *added, QVector<int> *newRows = nullptr);
    bool ModifyRows(const QVector<int> &rows, const EditLinkParams &params);

    // Next match from `focusedRow` (-1 none): its row, or -1 at the end.
    int FindNext(const EditFindParams &params, int focusedRow);
    QVector<int> FindAll(const EditFindParams &params, int focusedRow);
    // Whether a row matches the find parameters.
    bool Matches(const TSiteMapDataBaseEditItem &item, const EditFindParams &params) const;

    // Whether a line's link type is accepted on the tab (site's subdomain settings).
    bool Accepts(int tab, int linkType) const;

private:
    bool inTransaction(const std::function<void()> &body);
    // Writes the line's record into the active table and fills the row for it; false when the line is
    // no link or the link is there already.
    bool insertLink(const QString &line, const EditLinkParams &params, TSiteMapDataBaseEditItem &made);
    int findStart(const EditFindParams &params, int focusedRow, bool *ok) const;

    TSiteMapItemNew *const m_site;
    std::array<std::unique_ptr<SiteMapDBEditList>, 3> m_lists;
    int m_activeTab = 0;
};

// The column file: marker, pages header, marker, outside header, marker, images header, marker.
struct EditHeaderRecord {
    QByteArray state; // the header's saved state (widths, positions, visibility)
    int sortColumn = -1;
    bool ascending = true;
};
using EditHeaderRecords = std::array<std::optional<EditHeaderRecord>, 3>;
// Records up to the first damage; a missing or damaged file gives none.
EditHeaderRecords ReadEditColumnFile(const QString &path);
bool WriteEditColumnFile(const QString &path, const std::array<EditHeaderRecord, 3> &records);

} // namespace qx

// The loader: reads the three tables into the editor's lists, reporting into a wait window. Rows go to
// the lists in batches through the GUI thread; a missing table leaves its list empty, an error keeps
// the rows read before it.
class TSiteMapDBLoaderNew : public TThreadObject {
public:
    TSiteMapDBLoaderNew(TSiteMapWaitWindow *waitWindow, TSiteMapItemNew *site, qx::SiteMapDBEditor *editor);
    static constexpr int kBatch = 2000;

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    void report(const QString &status);

    TSiteMapWaitWindow *const m_waitWindow;
    TSiteMapItemNew *const m_site;
    qx::SiteMapDBEditor *const m_editor;
    int64_t m_total = -1;
    int64_t m_position = 0;
};
