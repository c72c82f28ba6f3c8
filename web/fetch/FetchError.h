#pragma once
// Why a fetch did not give a usable answer. Callers branch on the kind; the text beside it is libcurl's
// message or our own and is meant for the user.
#include <QString>

namespace qx {

enum class FetchError {
    None,          // an answer the caller may use
    Network,       // no answer, or an answer cut short (connection, DNS, reset)
    Timeout,       // nothing arrived for the time-out
    Tls,           // the TLS handshake failed or the peer's certificate was refused
    Proxy,         // the proxy could not be reached, refused the login or the tunnel
    TooLarge,      // the body went over the request's limit
    Aborted,       // the run was stopped
    HttpStatus,    // the server answered with a failing status
    MimeRefused,   // the MIME filter refused the answer at its headers
    RedirectLoop,  // a redirect came back to a URL of the chain
    TooManyRedirects,
    BadUrl,        // the URL could not be prepared
};

// A short English name of the kind, for logs and test output.
const char *FetchErrorName(FetchError error);

} // namespace qx
