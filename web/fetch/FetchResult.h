#pragma once
// What one fetch gave, as a value. Status 0 means no answer arrived; only ok() results are answers.
#include "FetchError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qx {

struct FetchResult {
    QString url;           // the URL asked last (IDN form; after redirects the last target)
    QStringList redirects; // every redirect target followed, in order
    int status = 0;        // of the last answer; 0 = none
    int proxyStatus = 0;   // an HTTP proxy's answer to the tunnel request when it refused it
    QStringList headers;   // of the last answer, status line first
    QString mimeType;      // "text/html" when the answer names none
    QByteArray bytes;      // the body as it arrived
    QString text;          // the body decoded by its charset (when asked)
    QString title;         // when asked and found
    QString favicon;       // absolute address, when asked and it answers
    FetchError error = FetchError::None;
    QString message;       // why, when not ok

    bool ok() const { return error == FetchError::None; }
};

} // namespace qx
