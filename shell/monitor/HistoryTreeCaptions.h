#pragma once
// The item model under both monitors' history trees: as many columns as captions, the captions as the
// horizontal header, and a language file's captions taken through setHeaderData. The tree itself (its
// rows, their sorting and the deletion of measurements) is each monitor's.
#include <QAbstractItemModel>
#include <QStringList>

namespace qx {

class HistoryTreeCaptions : public QAbstractItemModel {
public:
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The column captions (a language file replaces them).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;

protected:
    HistoryTreeCaptions(const QStringList &captions, QObject *parent);

private:
    QStringList m_captions;
};

} // namespace qx
