#pragma once
// Percent-encoding of texts that go into a URL's query or a form body.
#include <QString>

namespace qx {

// The UTF-8 bytes of `text`, every byte but the unreserved ones (letters, digits, "-._~") and
// ":/@!$'()*,;" written as %XX.
QString PercentEncodeQueryText(const QString &text);

} // namespace qx
