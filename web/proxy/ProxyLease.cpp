/*
 * Counts per proxy identifier how requests went, under one mutex because leases may report from
 * several threads. The current run of failures is kept apart from the totals.
 */
#include "ProxyLease.h"

namespace qx {

void ProxyReports::report(const QString &id, bool worked)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The first report for an identifier creates its tally with zeros.
    Tally &t = m_tally[id];
    if (worked) {
        ++t.worked;
        // One success ends the run of failures: fail, fail, work, fail leaves failed 3, worked 1
        // and inARow 1.
        t.inARow = 0;
    } else {
        ++t.failed;
        ++t.inARow;
    }
}

int ProxyReports::failuresInARow(const QString &id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_tally.find(id);
    return it == m_tally.end() ? 0 : it->inARow;
}

int ProxyReports::worked(const QString &id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_tally.find(id);
    return it == m_tally.end() ? 0 : it->worked;
}

int ProxyReports::failed(const QString &id) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_tally.find(id);
    return it == m_tally.end() ? 0 : it->failed;
}

void ProxyReports::forget(const QString &id)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_tally.remove(id);
}

QString ProxyLease::UnreadablePasswordText(const QString &host, const QString &port, const QString &problem)
{
    // The three-text form of arg fills all places in one pass, so a "%1" inside a text is not
    // replaced again.
    return QStringLiteral("The password of the proxy %1:%2 cannot be read: %3").arg(host.trimmed(), port.trimmed(), problem);
}

} // namespace qx
