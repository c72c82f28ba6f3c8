#include "TextCodec.h"

#include "CodePageTables.h"

#include <QStringDecoder>
#include <algorithm>

namespace qx {

namespace {
const char16_t *tableOf(LegacyCodePage page)
{
    switch (page) {
    case LegacyCodePage::Cp866:
        return kCp866High;
    case LegacyCodePage::Cp1250:
        return kCp1250High;
    case LegacyCodePage::Cp1251:
        break;
    }
    return kCp1251High;
}

// The byte of a character above 0x7F, or -1 when the code page lacks it.
int highByteOf(const char16_t *high, char16_t u)
{
    if (u == 0xFFFD)
        return -1;
    for (int i = 0; i < 128; ++i)
        if (high[i] == u)
            return 0x80 + i;
    return -1;
}
} // namespace

bool IsValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    Q_UNUSED(ignored);
    return !decoder.hasError();
}

QString DecodeCodePage(QByteArrayView bytes, LegacyCodePage page)
{
    const char16_t *high = tableOf(page);
    QString out;
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        dst[i] = b < 0x80 ? QChar(b) : QChar(high[b - 0x80]);
    }
    return out;
}

QString DecodeText(QByteArrayView bytes, LegacyCodePage legacy)
{
    // Plain ASCII, the common case, reads the same in every one of them without a decoder.
    if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) < 0x80; }))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError())
        return text;
    return DecodeCodePage(bytes, legacy);
}

namespace {
// Encodes `text`; a character the code page lacks becomes '?', or stops the encoding when `exact`.
bool encodeInto(QStringView text, LegacyCodePage page, QByteArray &out, bool exact)
{
    const char16_t *high = tableOf(page);
    out.clear();
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        const int b = highByteOf(high, u);
        if (b < 0 && exact)
            return false;
        out.append(b < 0 ? '?' : char(b));
    }
    return true;
}
} // namespace

QByteArray EncodeCodePage(QStringView text, LegacyCodePage page)
{
    QByteArray out;
    encodeInto(text, page, out, false);
    return out;
}

bool EncodeCodePageExact(QStringView text, LegacyCodePage page, QByteArray &out)
{
    return encodeInto(text, page, out, true);
}

qsizetype Utf8PrefixLength(QByteArrayView bytes, qsizetype maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes.size();
    if (maxBytes <= 0)
        return 0;
    qsizetype cut = maxBytes;
    // Step back over continuation bytes to the lead byte of the sequence the cut falls in.
    while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

} // namespace qx
