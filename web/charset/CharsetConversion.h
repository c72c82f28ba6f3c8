#pragma once
// Bytes in a named charset to text, on glibc iconv.
#include <QByteArrayView>
#include <QString>

// The iconv name for a charset named in a page ("windows-1251", "koi8-r", "utf-8", ...), or empty when
// the name is not one iconv knows. Names that cannot be a charset (blanks, "/" options, over-long
// texts) are refused; the 16- and 32-bit Unicode forms, which a page readable as ASCII cannot be in,
// stand for UTF-8.
QString CanonicalCharset(const QString &name);

// Whether a name CanonicalCharset gave is UTF-8's ("utf-8" or "utf8", any case).
bool IsUtf8Name(const QString &name);

// The bytes converted from `charset` (a name CanonicalCharset accepts). Sequences that are not valid in
// the charset become U+FFFD. False when iconv does not know the charset.
bool ConvertFromCharset(QByteArrayView bytes, const QString &charset, QString &text);
