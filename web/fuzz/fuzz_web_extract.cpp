// The extractors that user scripts see, on arbitrary pages.
#include "web/extract/LinkExtractor.h"
#include "web/extract/LinkExtractorEx.h"
#include "web/extract/TagExtractorEx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    TTagExtractorEx tags;
    for (const char *name : {"a", "div"}) {
        tags.SetText(page, QString::fromLatin1(name));
        // The cap bounds the time spent on a page with very many tags.
        for (int n = 0; n < 500 && tags.GetTag(); ++n) {
            tags.GetParamValue(QStringLiteral("href"));
            tags.GetParamValue(QString());
        }
        // The number is half the byte count, not half the characters: six bytes of three-byte
        // characters are 2 characters, and 3 is passed, which is past the end.
        tags.SetText2(page, QString::fromLatin1(name), int32_t(size / 2));
        for (int n = 0; n < 500 && tags.FindTag({QStringLiteral("class")}, {QStringLiteral("r")}, size % 2); ++n)
            tags.GetParamValue(QString());
    }

    TLinkExtractorEx links(page);
    // The input's length picks the options, so the same bytes repeat the same run; a length
    // divisible by 3 gives 0 here.
    links.IgnoreScript = size % 3;
    links.ProcessExtract();
    for (int32_t i = 0; i < links.Count(); ++i)
        links.GetItem(i)->GetParamValue(QStringLiteral("title"));

    TLinkExtractor sorter;
    sorter.UseReshotka = size % 2;
    sorter.SetData(page, QStringLiteral("http://site.ru/a/"));
    sorter.Extract();
    return 0;
}
