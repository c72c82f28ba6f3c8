// Opens arbitrary bytes as a section file, lists and reads every section, then rewrites one.
#include "foundation/formats/BinObjFile.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sections.bin"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TbinObjFile file(path, fmOpenReadWrite);
    QStringList names;
    file.GetSections(&names);
    if (file.GetSectionCount() != names.size())
        __builtin_trap();
    for (const QString &name : names) {
        TStreamEx s;
        (void)file.ReadSection(name, s);
        file.SectionExists(name.toLower());
    }
    TStreamEx payload;
    payload.WriteData(QStringLiteral("fuzz"));
    const QString target = names.isEmpty() ? QStringLiteral("new") : names.back();
    // Names are trimmed of blanks and control characters; one with nothing else is never written.
    const bool named = std::any_of(target.begin(), target.end(), [](QChar c) { return c.unicode() > ' '; });
    if (file.WriteSection(target, payload) && named) {
        TStreamEx back;
        if (!file.ReadSection(target, back) || back.Bytes() != payload.Bytes())
            __builtin_trap();
    }
    if (!names.isEmpty())
        file.EraseSection(names.front());
    return 0;
}
