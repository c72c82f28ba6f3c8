/*
 * Turns analysis items into ini sections and script files and back. The list holds the open ini
 * and the items reach it through their owner, so an item without one neither loads nor saves.
 * Changes gather in memory: FModified and FScriptModified decide what SaveData writes, and an item
 * that is destroyed with changes left saves itself. The ini therefore has to stay open until the
 * last item is gone, and a deleted item has to lose its flags first.
 */
#include "ComplexCheckItems.h"

#include "audits/masscheck/AuditFiles.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "foundation/sitelist/SiteListFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace qx {
QString ComplexFolder()
{
    return DataPath(QStringLiteral("projects/full_c_analiz/"));
}
} // namespace qx

namespace {
const QString kFontPrefix = QStringLiteral("ValFont");
} // namespace

TComplexCheckItem::TComplexCheckItem(TComplexCheckItems *owner, const QString &identifier)
    : TElementItemList(owner), FIdentifier(identifier.isEmpty() ? qx::NewMonitorId() : identifier)
{
}

// A destructor has no way to return the failure, so it goes to the log. An item without changes
// costs nothing here, as SaveData returns at once.
TComplexCheckItem::~TComplexCheckItem()
{
    QString error;
    if (Owner && !SaveData(&error))
        qWarning("complex-analysis item %s not saved: %s", qPrintable(FIdentifier), qPrintable(error));
}

TComplexCheckItems *TComplexCheckItem::owner() const
{
    return static_cast<TComplexCheckItems *>(Owner);
}

QString TComplexCheckItem::ScriptFileName() const
{
    // The identifier may come straight from a section name of the ini. The check keeps an odd name
    // from becoming part of a path.
    if (!Owner || !qx::IsListItemId(FIdentifier))
        return {};
    return owner()->Folder() + QStringLiteral("mComplex/") + FIdentifier + QStringLiteral(".inc");
}

void TComplexCheckItem::LoadData()
{
    if (FIdentifier.isEmpty() || !Owner)
        return;
    const TIniFile &ini = owner()->ItemsFile();
    const QString &s = FIdentifier;
    // Name, Position and Section fall back to the values the item already has; the numeric,
    // action, tick and cache keys fall back to fixed defaults, so loading again resets those that
    // are missing.
    ID = ini.ReadString(s, QStringLiteral("Name"), ID);
    FPosition = ini.ReadInteger(s, QStringLiteral("Position"), FPosition);
    FNumeric = ini.ReadBool(s, QStringLiteral("Type"), true);
    FAction = uint8_t(ini.ReadInteger(s, QStringLiteral("Action"), 0));
    FStringAction = uint8_t(ini.ReadInteger(s, QStringLiteral("StringAction"), 0));
    FFont.style = 0;
    qx::LoadMonitorFont(ini, s, kFontPrefix, FFont);
    FSection = ini.ReadString(s, QStringLiteral("Section"), FSection);
    FChecked = ini.ReadBool(s, QStringLiteral("Checked"), false);
    FCash = ini.ReadString(s, QStringLiteral("Cash"), QString());
    FCashDays = ini.ReadInteger(s, QStringLiteral("CashDays"), 2);
    // Cleared first, so that a missing or unreadable script file leaves an empty script and not
    // the former one.
    FScript.clear();
    const QString file = ScriptFileName();
    QFile f(file);
    if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) {
        FScript = QString::fromUtf8(f.readAll());
        FScript.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
}

// The ini is written before the script, and FModified is dropped once both have succeeded. If the
// script fails, both flags stay set and the next call writes the section and the script again.
bool TComplexCheckItem::SaveData(QString *error)
{
    // FModified is the gate for the script too: with FScriptModified alone nothing is written.
    if (!FModified || FIdentifier.isEmpty() || !Owner)
        return true;
    TIniFile &ini = owner()->ItemsFile();
    const QString &s = FIdentifier;
    ini.WriteString(s, QStringLiteral("Name"), ID);
    ini.WriteBool(s, QStringLiteral("Type"), FNumeric);
    ini.WriteInteger(s, QStringLiteral("Action"), FAction);
    ini.WriteInteger(s, QStringLiteral("StringAction"), FStringAction);
    qx::SaveMonitorFont(ini, s, kFontPrefix, FFont);
    ini.WriteString(s, QStringLiteral("Section"), FSection);
    ini.WriteString(s, QStringLiteral("Cash"), FCash);
    ini.WriteInteger(s, QStringLiteral("CashDays"), FCashDays);
    ini.WriteBool(s, QStringLiteral("Checked"), FChecked);
    ini.WriteInteger(s, QStringLiteral("Position"), FPosition);
    if (!qx::FlushIni(ini, error))
        return false;
    const QString file = ScriptFileName();
    if (FScriptModified && !file.isEmpty()) {
        QString text = FScript;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (!qx::SaveScriptFile(file, text.toUtf8(), error))
            return false;
        FScriptModified = false;
    }
    FModified = false;
    return true;
}

// Writes the chosen keys at once, whatever FModified says, and leaves that flag as it was, so
// other pending changes still wait for SaveData.
bool TComplexCheckItem::SaveCheckedPositionValues(bool tick, bool position, QString *error)
{
    if (FIdentifier.isEmpty() || !Owner)
        return true;
    TIniFile &ini = owner()->ItemsFile();
    if (tick)
        ini.WriteBool(FIdentifier, QStringLiteral("Checked"), FChecked);
    if (position)
        ini.WriteInteger(FIdentifier, QStringLiteral("Position"), FPosition);
    return qx::FlushIni(ini, error);
}

// Marks the script but not the item; a caller that wants it saved sets FModified as well.
void TComplexCheckItem::SetfScript(const QString &script)
{
    if (script == FScript)
        return;
    FScript = script;
    FScriptModified = true;
}

bool TComplexCheckItem::DeleteData(QString *error)
{
    // Without this the destructor would write the section back after it was erased.
    FModified = false;
    FScriptModified = false;
    if (FIdentifier.isEmpty() || !Owner)
        return true;
    // The script goes before the section. When it cannot be removed the section is still there, so
    // the item is not lost while its file remains.
    const QString file = ScriptFileName();
    if (!file.isEmpty() && QFileInfo::exists(file) && !QFile::remove(file)) {
        if (error)
            *error = QStringLiteral("Cannot delete ") + file;
        return false;
    }
    TIniFile &ini = owner()->ItemsFile();
    ini.EraseSection(FIdentifier);
    return qx::FlushIni(ini, error);
}

TComplexCheckItems::TComplexCheckItems(const QString &folder, const QString &langSuffix) : FFolder(folder)
{
    if (!QDir(FFolder).exists())
        throw std::runtime_error("No created path service");
    const QString file = FFolder + QStringLiteral("ComplexItems%1.ini").arg(langSuffix);
    const QString tmp = FFolder + QStringLiteral("temp/ComplexItems_en.tmp");
    // Done before the ini is opened below, so that the opened file already has the copied content.
    // A suffix of "_en" gives "ComplexItems_en.ini"; an empty suffix skips the copy.
    if (!langSuffix.isEmpty() && !QFileInfo::exists(file) && QFileInfo::exists(tmp))
        (void)qx::CopyFileAtomic(tmp, file); // a failed copy leaves the set to its defaults
    FFile = std::make_unique<TIniFile>(file);
}

// This class's members are destroyed before the base destructor runs, so leaving the clearing to
// the base would let the items reach for an ini that is gone.
TComplexCheckItems::~TComplexCheckItems()
{
    Clear(); // the items save themselves into the open file first
}

// Returns null when the name is taken. A blank name counts as free, because the lookup finds
// nothing for it. The new item is not marked modified, and with `renumber` false the caller has to
// call UpdateIndex itself after the last one.
TComplexCheckItem *TComplexCheckItems::AddComplexItem(const QString &name, bool renumber)
{
    if (GetComplexItem(name, -1))
        return nullptr;
    auto *item = new TComplexCheckItem(this);
    item->ID = name;
    AddItem(item);
    if (renumber)
        UpdateIndex();
    return item;
}

TComplexCheckItem *TComplexCheckItems::GetComplexItem(int32_t index) const
{
    return static_cast<TComplexCheckItem *>(GetItem(index));
}

TComplexCheckItem *TComplexCheckItems::GetComplexItem(const QString &name, int32_t skipIndex) const
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (int32_t i = 0; i < GetCount(); ++i) {
        TComplexCheckItem *c = GetComplexItem(i);
        if (c->Name() == wanted && c->Index != skipIndex)
            return c;
    }
    return nullptr;
}
