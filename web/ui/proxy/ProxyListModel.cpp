#include "ProxyListModel.h"

#include "foundation/locale/FixedWords.h"
#include "settings/SettingsStrings.h"
#include "foundation/core/RowRuns.h"
#include "foundation/threads/KeepAnswering.h"
#include "web/proxy/ProxySwitcher.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <mutex>

namespace qx {

namespace {
// The rows removed between two turns of the event loop.
constexpr int kRowsRemovedAtOnce = 4096;

QIcon dotIcon(const QColor &colour)
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker());
    p.drawEllipse(1, 1, 10, 10);
    return QIcon(pm);
}
} // namespace

ProxyListModel::ProxyListModel(TProxySwitcherList *list, QObject *parent) : QAbstractTableModel(parent), m_list(list)
{
    m_images[0] = dotIcon(QColor(160, 160, 160));
    m_images[1] = dotIcon(QColor(0, 160, 0));
    Reload();
}

void ProxyListModel::Reload()
{
    beginResetModel();
    m_rows = m_list ? int(m_list->GetCount()) : 0;
    endResetModel();
}

TProxySwitcherItem *ProxyListModel::Proxy(int row) const
{
    return m_list && row >= 0 && row < m_rows ? m_list->Proxy(row) : nullptr;
}

int ProxyListModel::CheckedCount() const
{
    int n = 0;
    for (int r = 0; r < m_rows; ++r)
        n += Proxy(r)->Active ? 1 : 0;
    return n;
}

QString ProxyListModel::TypeName(int type)
{
    // A stored type outside 0..2 is used as HTTP by the clients; it shows so, with its number.
    if (type >= 0 && type <= 2)
        return QString::fromLatin1(words::kProxyTypeNames[type]);
    return QStringLiteral("HTTP (%1)").arg(type);
}

int ProxyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ProxyListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant ProxyListModel::data(const QModelIndex &index, int role) const
{
    const TProxySwitcherItem *p = Proxy(index.row());
    if (!p)
        return {};
    std::lock_guard<std::recursive_mutex> guard(m_list->Lock());
    const bool current = m_list->Current() == p;
    const bool unreadable = index.column() == 3 && p->Pass.isEmpty() && !p->PasswordProblem().isEmpty();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (unreadable)
            return role == Qt::DisplayRole ? str::opt_proxypassunreadable.Text() : p->PasswordProblem();
        switch (index.column()) {
        case 0: return p->Host;
        case 1: return p->Port;
        case 2: return p->User;
        case 3: return p->Pass.isEmpty() ? QString() : QString::fromLatin1(kPasswordMask);
        case 4: return TypeName(p->Type);
        }
        return {};
    case Qt::CheckStateRole:
        return index.column() == 0 ? QVariant(p->Active ? Qt::Checked : Qt::Unchecked) : QVariant();
    case ImageIndexRole:
        return current ? 1 : 0;
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(m_images[current ? 1 : 0]) : QVariant();
    case Qt::FontRole:
        if (current) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        if (unreadable)
            return QColor(0xb0, 0, 0);
        return p->Active ? QVariant() : QVariant(QColor(Qt::gray));
    }
    return {};
}

bool ProxyListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 0 || !Proxy(index.row()))
        return false;
    SetActive(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant ProxyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char16_t *const titles[] = {u"Хост", u"Порт", u"Пользователь", u"Пароль", u"Тип"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 5)
        return m_titles.value(section, QString::fromUtf16(titles[section]));
    return {};
}

bool ProxyListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 5)
        return false;
    m_titles.insert(section, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags ProxyListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void ProxyListModel::rowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, 4));
}

int ProxyListModel::AddProxy(const QString &host, const QString &port, int type, const QString &user,
                             const QString &password, QString *why)
{
    if (!m_list || !m_list->AddNewProxy(host, port, uint8_t(type), user, password, true, why))
        return -1;
    beginInsertRows(QModelIndex(), m_rows, m_rows);
    ++m_rows;
    endInsertRows();
    return m_rows - 1;
}

std::pair<int, int> ProxyListModel::AddProxies(const QVector<ProxyCheckEntry> &proxies, int *refused, QString *why)
{
    if (!m_list)
        return {-1, 0};
    const int first = m_rows;
    const int added = int(m_list->AddNewProxies(proxies, true, refused, why).size());
    if (added == 0)
        return {-1, 0};
    beginInsertRows(QModelIndex(), first, first + added - 1);
    m_rows += added;
    endInsertRows();
    return {first, added};
}

int ProxyListModel::FindOther(int row, const QString &host, const QString &port, const QString &user,
                              const QString &password, int type) const
{
    for (int r = 0; r < m_rows; ++r) {
        const TProxySwitcherItem *p = Proxy(r);
        if (r != row && p->Host.trimmed() == host && p->Port == port && p->User == user && p->Pass == password
            && p->Type == type)
            return r;
    }
    return -1;
}

bool ProxyListModel::EditProxy(int row, const QString &host, const QString &port, const QString &user,
                               const QString &password, int type, QString *why)
{
    TProxySwitcherItem *p = Proxy(row);
    if (!p)
        return true;
    // The password first: when it cannot be kept, the proxy stays as it was.
    if (!p->SetString(3, password, why))
        return false;
    p->SetString(0, host);
    p->SetString(1, port);
    p->SetString(2, user);
    p->SetFType(uint8_t(type));
    rowChanged(row);
    return true;
}

void ProxyListModel::DeleteRows(const QList<int> &rows)
{
    if (!m_list)
        return;
    const auto indexesOf = [](const QList<RowRun> &runs) {
        QList<int32_t> indexes;
        for (const RowRun &run : runs)
            for (int r = run.first; r <= run.last; ++r)
                indexes << r;
        return indexes;
    };
    TProxySwitcherList::Batch batch(*m_list);
    KeepAnswering answering;
    RemoveRowsInRuns(
        rows, m_rows,
        [&](const RowRun &run) {
            // A long run goes in parts from its end, the windows answering between them.
            for (int last = run.last; last >= run.first; last -= kRowsRemovedAtOnce) {
                const RowRun part{std::max(run.first, last - kRowsRemovedAtOnce + 1), last};
                beginRemoveRows(QModelIndex(), part.first, part.last);
                m_list->DeleteProxies(indexesOf({part}));
                m_rows = int(m_list->GetCount());
                endRemoveRows();
                answering.Step();
            }
        },
        [&](const QList<RowRun> &runs) {
            beginResetModel();
            m_list->DeleteProxies(indexesOf(runs));
            m_rows = int(m_list->GetCount());
            endResetModel();
        });
}

void ProxyListModel::SetAllActive(bool active)
{
    if (!m_list)
        return;
    {
        TProxySwitcherList::Batch batch(*m_list);
        KeepAnswering answering;
        for (int r = 0; r < m_rows; ++r) {
            Proxy(r)->SetBool(0, active);
            answering.Step();
        }
    }
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, 4));
}

void ProxyListModel::SetType(const QList<int> &rows, int type)
{
    if (!m_list)
        return;
    int first = m_rows, last = -1;
    {
        TProxySwitcherList::Batch batch(*m_list);
        for (int r : rows)
            if (TProxySwitcherItem *p = Proxy(r)) {
                p->SetFType(uint8_t(type));
                first = std::min(first, r);
                last = std::max(last, r);
            }
    }
    if (last >= 0)
        emit dataChanged(index(first, 0), index(last, 4));
}

void ProxyListModel::SetActive(int row, bool active)
{
    if (TProxySwitcherItem *p = Proxy(row)) {
        p->SetBool(0, active);
        rowChanged(row);
    }
}

} // namespace qx
