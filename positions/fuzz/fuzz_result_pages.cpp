// Result pages and XML search answers come from the search engines. The first byte picks the engine's
// rule (and the XML form); every rule reads any page without a crash and makes its links only of anchors
// found in the page, and an XML answer's error element reads as a message or as nothing.
#include "positions/check/DefEngineExtractor.h"
#include "positions/check/PositionActionPoster.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int code = data[0] % 10;
    const bool xml = (data[0] & 0x80) != 0;
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);

    TdefEngineExtractor extractor;
    extractor.SetText(page);
    (void)extractor.ExtractByEngine(code, xml);
    for (int32_t i = 0; i < extractor.Count(); ++i) {
        const TLinkEXElement *link = extractor.Item(i);
        if (!link || link->sIndex != i + 1)
            std::abort();
    }
    const QString anchor = TdefEngineExtractor::FirstAnchor(page);
    if (!anchor.isEmpty() && !page.contains(anchor, Qt::CaseInsensitive))
        std::abort();
    (void)qx::XmlAnswerErrorMessage(page);
    return 0;
}
