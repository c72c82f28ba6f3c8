#pragma once
// The import line rule of the proxy group dialogs: a line of text holding a proxy's values, read by a
// field order ("host\port\username\password") and a separator (":" by default).
//
// Values are taken one at a time: the text before the first separator, trimmed; the line goes on after
// the separator with its leading blanks trimmed, and a line without a further separator gives its whole
// remaining text as the last value. Reading stops at the first empty value. Each value takes the next
// name of the field order (split the same way at "\"); a value without a name left, or a name other than
// the four, rejects the whole line. The line is accepted when it gave a host.
#include <QString>
#include <QStringView>

namespace qx {

struct ProxyLineFields {
    QString host;
    QString port;
    QString user;
    QString password;
};

inline constexpr char16_t kDefaultProxyFieldOrder[] = u"host\\port\\username\\password";
inline constexpr char16_t kDefaultProxyDelimiter[] = u":";

} // namespace qx

// The index of a field name: 0 "host", 1 "port", 2 "username", 3 "password" (exact, lower case); -1 for
// anything else.
int CheckStringType(QStringView name);

// Reads one line by the rule above. True when the line was accepted (then `out` holds its values; the
// fields that got no value are empty).
bool ParseStringData(QStringView line, QStringView fieldOrder, QStringView delimiter, qx::ProxyLineFields &out);

namespace qx {
// A line that names a proxy server the lists can use: accepted by the rule above with a host name and a
// port number 1 to 65535 ("host:port", the field names themselves, is none).
bool ParseProxyLine(QStringView line, QStringView fieldOrder, QStringView delimiter, ProxyLineFields &out);
// The example lines of the import dialog in its field order and separator: every field, then host and
// port ("host:port:username:password" and "host:port" by default).
QString ProxyLinesExample(QStringView fieldOrder, QStringView delimiter);
} // namespace qx
