#pragma once
// The sitemap window's site rows: the index of the row's icon in the window's image list and the site
// project, which the project list owns (never the row). Rows keep the order they were added in.
#include <QAbstractListModel>
#include <QVector>

class TSiteMapItemNew;

class TSiteMapRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct TRow {
        int Icon = 4;
        TSiteMapItemNew *Site = nullptr;
    };
    enum Roles { SiteRole = Qt::UserRole + 1, IconRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Rows are dragged to the scan queue (the drop takes the list's selection).
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    void Append(const QVector<TRow> &rows);
    void Clear();
    // Removes the given rows (any order).
    void RemoveRows(const QList<int> &rows);
    TSiteMapItemNew *Site(int row) const;
    int Icon(int row) const;
    void SetIcon(int row, int icon);
    // The row of a site; -1 when none.
    int RowOf(const TSiteMapItemNew *site) const;

private:
    QVector<TRow> m_rows;
};

TSiteMapItemNew *SiteOfIndex(const QModelIndex &index);
