#pragma once
// A URL cut into the parts the IDN converter rebuilds it from, the way the socket library's ParseURL
// cut it on Windows, except that the host also ends at "?" and "#" (not only at "/"), so that a query
// or fragment never passes through the host conversion.
#include <QString>

namespace qx::idn {

struct UrlParts {
    QString protocol = QStringLiteral("http"); // "http" when the URL has no "://"
    QString user, password;
    bool hasUser = false;                       // the URL had "user@" (or "user:password@")
    QString host;                               // "localhost" when empty
    QString port;
    bool hasPort = false;                       // the URL named a port
    QString path = QStringLiteral("/");         // begins with "/"
    QString params;                             // after the first "?" of what follows the host
};

UrlParts ParseUrl(const QString &url);
// protocol "://" [user [":" password] "@"] host [":" port] [path] ["?" params]; a path of exactly
// "/" is left out when there are no parameters.
QString BuildUrl(const UrlParts &parts);
// The path as UTF-8 with the bytes the socket library escapes written as "%XX"; a "%" that already
// begins a valid escape is kept.
QString EncodePath(const QString &path);

} // namespace qx::idn
