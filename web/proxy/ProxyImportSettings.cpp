/*
 * Loads and saves the import dialog's parameters through an ini file, passing the separator
 * through an encode and decode pair so that its blanks survive.
 */
#include "ProxyImportSettings.h"

#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"

namespace qx {

namespace {
const QString kSection = QStringLiteral("addproxylistparams");
const QString kBlank = QStringLiteral("[\\s]");
} // namespace

QString EncodeDelimiterBlanks(const QString &delim)
{
    // Works on a copy because QString::replace changes the string in place. A separator of ";" and
    // a blank is stored as ";[\s]".
    QString out = delim;
    return out.replace(QLatin1Char(' '), kBlank);
}

QString DecodeDelimiterBlanks(const QString &stored)
{
    QString out = stored;
    return out.replace(kBlank, QStringLiteral(" "));
}

QString ProxyImportSettings::DefaultPath()
{
    return DataPath(QStringLiteral("projects/list/chproxyserv_p.ini"));
}

ProxyImportSettings ProxyImportSettings::Load(const QString &path)
{
    ProxyImportSettings s;
    const TMemIniFile ini(path);
    s.saveDefault = ini.ReadBool(kSection, QStringLiteral("SaveDefault"), s.saveDefault);
    s.position = ini.ReadString(kSection, QStringLiteral("Position"), s.position);
    // The default is encoded too, since whatever ReadString returns is decoded afterwards.
    s.delim = DecodeDelimiterBlanks(ini.ReadString(kSection, QStringLiteral("delim"), EncodeDelimiterBlanks(s.delim)));
    s.type = ini.ReadInteger(kSection, QStringLiteral("type"), s.type);
    return s;
}

bool ProxyImportSettings::Save(const QString &path, QString *error) const
{
    TMemIniFile ini(path);
    ini.WriteBool(kSection, QStringLiteral("SaveDefault"), saveDefault);
    // With the flag off the other keys are left untouched, not erased, so turning it on later
    // finds the earlier values.
    if (saveDefault) {
        ini.WriteString(kSection, QStringLiteral("Position"), position);
        ini.WriteString(kSection, QStringLiteral("delim"), EncodeDelimiterBlanks(delim));
        ini.WriteInteger(kSection, QStringLiteral("type"), type);
    }
    return ini.UpdateFile(error);
}

} // namespace qx
