#pragma once
// A font as the lists' ini files keep it (the monitors' columns, the mass check's columns): name, colour,
// point size and style bits (1 bold, 2 italic, 4 underline, 8 strike-out), under "<prefix>Name",
// "<prefix>Color", "<prefix>Size" and "<prefix>Style". The windows turn it into a QFont.
#include "foundation/formats/TypedValues.h"

#include <QString>
#include <cstdint>

class TMemIniFile;

namespace qx {

struct MonitorFont {
    QString name = QStringLiteral("Tahoma");
    TColor color = 0;
    int32_t size = 8;
    int32_t style = 0;
    bool operator==(const MonitorFont &) const = default;
};

// Reads the keys that are there; a size outside 1 .. 1000 keeps the font's size, unknown style bits are
// dropped.
void LoadMonitorFont(const TMemIniFile &ini, const QString &section, const QString &prefix, MonitorFont &font);
void SaveMonitorFont(TMemIniFile &ini, const QString &section, const QString &prefix, const MonitorFont &font);

} // namespace qx
