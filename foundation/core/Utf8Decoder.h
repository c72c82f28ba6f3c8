#pragma once
// A strict UTF-8 decoder for whole pages: the common case of a crawl (a valid UTF-8 page, most of it
// ASCII markup around Cyrillic or other two-byte text) decoded several times faster than QStringDecoder,
// which takes a call per non-ASCII character.
#include <QByteArrayView>
#include <QString>

namespace qx {

// `bytes` as UTF-16 when they are valid UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF; a BOM is kept as U+FEFF). False at the first sequence that is not valid, with `out` left
// unspecified: the caller then decodes as it would otherwise.
bool DecodeStrictUtf8(QByteArrayView bytes, QString &out);

} // namespace qx
