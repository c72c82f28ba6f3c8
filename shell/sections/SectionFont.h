#pragma once
// The font of a section tab as the list file keeps it: name, size in points, style bits and colour.
// Windows turn it into a QFont/QColor (TColorToQColor) where they draw it.
#include "foundation/formats/TypedValues.h"

#include <QString>
#include <cstdint>

struct TSectionFont {
    enum Style : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

    QString Name = QStringLiteral("Tahoma");
    int32_t Size = 8;
    uint8_t Style = 0;
    TColor Color = 0; // 0x00BBGGRR

    bool operator==(const TSectionFont &) const = default;
};

namespace qx::sections {
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clBlue = 0xFF0000;
} // namespace qx::sections
