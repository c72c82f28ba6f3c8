#pragma once
// What a monitor run could not measure, for the notice at its end: every failure names the site, what
// was measured (a column, an engine column and its query) and why. Workers of any thread add; the
// summary groups the failures by their cause, the most frequent first.
#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>

namespace qx {

class ScanFailures {
public:
    void Add(const QString &site, const QString &what, const QString &why);
    int Count() const;
    // Empty without failures; else the count, then one line per cause (at most kListedCauses) with how
    // often it came and the first site and value it hit.
    QString Summary() const;

    static constexpr int kListedCauses = 10;

private:
    struct Cause {
        int count = 0;
        QString site, what;
    };
    mutable std::mutex m_lock;
    int m_count = 0;
    QStringList m_order; // causes in the order first met
    QHash<QString, Cause> m_causes;
};

} // namespace qx
