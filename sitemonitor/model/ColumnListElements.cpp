/*
 * Keeps the monitor's columns in an index ini file, one section per column named by its id, with a
 * column's script in a file of its own. Setters mark what changed in FModified and
 * FScriptModified; SaveElement writes the marked parts and clears a flag once its file is written.
 * Columns reach the index file and the script folder through their owner, so the list has to
 * outlive them. Some methods change the index file in memory without writing it; SaveIndex or
 * SaveList then brings it to disk.
 */
#include "ColumnListElements.h"

#include "MonitorFiles.h"
#include "foundation/ini/IniFile.h"
#include "foundation/sitelist/ColumnKeys.h"
#include "foundation/sitelist/SiteListFiles.h"
#include "web/params/ValParameterClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kBlank = QStringLiteral("[\\s]");

QString ReadScriptFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Drops the one line end that SaveScriptData appends, so loading and saving again does not
    // lengthen the script.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

TColumnListElement::TColumnListElement(TColumnListElements *owner, const QString &columnId)
    : TElementItemList(owner), FColumnID(columnId.isEmpty() ? qx::NewMonitorId() : columnId)
{
}

// Last chance to store pending changes. A column without an owner is skipped, because the index
// file and script path come from the owner.
TColumnListElement::~TColumnListElement()
{
    QString error;
    if (Owner && !SaveElement(&error))
        qWarning("column %s not saved: %s", qPrintable(FColumnID), qPrintable(error));
}

// One table serves loading and saving, so a font is read under the prefix it was written with;
// changing a prefix would lose the stored font.
const std::vector<std::pair<QString, qx::MonitorFont TColumnListElement::*>> &TColumnListElement::fonts()
{
    static const std::vector<std::pair<QString, qx::MonitorFont TColumnListElement::*>> list = {
        {QStringLiteral("Hg"), &TColumnListElement::FHg},
        {QStringLiteral("FirstNumb"), &TColumnListElement::FFirstNumb},
        {QStringLiteral("SecondNumb"), &TColumnListElement::FSecondNumb},
        {QStringLiteral("SecondNumbMinus"), &TColumnListElement::FSecondNumbMinus},
        {QStringLiteral("SecondNumbPlus"), &TColumnListElement::FSecondNumbPlus},
        {QStringLiteral("Separation"), &TColumnListElement::FSeparation},
        {QStringLiteral("StringFontsData"), &TColumnListElement::FStringFontsData},
    };
    return list;
}

TColumnListElements *TColumnListElement::owner() const
{
    return static_cast<TColumnListElements *>(Owner);
}

QString TColumnListElement::ScriptFileName() const
{
    return owner()->Folder() + QStringLiteral("mCl/") + FColumnID + QStringLiteral(".inc");
}

// For the texts read here, a missing key leaves the field as it was, while a missing script file
// empties FScript. FScript is set directly, not through SetfScript, so a loaded script does not
// count as changed.
void TColumnListElement::LoadElement()
{
    if (FColumnID.isEmpty())
        return;
    const TIniFile &ini = owner()->IndexFile();
    const QString &s = FColumnID;
    qx::LoadColumnKeys(ini, s, keys());
    for (const auto &[prefix, font] : fonts())
        qx::LoadMonitorFont(ini, s, prefix, this->*font);
    FIntFontsFistrText = ini.ReadString(s, QStringLiteral("IntFontsFistrText"), FIntFontsFistrText);
    FIntFontsSecondText = ini.ReadString(s, QStringLiteral("IntFontsSecondText"), FIntFontsSecondText);
    FIntFontsSeparationStr = ini.ReadString(s, QStringLiteral("IntFontsSeparationStr"), FIntFontsSeparationStr);
    FIntFontsSeparationStr.replace(kBlank, QStringLiteral(" "));
    FIntFontsSecondNumbMarginTop =
        ini.ReadInteger(s, QStringLiteral("IntFontsSecondNumbMarginTop"), FIntFontsSecondNumbMarginTop);
    FStringFontsSubText = ini.ReadString(s, QStringLiteral("StringFontsSubText"), FStringFontsSubText);
    FScript = QFileInfo::exists(ScriptFileName()) ? ReadScriptFile(ScriptFileName()) : QString();
}

// Fields are matched by place, so the order has to follow qx::ColumnKeys; two swapped fields of
// like type would compile and be stored under each other's key.
qx::ColumnKeys TColumnListElement::keys()
{
    return {ID,       FPosition,     FWidth,       FVisible,         FBgColor,           FSplitLineColor, FBorderLine,
            FType,    FAction,       FStringAction, FDateDoubleIgnore, FActiveInGraphPaint, FGraphColor,     FGraphTColor};
}

// Puts the place into the index file without calling UpdateFile, and leaves FModified alone, so
// SaveElement may skip the column; SaveIndex does the writing.
void TColumnListElement::SavePosWidth()
{
    qx::SaveColumnPlace(owner()->IndexFile(), FColumnID, FPosition, FWidth, FVisible);
}

bool TColumnListElement::SaveElement(QString *error)
{
    if (!FModified || FColumnID.isEmpty())
        return SaveScriptData(error);
    TIniFile &ini = owner()->IndexFile();
    const QString &s = FColumnID;
    qx::SaveColumnLook(ini, s, keys());
    qx::SaveColumnChartFlags(ini, s, keys());
    for (const auto &[prefix, font] : fonts())
        if (font != &TColumnListElement::FStringFontsData)
            qx::SaveMonitorFont(ini, s, prefix, this->*font);
    ini.WriteString(s, QStringLiteral("IntFontsFistrText"), FIntFontsFistrText);
    ini.WriteString(s, QStringLiteral("IntFontsSecondText"), FIntFontsSecondText);
    QString sep = FIntFontsSeparationStr;
    sep.replace(QLatin1Char(' '), kBlank);
    ini.WriteString(s, QStringLiteral("IntFontsSeparationStr"), sep);
    ini.WriteInteger(s, QStringLiteral("IntFontsSecondNumbMarginTop"), FIntFontsSecondNumbMarginTop);
    qx::SaveMonitorFont(ini, s, QStringLiteral("StringFontsData"), FStringFontsData);
    ini.WriteString(s, QStringLiteral("StringFontsSubText"), FStringFontsSubText);
    QString why;
    bool ok = !ini.Modified() || ini.UpdateFile(&why);
    if (ok)
        FModified = false;
    // The script is saved even when the index file failed. A null is passed then, so the first
    // error text is not overwritten.
    if (!SaveScriptData(ok ? &why : nullptr))
        ok = false;
    if (!ok && error)
        *error = why;
    return ok;
}

bool TColumnListElement::SaveScriptData(QString *error)
{
    if (!FScriptModified || FColumnID.isEmpty())
        return true;
    QString text = FScript;
    // Brings both kinds of line end to \n first; otherwise an existing \r\n would turn into \r\r\n
    // at the next replacement.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!qx::SaveScriptFile(ScriptFileName(), (text + QStringLiteral("\r\n")).toUtf8(), error))
        return false;
    FScriptModified = false;
    return true;
}

void TColumnListElement::SaveGraphDefaultData()
{
    qx::SaveColumnChartColors(owner()->IndexFile(), FColumnID, FGraphColor, FGraphTColor);
}

void TColumnListElement::LoadGraphRecord(qx::TGraphRecord *record) const
{
    if (!record)
        return;
    const TIniFile &ini = owner()->IndexFile();
    record->lineColor = ini.ReadInteger(FColumnID, QStringLiteral("GraphColor"), record->lineColor);
    record->textColor = ini.ReadInteger(FColumnID, QStringLiteral("GraphTColor"), record->textColor);
    record->checked = ini.ReadBool(FColumnID, QStringLiteral("CheckingInGraph"), record->checked);
    record->lineWidth = ini.ReadInteger(FColumnID, QStringLiteral("GraphLWidth"), record->lineWidth);
}

void TColumnListElement::SaveGraphRecord(const qx::TGraphRecord *record)
{
    if (!record)
        return;
    TIniFile &ini = owner()->IndexFile();
    ini.WriteInteger(FColumnID, QStringLiteral("GraphColor"), record->lineColor);
    ini.WriteInteger(FColumnID, QStringLiteral("GraphTColor"), record->textColor);
    ini.WriteBool(FColumnID, QStringLiteral("CheckingInGraph"), record->checked);
    ini.WriteInteger(FColumnID, QStringLiteral("GraphLWidth"), record->lineWidth);
}

void TColumnListElement::DeleteData()
{
    if (qx::IsListItemId(FColumnID))
        QFile::remove(ScriptFileName());
    owner()->IndexFile().EraseSection(FColumnID);
    // The flags are cleared because the destructor saves: a flag left set would write the erased
    // section or script back.
    FModified = false;
    FScriptModified = false;
}

void TColumnListElement::RenameElement(const QString &title)
{
    if (ID != title) {
        ID = title;
        FModified = true;
    }
}

void TColumnListElement::SetfScript(const QString &script)
{
    if (FScript != script) {
        FScript = script;
        FScriptModified = true;
    }
}

QString TColumnListElement::GetLinkForHandLook(const QString &url) const
{
    if (FType == 2)
        return {};
    try {
        // The object comes from the list, not the column, so the address is set before each
        // request. An exception from it ends as an empty link.
        TValParameterClass &p = owner()->ParamObject();
        p.SetfUrl(url);
        if (FType == 0)
            return p.GetLinkDataByAction(TColumnDataAction(FAction));
        return p.GetLinkDataByAction_2(TColumnDataStringAction(FStringAction));
    } catch (...) {
        return {};
    }
}

// FFolder must be declared before FIndexFile, whose path is built from it. Folder "data" with
// suffix "_en" gives data/mClList_en.ini.
TColumnListElements::TColumnListElements(const QString &folder, const QString &langSuffix)
    : FFolder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')),
      FIndexFile(std::make_unique<TIniFile>(FFolder + QStringLiteral("mClList%1.ini").arg(langSuffix))),
      FParams(std::make_unique<TValParameterClass>())
{
    QDir().mkpath(FFolder);
}

TColumnListElements::~TColumnListElements()
{
    // Clears here, while FIndexFile and FParams still exist: the column destructors save through
    // this list.
    Clear();
}

// Returns null when a column has this title; an empty title passes, as GetColumn finds nothing for
// it. The new column is marked modified but not yet written to disk.
TColumnListElement *TColumnListElements::AddColumn(const QString &title, uint8_t type, bool reindex)
{
    if (GetColumn(title, -1))
        return nullptr;
    auto *c = new TColumnListElement(this, QString());
    c->ID = title;
    c->FType = type;
    c->FModified = true;
    AddItem(c);
    if (reindex)
        UpdateIndex();
    return c;
}

// A negative exceptIndex searches the whole list; otherwise the column with that Index is passed
// over, so a column does not clash with its own title.
TColumnListElement *TColumnListElements::GetColumn(const QString &title, int32_t exceptIndex) const
{
    const QString t = title.trimmed();
    if (t.isEmpty())
        return nullptr;
    for (int32_t i = 0; i < GetCount(); ++i) {
        TColumnListElement *c = GetColumn_2(i);
        if (c->ID == t && (exceptIndex < 0 || c->Index != exceptIndex))
            return c;
    }
    return nullptr;
}

TColumnListElement *TColumnListElements::GetColumn_2(int32_t index) const
{
    return static_cast<TColumnListElement *>(GetItem(index));
}

void TColumnListElements::DeleteColumn(int32_t index)
{
    if (TColumnListElement *c = GetColumn_2(index)) {
        c->DeleteData();
        QString error;
        if (FIndexFile->Modified() && !FIndexFile->UpdateFile(&error))
            qWarning("column index not saved: %s", qPrintable(error));
        DeleteItem(index, true);
    }
}

bool TColumnListElements::SaveList(QString *error)
{
    bool ok = true;
    for (int32_t i = 0; i < GetCount(); ++i) {
        QString why;
        // SaveElement stands before the test of ok, so the remaining columns are still saved after
        // a failure and the first error is the one reported.
        if (!GetColumn_2(i)->SaveElement(&why) && ok) {
            ok = false;
            if (error)
                *error = why;
        }
    }
    QString why;
    if (!SaveIndex(&why) && ok) {
        ok = false;
        if (error)
            *error = why;
    }
    return ok;
}

// An unchanged index counts as saved and is not rewritten.
bool TColumnListElements::SaveIndex(QString *error)
{
    return !FIndexFile->Modified() || FIndexFile->UpdateFile(error);
}
