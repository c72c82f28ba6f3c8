#pragma once
// Where whois questions go: the registry server of each top-level domain (rows "key|server", in the
// order the look-up walks them), the four regional internet registries' servers for IP addresses,
// and the domain a host is asked for. Each server is an endpoint: "whois.<key>" for a domain row,
// "whois.ip.arin", ".ripe", ".apnic" and ".br" for the IP servers, values "host[:port]".
#include <QString>
#include <QStringList>

namespace qx {

const QStringList &WhoisServerTable();
// The key of the first row whose key, after a ".", ends `domain`; empty when none does.
QString WhoisServerKey(const QString &domain);
QString WhoisDefaultServer(const QString &key);
inline QString WhoisEndpointName(const QString &key) { return QStringLiteral("whois.") + key; }

enum IpWhoisServer { IpWhoisArin = 0, IpWhoisRipe = 1, IpWhoisApnic = 2, IpWhoisBrazil = 3 };
extern const char *const kIpWhoisEndpoints[4];
extern const char *const kIpWhoisServers[4];

// The domain to ask about: the host's last two labels, lower-cased (three under a registry zone such
// as co.uk or msk.ru, where the second-level label belongs to the registry); empty without a ".".
QString WhoisDomainOf(const QString &host);

} // namespace qx
