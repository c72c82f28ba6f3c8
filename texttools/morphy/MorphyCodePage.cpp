/*
 * Converts dictionary words between UTF-16 and a single-byte code page, building the encoding
 * table by decoding all 256 byte values once.
 */
#include "MorphyCodePage.h"

#include "MorphyError.h"

namespace qx {

bool MorphyCodePage::IsKnown(const QString &encoding)
{
    const QString e = encoding.toLower();
    return e == u"windows-1251" || e == u"windows-1250";
}

MorphyCodePage::MorphyCodePage(const QString &encoding)
{
    const QString e = encoding.toLower();
    if (e == u"windows-1251")
        m_page = LegacyCodePage::Cp1251;
    else if (e == u"windows-1250")
        m_page = LegacyCodePage::Cp1250;
    else
        MorphyFail(QStringLiteral("Unknow encoding [%1]").arg(encoding));
    // -1 marks a missing character; int16_t keeps it distinct from byte 255.
    m_bytes.fill(-1);
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    const QString chars = DecodeCodePage(all, m_page);
    // Runs downwards so that the lowest byte wins if two decode alike. In windows-1251, byte 0xC0
    // fills the entry of U+0410.
    for (int b = 255; b >= 0; --b) {
        const char16_t u = chars[b].unicode();
        if (u != 0xFFFD)
            m_bytes[u] = int16_t(b);
    }
}

// On false, `out` is already resized and partly filled, so its content must not be used.
bool MorphyCodePage::Encode(QStringView text, QByteArray &out) const
{
    out.resize(text.size());
    char *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int16_t b = m_bytes[text[i].unicode()];
        if (b < 0)
            return false;
        dst[i] = char(b);
    }
    return true;
}

} // namespace qx
