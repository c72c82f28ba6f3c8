#pragma once
// Splitting URLs and list texts the way the link helpers need them.
#include <QString>
#include <QStringView>

struct TUrlParts {
    QString Protocol; // "http" when the text has no "://"
    QString User;
    QString Password;
    QString Host;     // "localhost" when empty
    QString Port;     // the default of the protocol (80, 443, 21) unless the URL names one
    QString Path;     // with its leading "/"; "/" when there is none
    QString Query;    // without "?"
    bool PortGiven = false; // the URL named its port

    // ":" + port when the URL named a port other than its protocol's default, else empty.
    QString NonDefaultPortSuffix() const;
};

// The same parts as views of the text, without defaults: empty Protocol when there is no "://", empty
// Host when none is written, Port only when named, Path as written (it need not begin with "/").
struct TUrlSpans {
    QStringView Protocol;
    QStringView User;
    QStringView Password;
    QStringView Host;
    QStringView Port;
    QStringView Path;
    QStringView Query;
    bool HasScheme = false;
    bool HasUserInfo = false;
    bool PortGiven = false;
    bool BracketHost = false; // "[...]"
};
TUrlSpans SplitUrl(QStringView url);

// `text` lower-cased as QString::toLower does it. Text of lower-case ASCII only (the usual link) comes
// back as it is after one quick look, without the Unicode case tables.
QString LowerCased(const QString &text);

// Splits `url` into its parts. The host ends at the first "/", "?" or "#"; the query is what follows
// the first "?" of the rest.
TUrlParts ParseURL(const QString &url);

// A host name as a user writes one: labels of letters (any script, for readable IDN names), digits, "-"
// and "_", joined by single dots (one trailing dot allowed); or an IPv6 address in brackets.
bool IsHostName(QStringView host);
// A port number 1 to 65535, digits only.
bool IsPortNumber(QStringView port);
// A line a user gave as the address of a web page: an optional "http://" or "https://" (any case), a host
// name as above, an optional port number, then anything. "not a url" and "host:port" are none.
bool IsWebAddress(QStringView text);

// The default port of a protocol ("80" for http and anything unknown, "443" https, "21" ftp).
QString DefaultPortOf(const QString &protocol);

// The trimmed text before the first `delimiter` of `value`; `value` keeps the trimmed rest (empty when
// the delimiter does not occur).
QString Fetch(QString &value, const QString &delimiter);
