#pragma once
// Words of a dictionary are bytes of its code page, named by the header record's "encoding".
#include "foundation/core/TextCodec.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace qx {

class MorphyCodePage {
public:
    // "windows-1251" or "windows-1250" (any case); raises "Unknow encoding [%s]" otherwise.
    explicit MorphyCodePage(const QString &encoding);

    // False when the code page lacks a character of `text`.
    bool Encode(QStringView text, QByteArray &out) const;
    QString Decode(const QByteArray &bytes) const { return DecodeCodePage(bytes, m_page); }
    LegacyCodePage Page() const { return m_page; }

    static bool IsKnown(const QString &encoding);

private:
    LegacyCodePage m_page;
    std::array<int16_t, 0x10000> m_bytes; // UTF-16 unit -> byte, -1 when missing
};

} // namespace qx
