#pragma once
// The complex-analysis window's three trees as item models: the parameter tree (sections with their
// checkable items), the results (site, section and value nodes; three columns) and the log. They show
// the window's lists and are told about each change, so a scan adds rows without resetting the views.
#include "ComplexParamsTree.h"
#include "ComplexScanModels.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QStringList>

class TComplexCheckItem;

namespace qx {

class ComplexHeaderModel : public QAbstractItemModel {
    Q_OBJECT
public:
    ComplexHeaderModel(const QStringList &headers, QObject *parent);
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;
    int columnCount(const QModelIndex & = {}) const override { return int(m_headers.size()); }

private:
    QStringList m_headers;
};

class ComplexParamsModel : public ComplexHeaderModel {
    Q_OBJECT
public:
    explicit ComplexParamsModel(QList<ComplexTreeNode> *tree, QObject *parent = nullptr);

    // Ticks are not written while the set loads.
    void SetLoading(bool loading) { m_loading = loading; }
    // After the tree list changed as a whole.
    void Reset();
    QModelIndex IndexOf(qsizetype node) const;
    // The tree list's index of a model index; -1 none.
    qsizetype NodeAt(const QModelIndex &index) const;
    TComplexCheckItem *ItemAt(const QModelIndex &index) const;
    // Moves an item node (see MoveParamNode); the moved node's new index or an invalid one.
    QModelIndex Move(const QModelIndex &index, bool up, bool renumber, QList<TComplexCheckItem *> *renumbered);
    enum TickMode { Tick, Untick, Invert };
    // Every item ticked, unticked or inverted, each change written; false when a write failed.
    bool SetAllTicks(TickMode mode);
    // The item's font or colour changed.
    void ItemChanged(TComplexCheckItem *item);
    // The last failure of writing a tick.
    const QString &LastError() const { return m_error; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool setTick(TComplexCheckItem *item, bool tick);
    void rebuildSections();

    QList<ComplexTreeNode> *m_tree;
    QList<qsizetype> m_sections; // tree index of each section node
    bool m_loading = false;
    QString m_error;
};

class ComplexResultsModel : public ComplexHeaderModel {
    Q_OBJECT
public:
    enum Roles { StatusRole = Qt::UserRole + 1, StatusColorRole };
    explicit ComplexResultsModel(ComplexResults *results, QObject *parent = nullptr);

    // The window's image list (favicons among them), by index.
    void SetImages(QList<QImage> *images) { m_images = images; }
    void BeginAdd(ComplexResultNode *parent, qsizetype row);
    void EndAdd();
    void NodeChanged(ComplexResultNode *node);
    void RemoveSite(ComplexResultNode *site);
    void Reset();
    QModelIndex IndexOf(const ComplexResultNode *node, int column = 0) const;
    static ComplexResultNode *NodeAt(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const QImage &picture(const ComplexResultNode *node) const;

    ComplexResults *m_results;
    QList<QImage> *m_images = nullptr;
    mutable QHash<const ComplexResultNode *, QImage> m_pictures;
};

class ComplexLogModel : public ComplexHeaderModel {
    Q_OBJECT
public:
    explicit ComplexLogModel(ComplexLog *log, QObject *parent = nullptr);
    void SetImages(QList<QImage> *images) { m_images = images; }
    void BeginAdd(qsizetype site, qsizetype row);
    void EndAdd();
    void Reset();
    // Site row and entry row (-1 for a site node) of an index.
    static std::pair<qsizetype, qsizetype> RowsOf(const QModelIndex &index);
    const ComplexLogNode *NodeAt(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    ComplexLog *m_log;
    QList<QImage> *m_images = nullptr;
};

// Delphi colours ($00BBGGRR) of the results tree.
QColor ComplexColor(uint32_t delphi);

} // namespace qx
