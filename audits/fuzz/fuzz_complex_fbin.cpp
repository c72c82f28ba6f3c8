// Old-version parameter files (.fbin) of the complex analysis: whatever the bytes, the import reads
// within the data and keeps the records before a damaged one.
#include "audits/complex/ComplexCheckItems.h"
#include "audits/complex/ComplexCheckLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString folder = dir.path() + "/full_c_analiz/";
    static const bool made = QDir().mkpath(folder);
    if (!made)
        return 0;
    const QString file = folder + "input.fbin";
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QFile::remove(folder + "ComplexItems.ini");
    TComplexCheckItems items(folder, QString());
    (void)TComplexCheckLoader::LoadOldFile(items, file, true, {}, nullptr);
    for (int32_t i = 0; i < items.GetCount(); ++i)
        items.GetComplexItem(i)->FModified = false; // nothing written: the file is thrown away
    return 0;
}
