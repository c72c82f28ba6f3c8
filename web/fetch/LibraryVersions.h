#pragma once
// The versions of the network libraries the program runs on, as the About box shows them.
#include <QString>

namespace qx {

// libcurl's version ("7.88.1").
QString CurlVersion();
// The TLS library libcurl uses ("OpenSSL/3.0.17"); empty when it has none.
QString CurlTlsVersion();

} // namespace qx
