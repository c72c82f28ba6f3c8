#pragma once
// Text functions named after their PHP namesakes, so that code ported from PHP keeps its shape.
// Functions that return a value list create it; the caller frees it.
#include "foundation/core/ValList.h"

#include <QString>
#include <cstdint>

// The smaller bound plus a random number in [0, distance); equal bounds give that value.
int32_t RandomRange(int32_t a, int32_t b);

// Pieces between delimiters, surrounding blanks dropped, keys "0", "1", ...; an empty last piece is not
// added; limit 1 gives one value, limit > 1 at most `limit` values (the last holds the rest), limit 0
// and below no limit. Null for an empty delimiter.
TValList *explode(const QString &delimiter, const QString &text, int32_t limit = 0);
// The values' texts joined with glue; frees the list when asked.
QString implode(const QString &glue, TValList *list, bool freeList = false);
// Consecutive pieces of `length` characters; null for an empty text or a length below 1.
TValList *str_split(const QString &text, int32_t length);
// The characters in reverse order (a surrogate pair stays one character); empty for a text of blanks.
QString strrev(const QString &text);
QString ucfirst(const QString &text);
// Empty for count 0 or less. Throws std::length_error when the result could not be held.
QString str_repeat(const QString &text, int32_t count);
// Optional leading blanks and sign, at most ten digits, within the 32-bit signed range.
bool StrIsIntteger(const QString &text);

namespace string_lib {
// substr: a negative start counts from the end; else start is zero-based unless oneBased (then 0 is
// taken as 1). A positive length copies that many characters; 0 copies to the end; a negative length
// copies to the end and drops that many characters there.
QString Copy(const QString &text, int32_t start, bool oneBased, int32_t length);
} // namespace string_lib
