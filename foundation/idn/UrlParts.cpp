/*
 * Cuts a URL into a UrlParts, joins one back into text and percent-escapes a path. ParseUrl works
 * from the left: scheme, user info, host with port, and then what is left, split at its first "?".
 * BuildUrl puts the same parts back in the same order. EncodePath stands apart: neither of the
 * other two calls it, so a caller that wants escapes applies it to the path itself. No state is
 * shared between calls.
 */
#include "UrlParts.h"

namespace qx::idn {
namespace {

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Bytes from 0x7F up are escaped one at a time, so "é" (C3 A9 in UTF-8) becomes "%C3%A9". "/", "?"
// and "#" are not in the list and pass through as they are.
bool escaped(uint8_t b)
{
    if (b <= 0x20 || b >= 0x7F)
        return true;
    switch (b) {
    case '"': case '%': case '<': case '>': case '[': case '\\': case ']': case '^': case '_': case '`':
    case '{': case '|': case '}': case '~':
        return true;
    default:
        return false;
    }
}

// The nearest of the three stop characters wins; without one the authority runs to the end of the
// string.
qsizetype authorityEnd(const QString &s)
{
    qsizetype end = s.size();
    for (QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = s.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    return end;
}

} // namespace

UrlParts ParseUrl(const QString &url)
{
    UrlParts p;
    QString rest = url;
    const qsizetype scheme = url.indexOf(QStringLiteral("://"));
    if (scheme >= 0) {
        p.protocol = url.left(scheme);
        rest = url.mid(scheme + 3);
    }
    const qsizetype at = rest.indexOf(u'@');
    // An "@" counts only inside the authority: in "host/a@b" it stands at 6 and the authority ends
    // at 4, so it stays in the path.
    if (at >= 0 && at < authorityEnd(rest)) {
        const QString userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        p.hasUser = true;
        // The first ":" splits, so a password may itself contain colons.
        const qsizetype colon = userInfo.indexOf(u':');
        p.user = colon >= 0 ? userInfo.left(colon) : userInfo;
        p.password = colon >= 0 ? userInfo.mid(colon + 1) : QString();
    }
    // Measured again, because `rest` has lost the user info since the last call.
    const qsizetype end = authorityEnd(rest);
    const QString authority = rest.left(end);
    QString tail = rest.mid(end);
    // Handled apart because the colons inside the brackets would otherwise be taken for the port
    // separator.
    if (authority.startsWith(u'[')) {
        // An IPv6 literal keeps its brackets; a port may follow the "]".
        const qsizetype close = authority.indexOf(u']');
        p.host = close >= 0 ? authority.left(close + 1) : authority;
        if (close >= 0 && authority.mid(close + 1).startsWith(u':')) {
            p.hasPort = true;
            p.port = authority.mid(close + 2);
        }
    } else {
        const qsizetype colon = authority.indexOf(u':');
        p.host = colon >= 0 ? authority.left(colon) : authority;
        if (colon >= 0) {
            p.hasPort = true;
            p.port = authority.mid(colon + 1);
        }
    }
    if (p.host.isEmpty())
        p.host = QStringLiteral("localhost");
    const qsizetype question = tail.indexOf(u'?');
    if (question >= 0) {
        p.params = tail.mid(question + 1);
        tail.truncate(question);
    }
    // An empty tail becomes "/", and a fragment right after the host gets a slash in front: "h#x"
    // gives the path "/#x".
    p.path = tail.startsWith(u'/') ? tail : u'/' + tail;
    return p;
}

QString BuildUrl(const UrlParts &p)
{
    QString out = p.protocol + QStringLiteral("://");
    if (p.hasUser) {
        out += p.user;
        // An empty password loses its colon, so "user:@h" is rebuilt as "user@h".
        if (!p.password.isEmpty())
            out += u':' + p.password;
        out += u'@';
    }
    out += p.host;
    if (p.hasPort)
        out += u':' + p.port;
    if (!(p.path == u"/" && p.params.isEmpty()))
        out += p.path;
    if (!p.params.isEmpty())
        out += u'?' + p.params;
    return out;
}

QString EncodePath(const QString &path)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = path.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        // Both hex digits must be present: "%20" is kept, while "%4" at the end of the path
        // becomes "%254".
        const bool validEscape = b == '%' && i + 2 < bytes.size() && isHex(bytes[i + 1]) && isHex(bytes[i + 2]);
        if (escaped(b) && !validEscape) {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += char(b);
        }
    }
    // By now each byte is plain ASCII, so Latin-1 decoding changes nothing.
    return QString::fromLatin1(out);
}

} // namespace qx::idn
