// The update index is read only after its signature checked out, but the parser behind that check must hold
// for any bytes (a key that leaked, a bug in the signing tool): an accepted index has a serial of 0 or more
// and names only files inside the data root and outside the program's folder, each with a SHA-256 and a
// size within the cap, and a refused one leaves no entries.
#include "shell/updates/UpdateIndex.h"
#include "shell/updates/UpdateTrust.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const qx::TUpdateConfig config = [] {
        qx::TUpdateConfig c;
        c.root = dir.path() + QStringLiteral("/root/");
        c.exeDir = dir.path() + QStringLiteral("/root/bin");
        c.maxFileSize = int64_t(1) << 20;
        QDir().mkpath(c.exeDir);
        QDir().mkpath(c.root + QStringLiteral("projects/list"));
        return c;
    }();

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qx::TUpdateIndex index;
    QString error;
    if (qx::ParseUpdateIndex(bytes, config, index, &error)) {
        if (index.serial < 0)
            std::abort();
        for (const qx::TUpdateIndexEntry &e : index.entries) {
            if (!qx::LiesInside(e.target, config.root) || qx::LiesInside(e.target, config.exeDir))
                std::abort();
            if (!qx::IsSha256Hex(e.sha256) || e.size < 0 || e.size > config.maxFileSize)
                std::abort();
            if (!e.fileDateText.isEmpty() && !e.fileDate.isValid())
                std::abort();
            if (qx::IsIndexSerialSection(e.name)) // the index's own section is never a file
                std::abort();
        }
    } else if (!index.entries.empty() || error.isEmpty()) {
        std::abort();
    }
    qx::GetTextDescription(QString::fromUtf8(bytes), int(size % 4096));
    return 0;
}
