/*
 * Keeps the mass check's columns in memory and in one ini file, where each column reads and writes
 * the section named by its identifier. The list owns that file and the columns reach it through
 * their owner, so a column without an owner loads and saves nothing. Changes to a column are
 * collected under FModified and written by SaveData, at the latest when the column is destroyed.
 * The file must therefore outlive the columns.
 */
#include "MassCheckColumns.h"

#include "AuditFiles.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "foundation/sitelist/SiteListFiles.h"

#include <QDir>
#include <stdexcept>

namespace qx {
QString MassCheckFolder()
{
    return DataPath(QStringLiteral("projects/moreut/masspcheck/"));
}
} // namespace qx

namespace {
const QString kFontPrefix = QStringLiteral("ValFont");
} // namespace

TMassCheckParamsColumn::TMassCheckParamsColumn(TMassCheckParamsColumns *owner, const QString &identifier)
    : TElementItemList(owner), FIdentifier(identifier.isEmpty() ? qx::NewMonitorId() : identifier)
{
}

// A destructor cannot hand the failure back, so it is only logged.
TMassCheckParamsColumn::~TMassCheckParamsColumn()
{
    QString error;
    if (Owner && !SaveData(&error))
        qWarning("mass-check column %s not saved: %s", qPrintable(FIdentifier), qPrintable(error));
}

TMassCheckParamsColumns *TMassCheckParamsColumn::owner() const
{
    return static_cast<TMassCheckParamsColumns *>(Owner);
}

// Name, position, width and visibility keep their present values when the key is missing, but type
// and both actions fall back to 0. A section without "Type" thus loads as a number column,
// although a newly made column starts as TypePageUrl.
void TMassCheckParamsColumn::LoadData()
{
    if (FIdentifier.isEmpty() || !Owner)
        return;
    const TIniFile &ini = owner()->ColumnFile();
    const QString &s = FIdentifier;
    ID = ini.ReadString(s, QStringLiteral("Name"), ID);
    FPosition = ini.ReadInteger(s, QStringLiteral("Position"), FPosition);
    FWidth = ini.ReadInteger(s, QStringLiteral("Width"), FWidth);
    FVisible = ini.ReadBool(s, QStringLiteral("Visible"), FVisible);
    FType = uint8_t(ini.ReadInteger(s, QStringLiteral("Type"), 0));
    FAction = uint8_t(ini.ReadInteger(s, QStringLiteral("Action"), 0));
    FStringAction = uint8_t(ini.ReadInteger(s, QStringLiteral("StringAction"), 0));
    FValFont.style = 0;
    qx::LoadMonitorFont(ini, s, kFontPrefix, FValFont);
}

void TMassCheckParamsColumn::writePosWidth(TIniFile &ini) const
{
    ini.WriteInteger(FIdentifier, QStringLiteral("Position"), FPosition);
    ini.WriteInteger(FIdentifier, QStringLiteral("Width"), FWidth);
    ini.WriteBool(FIdentifier, QStringLiteral("Visible"), FVisible);
}

// Writes whether or not FModified is set, and leaves that flag as it was: a pending change of
// name, type or font still waits for SaveData.
bool TMassCheckParamsColumn::SavePosWidth(QString *error)
{
    if (FIdentifier.isEmpty() || !Owner)
        return true;
    TIniFile &ini = owner()->ColumnFile();
    writePosWidth(ini);
    return qx::FlushIni(ini, error);
}

bool TMassCheckParamsColumn::SaveData(QString *error)
{
    if (!FModified || FIdentifier.isEmpty() || !Owner)
        return true;
    TIniFile &ini = owner()->ColumnFile();
    const QString &s = FIdentifier;
    ini.WriteString(s, QStringLiteral("Name"), ID);
    writePosWidth(ini);
    ini.WriteInteger(s, QStringLiteral("Type"), FType);
    ini.WriteInteger(s, QStringLiteral("Action"), FAction);
    ini.WriteInteger(s, QStringLiteral("StringAction"), FStringAction);
    qx::SaveMonitorFont(ini, s, kFontPrefix, FValFont);
    if (!qx::FlushIni(ini, error))
        return false;
    // Cleared only after the file is written, since the destructor's save depends on it.
    FModified = false;
    return true;
}

void TMassCheckParamsColumn::RenameElement(const QString &name)
{
    if (name == ID)
        return;
    ID = name;
    FModified = true;
}

bool TMassCheckParamsColumn::DeleteData(QString *error)
{
    // Must be cleared even though the section goes: a column still marked modified would write its
    // section back from the destructor.
    FModified = false;
    if (FIdentifier.isEmpty() || !Owner)
        return true;
    TIniFile &ini = owner()->ColumnFile();
    ini.EraseSection(FIdentifier);
    return qx::FlushIni(ini, error);
}

TMassCheckParamsColumns::TMassCheckParamsColumns(const QString &folder, const QString &langSuffix)
    : FFolder(folder)
{
    // The result of mkpath is not used; the check below decides, before the ini file is opened.
    QDir().mkpath(FFolder);
    if (!QDir(FFolder).exists())
        throw std::runtime_error("No created path service");
    FFile = std::make_unique<TIniFile>(FFolder + QStringLiteral("mClList%1.ini").arg(langSuffix));
}

TMassCheckParamsColumns::~TMassCheckParamsColumns()
{
    // FFile is destroyed right after this body and before the base class, so leaving the clearing
    // to the base would have the columns save into a file object that is gone.
    Clear(); // the columns save themselves into the open file first
}

// The name is set directly and not through RenameElement, so this method does not mark the column
// as modified. An empty name passes the duplicate check, because the lookup finds nothing for it.
TMassCheckParamsColumn *TMassCheckParamsColumns::AddColumn(const QString &name, bool renumber)
{
    if (GetColumn(name, -1))
        return nullptr;
    auto *column = new TMassCheckParamsColumn(this);
    column->ID = name;
    AddItem(column);
    if (renumber)
        UpdateIndex();
    return column;
}

void TMassCheckParamsColumns::DeleteColumn(int32_t index)
{
    TMassCheckParamsColumn *column = GetColumn(index);
    if (!column)
        return;
    QString error;
    // Erased while the column still exists, as the section is found by its identifier. If the
    // write fails, the column leaves the list all the same.
    if (!column->DeleteData(&error))
        qWarning("mass-check column %s not erased: %s", qPrintable(column->Identifier()), qPrintable(error));
    DeleteItem(index, true);
}

TMassCheckParamsColumn *TMassCheckParamsColumns::GetColumn(int32_t index) const
{
    return static_cast<TMassCheckParamsColumn *>(GetItem(index));
}

TMassCheckParamsColumn *TMassCheckParamsColumns::GetColumn(const QString &name, int32_t skipIndex) const
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (int32_t i = 0; i < GetCount(); ++i) {
        TMassCheckParamsColumn *c = GetColumn(i);
        // The comparison is case-sensitive. `skipIndex` lets a column's own entry be passed over
        // when its name is checked against the others.
        if (c->Name() == wanted && c->Index != skipIndex)
            return c;
    }
    return nullptr;
}
