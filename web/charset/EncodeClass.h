#pragma once
// TEncodeClass: the text of a downloaded page from its bytes. The charset named by the page's META tag
// decides; without one (or with one no conversion knows) the page is UTF-8 when its bytes are, or when
// its first three quarters test as UTF-8, and Windows-1251 otherwise. The encoder keeps no state.
#include "foundation/core/TObject.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class TEncodeClass : public TObject {
    QX_OBJECT(TEncodeClass, TObject)
public:
    // The page's text.
    QString ConvertCharsetData(const QByteArray &text) const;
    // The text when the page names no charset.
    QString AutoConvertCharset1(const QByteArray &text) const;
    // Whether positions 1 to span-1 hold UTF-8 sequences and at least one is not ASCII.
    static bool IsUtf8(QByteArrayView text, uint32_t span);
    // UTF-8 bytes as text; empty when the bytes are not valid UTF-8.
    static QString FromUtf8(QByteArrayView text);
    // The byte at the 1-based position, 0 outside 1..length.
    static uint8_t FromString(int64_t position, QByteArrayView text);

    // The charset a META tag of the page names (lower case, as written), or empty. META tags inside
    // comments, scripts and styles do not count.
    static QString CharsetOfPage(const QByteArray &text);
};
