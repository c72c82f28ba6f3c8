/*
 * Declares the message texts that the HTTP client picks from by status code, so that code using
 * them needs no wording of its own.
 */
#pragma once
#include "foundation/locale/ProgramString.h"

namespace qx::str {
extern TProgramString http_query_failed; // "Ошибка HTTP-запроса: ", libcurl's cause follows
// Used after http_query_failed, not alone.
extern TProgramString http_unknown_error;
// Not an HTTP status: 17 is the client's own code for a document type its filter refused, with
// "%s" standing for that type.
extern TProgramString http_error_17;
extern TProgramString http_error_400;
extern TProgramString http_error_401;
extern TProgramString http_error_402;
extern TProgramString http_error_403;
extern TProgramString http_error_404;
extern TProgramString http_error_405;
extern TProgramString http_error_406;
extern TProgramString http_error_407;
extern TProgramString http_error_408;
extern TProgramString http_error_409;
extern TProgramString http_error_410;
extern TProgramString http_error_411;
extern TProgramString http_error_412;
extern TProgramString http_error_413;
extern TProgramString http_error_414;
extern TProgramString http_error_415;
extern TProgramString http_error_500;
extern TProgramString http_error_501;
extern TProgramString http_error_502;
extern TProgramString http_error_503;
extern TProgramString http_error_504;
extern TProgramString http_error_505;
} // namespace qx::str
