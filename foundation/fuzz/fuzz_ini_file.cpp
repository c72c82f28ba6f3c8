// Ini files and language files come from disk and may be damaged or hostile: parsing, every read,
// writes and a save/reload round trip must stay defined, and what a save writes must read back the
// same sections.
#include "foundation/ini/IniFile.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/locale/ProgramString.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TMemIniFile ini;
    ini.SetBytes(bytes);
    const QStringList sections = ini.ReadSections();
    for (const QString &s : sections) {
        for (const QString &k : ini.ReadSection(s)) {
            const QString v = ini.ReadString(s, k, QString());
            ini.ReadInteger(s, k, 0);
            ini.ReadFloat(s, k, 0);
            // Language-file handling of the same values.
            qx::ProgramStrings::FormatPlaceholders(TLacaleAppObject::CorrectStringForRead(v));
        }
    }
    TMemIniFile again;
    again.SetBytes(ini.ToBytes());
    if (again.ReadSections() != sections)
        std::abort();

    // Writing the file's own names and values back must keep the structure.
    if (!sections.isEmpty()) {
        const QString s = sections.first();
        const QString text = QString::fromUtf8(bytes.left(64));
        ini.WriteString(s, text, text);
        ini.WriteString(text, s, text);
        TMemIniFile third;
        third.SetBytes(ini.ToBytes());
        if (!third.SectionExists(s))
            std::abort();
    }
    return 0;
}
