#include "LinkHelpers.h"

#include "foundation/idn/DomainConverter.h"
#include "foundation/threads/UnsharedCopy.h"
#include "ParseUrl.h"

#include <QStringList>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString StripWww(const QString &host)
{
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

// The lower-cased host in its ASCII form, so that a readable international host and its "xn--" form
// are the same host.
QString AsciiHost(const QString &lowHost)
{
    for (const QChar c : lowHost)
        if (c.unicode() > 'z')
            return DomainConverter().Encode(lowHost).toLower();
    return lowHost;
}

// The URL without its fragment.
QString WithoutFragment(const QString &url)
{
    const qsizetype p = url.indexOf(QLatin1Char('#'));
    return p < 0 ? url : url.left(p);
}

// The parts of a page's address without its fragment. A page's links are resolved one after the other:
// the last page's parts are kept (per thread).
TUrlParts PageParts(const QString &pageUrl)
{
    thread_local bool known = false;
    thread_local QString lastUrl;
    thread_local TUrlParts lastParts;
    if (!known || lastUrl != pageUrl || lastUrl.isNull() != pageUrl.isNull()) {
        lastParts = ParseURL(WithoutFragment(pageUrl));
        // Kept until the thread ends: a buffer of its own, none shared with the caller's strings.
        lastUrl = qx::UnsharedCopy(pageUrl);
        known = true;
    }
    return lastParts;
}

// The scheme and authority of the page, for results built from parts.
QString PageRoot(const TUrlParts &page)
{
    return page.Protocol + QLatin1String("://") + page.Host + page.NonDefaultPortSuffix();
}

// True when `text` starts with `prefix` and the prefix ends where a host ends.
bool StartsWithHost(const QString &text, const QString &prefix)
{
    if (prefix.isEmpty() || !text.startsWith(prefix))
        return false;
    if (text.size() == prefix.size())
        return true;
    const QChar next = text.at(prefix.size());
    return next == QLatin1Char('/') || next == QLatin1Char('?') || next == QLatin1Char('#') ||
           next == QLatin1Char(':');
}

} // namespace

QString DefaultIgnoredPrefixes()
{
    return QStringLiteral("mailto:\r\nemailto:\r\njavascript:\r\nwmk:");
}

QString GetFileTypeByMimeType(const QString &mimeType)
{
    static const struct {
        const char *mime;
        const char *ext;
    } kTable[] = {
        {"image/fif", ".fif"},
        {"image/gif", ".gif"},
        {"image/ief", ".ief"},
        {"image/jpeg", ".jpeg"},
        {"image/png", ".png"},
        {"image/tiff", ".tif"},
        {"image/vasa", ".mcf"},
        {"image/x-cmu-raster", ".ras"},
        {"image/x-freehand", ".fhc"},
        {"image/x-ico", ".ico"},
        {"image/x-jps", ".jps"},
        {"image/x-portable-anymap", ".pnm"},
        {"image/x-portable-bitmap", ".pbm"},
        {"image/x-portable-graymap", ".pgm"},
        {"image/x-portable-pixmap", ".ppm"},
        {"image/x-rgb", ".rgb"},
        {"image/image/bitmap", ".bmp"},
    };
    QString m = mimeType.trimmed();
    for (QChar &c : m)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    for (const auto &e : kTable)
        if (m == QLatin1String(e.mime))
            return QLatin1String(e.ext);
    return {};
}

int GetLinkTypeOfState(const QString &siteHost, const QString &link, bool ignoreWww)
{
    if (link.isEmpty())
        return ltNone;
    QString linkHost = AsciiHost(ParseURL(link.toLower()).Host);
    QString site = AsciiHost(siteHost.toLower());
    if (ignoreWww) {
        site = StripWww(site);
        linkHost = StripWww(linkHost);
    }
    int type = linkHost == site ? ltInside : ltOutside;
    if (linkHost.size() > site.size() && linkHost.endsWith(QLatin1Char('.') + site))
        type = ltSubdomain;
    return type;
}

bool CheckForReshotkaLink(const QString &link)
{
    if (link.startsWith(QLatin1Char('#')))
        return true;
    for (qsizetype i = link.size() - 1; i >= 0; --i) {
        if (link.at(i) == QLatin1Char('/'))
            return false;
        if (link.at(i) == QLatin1Char('#'))
            return true;
    }
    return false;
}

bool CheckIgnored(const QString &lowLink, const QString &ignoredPrefixes)
{
    QString rest = ignoredPrefixes;
    while (!rest.isEmpty()) {
        const QString prefix = Fetch(rest, kCrLf);
        if (prefix.isEmpty())
            continue;
        if (prefix.size() <= lowLink.size() && lowLink.startsWith(prefix))
            return true;
    }
    return false;
}

QString GetRight(const QString &text, QChar ch)
{
    const qsizetype p = text.lastIndexOf(ch);
    return p < 0 ? text : text.mid(p + 1);
}

QString CheckBeginInsided(const QString &link, const QString &pageUrl)
{
    const TUrlParts page = PageParts(pageUrl);
    if (page.Path.isEmpty() || page.Path == QLatin1String("/"))
        return PageRoot(page) + QLatin1Char('/') + link;
    QString base = PageRoot(page) + page.Path;
    base.truncate(base.lastIndexOf(QLatin1Char('/')));
    return base + QLatin1Char('/') + link;
}

QString GetUpedPath(const QString &link, const QString &pageUrl)
{
    const TUrlParts page = PageParts(pageUrl);
    const QString root = PageRoot(page);

    QString rest = link;
    QString seg = Fetch(rest, QStringLiteral("/"));
    while (seg == QLatin1String(".") && !rest.isEmpty())
        seg = Fetch(rest, QStringLiteral("/"));
    if (seg == QLatin1String("."))
        return WithoutFragment(pageUrl) + rest;

    auto joinTail = [](const QString &first, const QString &more) {
        return more.isEmpty() ? first : first + QLatin1Char('/') + more;
    };

    if (seg != QLatin1String("..")) {
        QString folder = page.Path.isEmpty() ? QStringLiteral("/") : page.Path;
        folder.truncate(folder.lastIndexOf(QLatin1Char('/')) + 1);
        if (folder.isEmpty())
            folder = QStringLiteral("/");
        return root + folder + joinTail(seg, rest);
    }

    const QString trimmedPath = page.Path.trimmed();
    if (trimmedPath.isEmpty() || trimmedPath == QLatin1String("/")) {
        while (seg == QLatin1String("..") && !rest.isEmpty())
            seg = Fetch(rest, QStringLiteral("/"));
        if (seg == QLatin1String(".."))
            seg.clear();
        return root + QLatin1Char('/') + joinTail(seg, rest);
    }

    // The folder of the page: its path without the file name and without the closing "/".
    QString folder = page.Path;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    else
        folder.truncate(folder.lastIndexOf(QLatin1Char('/')));

    const qsizetype firstSlash = link.indexOf(QLatin1Char('/'));
    const QString afterFirst = firstSlash < 0 ? QString() : link.mid(firstSlash + 1);

    while (seg == QLatin1String("..")) {
        const qsizetype p = folder.lastIndexOf(QLatin1Char('/'));
        folder.truncate(p < 0 ? 0 : p);
        if (rest.isEmpty()) {
            seg.clear();
            break;
        }
        seg = Fetch(rest, QStringLiteral("/"));
    }
    while (seg == QLatin1String(".")) {
        if (rest.isEmpty()) {
            seg.clear();
            break;
        }
        seg = Fetch(rest, QStringLiteral("/"));
    }
    QString tail = joinTail(seg, rest);
    if (!tail.isEmpty() && afterFirst.endsWith(QLatin1Char('/'))) {
        while (tail.endsWith(QLatin1Char('/')))
            tail.chop(1);
        tail += QLatin1Char('/');
    }
    if (tail.isEmpty())
        return root + (folder.isEmpty() ? QStringLiteral("/") : folder);
    return root + folder + QLatin1Char('/') + tail;
}

QString CorrectLinkToHostAndPort(const QString &host, const QString &protocol, const QString &pageUrl,
                                 const QString &link, bool dropHashLinks, bool wwwEquivalent,
                                 const QString &ignoredPrefixes)
{
    QString L = link.trimmed();
    if (L.isEmpty())
        return {};
    if (dropHashLinks && CheckForReshotkaLink(L))
        return {};

    const QString lowL = L.toLower();
    const QString lowHost = host.toLower();

    // Results built from parts keep the page's scheme and port when the page is on the site's host.
    const TUrlParts page = PageParts(pageUrl);
    const QString pageHost = page.Host.toLower();
    const bool pageOnHost = !pageUrl.trimmed().isEmpty() && !lowHost.isEmpty() &&
                            (pageHost == lowHost || StripWww(pageHost) == StripWww(lowHost));
    const QString scheme = pageOnHost ? page.Protocol : protocol;
    const QString root = scheme + QLatin1String("://") + host + (pageOnHost ? page.NonDefaultPortSuffix() : QString());

    if (L == QLatin1String("/"))
        return root;
    if (L.startsWith(QLatin1String("//")))
        return scheme + QLatin1Char(':') + L;
    if (L.startsWith(QLatin1Char('/')))
        return root + L;
    if (L.startsWith(QLatin1Char('#')))
        return WithoutFragment(pageUrl) + L;
    if (L.startsWith(QLatin1Char('?'))) {
        QString base = WithoutFragment(pageUrl);
        const qsizetype q = base.indexOf(QLatin1Char('?'));
        if (q >= 0)
            base.truncate(q);
        return base + L;
    }

    const QString ownScheme = protocol.toLower() + QLatin1String("://");
    if (lowL.startsWith(ownScheme))
        return lowL == ownScheme ? QString() : L;
    static const char *const kSchemes[] = {"http", "https", "ftp", "telnet", "news", "gopher", "file", "wais"};
    for (const char *s : kSchemes) {
        const QString prefix = QLatin1String(s) + QLatin1String("://");
        if (lowL.startsWith(prefix))
            return lowL == prefix ? QString() : L;
    }

    if (wwwEquivalent) {
        if (StartsWithHost(lowL, lowHost) || StartsWithHost(lowL, QLatin1String("www.") + lowHost))
            return scheme + QLatin1String("://") + L;
        if (StartsWithHost(QLatin1String("www.") + lowL, lowHost))
            return scheme + QLatin1String("://www.") + L;
    }

    if (CheckIgnored(lowL, ignoredPrefixes))
        return {};

    if (L.startsWith(QLatin1String("./"))) {
        while (L.startsWith(QLatin1String("./")))
            L.remove(0, 2);
        return CheckBeginInsided(L, pageUrl);
    }
    if (L.startsWith(QLatin1Char('.')))
        return GetUpedPath(L, pageUrl);
    return CheckBeginInsided(L, pageUrl);
}

QString DecodeHrefAmpersands(const QString &href)
{
    if (!href.contains(QLatin1Char('&')))
        return href;
    QString out;
    out.reserve(href.size());
    for (qsizetype i = 0; i < href.size(); ++i) {
        if (href.at(i) == QLatin1Char('&')) {
            static const char *const kForms[] = {"&amp;", "&#38;", "&#x26;", "&#038;"};
            bool replaced = false;
            for (const char *f : kForms) {
                const QLatin1String form(f);
                if (QStringView(href).mid(i).startsWith(form, Qt::CaseInsensitive)) {
                    out += QLatin1Char('&');
                    i += form.size() - 1;
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        out += href.at(i);
    }
    return out;
}
