// The import of an engine export file (.engq) on arbitrary files: the first byte's lowest bit is the
// user's overwrite answer, its next bit keeps the engines of the previous input in the engines file (so
// that replacing is reached); the rest is the file. Names may repeat in any case and carry icons. Nothing
// reads past the data or crashes; every engine that came in is listed and counted once, as added or as
// replaced, and reads back from the engines file; a listed icon belongs to an engine that came in.
#include "foundation/formats/BinObjFile.h"
#include "foundation/formats/TypedValues.h"
#include "positions/competitors/EngineElement.h"
#include "positions/competitors/EngineFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// A folder of this run's own, on a memory file system where there is one (the import syncs every file).
QTemporaryDir &folder()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/qxfuzz-XXXXXX")
                                                                               : QDir::tempPath() + QStringLiteral("/qxfuzz-XXXXXX"));
    static const bool ready = [] {
        // A proxy password an engine brings is protected with a key of this run's own.
        qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
        return true;
    }();
    (void)ready;
    return dir;
}

QSet<QString> lowered(const QStringList &names)
{
    QSet<QString> out;
    for (const QString &n : names)
        out.insert(n.toLower());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString root = folder().path();
    const QString engq = root + QStringLiteral("/in.engq");
    const QString engines = root + QStringLiteral("/engines/fposengines.bin");
    if (!(data[0] & 2))
        QDir(root + QStringLiteral("/engines")).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/engines"));
    {
        QFile file(engq);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data) + 1, qint64(size) - 1);
    }
    qx::EngqImport report;
    (void)qx::ReadEngqFile(engq, data[0] & 1, report, engines);

    const QSet<QString> imported = lowered(report.imported);
    if (imported.size() != report.imported.size() || report.count != report.imported.size())
        std::abort();
    if (report.added.size() + report.replaced.size() != report.imported.size() ||
        lowered(report.added + report.replaced) != imported)
        std::abort();
    for (const QString &name : report.iconsAdded + report.iconsReplaced)
        if (!imported.contains(name.toLower()))
            std::abort();
    if (report.imported.isEmpty())
        return 0;
    QHash<QString, QByteArray> records;
    TbinObjFile(engines, fmOpenRead).ForEachSection([&](const QString &name, const QByteArray &bytes) {
        if (!records.contains(name.toLower()))
            records.insert(name.toLower(), bytes);
        return true;
    });
    for (const QString &name : report.imported) {
        const auto record = records.constFind(name.toLower());
        if (record == records.cend())
            std::abort();
        TStreamEx in;
        in.SetBytes(*record);
        in.SetPosition(0);
        if (!TEngineElementItem::CreateNewEngineMashine(name, in))
            std::abort();
    }
    return 0;
}
