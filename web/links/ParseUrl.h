#pragma once
// Splitting URLs and list texts the way the link helpers need them.
#include <QString>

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

// Splits `url` into its parts. The host ends at the first "/", "?" or "#"; the query is what follows
// the first "?" of the rest.
TUrlParts ParseURL(const QString &url);

// The default port of a protocol ("80" for http and anything unknown, "443" https, "21" ftp).
QString DefaultPortOf(const QString &protocol);

// The trimmed text before the first `delimiter` of `value`; `value` keeps the trimmed rest (empty when
// the delimiter does not occur).
QString Fetch(QString &value, const QString &delimiter);
