// The version resource reader on arbitrary bytes: as a whole PE image, and as a bare version block.
#include "web/versioninfo/LibVersionInfo.h"
#include "web/versioninfo/PeVersionReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    LibVersionInfoFromImage(bytes);
    const qx::PeVersionResource block(bytes.toByteArray());
    block.FixedInfo();
    if (const auto tr = block.FirstTranslation())
        block.StringValue(QStringLiteral("%1").arg(tr->first), QStringLiteral("CompanyName"));
    block.StringValue(QStringLiteral("040904b0"), QStringLiteral("FileVersion"));
    return 0;
}
