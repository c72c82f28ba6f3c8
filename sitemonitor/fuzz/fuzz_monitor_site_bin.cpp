// A site data file of any content: loading keeps what precedes the damage and never reads outside it.
#include "sitemonitor/model/URLListElements.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString id = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    static TURLListElements sites(dir.path() + QStringLiteral("/"), QString(), nullptr);
    static TURLListElement *site = [] {
        QDir().mkpath(dir.path() + QStringLiteral("/mUl"));
        return sites.AddURL(QStringLiteral("example.com"), id, true);
    }();
    QFile f(site->GetBinFileName());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();
    site->LoadData();
    site->SetModified(false);
    return 0;
}
