/*
 * Resolves host names to IPv4 text and addresses back to names, through the system resolver or a
 * replacement object. The free functions at the end ask whatever Names() returns at that moment
 * and turn an exception into an empty string, so their callers see failure only as empty text.
 */
#include "NameLookup.h"

#include <atomic>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

QString qx::SystemNameLookup::IPv4Of(const QString &host)
{
    if (host.isEmpty())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    QString out;
    if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &res) == 0 && res) {
        char text[INET_ADDRSTRLEN] = {};
        const auto *addr = reinterpret_cast<const sockaddr_in *>(res->ai_addr);
        if (inet_ntop(AF_INET, &addr->sin_addr, text, sizeof text))
            out = QString::fromLatin1(text);
    }
    if (res)
        freeaddrinfo(res);
    return out;
}

QString qx::SystemNameLookup::NameOf(const QString &ip)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (inet_pton(AF_INET, ip.trimmed().toLatin1().constData(), &addr.sin_addr) != 1)
        return {};
    char name[NI_MAXHOST] = {};
    // NI_NAMEREQD makes an address without a registered name fail here; without it the digits
    // would come back as if they were a name.
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&addr), sizeof addr, name, sizeof name, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return {};
    return QString::fromUtf8(name);
}

namespace {

// Null stands for the system resolver; a replacement must outlive its use, since only the pointer
// is held.
std::atomic<qx::NameLookup *> g_lookup{nullptr};

} // namespace

qx::NameLookup &qx::Names()
{
    static SystemNameLookup system;
    NameLookup *set = g_lookup.load();
    return set ? *set : system;
}

void qx::SetNameLookup(NameLookup *lookup)
{
    g_lookup.store(lookup);
}

QString GetUrlIP(const QString &host)
{
    try {
        return qx::Names().IPv4Of(host);
    } catch (...) {
        return {};
    }
}

QString GetDomainNameByIP(const QString &ip)
{
    try {
        return qx::Names().NameOf(ip);
    } catch (...) {
        return {};
    }
}
