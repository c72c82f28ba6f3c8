#pragma once
// What makes two proxies the same one in a list (host, port, user, password and type, exact text), read
// where the values are kept: a set of keys finds the proxies already listed without copying them.
#include <QHashFunctions>
#include <QString>

namespace qx {

struct ProxyKey {
    const QString *host, *port, *user, *pass;
    int type;
    bool operator==(const ProxyKey &o) const
    {
        return type == o.type && *host == *o.host && *port == *o.port && *user == *o.user && *pass == *o.pass;
    }
};

inline size_t qHash(const ProxyKey &k, size_t seed = 0)
{
    return qHashMulti(seed, *k.host, *k.port, *k.user, *k.pass, k.type);
}

} // namespace qx
