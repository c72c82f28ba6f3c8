#pragma once
// The sitemap window's scan queue: sites waiting to be crawled one after another. Each entry holds the
// site's icon index and the site (owned by the project list), and a check mark; a site is in the queue
// at most once. The job chain reads the queue through TSiteMapScanQueue.
#include "sitemap/lib/SiteMapNewCompleteAction.h"

#include <QAbstractListModel>
#include <QPixmap>
#include <QVector>

class TSiteMapItemNew;

class TSiteMapQueueModel : public QAbstractListModel, public TSiteMapScanQueue {
    Q_OBJECT
public:
    struct TEntry {
        int Icon = 4;
        TSiteMapItemNew *Site = nullptr;
        bool Checked = true;
    };
    // Drag sources: rows of the site list, entries of the queue.
    static const QString kSiteRowsMime;
    static const QString kQueueMime;

    // `images`: the window's image list the entries' icons index.
    explicit TSiteMapQueueModel(const QList<QPixmap> *images, QObject *parent = nullptr);

    // TSiteMapScanQueue: the panel's visibility comes from the window.
    void SetShown(bool shown) { m_shown = shown; }
    bool QueueShown() const override { return m_shown; }
    QVector<Entry> QueueEntries() const override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The column's caption (the language file sets it).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    // By URL, letter case ignored, in the locale's order.
    void sort(int column, Qt::SortOrder order) override;

    int RowOf(const TSiteMapItemNew *site) const;
    TSiteMapItemNew *Site(int row) const;
    // Sites dropped before `before` (-1: at the end): new sites get checked entries there; the row of
    // the last site that already had an entry, or -1.
    int InsertSites(const QVector<TEntry> &sites, int before);
    // Moves the rows, in the given order, before the entry `before` (-1: to the end); an entry dropped
    // on itself stays. The moved entries' new rows.
    QList<int> MoveRows(QList<int> rows, int before);
    void RemoveRows(const QList<int> &rows);
    // Drops the entries of these sites (deleted sites).
    void RemoveSites(const QList<TSiteMapItemNew *> &sites);
    void Clear();
    // Repaints the entries (texts and fonts follow the sites' jobs).
    void Refresh();

private:
    const QList<QPixmap> *m_images;
    QVector<TEntry> m_entries;
    bool m_shown = false;
    QString m_header = QStringLiteral("Очередь сайтов");
};
