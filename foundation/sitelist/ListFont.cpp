/*
 * Moves a MonitorFont to and from four keys of an ini section; the font passed to the load also
 * supplies the value for a key that is absent.
 */
#include "ListFont.h"

#include "foundation/ini/IniFile.h"

void qx::LoadMonitorFont(const TMemIniFile &ini, const QString &section, const QString &prefix, MonitorFont &font)
{
    font.name = ini.ReadString(section, prefix + QStringLiteral("Name"), font.name);
    font.color = ini.ReadInteger(section, prefix + QStringLiteral("Color"), font.color);
    // Held aside first, so a refused number never overwrites the caller's size: 0 or 1001 changes
    // nothing.
    const int32_t size = ini.ReadInteger(section, prefix + QStringLiteral("Size"), font.size);
    if (size > 0 && size <= 1000)
        font.size = size;
    // A stored 19 (16 + 2 + 1) loads as 3.
    font.style = ini.ReadInteger(section, prefix + QStringLiteral("Style"), font.style) & 15;
}

void qx::SaveMonitorFont(TMemIniFile &ini, const QString &section, const QString &prefix, const MonitorFont &font)
{
    ini.WriteString(section, prefix + QStringLiteral("Name"), font.name);
    ini.WriteInteger(section, prefix + QStringLiteral("Color"), font.color);
    ini.WriteInteger(section, prefix + QStringLiteral("Size"), font.size);
    ini.WriteInteger(section, prefix + QStringLiteral("Style"), font.style);
}
