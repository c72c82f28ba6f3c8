// The region lists come from the search engines' pages and data files. Each parser reads any page
// without a crash, and every region it hands over has a name that is not blank.
#include "positions/regions/YandexRegionImporter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    TYandexRegionImporter importer;
    int regions = 0;
    importer.OnGetRegion = [&regions](const QString &name, const QString &) {
        if (name.trimmed().isEmpty())
            std::abort();
        return ++regions < 100000;
    };
    if (!importer.BeginParse())
        std::abort();
    switch (data[0] % 5) {
    case 0: importer.ParseYandex(page); break;
    case 1: importer.ParseGoogle(page); break;
    case 2: importer.ParseSelect(page, {QStringLiteral("id")}, {QStringLiteral("qb_country")}); break;
    case 3:
        importer.ParseSelect(page, {QStringLiteral("id"), QStringLiteral("name")},
                             {QStringLiteral("f0vc"), QStringLiteral("vc")});
        break;
    default: importer.ParseAport(page); break;
    }
    return 0;
}
