#include "ParseUrl.h"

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
    if (!PortGiven || Port.isEmpty() || Port == DefaultPortOf(Protocol))
        return {};
    return QLatin1Char(':') + Port;
}

TUrlParts ParseURL(const QString &url)
{
    TUrlParts r;
    r.Protocol = QStringLiteral("http");
    QString rest = url;
    const qsizetype sep = url.indexOf(QLatin1String("://"));
    if (sep >= 0) {
        r.Protocol = url.left(sep);
        rest = url.mid(sep + 3);
    }
    r.Port = DefaultPortOf(r.Protocol);

    auto authorityEnd = [](const QString &s) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s.at(i);
            if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'))
                return i;
        }
        return s.size();
    };

    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    if (at >= 0 && at < authorityEnd(rest)) {
        const QString userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            r.User = userInfo.left(colon);
            r.Password = userInfo.mid(colon + 1);
        } else {
            r.User = userInfo;
        }
    }

    const qsizetype end = authorityEnd(rest);
    QString authority = rest.left(end);
    QString tail = rest.mid(end);
    if (!tail.startsWith(QLatin1Char('/')))
        tail.prepend(QLatin1Char('/'));

    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        r.Host = close >= 0 ? authority.mid(1, close - 1) : authority.mid(1);
        const QString after = close >= 0 ? authority.mid(close + 1) : QString();
        if (after.startsWith(QLatin1Char(':'))) {
            r.Port = after.mid(1);
            r.PortGiven = true;
        }
    } else {
        const qsizetype colon = authority.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            r.Host = authority.left(colon);
            r.Port = authority.mid(colon + 1);
            r.PortGiven = true;
        } else {
            r.Host = authority;
        }
    }

    const qsizetype q = tail.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        r.Path = tail.left(q);
        r.Query = tail.mid(q + 1);
    } else {
        r.Path = tail;
    }
    if (r.Host.isEmpty())
        r.Host = QStringLiteral("localhost");
    return r;
}

QString Fetch(QString &value, const QString &delimiter)
{
    const qsizetype p = value.indexOf(delimiter);
    QString head;
    if (p < 0) {
        head = value.trimmed();
        value.clear();
    } else {
        head = value.left(p).trimmed();
        value = value.mid(p + delimiter.size()).trimmed();
    }
    return head;
}
