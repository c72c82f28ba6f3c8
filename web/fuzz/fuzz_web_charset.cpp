// Page charset detection and conversion on arbitrary bytes, garbage charset names included.
#include "web/charset/CharsetConversion.h"
#include "web/charset/EncodeClass.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TEncodeClass encoder;
    encoder.ConvertCharsetData(bytes);
    encoder.AutoConvertCharset1(bytes);
    TEncodeClass::IsUtf8(bytes, uint32_t(size));
    TEncodeClass::FromUtf8(bytes);

    // The first line as a charset name, the rest as the page.
    const qsizetype nl = bytes.indexOf('\n');
    const QString name = QString::fromLatin1(bytes.left(nl < 0 ? 0 : nl));
    const QString canonical = CanonicalCharset(name);
    QString text;
    if (!canonical.isEmpty())
        ConvertFromCharset(bytes.mid(nl + 1), canonical, text);
    encoder.ConvertCharsetData("<meta content=\"text/html; charset=" + bytes.left(nl < 0 ? 0 : nl) + "\">" + bytes);
    return 0;
}
