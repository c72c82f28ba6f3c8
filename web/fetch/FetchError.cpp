/*
 * Maps each fetch error kind to a fixed name with static lifetime, which callers need not free.
 */
#include "FetchError.h"

namespace qx {

const char *FetchErrorName(FetchError error)
{
    switch (error) {
    case FetchError::None: return "None";
    case FetchError::Network: return "Network";
    case FetchError::Timeout: return "Timeout";
    case FetchError::Tls: return "Tls";
    case FetchError::Proxy: return "Proxy";
    case FetchError::TooLarge: return "TooLarge";
    case FetchError::Aborted: return "Aborted";
    case FetchError::HttpStatus: return "HttpStatus";
    case FetchError::MimeRefused: return "MimeRefused";
    case FetchError::RedirectLoop: return "RedirectLoop";
    case FetchError::TooManyRedirects: return "TooManyRedirects";
    case FetchError::BadUrl: return "BadUrl";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn about a kind added without a name.
    return "?";
}

} // namespace qx
