#pragma once
// The position monitor's tree: site rows with their query rows under them, one column per model
// column; the cell painter draws engine and value cells from the column's fonts.
#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <QHash>
#include <QIcon>
#include <QSet>
#include <QVector>
#include <functional>

#include "positions/cells/PositionCells.h"

class TPositionColumnListElement;
class TPositionQueryElement;
class TPositionURLListElement;

namespace qx {

// What each row holds: its site, its query (none on site rows), its picture (site rows: the site's
// icon or 4; query rows -1) and its level (0 site, 1 query).
struct PositionRow {
    TPositionURLListElement *site = nullptr;
    TPositionQueryElement *query = nullptr;
    int image = -1;
    int level = 0;
};

class PositionTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;
    ~PositionTreeModel() override;

    void Clear();
    void SetColumns(const QVector<TPositionColumnListElement *> &columns);
    // One site row (and a row per query under it); images are indexes into the pictures.
    void SetSites(const QVector<TPositionURLListElement *> &sites, const QVector<int> &images);
    void SetImages(const QVector<QIcon> &images) { m_images = images; }
    // Takes the site's row (with its query rows) or the query's row out, before the model frees them.
    void RemoveSite(const TPositionURLListElement *site);
    void RemoveQuery(const TPositionQueryElement *query);
    // The rows of these queries of one site, in one removal per run of neighbouring rows.
    void RemoveQueries(const TPositionURLListElement *site, const QSet<const TPositionQueryElement *> &queries);

    TPositionColumnListElement *Column(int index) const;
    const PositionRow *Row(const QModelIndex &index) const;
    int SiteCount() const { return int(m_sites.size()); }
    // No site holds a checked value yet: every query row is drawn alike (one line per cell), and every
    // site row too.
    bool NoValues() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct SiteNode {
        PositionRow row;
        QVector<PositionRow *> queries;
    };
    QVector<TPositionColumnListElement *> m_columns;
    QVector<SiteNode *> m_sites;
    QVector<QIcon> m_images;
};

struct PositionCellOptions {
    bool invertPosition = false; // the position deviation option
    bool invertPage = false;     // the page deviation option
    bool centred = true;         // engine cells centred (else from the left)
};

class PositionCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PositionCellDelegate(QObject *parent, std::function<PositionCellOptions()> options);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The lines of a cell `width` pixels wide as they are painted; false when the cell draws none (the
    // query column, rows a column leaves empty).
    bool CellLayout(const QModelIndex &index, const QFont &canvas, int width, cells::Layout &layout) const;

private:
    std::function<PositionCellOptions()> m_options;
    // The style's size of one line of text, by font and decoration.
    mutable QHash<QString, QSize> m_lineSizes;
};

} // namespace qx
