// Feeds arbitrary bytes to the site-file reader and the column-region reader: whatever they keep must
// be whole (queries with their region settings) and they must never read outside the data.
#include "positions/model/PositionSites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/engines/");
    QDir().mkpath(folder + QStringLiteral("mUl"));
    QDir().mkpath(folder + QStringLiteral("mCl"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        TPositionURLListElements sites(folder, QString());
        TPositionURLListElement *site = sites.AddURL(QStringLiteral("example.org"), QStringLiteral("FUZZ"), false);
        QFile f(site->GetSiteFileName());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(bytes);
            f.close();
        }
        site->LoadData();
        for (const auto &q : site->Queries)
            for (int32_t i = 0; i < q->Regions.GetCount(); ++i)
                (void)q->RegionAt(i)->ColumnId.size();
        site->Modified = false;
    }
    {
        TPositionColumnListElements columns(folder, QString());
        TPositionColumnListElement column(&columns, QStringLiteral("FUZZC"));
        QFile f(column.RegionsFileName());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(bytes);
            f.close();
        }
        column.LoadRegionsList();
        column.Modified = false;
    }
    return 0;
}
