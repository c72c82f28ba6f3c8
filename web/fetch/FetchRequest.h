#pragma once
// One fetch as a value: what to ask, through which proxy, and what to accept.
#include "web/proxy/ProxyLease.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace qx {

// The largest answers the program's readers take. A page, a search-result page or a service's (API)
// answer: a few megabytes; a reader states its own limit, and a larger answer ends the fetch with
// TooLarge and a message that names the limit.
inline constexpr qint64 kPageAnswerLimit = 8ll * 1024 * 1024;
// A picture (a captcha, an icon, a flag).
inline constexpr qint64 kPictureAnswerLimit = 2ll * 1024 * 1024;

struct FetchRequest {
    QString url;
    QString method = QStringLiteral("GET"); // sent unchanged
    QByteArray body;                          // sent when not empty
    QString contentType = QStringLiteral("text/html"); // of the body
    QStringList headers;                      // further "Name: value" lines
    QString userAgent;
    ProxyLease proxy;                         // direct when it names no host
    int timeoutMs = 90000;                    // connecting, and no data for that long
    qint64 bodyLimit = kPageAnswerLimit;      // a larger body ends the fetch with TooLarge
    int32_t rangeEnd = 0;                     // > 0 asks for bytes 0..rangeEnd
    QStringList mimeTypes;                    // accepted types; empty accepts all
    bool followRedirects = true;
    int maxRedirects = 20;
    bool decodeText = true;                   // the body as text by the page's charset
    bool stronglyUtf8 = false;                // decode as UTF-8 without detection
    bool acceptServerErrorBody = false;       // a 5xx answer with more than 50 body bytes is an answer
    bool wantTitle = false;
    bool wantFavicon = false;                 // the favicon address, probed to answer
    QString caFile;                           // CA certificates (PEM) the peer may be signed by
    QStringList connectTo;                    // "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT" entries: a
                                              // host's connections go to another address (tests)
};

} // namespace qx
