// Section list files of any content: LoadList keeps what it could read and never crashes or over-reads.
#include "shell/sections/SiteSections.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mr_sectlist.bin"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TSiteSectionElements list(path);
    list.LoadList();
    if (!list.SpecialItem())
        std::abort();
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.Item(i)->Index != i || list.Item(i)->Name().isEmpty())
            std::abort();
    return 0;
}
