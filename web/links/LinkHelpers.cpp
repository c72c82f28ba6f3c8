#include "LinkHelpers.h"

#include "foundation/core/CharSearch.h"
#include "foundation/idn/DomainConverter.h"
#include "foundation/threads/UnsharedCopy.h"
#include "ParseUrl.h"
#include "UrlResolver.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString StripWww(const QString &host)
{
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

QStringView StripWww(QStringView host)
{
    return StartsWithAscii(host, QLatin1String("www.")) ? host.mid(4) : host;
}

// Only characters that case-folding and the ASCII form of a host leave as they are.
bool IsLowerAscii(QStringView s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u > 'z' || (u >= 'A' && u <= 'Z'))
            return false;
    }
    return true;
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
    const qsizetype p = IndexOfChar(url, u'#');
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
    if (prefix.isEmpty() || text.isEmpty() || text.front() != prefix.front() || !text.startsWith(prefix))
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
    // The link's host as ParseURL finds it in the lower-cased link: the characters that end or split a
    // host are ASCII and case-folding leaves them where they are, so only the host needs folding.
    const QStringView written = SplitUrl(link).Host;
    QString folded;
    QStringView linkHost = written;
    if (linkHost.isEmpty()) {
        linkHost = u"localhost";
    } else if (!IsLowerAscii(linkHost)) {
        folded = AsciiHost(linkHost.toString().toLower());
        linkHost = folded;
    }
    const QString siteText = AsciiHost(LowerCased(siteHost));
    QStringView site = siteText;
    if (ignoreWww) {
        site = StripWww(site);
        linkHost = StripWww(linkHost);
    }
    int type = linkHost == site ? ltInside : ltOutside;
    if (linkHost.size() > site.size() && linkHost.endsWith(site) &&
        linkHost.at(linkHost.size() - site.size() - 1) == QLatin1Char('.'))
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

namespace {

// What the correction of a page's links needs from the site and the page, worked out once for all of
// them (per thread: a page's links are corrected one after the other). Every text is a buffer of its
// own, none shared with the caller's strings, since it is kept until the thread ends.
struct TLinkBase {
    bool known = false;
    QString host, protocol, pageUrl, ignoredPrefixes; // what it was worked out for
    bool pageUrlNull = false;

    QString lowHost, wwwLowHost; // "www." + lowHost
    QString scheme;              // of results built from parts
    QString root;                // scheme "://" host and the page's port when the page is on the site
    QString page;                // the page without its fragment
    QString pageWithoutQuery;
    QString ownScheme; // the lower-cased protocol and "://"
    QStringList ignored;
    // The page's address is one where RFC 3986 resolution of a plain relative link gives exactly what the
    // folder rules below give: a scheme, a host without user or port, no "." or ".." segment, no blanks.
    bool resolvable = false;
    bool pageAtRoot = false; // the page's path is "/"

    bool Matches(const QString &h, const QString &p, const QString &url, const QString &prefixes) const
    {
        return known && host == h && protocol == p && pageUrl == url && pageUrlNull == url.isNull() &&
               ignoredPrefixes == prefixes;
    }
};

bool HasBlank(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() <= ' ' || c.isSpace())
            return true;
    return false;
}

const TLinkBase &LinkBase(const QString &host, const QString &protocol, const QString &pageUrl,
                          const QString &ignoredPrefixes)
{
    thread_local TLinkBase b;
    if (b.Matches(host, protocol, pageUrl, ignoredPrefixes))
        return b;
    b.host = qx::UnsharedCopy(host);
    b.protocol = qx::UnsharedCopy(protocol);
    b.pageUrl = pageUrl.isNull() ? QString() : qx::UnsharedCopy(pageUrl);
    b.pageUrlNull = pageUrl.isNull();
    b.ignoredPrefixes = qx::UnsharedCopy(ignoredPrefixes);

    b.lowHost = qx::UnsharedCopy(host.toLower());
    b.wwwLowHost = QLatin1String("www.") + b.lowHost;
    const TUrlParts page = PageParts(pageUrl);
    const QString pageHost = page.Host.toLower();
    const bool pageOnHost = !pageUrl.trimmed().isEmpty() && !b.lowHost.isEmpty() &&
                            (pageHost == b.lowHost || StripWww(pageHost) == StripWww(b.lowHost));
    b.scheme = qx::UnsharedCopy(pageOnHost ? page.Protocol : protocol);
    b.root = b.scheme + QLatin1String("://") + host + (pageOnHost ? page.NonDefaultPortSuffix() : QString());
    b.page = qx::UnsharedCopy(WithoutFragment(pageUrl));
    b.pageWithoutQuery = b.page;
    const qsizetype q = b.pageWithoutQuery.indexOf(QLatin1Char('?'));
    if (q >= 0)
        b.pageWithoutQuery.truncate(q);
    b.pageWithoutQuery = qx::UnsharedCopy(b.pageWithoutQuery);
    b.ownScheme = protocol.toLower() + QLatin1String("://");
    b.ignored.clear();
    QString rest = ignoredPrefixes;
    while (!rest.isEmpty()) {
        const QString prefix = Fetch(rest, kCrLf);
        if (!prefix.isEmpty())
            b.ignored << qx::UnsharedCopy(prefix);
    }

    // The RFC reads the same scheme and host ("scheme://host" up to "/", "?" or "#").
    const TUrlSpans spans = SplitUrl(b.page);
    const TUriReference rfc = SplitUriReference(b.page);
    b.resolvable = spans.HasScheme && rfc.HasScheme && rfc.HasAuthority && rfc.Scheme == spans.Protocol &&
                   !spans.HasUserInfo && !spans.PortGiven && !spans.BracketHost && !spans.Host.isEmpty() &&
                   !HasDotSegment(spans.Path) && !HasBlank(b.page);
    const QString trimmedPath = page.Path.trimmed();
    b.pageAtRoot = trimmedPath.isEmpty() || trimmedPath == QLatin1String("/");
    b.known = true;
    return b;
}

// The path part of a reference: up to its query or fragment.
QStringView PathPart(QStringView ref)
{
    for (qsizetype i = 0; i < ref.size(); ++i)
        if (ref[i] == QLatin1Char('?') || ref[i] == QLatin1Char('#'))
            return ref.left(i);
    return ref;
}

// A link the folder rules resolve (relative to the page's folder, no leading "/", "?" or "#"), that
// RFC 3986 reads as a relative path too (no ":" in its first segment) and whose path has no "." or ".."
// segment: the folder rules keep those, the RFC removes them.
bool IsPlainRelative(QStringView link)
{
    const QStringView path = PathPart(link);
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const QStringView first = slash < 0 ? path : path.left(slash);
    if (link.isEmpty() || link.front() == QLatin1Char('/') || link.front() == QLatin1Char('?') ||
        link.front() == QLatin1Char('#'))
        return false;
    return !first.contains(QLatin1Char(':')) && !HasDotSegment(path);
}

// "../" once or more and a plain rest, without "//" (the ".." rules fold repeated closing slashes) and
// without blanks (they are trimmed around each "/"): the ".." rules and RFC 3986 agree on these. On a
// page at the root the ".." rules drop the "/" of a rest of one segment and a "/" ("../a/" gives "/a").
bool IsPlainUpwards(QStringView link, bool pageAtRoot)
{
    if (!StartsWithAscii(link, QLatin1String("../")) || link.contains(QLatin1String("//")) || HasBlank(link))
        return false;
    QStringView rest = link;
    while (StartsWithAscii(rest, QLatin1String("../")))
        rest = rest.mid(3);
    if (pageAtRoot && rest.indexOf(QLatin1Char('/')) == rest.size() - 1)
        return false;
    return !rest.isEmpty() && !rest.startsWith(QLatin1Char('.')) && !HasDotSegment(PathPart(rest));
}

// StartsWithHost("www." + text, prefix) without building the text.
bool StartsWithHostAfterWww(const QString &text, const QString &prefix)
{
    static const QLatin1String www("www.");
    const qsizetype n = prefix.size();
    if (n == 0 || n > text.size() + 4)
        return false;
    const qsizetype head = std::min<qsizetype>(n, 4);
    if (QStringView(prefix).left(head) != www.left(head))
        return false;
    if (n > 4 && !text.startsWith(QStringView(prefix).mid(4)))
        return false;
    if (text.size() + 4 == n)
        return true;
    const QChar next = n < 4 ? QChar(www.at(n)) : text.at(n - 4);
    return next == QLatin1Char('/') || next == QLatin1Char('?') || next == QLatin1Char('#') ||
           next == QLatin1Char(':');
}

} // namespace

QString CorrectLinkToHostAndPort(const QString &host, const QString &protocol, const QString &pageUrl,
                                 const QString &link, bool dropHashLinks, bool wwwEquivalent,
                                 const QString &ignoredPrefixes)
{
    QString L = link.trimmed();
    if (L.isEmpty())
        return {};
    if (dropHashLinks && CheckForReshotkaLink(L))
        return {};

    const TLinkBase &b = LinkBase(host, protocol, pageUrl, ignoredPrefixes);
    const QString lowL = LowerCased(L);

    if (L == QLatin1String("/"))
        return qx::UnsharedCopy(b.root);
    if (L.startsWith(QLatin1String("//")))
        return b.scheme + QLatin1Char(':') + L;
    if (L.startsWith(QLatin1Char('/')))
        return Joined({b.root, L});
    if (L.startsWith(QLatin1Char('#')))
        return b.page + L;
    if (L.startsWith(QLatin1Char('?')))
        return b.pageWithoutQuery + L;

    // Every scheme prefix holds ":": a link without one starts with none of them.
    if (ContainsChar(lowL, u':')) {
        if (lowL.startsWith(b.ownScheme))
            return lowL == b.ownScheme ? QString() : L;
        static const QLatin1String kSchemes[] = {QLatin1String("http://"),   QLatin1String("https://"),
                                                 QLatin1String("ftp://"),    QLatin1String("telnet://"),
                                                 QLatin1String("news://"),   QLatin1String("gopher://"),
                                                 QLatin1String("file://"),   QLatin1String("wais://")};
        for (const QLatin1String &prefix : kSchemes)
            if (lowL.startsWith(prefix))
                return lowL == prefix ? QString() : L;
    }

    if (wwwEquivalent) {
        if (StartsWithHost(lowL, b.lowHost) || StartsWithHost(lowL, b.wwwLowHost))
            return b.scheme + QLatin1String("://") + L;
        if (StartsWithHostAfterWww(lowL, b.lowHost))
            return b.scheme + QLatin1String("://www.") + L;
    }

    for (const QString &prefix : b.ignored)
        if (prefix.size() <= lowL.size() && lowL.front() == prefix.front() && lowL.startsWith(prefix))
            return {};

    if (L.startsWith(QLatin1String("./"))) {
        while (L.startsWith(QLatin1String("./")))
            L.remove(0, 2);
        if (b.resolvable && IsPlainRelative(L))
            return ResolveUrlReference(b.page, L);
        return CheckBeginInsided(L, pageUrl);
    }
    if (L.startsWith(QLatin1Char('.'))) {
        if (b.resolvable && IsPlainUpwards(L, b.pageAtRoot))
            return ResolveUrlReference(b.page, L);
        return GetUpedPath(L, pageUrl);
    }
    if (b.resolvable && IsPlainRelative(L))
        return ResolveUrlReference(b.page, L);
    return CheckBeginInsided(L, pageUrl);
}

QString DecodeHrefAmpersands(const QString &href)
{
    qsizetype amp = IndexOfChar(href, u'&');
    if (amp < 0)
        return href;
    QString out;
    out.reserve(href.size());
    const QStringView text(href);
    qsizetype copied = 0;
    while (amp >= 0) {
        static const char *const kForms[] = {"&amp;", "&#38;", "&#x26;", "&#038;"};
        qsizetype next = amp + 1;
        for (const char *f : kForms) {
            const QLatin1String form(f);
            if (text.mid(amp).startsWith(form, Qt::CaseInsensitive)) {
                out += text.mid(copied, amp - copied);
                out += QLatin1Char('&');
                copied = next = amp + form.size();
                break;
            }
        }
        amp = IndexOfChar(text, u'&', next);
    }
    out += text.mid(copied);
    return out;
}
