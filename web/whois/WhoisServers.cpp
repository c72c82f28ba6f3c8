/*
 * Maps a host to the domain to ask about and a domain to the whois server of its registry.
 * WhoisDomainOf cuts the host down, WhoisServerKey finds the table key that ends the domain, and
 * WhoisDefaultServer turns that key into a server name. The tables are constant, and a look-up
 * that finds nothing returns an empty string. WhoisAsk answers an empty address with "no whois
 * server", so a failed look-up passed on to it is reported there.
 */
#include "WhoisServers.h"

namespace {

// Top-level domain and the whois server of its registry, in the order the look-up walks them.
const char *const kServers[] = {
    "ac|whois.nic.ac", "ae|whois.aeda.net.ae", "aero|whois.aero", "af|whois.nic.af", "ag|whois.nic.ag",
    "al|whois.ripe.net", "am|whois.amnic.net", "arpa|whois.iana.org", "as|whois.nic.as",
    "asia|whois.nic.asia", "at|whois.nic.at", "au|whois.auda.org.au", "az|whois.ripe.net",
    "ba|whois.ripe.net", "be|whois.dns.be", "bg|whois.register.bg", "bi|whois1.nic.bi",
    "biz|whois.biz", "bj|whois.nic.bj", "br|whois.registro.br", "bt|whois.netnames.net",
    "by|whois.ripe.net", "bz|whois.belizenic.bz", "ca|whois.cira.ca", "cat|whois.cat",
    "cc|ccwhois.verisign-grs.com", "cd|whois.nic.cd", "ch|whois.nic.ch", "ci|whois.nic.ci",
    "ck|whois.nic.ck", "cl|whois.nic.cl", "cn|whois.cnnic.cn", "com|whois.verisign-grs.com",
    "coop|whois.nic.coop", "cx|whois.nic.cx", "cy|whois.ripe.net", "cz|whois.nic.cz", "de|whois.denic.de",
    "dk|whois.dk-hostmaster.dk", "dm|whois.nic.cx", "dz|whois.ripe.net", "edu|whois.educause.edu",
    "ee|whois.tld.ee", "eg|whois.ripe.net", "es|whois.ripe.net", "eu|whois.eu", "fi|whois.fi",
    "fo|whois.ripe.net", "fr|whois.nic.fr", "gb|whois.ripe.net", "gd|whois.nic.gd",
    "ge|whois.ripe.net", "gg|whois.gg", "gi|whois2.afilias-grs.net", "gl|whois.ripe.net",
    "gm|whois.ripe.net", "gov|whois.dotgov.gov", "gr|whois.ripe.net", "gs|whois.nic.gs",
    "gw|whois.nic.gw", "gy|whois.registry.gy", "hk|whois.hkirc.hk", "hm|whois.registry.hm",
    "hn|whois2.afilias-grs.net", "hr|whois.ripe.net", "hu|whois.nic.hu", "ie|whois.iedr.ie",
    "il|whois.isoc.org.il", "in|whois.registry.in", "info|whois.afilias.info", "int|whois.iana.org",
    "io|whois.nic.io", "iq|whois.cmc.iq", "ir|whois.nic.ir", "is|whois.isnic.is", "it|whois.nic.it",
    "je|whois.gg", "jobs|jobswhois.verisign-grs.com", "jp|whois.jprs.jp", "ke|whois.kenic.or.ke",
    "kg|whois.domain.kg", "ki|whois.nic.ki", "kr|whois.kr", "kz|whois.nic.kz", "la|whois.nic.la",
    "li|whois.nic.li", "lt|whois.domreg.lt", "lu|whois.dns.lu", "lv|whois.nic.lv", "ly|whois.nic.ly",
    "ma|whois.iam.net.ma", "mc|whois.ripe.net", "md|whois.ripe.net", "me|whois.nic.me",
    "mg|whois.nic.mg", "mil|whois.nic.mil", "mn|whois.nic.mn", "mobi|whois.dotmobiregistry.net",
    "ms|whois.adamsnames.tc", "mt|whois.ripe.net", "mu|whois.nic.mu", "museum|whois.museum",
    "mx|whois.mx", "my|whois.mynic.my", "na|whois.na-nic.com.na", "name|whois.nic.name",
    "net|whois.verisign-grs.net", "nf|whois.nic.nf", "nl|whois.domain-registry.nl", "no|whois.norid.no",
    "nu|whois.nic.nu", "nz|whois.srs.net.nz", "org|whois.pir.org", "pl|whois.dns.pl",
    "pm|whois.nic.pm", "pr|whois.nic.pr", "pro|whois.registrypro.pro", "pt|whois.dns.pt",
    "re|whois.nic.re", "ro|whois.rotld.ro", "ru|whois.tcinet.ru", "sa|whois.nic.net.sa",
    "sb|whois.nic.net.sb", "sc|whois2.afilias-grs.net", "se|whois.iis.se", "sg|whois.sgnic.sg",
    "sh|whois.nic.sh", "si|whois.arnes.si", "sk|whois.ripe.net", "sm|whois.ripe.net",
    "st|whois.nic.st", "su|whois.tcinet.ru", "tc|whois.adamsnames.tc", "tel|whois.nic.tel",
    "tf|whois.nic.tf", "th|whois.thnic.net", "tj|whois.nic.tj", "tk|whois.dot.tk", "tl|whois.nic.tl",
    "tm|whois.nic.tm", "tn|whois.ripe.net", "to|whois.tonic.to", "tp|whois.nic.tl", "tr|whois.nic.tr",
    "travel|whois.nic.travel", "tv|tvwhois.verisign-grs.com", "tw|whois.twnic.net.tw",
    "ua|whois.ua", "ug|whois.co.ug", "uk|whois.nic.uk", "us|whois.nic.us", "uy|nic.uy",
    "uz|whois.cctld.uz", "va|whois.ripe.net", "vc|whois2.afilias-grs.net", "ve|whois.nic.ve",
    "vg|whois.adamsnames.tc", "wf|whois.nic.wf", "ws|whois.website.ws", "yt|whois.nic.yt",
    "yu|whois.ripe.net",
};

// Registry zones under which a registrant's name is the third label (a short, common set).
const char *const kSecondLevelZones[] = {
    "co.uk", "org.uk", "me.uk", "ltd.uk", "plc.uk", "net.uk", "ac.uk", "gov.uk",
    "com.ua", "net.ua", "org.ua", "kiev.ua", "in.ua", "com.ru", "net.ru", "org.ru", "pp.ru",
    "msk.ru", "spb.ru", "msk.su", "com.au", "net.au", "org.au", "co.nz", "co.jp", "ne.jp", "or.jp",
    "co.il", "co.za", "com.br", "com.cn", "net.cn", "org.cn", "com.tr", "com.mx", "co.in",
    "com.pl", "com.kz", "org.kz", "com.by",
};

} // namespace

// Builds the list once, on the first call; C++ guarantees that threads arriving together wait for
// that one initialization. Callers get a reference to the shared list, which lives until the
// program ends, so they need no copy.
const QStringList &qx::WhoisServerTable()
{
    static const QStringList table = [] {
        QStringList out;
        for (const char *row : kServers)
            out << QString::fromLatin1(row);
        return out;
    }();
    return table;
}

// Walks the rows and compares endings with regard to case, so `domain` must be in lower case like
// the keys; WhoisDomainOf returns it that way. The keys hold no dots, so only the last label
// decides: "shop.co.uk" gives "uk".
QString qx::WhoisServerKey(const QString &domain)
{
    for (const QString &row : WhoisServerTable()) {
        const QString key = row.left(row.indexOf(u'|'));
        // The dot in front makes the key match a whole label: "example.com" ends with ".com",
        // while "example.telecom" does not. A bare "com" has no dot and finds nothing.
        if (domain.endsWith(u'.' + key))
            return key;
    }
    return {};
}

// Expects a key exactly as WhoisServerKey returns it, not a whole domain: "com" gives
// "whois.verisign-grs.com". The rows name no port, so WhoisAsk falls back to port 43 for these
// servers.
QString qx::WhoisDefaultServer(const QString &key)
{
    for (const QString &row : WhoisServerTable()) {
        const qsizetype bar = row.indexOf(u'|');
        // For the row "uy|nic.uy" the bar is at 2, so the key is the first two characters and the
        // server starts at 3.
        if (row.left(bar) == key)
            return row.mid(bar + 1);
    }
    return {};
}

// Both arrays are indexed by IpWhoisServer and must keep its order: index 1, IpWhoisRipe, pairs
// "whois.ip.ripe" with "whois.ripe.net". A new registry needs an enum value, an entry in each
// array and a larger size in the header as well.
const char *const qx::kIpWhoisEndpoints[4] = {"whois.ip.arin", "whois.ip.ripe", "whois.ip.apnic", "whois.ip.br"};
const char *const qx::kIpWhoisServers[4] = {"whois.arin.net", "whois.ripe.net", "whois.apnic.net",
                                            "whois.registro.br"};

QString qx::WhoisDomainOf(const QString &host)
{
    const QString lower = host.toLower();
    const qsizetype last = lower.lastIndexOf(u'.');
    // Leaving here without a dot also guarantees at least two labels below, which the index n - 2
    // relies on.
    if (last < 0)
        return {};
    const QStringList labels = lower.split(u'.');
    const int n = int(labels.size());
    // The third label from the end exists only from three labels on. A host that is itself a zone,
    // such as "co.uk", skips this step and is returned as it is.
    if (n >= 3) {
        const QString tail = labels[n - 2] + u'.' + labels[n - 1];
        for (const char *zone : kSecondLevelZones)
            if (tail == QLatin1String(zone))
                return labels[n - 3] + u'.' + tail;
    }
    return labels[n - 2] + u'.' + labels[n - 1];
}
