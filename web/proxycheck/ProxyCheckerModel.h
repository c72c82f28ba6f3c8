#pragma once
// The proxy checker's rows for a view: one row a proxy in the order of addition, the nine columns of the
// window with their texts, colours, bold hosts and the flag picture (FlagRole, a QImage).
#include <QAbstractTableModel>
#include <QHash>
#include <QVector>

class TProxyCheckerItem;
class TProxyCheckerList;

namespace qx {

enum class HostView { AsEntered, IP, HostName };

class ProxyCheckerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 9;
    static constexpr int FlagRole = Qt::UserRole + 1;
    // 4 working, 5 failed, 8 untested without credentials, 9 untested with them.
    static constexpr int ImageIndexRole = Qt::UserRole + 2;

    explicit ProxyCheckerModel(TProxyCheckerList &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A column's caption replaced (the interface language).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;

    TProxyCheckerItem *Item(int row) const;
    int RowOf(const TProxyCheckerItem *item) const;
    // Rows for items just added to the list, in one insertion.
    void Append(const QVector<TProxyCheckerItem *> &items);
    // Removes the rows (any order) and their items from the list: one removal per run of neighbouring
    // rows, or one reset when the rows are scattered wide.
    void RemoveRows(const QVector<int> &rows);
    void Clear();
    // Every row's texts may have changed (a check, a reset, a display option).
    void Refresh();

    void SetHostView(HostView view);
    HostView GetHostView() const { return m_view; }
    void SetBoldHost(bool bold);
    bool BoldHost() const { return m_bold; }

    static QString ColumnCaption(int column);
    static QString TypeText(int type);
    static QString ResponseText(const TProxyCheckerItem &item);
    static QString StatusText(const TProxyCheckerItem &item);
    QString HostText(const TProxyCheckerItem &item) const;

private:
    TProxyCheckerList &m_list;
    QHash<int, QString> m_titles;
    QVector<TProxyCheckerItem *> m_rows;
    HostView m_view = HostView::AsEntered;
    bool m_bold = false;
};

} // namespace qx
