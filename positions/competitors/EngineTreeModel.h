#pragma once
// The competitor search's tree: engine rows (top level, each owning its engine, with a check box and
// its stored place) and, under them, the result rows a run adds. The window shows it; the list loader
// and the search run change it only in the GUI thread.
//
// Columns: 0 the engine's name, or the result's position (a message row: its message); 1 the URL;
// 2 the title; 3 the citation index; 4 the PageRank. Qt::DecorationRole gives the row's picture of
// Images() (0 is the default), Qt::CheckStateRole the engine rows' check.
#include "EngineElement.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QStringList>
#include <memory>
#include <vector>

struct TEngineListItem {
    int32_t ImageIndex = 0;
    std::unique_ptr<TEngineElementItem> Engine; // engine rows only
    QString Message;
    int32_t Position = 0;
    QString URL;
    QString Title;
    int32_t CY = 0;
    int32_t PR = 0;
    bool IsMyItem = false;
    int32_t OrderIndex = -1;
};

namespace qx {

// What a run reports for one site.
struct EngineResultValues {
    int32_t Position = 0;
    QString URL, Title;
    int32_t CY = 0, PR = 0;
    bool IsMyItem = false;
    QImage Icon; // null: none
};

class EngineTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { NameColumn, UrlColumn, TitleColumn, CyColumn, PrColumn, ColumnCount };

    explicit EngineTreeModel(QObject *parent = nullptr);
    ~EngineTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;

    // Engine rows -----------------------------------------------------------------------------------
    int EngineCount() const { return int(m_rows.size()); }
    TEngineListItem *EngineRow(int row) const;
    TEngineElementItem *Engine(int row) const;
    int RowOfEngine(const TEngineElementItem *engine) const;
    // Appends an engine row and moves it into place by `orderIndex` (-1: stays where it was appended;
    // otherwise the rows are walked from the first: an equal place is passed over, a larger one takes
    // the new row in front of it and ends the walk, a smaller one takes it behind and the walk goes on).
    // `icon` joins the images when it is not null. Returns the row's final place.
    int AddEngine(std::unique_ptr<TEngineElementItem> engine, int32_t orderIndex, bool checked,
                  const QImage &icon = QImage());
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    // Every engine row checked or unchecked, in one change.
    void SetAllChecked(bool checked);
    void RemoveEngine(int row);
    // The engine rows `rows` (any order) with their results, in one change however many there are.
    void RemoveEngines(std::vector<int> rows);
    // Moves the engine row `from` (with its result rows) so that it ends at place `to`.
    bool MoveEngine(int from, int to);
    // The engine row's data changed (name, region, picture).
    void EngineChanged(int row);
    // The first checked engine row after `row` (-1: from the first), or -1.
    int NextCheckedEngine(int row) const;

    // Result rows -----------------------------------------------------------------------------------
    int ResultCount(int engineRow) const;
    const TEngineListItem *Result(int engineRow, int row) const;
    // A result row under the engine; an empty URL makes a message row (the title is its message, its
    // picture the position).
    void AddResult(int engineRow, const EngineResultValues &values);
    // Deletes every result row.
    void ClearResults();

    // Pictures: 0 is the default (null) one.
    const std::vector<QImage> &Images() const { return m_images; }
    int AddImage(const QImage &image);

    // Column captions, in column order (none by default).
    void SetHeaders(const QStringList &headers) { m_headers = headers; }

private:
    struct Row {
        TEngineListItem item;
        bool checked = true;
        std::vector<std::unique_ptr<TEngineListItem>> results;
    };
    QModelIndex engineIndex(int row, int column = 0) const;
    Row *rowOf(const QModelIndex &index) const;

    std::vector<std::unique_ptr<Row>> m_rows;
    // Every row came through AddEngine with a place and none was moved since: the places never fall
    // from the first row to the last, and the walk is a binary search.
    bool m_ordered = true;
    std::vector<QImage> m_images;
    QStringList m_headers;
};

} // namespace qx
