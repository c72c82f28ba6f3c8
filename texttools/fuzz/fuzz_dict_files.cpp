// What the dictionary download reads from outside: the fields of the signed index (a file's size and
// SHA-256) and the format check every downloaded file passes before it is put in place. The first byte
// picks the part: the index, or one of the file kinds written to disk under its server name. Nothing
// crashes; an index entry is taken only with a positive size and a 64-digit SHA-256.
#include "foundation/ini/IniFile.h"
#include "shell/updates/UpdateTrust.h"
#include "texttools/synonymizer/DictDownload.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const char *const kNames[] = {"common_aut.ru_ru.bin", "predict_aut.en_en.bin", "gramtab_txt_.ru_ru.bin",
                              "gram_list.ru_ru.bin",  "morph_data.ru_ru.bin",  "ru_sdb.db"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    const unsigned pick = data[0] % (std::size(kNames) + 1);
    if (pick == std::size(kNames)) {
        TMemIniFile index;
        index.SetBytes(bytes);
        for (const char *name : kNames) {
            int64_t fileSize = 0;
            QString sha;
            if (qx::dicts::ReadIndexEntry(index, QString::fromLatin1(name), fileSize, sha) &&
                (fileSize <= 0 || !qx::IsSha256Hex(sha)))
                std::abort();
        }
        return 0;
    }
    const QString name = QString::fromLatin1(kNames[pick]);
    const QString path = dir.filePath(name);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    (void)qx::dicts::CheckFileFormat(path, name, false);
    (void)qx::dicts::CheckFileFormat(path, name, true);
    return 0;
}
