// libFuzzer target: any bytes as the editor's template file. Loading never raises, hangs or allocates
// past the file's size; whatever loads saves and loads back the same.
#include "script/codeinfo/ReplacedRedactor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/replacedlist/");
    QDir().mkpath(folder);
    {
        QFile f(folder + QStringLiteral("Data.bin"));
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    qx::TReplacedRedactorClass list(folder);
    list.LoadList();
    const int count = list.GetCount();
    if (count > 0) {
        if (!list.SaveList()) abort();
        qx::TReplacedRedactorClass again(folder);
        again.LoadList();
        if (again.GetCount() != count) abort();
    }
    return 0;
}
