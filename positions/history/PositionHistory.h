#pragma once
// The history rows of one position monitor site: a row per engine column, under it a row per query and
// under that a row per check, in the order of the site's history list. The worker reads the checks in
// its thread and hands each one to a sink in the GUI thread; PositionHistoryModel is the sink the history
// window shows.
#include "foundation/threads/ThreadObject.h"
#include "shell/monitor/HistoryTreeCaptions.h"
#include "shell/progress/ScanProgress.h"

#include <QAbstractItemModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TPositionURLListElement;
class TPositionURLListHistoryElement;
class TPositionColumnListElements;

namespace qx {

// One check as the history rows name it.
struct PositionHistoryCheck {
    QString columnId;
    QString columnName; // the engine column's name, or its id when the column is gone
    QString query;      // as the table keeps it
    int64_t recNo = 0;
    TPositionURLListHistoryElement *check = nullptr;
};

class PositionHistorySink {
public:
    virtual ~PositionHistorySink();
    virtual void AddCheck(const PositionHistoryCheck &check) = 0;
};

// A row of the history tree. Level 0: a column (image 3); level 1: a query (image 1); level 2: a check
// (image -1).
struct PositionHistoryRow {
    int image = -1;
    int level = 0;
    QString columnId;
    QString query;
    int64_t recNo = 0;
    TPositionURLListHistoryElement *check = nullptr;
    QString columnName;
    PositionHistoryRow *parent = nullptr;
    std::vector<std::unique_ptr<PositionHistoryRow>> children;
};

// What the history filter shows: everything, one engine column, or one query of one column.
struct PositionHistoryFilter {
    enum Kind { All, Column, Query };
    Kind kind = All;
    QString columnId;
    QString query; // as the table keeps it (TPositionURLListElement::StoredQuery)
    static bool Passes(const PositionHistoryRow &row, const PositionHistoryFilter &filter);
};

// The history tree as an item model: five columns ("Дата проверки", "Позиция", "Страница", "Регион",
// "Всего результатов"); column and query rows bold, column rows blue; ImageRole gives a row's image.
class PositionHistoryModel : public HistoryTreeCaptions, public PositionHistorySink {
    Q_OBJECT
public:
    static constexpr int ImageRole = Qt::UserRole + 1;
    static constexpr int Columns = 5;

    explicit PositionHistoryModel(QObject *parent = nullptr);

    void AddCheck(const PositionHistoryCheck &check) override;
    const std::vector<std::unique_ptr<PositionHistoryRow>> &Rows() const { return m_rows; }
    // Check rows in all.
    int CheckCount() const { return m_checks; }
    void Clear();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The row of an index; null for an invalid one.
    PositionHistoryRow *Row(const QModelIndex &index) const;
    QModelIndex IndexOf(const PositionHistoryRow *row, int column = 0) const;

    // -1, 0 or 1 in the ascending sense: column rows by name and query rows by query (case-insensitive);
    // check rows by the column: 0 the date, 1 position, 2 page, 4 found count, where the later date and
    // the larger number come first, 3 the region from A to Z. A date that does not parse compares as text.
    static int CompareRows(const PositionHistoryRow &a, const PositionHistoryRow &b, int column);

    // Every check row whose record number is above `recNo` moves down by one: the packed table moved
    // those records up.
    void DecRecNumbers(int64_t recNo);
    // Removes a check row (its query and column rows stay).
    void RemoveCheck(PositionHistoryRow *check);
    // Removes every row that is no check row and has no children; the number removed. Twice in a row it
    // takes the emptied query rows, then the emptied column rows.
    int UpdateTargetItems();
    // Deletes `checks` (check rows, in tree order) from the site's history table one after the other:
    // each the table row that holds its check (looked for at its record number first), then
    // DecRecNumbers with the number it had and the row goes. Stops at the first failure with its
    // reason (the table refused, or no row holds the check any more); the rows not yet deleted stay.
    // The number deleted.
    int DeleteChecks(TPositionURLListElement &site, const std::vector<PositionHistoryRow *> &checks,
                     QString *error = nullptr);

private:
    int rowOf(const PositionHistoryRow *row) const;
    std::vector<std::unique_ptr<PositionHistoryRow>> &siblings(const PositionHistoryRow *row);

    std::vector<std::unique_ptr<PositionHistoryRow>> m_rows;
    int m_checks = 0;
};

// The history tree as the window shows it: filtered by a PositionHistoryFilter and sorted by
// PositionHistoryModel::CompareRows.
class PositionHistoryProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit PositionHistoryProxy(QObject *parent = nullptr);
    void SetFilter(const PositionHistoryFilter &filter);
    const PositionHistoryFilter &Filter() const { return m_filter; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    PositionHistoryFilter m_filter;
};

} // namespace qx

class TPositionMonitorHistoryCreater : public TThreadObject {
    Q_OBJECT
public:
    TPositionMonitorHistoryCreater(qx::ScanProgress *progress, qx::PositionHistorySink *sink,
                                   TPositionColumnListElements *columns, TPositionURLListElement *site,
                                   QObject *ownerForm = nullptr);

protected:
    void PrepereToAction() override;
    void FinishedAction() override;
    void DoActionDataList() override;

private:
    qx::ScanProgress *m_progress;
    qx::PositionHistorySink *m_sink;
    TPositionColumnListElements *m_columns;
    TPositionURLListElement *m_site;
};
