#pragma once
// The monitor grid's parts: the sites model (one row per site, one column per parameter column), the
// proxy that filters by section and sorts by a column, the delegate that draws value cells, and the
// section tab bar.
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/ui/dialogs/MonitorFonts.h"
#include "sitemonitor/view/MonitorCells.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QVector>

class TURLListElement;
class TColumnListElement;

namespace qx {

class MonitorSitesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { SiteRole = Qt::UserRole + 1, ColumnRole, ImageIndexRole };

    using QAbstractTableModel::QAbstractTableModel;

    void SetColumns(const QVector<TColumnListElement *> &columns);
    void SetSites(const QVector<TURLListElement *> &sites, const QVector<int> &imageIndexes);
    // A row more for `site`: its icon is appended to the pictures, or picture `noIcon` without one.
    void AddSite(TURLListElement *site, const QIcon &icon, int noIcon);
    // The row's picture becomes `icon` (appended to the pictures).
    void SetSiteIcon(int row, const QIcon &icon);
    void Clear();

    // Pictures by image index (ImageList1); the site rows refer to them.
    void SetImages(const QVector<QIcon> &images) { m_images = images; }

    TURLListElement *Site(int row) const { return row >= 0 && row < m_sites.size() ? m_sites[row] : nullptr; }
    TColumnListElement *Column(int column) const
    {
        return column >= 0 && column < m_columns.size() ? m_columns[column] : nullptr;
    }
    int ImageIndex(int row) const { return row >= 0 && row < m_imageIndexes.size() ? m_imageIndexes[row] : 4; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVector<TColumnListElement *> m_columns;
    QVector<TURLListElement *> m_sites;
    QVector<int> m_imageIndexes;
    QVector<QIcon> m_images;
};

class MonitorSitesProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Empty: every site.
    void SetSectionFilter(const QString &section);
    const QString &SectionFilter() const { return m_section; }
    // Only the sites whose host or note contains `text` (ignoring case); empty: every site.
    void SetTextFilter(const QString &text);
    const QString &TextFilter() const { return m_text; }
    // Every source row in the order the grid stands in (sorted by the sort column, ties in load order),
    // the rows the section filter hides included.
    QVector<int> SourceRowsInOrder() const;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QString m_section;
    QString m_text;
};

// Measures texts in the column's fonts.
class ColumnFontMeasurer : public TextMeasurer {
public:
    ColumnFontMeasurer(const TColumnListElement &column, const QFont &entry);
    QSize Extent(CellFont font, const QString &text) const override;
    QFont Font(CellFont font) const;
    QColor Color(CellFont font) const;

private:
    const TColumnListElement &m_column;
    QFont m_entry;
};


class MonitorCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    MonitorCellDelegate(QObject *parent, std::function<CellOptions()> options);

    static constexpr int kTextMargin = 4;
    static constexpr int kRowHeight = 30;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::function<CellOptions()> m_options;
};

} // namespace qx
