#pragma once
// The rows of the proxy list window: one row a proxy of a TProxySwitcherList, in list order, with the
// active mark as the check box of the first column. Every change goes through the list's own operations,
// which write the list's file at once; the model keeps nothing of its own.
//
// Columns: host, port, user, a mask of eight asterisks for a password, the type name. The list's current
// proxy is bold with image 1; inactive rows are grey. A stored password that cannot be read back shows
// as such, with its cause as the tip.
#include "web/proxy/ProxyWindowHooks.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QVector>
#include <utility>

class TProxySwitcherItem;
class TProxySwitcherList;

namespace qx {

class ProxyListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum { ImageIndexRole = Qt::UserRole + 1 };
    static constexpr char kPasswordMask[] = "********";

    explicit ProxyListModel(TProxySwitcherList *list, QObject *parent = nullptr);

    // Rebuilds the rows from the list (InitProxyList).
    void Reload();
    TProxySwitcherList *List() const { return m_list; }
    TProxySwitcherItem *Proxy(int row) const;
    int CheckedCount() const;

    // Adds an active proxy; the new row, or -1 when the list already holds it (`why` stays empty) or its
    // password cannot be protected for storing (`why` gets the cause; nothing is added).
    int AddProxy(const QString &host, const QString &port, int type, const QString &user, const QString &password,
                 QString *why = nullptr);
    // Adds many active proxies in one step (duplicates skipped; a password that cannot be protected
    // leaves its proxy out: `refused` counts them, `why` gets the first cause); the first new row and how
    // many came.
    std::pair<int, int> AddProxies(const QVector<ProxyCheckEntry> &proxies, int *refused = nullptr,
                                   QString *why = nullptr);
    // The row of another proxy with these values (host compared trimmed), or -1.
    int FindOther(int row, const QString &host, const QString &port, const QString &user, const QString &password,
                  int type) const;
    // Sets the values through the item's setters (each written only when it changed). A new password
    // that cannot be protected for storing changes nothing: false with the cause.
    bool EditProxy(int row, const QString &host, const QString &port, const QString &user, const QString &password,
                   int type, QString *why = nullptr);
    // Deletes the proxies of these rows (any order): one removal per run of neighbouring rows, or one
    // reset when they are scattered wide; the file is written once.
    void DeleteRows(const QList<int> &rows);
    void SetAllActive(bool active);
    void SetType(const QList<int> &rows, int type);
    void SetActive(int row, bool active);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A column's caption replaced (the interface language).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static QString TypeName(int type);

private:
    void rowChanged(int row);

    TProxySwitcherList *m_list;
    QHash<int, QString> m_titles;
    int m_rows = 0;
    QIcon m_images[2];
};

} // namespace qx
