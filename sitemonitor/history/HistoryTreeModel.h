#pragma once
// The rows of a site's history list: a group per number column, under it one row per measurement
// (date, value, record number in the site's history table). The history creator fills it through
// qx::HistoryRowSink in the GUI thread; the window shows it in a tree view, sorts and filters it and
// deletes measurements through it.
#include "shell/monitor/HistoryTreeCaptions.h"
#include "sitemonitor/history/FullParamsMonitorHistoryCreater.h"

#include <vector>

class TURLListElement;

namespace qx {

class HistoryTreeModel : public HistoryTreeCaptions, public HistoryRowSink {
    Q_OBJECT
public:
    explicit HistoryTreeModel(QObject *parent = nullptr);

    // HistoryRowSink: a group row, or an entry under the group of its title (a group is made when none
    // exists yet).
    void AddRow(const HistoryTreeRow &row) override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // The row of an index; null for an invalid one.
    const HistoryTreeRow *Row(const QModelIndex &index) const;
    bool IsEntry(const QModelIndex &index) const;
    int GroupCount() const { return int(m_groups.size()); }
    int EntryCount() const;

    // -1, 0 or 1: two groups by title (case-insensitive, the user's locale) in any column; else column 0
    // by date with the later date first (texts that are no date compare as text), column 1 by value with
    // the larger first.
    static int CompareRows(const HistoryTreeRow &a, const HistoryTreeRow &b, int column);

    // Removes an entry row whose measurement was record `deleted` of the table, and moves every record
    // number above it down by one (the packed table moved those records up); then drops the groups left
    // without entries.
    void RemoveEntry(const QModelIndex &entry, int64_t deleted);
    void RemoveEmptyGroups();

private:
    struct Group {
        HistoryTreeRow row;
        std::vector<HistoryTreeRow> entries;
    };
    static constexpr quintptr kTop = ~quintptr(0);
    std::vector<Group> m_groups;
};

// Deletes the measurement of an entry row from the site's history table (the table is packed), then
// from the model. The table row is the one holding the entry's column, date and value, wherever it is
// now. False with the table's message when the table refused, or when no row holds the measurement any
// more; the row then stays.
[[nodiscard]] bool DeleteHistoryRecord(TURLListElement &site, HistoryTreeModel &model, const QModelIndex &entry,
                                       QString *error = nullptr);

} // namespace qx
