#include "ScanFailures.h"

#include "ProgressStrings.h"

#include <QRegularExpression>

#include <algorithm>

namespace qx {

namespace {

// The cause as the summary groups it: a network library's report of how long a request took or how
// much of it came ("after 3 ms", "with 0 bytes received") differs from request to request for one
// and the same cause, and is left out.
QString causeOf(const QString &why)
{
    static const QRegularExpression measures(
        QStringLiteral(" (after \\d+ (ms|milliseconds)|with \\d+ (out of \\d+ )?bytes received)\\b"));
    QString cause = why.trimmed();
    cause.remove(measures);
    return cause.isEmpty() ? qx::str::scan_failed_no_cause.Text() : cause;
}

} // namespace

void ScanFailures::Add(const QString &site, const QString &what, const QString &why)
{
    std::lock_guard guard(m_lock); // the pattern too is used by one thread at a time
    const QString cause = causeOf(why);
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
