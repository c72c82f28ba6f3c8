#pragma once
// Text files and fields are written in UTF-8. Files of the Windows program are Windows-1251 (dBase
// tables may say cp866): a reader takes bytes that are not valid UTF-8 in that code page instead.
#include <QByteArray>
#include <QString>

namespace qx {

enum class LegacyCodePage { Cp1251, Cp866, Cp1250 };

bool IsValidUtf8(QByteArrayView bytes);
// UTF-8 when the bytes are valid UTF-8, else the legacy code page.
QString DecodeText(QByteArrayView bytes, LegacyCodePage legacy = LegacyCodePage::Cp1251);
QString DecodeCodePage(QByteArrayView bytes, LegacyCodePage page);
// Characters the code page lacks become '?'.
QByteArray EncodeCodePage(QStringView text, LegacyCodePage page);
// False when the code page lacks a character of `text` (then `out` is left unspecified).
bool EncodeCodePageExact(QStringView text, LegacyCodePage page, QByteArray &out);
// The longest prefix of UTF-8 `bytes` of at most `maxBytes` bytes that does not end inside a sequence.
qsizetype Utf8PrefixLength(QByteArrayView bytes, qsizetype maxBytes);

} // namespace qx
