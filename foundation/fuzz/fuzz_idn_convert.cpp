// Hosts and URLs from crawled pages are outside input: every conversion must come back without
// undefined behaviour, never empty for a non-empty input, and an encoded host must decode again.
#include "foundation/idn/DomainConverter.h"
#include "foundation/idn/IdnCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TDomain_converter_obj *idn = [] {
        auto *c = new TDomain_converter_obj();
        c->InitializeTableEncoding();
        return c;
    }();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const QString encoded = idn->Encode(text);
    const QString decoded = idn->Decode(text);
    const QString url = idn->EncodeURL(text);
    const QString back = idn->DecodeURL(url);
    if (!text.isEmpty() && (encoded.isEmpty() || decoded.isEmpty() || url.isEmpty() || back.isEmpty()))
        std::abort();
    idn->Decode(encoded);

    // The raw steps on bytes that need not be UTF-8.
    qx::idn::CodePoints cps;
    int32_t err = 0;
    if (qx::idn::utf8_to_ucs4(bytes, cps, err)) {
        static const qx::idn::Tables *tables = qx::idn::GetInitializeTable();
        qx::idn::encode(*tables, cps, err);
        qx::idn::ucs4_to_utf8(cps, err);
    }
    return 0;
}
