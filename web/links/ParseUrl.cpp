/*
 * Cuts URLs at their delimiters, decoding nothing and reporting no error: any text yields some
 * split. SplitUrl does the parsing and returns views into the caller's text, which must outlive
 * them. ParseURL copies those views into strings and fills in defaults, while IsWebAddress tests
 * them against the host and port rules. Fetch is separate: it eats a delimited list from the
 * front.
 */
#include "ParseUrl.h"

#include "foundation/core/CharSearch.h"

QString DefaultPortOf(const QString &protocol)
{
    const QString p = protocol.toLower();
    if (p == QLatin1String("https"))
        return QStringLiteral("443");
    if (p == QLatin1String("ftp"))
        return QStringLiteral("21");
    return QStringLiteral("80");
}

QString TUrlParts::NonDefaultPortSuffix() const
{
    // Ports are compared as text: on http ":80" gives nothing and ":080" is kept. A bare ":" sets
    // PortGiven with an empty Port, hence the second test.
    if (!PortGiven || Port.isEmpty() || Port == DefaultPortOf(Protocol))
        return {};
    return QLatin1Char(':') + Port;
}

namespace {

qsizetype AuthorityEnd(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c == '/' || c == '?' || c == '#')
            return i;
    }
    return s.size();
}

} // namespace

TUrlSpans SplitUrl(QStringView url)
{
    TUrlSpans r;
    QStringView rest = url;
    qsizetype sep = -1;
    // A ":" without "//" after it is passed over, so "localhost:8080/a" has no scheme and its
    // colon is left for the port.
    for (qsizetype i = IndexOfChar(url, u':'); i >= 0 && i + 2 < url.size(); i = IndexOfChar(url, u':', i + 1)) {
        if (url[i + 1] == QLatin1Char('/') && url[i + 2] == QLatin1Char('/')) {
            sep = i;
            break;
        }
    }
    if (sep >= 0) {
        r.Protocol = url.left(sep);
        r.HasScheme = true;
        rest = url.mid(sep + 3);
    }

    // User information ends at the first "@" before the authority's end.
    qsizetype end = AuthorityEnd(rest);
    // Searching only up to the authority's end keeps an "@" in a path, as in "h/a@b", from being
    // taken for user information.
    const qsizetype at = IndexOfChar(rest.left(end), u'@');
    if (at >= 0) {
        const QStringView userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        r.HasUserInfo = true;
        const qsizetype colon = IndexOfChar(userInfo, u':');
        if (colon >= 0) {
            r.User = userInfo.left(colon);
            r.Password = userInfo.mid(colon + 1);
        } else {
            r.User = userInfo;
        }
        // rest now starts after the "@", so the old end no longer fits it.
        end = AuthorityEnd(rest);
    }

    const QStringView authority = rest.left(end);
    const QStringView tail = rest.mid(end);

    if (authority.startsWith(QLatin1Char('['))) {
        r.BracketHost = true;
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        // For "[::1]:8080" close is 4, giving Host "::1" and Port "8080". Without a "]" everything
        // after "[" is the host and no port is read.
        r.Host = close >= 0 ? authority.mid(1, close - 1) : authority.mid(1);
        const QStringView after = close >= 0 ? authority.mid(close + 1) : QStringView();
        if (after.startsWith(QLatin1Char(':'))) {
            r.Port = after.mid(1);
            r.PortGiven = true;
        }
    } else {
        const qsizetype colon = IndexOfChar(authority, u':');
        if (colon >= 0) {
            r.Host = authority.left(colon);
            r.Port = authority.mid(colon + 1);
            r.PortGiven = true;
        } else {
            r.Host = authority;
        }
    }

    // A fragment is not split off: "/a?b#c" gives Query "b#c" and "/a#b" stays whole in Path.
    // Callers that don't want it cut it first.
    const qsizetype q = IndexOfChar(tail, u'?');
    if (q >= 0) {
        r.Path = tail.left(q);
        r.Query = tail.mid(q + 1);
    } else {
        r.Path = tail;
    }
    return r;
}

namespace {

// The inside of "[...]": hex digits, ":" and "." (an IPv4 tail).
bool isIpv6Text(QStringView text)
{
    if (text.isEmpty() || !text.contains(u':'))
        return false;
    for (QChar c : text)
        if (!(c.isDigit() || c == u':' || c == u'.' || (c.toLower() >= u'a' && c.toLower() <= u'f')))
            return false;
    return true;
}

} // namespace

bool IsHostName(QStringView host)
{
    if (host.startsWith(u'[') && host.endsWith(u']'))
        return isIpv6Text(host.mid(1, host.size() - 2));
    // Dropped before the length test, so the closing dot doesn't count towards the 253.
    if (host.endsWith(u'.'))
        host.chop(1);
    if (host.isEmpty() || host.size() > 253)
        return false;
    qsizetype label = 0;
    for (QChar c : host) {
        if (c == u'.') {
            // An empty label means a leading or doubled dot, as in "a..b".
            if (label == 0)
                return false;
            label = 0;
            continue;
        }
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'_'))
            return false;
        ++label;
    }
    return label > 0;
}

bool IsPortNumber(QStringView port)
{
    // Five digits at most keep value below 100000, so the sum can't overflow; leading zeros pass.
    if (port.isEmpty() || port.size() > 5)
        return false;
    int value = 0;
    for (QChar c : port) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value >= 1 && value <= 65535;
}

bool IsWebAddress(QStringView text)
{
    const TUrlSpans parts = SplitUrl(text.trimmed());
    if (parts.HasScheme && parts.Protocol.compare(u"http", Qt::CaseInsensitive) != 0 &&
        parts.Protocol.compare(u"https", Qt::CaseInsensitive) != 0)
        return false;
    if (parts.HasUserInfo || (parts.PortGiven && !IsPortNumber(parts.Port)))
        return false;
    // SplitUrl has already removed the brackets by which IsHostName knows an IPv6 address, so the
    // inside is checked directly.
    return parts.BracketHost ? isIpv6Text(parts.Host) : IsHostName(parts.Host);
}

QString LowerCased(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    bool plain = true;
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        plain &= p[i] < 128 && !(p[i] >= 'A' && p[i] <= 'Z');
    return plain ? text : text.toLower();
}

TUrlParts ParseURL(const QString &url)
{
    const TUrlSpans s = SplitUrl(url);
    TUrlParts r;
    r.Protocol = s.HasScheme ? s.Protocol.toString() : QStringLiteral("http");
    r.User = s.User.toString();
    r.Password = s.Password.toString();
    r.Host = s.Host.isEmpty() ? QStringLiteral("localhost") : s.Host.toString();
    r.PortGiven = s.PortGiven;
    r.Port = s.PortGiven ? s.Port.toString() : DefaultPortOf(r.Protocol);
    r.Path = s.Path.toString();
    if (!r.Path.startsWith(QLatin1Char('/')))
        r.Path.prepend(QLatin1Char('/'));
    r.Query = s.Query.toString();
    return r;
}

// Callers loop until value is empty, so delimiter must not be empty: it would match at 0 and
// consume nothing.
QString Fetch(QString &value, const QString &delimiter)
{
    const qsizetype p = value.indexOf(delimiter);
    QString head;
    if (p < 0) {
        head = value.trimmed();
        value.clear();
    } else {
        head = value.left(p).trimmed();
        // Trimming also removes line breaks: with CR LF as delimiter, blank lines before the next
        // entry vanish. "a/" and "a" split at "/" both leave value empty.
        value = value.mid(p + delimiter.size()).trimmed();
    }
    return head;
}
