/*
 * Moves one column's settings between an ini section and the fields a caller has bound in
 * ColumnKeys. Loading takes the whole set at once, while saving is split into parts so that a
 * caller can write its own keys between them. The key names are spelled out on both sides and must
 * match, or a saved value is no longer found.
 */
#include "ColumnKeys.h"

#include "foundation/ini/IniFile.h"

// `c` is const, yet its members are references, so the values land in the caller's own fields. The
// present value serves as the default for most keys, so the caller sets its defaults before the
// call.
void qx::LoadColumnKeys(const TMemIniFile &ini, const QString &s, const ColumnKeys &c)
{
    c.name = ini.ReadString(s, QStringLiteral("Name"), c.name);
    c.position = ini.ReadInteger(s, QStringLiteral("Position"), c.position);
    c.width = ini.ReadInteger(s, QStringLiteral("Width"), c.width);
    c.visible = ini.ReadBool(s, QStringLiteral("Visible"), c.visible);
    c.bgColor = ini.ReadInteger(s, QStringLiteral("BgColor"), c.bgColor);
    c.splitLineColor = ini.ReadInteger(s, QStringLiteral("SplitLineColor"), c.splitLineColor);
    c.borderLine = ini.ReadInteger(s, QStringLiteral("BorderLine"), c.borderLine);
    // These three fall back to 0, not to the present value, and are cut to one byte: a stored 257
    // would read as 1.
    c.type = uint8_t(ini.ReadInteger(s, QStringLiteral("Type"), 0));
    c.action = uint8_t(ini.ReadInteger(s, QStringLiteral("Action"), 0));
    c.stringAction = uint8_t(ini.ReadInteger(s, QStringLiteral("StringAction"), 0));
    c.dateDoubleIgnore = ini.ReadBool(s, QStringLiteral("DateDoubleIgnore"), c.dateDoubleIgnore);
    c.activeInGraphPaint = ini.ReadBool(s, QStringLiteral("ActiveInGraphPaint"), c.activeInGraphPaint);
    c.graphColor = ini.ReadInteger(s, QStringLiteral("GraphColor"), c.graphColor);
    c.graphTColor = ini.ReadInteger(s, QStringLiteral("GraphTColor"), c.graphTColor);
}

void qx::SaveColumnPlace(TMemIniFile &ini, const QString &s, int32_t position, int32_t width, bool visible)
{
    ini.WriteInteger(s, QStringLiteral("Position"), position);
    ini.WriteInteger(s, QStringLiteral("Width"), width);
    ini.WriteBool(s, QStringLiteral("Visible"), visible);
}

void qx::SaveColumnLook(TMemIniFile &ini, const QString &s, const ColumnKeys &c)
{
    ini.WriteString(s, QStringLiteral("Name"), c.name);
    // Written between the name and the colours to keep the order of keys in the file.
    SaveColumnPlace(ini, s, c.position, c.width, c.visible);
    ini.WriteInteger(s, QStringLiteral("BgColor"), c.bgColor);
    ini.WriteInteger(s, QStringLiteral("SplitLineColor"), c.splitLineColor);
    ini.WriteInteger(s, QStringLiteral("BorderLine"), c.borderLine);
    ini.WriteInteger(s, QStringLiteral("Type"), c.type);
    ini.WriteInteger(s, QStringLiteral("Action"), c.action);
    ini.WriteInteger(s, QStringLiteral("StringAction"), c.stringAction);
}

void qx::SaveColumnChartFlags(TMemIniFile &ini, const QString &s, const ColumnKeys &c)
{
    ini.WriteBool(s, QStringLiteral("DateDoubleIgnore"), c.dateDoubleIgnore);
    ini.WriteBool(s, QStringLiteral("ActiveInGraphPaint"), c.activeInGraphPaint);
}

// Takes the colours as plain values, so they need not be the ones bound in a ColumnKeys.
void qx::SaveColumnChartColors(TMemIniFile &ini, const QString &s, TColor graphColor, TColor graphTColor)
{
    ini.WriteInteger(s, QStringLiteral("GraphColor"), graphColor);
    ini.WriteInteger(s, QStringLiteral("GraphTColor"), graphTColor);
}
