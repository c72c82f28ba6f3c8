#pragma once
// The keys both monitors keep for a column in their column list's ini file (one section per column): its
// caption and place, its colours, its kind and actions, how its history is charted. Each monitor holds
// the values in its own fields and adds keys of its own; these are read and written here, in the order
// the files have them.
#include "foundation/formats/TypedValues.h"

#include <QString>
#include <cstdint>

class TMemIniFile;

namespace qx {

// The column's fields, bound by reference.
struct ColumnKeys {
    QString &name;
    int32_t &position;
    int32_t &width;
    bool &visible;
    TColor &bgColor;
    TColor &splitLineColor;
    int32_t &borderLine;
    uint8_t &type;
    uint8_t &action;
    uint8_t &stringAction;
    bool &dateDoubleIgnore;
    bool &activeInGraphPaint;
    TColor &graphColor;
    TColor &graphTColor;
};

// Reads every key that is there; kind and actions are 0 when missing.
void LoadColumnKeys(const TMemIniFile &ini, const QString &section, const ColumnKeys &column);
// "Position", "Width" and "Visible".
void SaveColumnPlace(TMemIniFile &ini, const QString &section, int32_t position, int32_t width, bool visible);
// "Name", the place, the colours, "BorderLine", "Type", "Action" and "StringAction", in this order.
void SaveColumnLook(TMemIniFile &ini, const QString &section, const ColumnKeys &column);
// "DateDoubleIgnore" and "ActiveInGraphPaint" (a monitor may write keys of its own between the look and
// these).
void SaveColumnChartFlags(TMemIniFile &ini, const QString &section, const ColumnKeys &column);
// The chart colours: "GraphColor" and "GraphTColor".
void SaveColumnChartColors(TMemIniFile &ini, const QString &section, TColor graphColor, TColor graphTColor);

} // namespace qx
