#pragma once
// Name look-ups behind one small interface, so tests answer them without waiting for DNS. The
// process-wide look-up is the system resolver unless a test sets its own.
#include <QString>

namespace qx {

class NameLookup {
public:
    virtual ~NameLookup() = default;
    // The first IPv4 address of `host` as dotted text; empty when it has none.
    virtual QString IPv4Of(const QString &host) = 0;
    // The host name registered for a dotted IPv4 address; empty when there is none.
    virtual QString NameOf(const QString &ip) = 0;
};

class SystemNameLookup : public NameLookup {
public:
    QString IPv4Of(const QString &host) override;
    QString NameOf(const QString &ip) override;
};

NameLookup &Names();
// Replaces the process-wide look-up (null: the system resolver again). The caller keeps ownership.
void SetNameLookup(NameLookup *lookup);

} // namespace qx

// The first IPv4 address of a host name ("%d.%d.%d.%d"); empty when it does not resolve.
QString GetUrlIP(const QString &host);
// The host name registered for a dotted IPv4 address; empty when there is none.
QString GetDomainNameByIP(const QString &ip);
