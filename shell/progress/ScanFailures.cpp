#include "ScanFailures.h"

#include "ProgressStrings.h"

#include <algorithm>

namespace qx {

void ScanFailures::Add(const QString &site, const QString &what, const QString &why)
{
    const QString cause = why.trimmed().isEmpty() ? qx::str::scan_failed_no_cause.Text() : why.trimmed();
    std::lock_guard guard(m_lock);
    ++m_count;
    auto it = m_causes.find(cause);
    if (it == m_causes.end()) {
        m_order << cause;
        it = m_causes.insert(cause, {0, site, what});
    }
    ++it->count;
}

int ScanFailures::Count() const
{
    std::lock_guard guard(m_lock);
    return m_count;
}

QString ScanFailures::Summary() const
{
    std::lock_guard guard(m_lock);
    if (m_count == 0)
        return {};
    QStringList causes = m_order;
    std::stable_sort(causes.begin(), causes.end(),
                     [this](const QString &a, const QString &b) { return m_causes[a].count > m_causes[b].count; });
    QStringList lines{qx::str::scan_failed_count.Text().arg(m_count)};
    for (int i = 0; i < causes.size() && i < kListedCauses; ++i) {
        const Cause &c = m_causes[causes[i]];
        lines << qx::str::scan_failed_cause.Text().arg(causes[i], QString::number(c.count), c.site, c.what);
    }
    if (causes.size() > kListedCauses)
        lines << qx::str::scan_failed_more.Text().arg(causes.size() - kListedCauses);
    return lines.join(QLatin1Char('\n'));
}

} // namespace qx
