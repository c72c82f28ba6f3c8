#pragma once
// A proxy as a value: what a fetch needs to go out through one proxy of a rotating list, copied while
// the list's lock is held, so that the proxy window may edit or delete the item at any moment without a
// worker ever reading it. The lease reports back whether the proxy carried the request; the list's
// rotation skips a proxy that keeps failing while others still work.
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <QHash>

namespace qx {

// Outcomes reported for the proxies of one list, by identifier. Shared between the list and its leases,
// so a report that comes after the list is gone goes nowhere.
class ProxyReports {
public:
    // A proxy is passed over after this many failures in a row (while another active proxy is usable).
    static constexpr int kFailuresBeforeSkip = 3;

    void report(const QString &id, bool worked);
    int failuresInARow(const QString &id) const;
    int worked(const QString &id) const;
    int failed(const QString &id) const;
    void forget(const QString &id);

private:
    struct Tally {
        int worked = 0;
        int failed = 0;
        int inARow = 0;
    };
    mutable std::mutex m_lock;
    QHash<QString, Tally> m_tally;
};

struct ProxyLease {
    enum Type : uint8_t { Http = 0, Socks4 = 1, Socks5 = 2 };

    uint8_t type = Http; // values other than 1 and 2 mean HTTP
    QString host;
    QString port;
    QString user;
    QString password;
    // Why the stored password could not be read back (the key of stored secrets cannot be read, or is
    // another installation's), while no new one was given. A fetch refuses such a proxy with this cause:
    // it never goes through it with a login cut short.
    QString passwordProblem;
    QString id; // the list item's identifier; empty for a proxy given by hand

    // No host: the request goes direct.
    bool isDirect() const { return host.trimmed().isEmpty(); }
    // Tells the list whether the proxy carried the request (an answer came through it).
    void reportWorked() const { report(true); }
    void reportFailed() const { report(false); }

    std::weak_ptr<ProxyReports> reports;

    // What a request or a script through this proxy says when its password cannot be read back.
    static QString UnreadablePasswordText(const QString &host, const QString &port, const QString &problem);

private:
    void report(bool worked) const
    {
        if (auto r = reports.lock(); r && !id.isEmpty())
            r->report(id, worked);
    }
};

} // namespace qx
