// URLs typed by users, read from pages and from imported lists: splitting one always gives a host, a path
// starting with "/" and a port (empty only when the URL names an empty one, "host:/"), and the parts are
// pieces of the text itself.
#include "web/links/ParseUrl.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString url = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const TUrlParts p = ParseURL(url);
    if (p.Host.isEmpty() || (p.Port.isEmpty() && !p.PortGiven) || !p.Path.startsWith(u'/'))
        std::abort();
    if (p.Host != u"localhost" && !url.contains(p.Host))
        std::abort();
    if (!url.contains(p.Query) || !url.contains(p.User) || !url.contains(p.Password))
        std::abort();
    const QString suffix = p.NonDefaultPortSuffix();
    if (!suffix.isEmpty() && (!p.PortGiven || suffix != u':' + p.Port))
        std::abort();

    // The list texts are cut the same way at any delimiter.
    QString rest = url;
    const QString delimiter = url.left(1);
    for (int n = 0; n < 64 && !rest.isEmpty(); ++n) {
        const qsizetype before = rest.size();
        Fetch(rest, delimiter.isEmpty() ? QStringLiteral(";") : delimiter);
        if (rest.size() >= before)
            std::abort();
    }
    return 0;
}
