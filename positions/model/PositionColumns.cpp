/*
 * Keeps the position monitor's columns in memory and on disk. Each column has a section named by
 * its id in one shared ini file, and a script file and a binary region file under mCl. Changes
 * only set marks; SaveElement writes what is marked and clears a mark once its part is on disk, so
 * a failed part is tried again. The list owns the ini, and columns reach it through Owner, so a
 * column cannot outlive its list. The date helpers at the top let today be replaced by a fixed
 * date.
 */
#include "PositionColumns.h"

#include "foundation/formats/Md5.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/ini/IniFile.h"
#include "foundation/sitelist/ColumnKeys.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/sitelist/SiteListFiles.h"

#include <QDir>
#include <QFile>

QString qx::PositionDateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

namespace {

// Starts as an invalid date, which PositionToday takes as not set and answers with the system
// date.
QDate &fixedToday()
{
    static QDate today;
    return today;
}

} // namespace

QDate qx::PositionToday()
{
    return fixedToday().isValid() ? fixedToday() : QDate::currentDate();
}

// Passing an invalid date, such as QDate(), returns PositionToday to the system date.
void qx::SetPositionToday(const QDate &date)
{
    fixedToday() = date;
}

QString qx::PositionDateText()
{
    return PositionDateText(PositionToday());
}

namespace {

const QString kDefaultsSection = QStringLiteral("HSq");

// One colour per font slot, counted from 0, with red in the low byte: slots 3 and 6 are red, slot
// 9 is blue.
const std::array<TColor, 10> kFontColors = {0x646400, 0, 0x008000, 0x0000FF, 0, 0x008000, 0x0000FF, 0x8C8477,
                                            0xB6B6B6, 0xFF0000};

} // namespace

namespace qx::str {
// The sub-captions of a new engine column.
QX_PROGRAM_STRING(pm_col_sub_position, u"Позиция");
QX_PROGRAM_STRING(pm_col_sub_page, u"Страница");
QX_PROGRAM_STRING(pm_col_sub_date, u"Дата");
QX_PROGRAM_STRING(pm_col_sub_region, u"Регион");
} // namespace qx::str

// ---------------------------------------------------------------------------------------------------

TPositionColumnListElement::TPositionColumnListElement(TPositionColumnListElements *owner, const QString &id)
    : TElementItemList(owner)
{
    ID = id;
    for (size_t i = 0; i < Fonts.size(); ++i)
        Fonts[i].color = kFontColors[i];
    // The ini keys Sbt_0, Sbt_1 and so on go by place in this list, so reordering it would give
    // stored captions to the wrong slots.
    SubTexts = {qx::str::pm_col_sub_position.Text(), qx::str::pm_col_sub_page.Text(), qx::str::pm_col_sub_date.Text(),
                qx::str::pm_col_sub_region.Text(), QStringLiteral(" \\ "), QString()};
}

// Saves pending changes one last time, and holds back exceptions because a destructor must not
// throw. A column that is to vanish needs Modified cleared first, as DeleteColumn does.
TPositionColumnListElement::~TPositionColumnListElement()
{
    try {
        (void)SaveElement();
    } catch (...) {
    }
}

TPositionColumnListElements *TPositionColumnListElement::Columns() const
{
    return static_cast<TPositionColumnListElements *>(Owner);
}

QString TPositionColumnListElement::ScriptFileName() const
{
    return Columns()->Folder() + QStringLiteral("mCl/") + ID + QStringLiteral(".inc");
}

QString TPositionColumnListElement::RegionsFileName() const
{
    return Columns()->Folder() + QStringLiteral("mCl/") + ID + QStringLiteral(".bin");
}

// Appends the region and marks both the column and its region file for saving. A blank name adds
// nothing and returns null. Equal regions are not looked for, so the same name and code can stand
// twice.
TPositionRegionItem *TPositionColumnListElement::AddNewRegion(const QString &name, const QString &code,
                                                              bool makeCurrent)
{
    if (name.trimmed().isEmpty())
        return nullptr;
    auto *region = new TPositionRegionItem(&Regions);
    region->Text = name;
    region->Code = code;
    Regions.AddItem(region);
    region->Index = Regions.GetCount() - 1;
    if (makeCurrent)
        CurrentRegion = region;
    RegionsModified = true;
    Modified = true;
    return region;
}

void TPositionColumnListElement::RegionsClear()
{
    // CurrentRegion points at an item of Regions, so it is reset before the items go.
    CurrentRegion = nullptr;
    Regions.Clear();
}

void TPositionColumnListElement::RenameElement(const QString &name)
{
    if (name != Text) {
        Text = name;
        Modified = true;
    }
}

// An index out of range or an equal font changes nothing, which keeps Modified clear and spares a
// write.
void TPositionColumnListElement::SetFont(int index, const qx::PositionFont &font)
{
    if (index < 0 || index >= int(Fonts.size()) || Fonts[size_t(index)] == font)
        return;
    Fonts[size_t(index)] = font;
    Modified = true;
}

const qx::PositionFont *TPositionColumnListElement::GetFont(int index) const
{
    return index < 0 || index >= int(Fonts.size()) ? nullptr : &Fonts[size_t(index)];
}

void TPositionColumnListElement::SetSubText(int index, const QString &text)
{
    if (index < 0 || index >= int(SubTexts.size()) || SubTexts[size_t(index)] == text)
        return;
    SubTexts[size_t(index)] = text;
    Modified = true;
}

QString TPositionColumnListElement::GetSubText(int index) const
{
    return index < 0 || index >= int(SubTexts.size()) ? QString() : SubTexts[size_t(index)];
}

void TPositionColumnListElement::SetfScript(const QString &text)
{
    if (text == Script)
        return;
    Script = text;
    // Both marks are needed: SaveElement returns at once without Modified, and writes the script
    // file only with ScriptModified.
    ScriptModified = true;
    Modified = true;
}

void TPositionColumnListElement::LoadElement()
{
    const TMemIniFile &ini = Columns()->Ini();
    const QString &s = ID;
    qx::LoadColumnKeys(ini, s, keys());
    ValView = uint8_t(ini.ReadInteger(s, QStringLiteral("ValView"), 0));
    EngineType = uint8_t(ini.ReadInteger(s, QStringLiteral("EngineType"), 0));
    DeffirenceMargin = ini.ReadInteger(s, QStringLiteral("DeffirenceMargin"), DeffirenceMargin);
    for (size_t i = 0; i < Fonts.size(); ++i) {
        Fonts[i].style = 0; // a font without its style key is plain
        qx::LoadMonitorFont(ini, s, QStringLiteral("Hg_%1").arg(i), Fonts[i]);
    }
    for (size_t i = 0; i < SubTexts.size(); ++i) {
        const QString key = QStringLiteral("Sbt_%1").arg(i);
        // Spaces are stored as [\s]. The default fifth caption, a backslash between two spaces, is
        // written as [\s]\[\s] and so keeps its outer spaces. A missing key leaves the caption the
        // constructor set.
        if (ini.ValueExists(s, key))
            SubTexts[i] = ini.ReadString(s, key, QString()).replace(QStringLiteral("[\\s]"), QStringLiteral(" "));
    }
    QFile script(ScriptFileName());
    // If the file cannot be opened, Script keeps its value and no error is raised.
    if (script.open(QIODevice::ReadOnly))
        Script = QString::fromUtf8(script.readAll());
    LoadRegionsList();
    // Has to come last: LoadRegionsList adds regions through AddNewRegion, which sets Modified
    // again.
    Modified = ScriptModified = RegionsModified = false;
}

// Writes the ini part first, then the script and region files if they are marked. A part that
// fails does not keep the later ones from being tried, and `error` keeps the text of the first
// failure, since later ones fill it only while `saved` is still true.
bool TPositionColumnListElement::SaveElement(QString *error)
{
    // A column without an owner has no ini or folder to write to; that counts as saved.
    if (!Modified || !Owner)
        return true;
    TMemIniFile &ini = Columns()->Ini();
    const QString &s = ID;
    qx::SaveColumnLook(ini, s, keys());
    ini.WriteInteger(s, QStringLiteral("ValView"), ValView);
    ini.WriteInteger(s, QStringLiteral("EngineType"), EngineType);
    qx::SaveColumnChartFlags(ini, s, keys());
    ini.WriteInteger(s, QStringLiteral("DeffirenceMargin"), DeffirenceMargin);
    for (size_t i = 0; i < Fonts.size(); ++i)
        qx::SaveMonitorFont(ini, s, QStringLiteral("Hg_%1").arg(i), Fonts[i]);
    for (size_t i = 0; i < SubTexts.size(); ++i) {
        const QString key = QStringLiteral("Sbt_%1").arg(i);
        if (SubTexts[i].isEmpty())
            ini.DeleteKey(s, key);
        else
            ini.WriteString(s, key, QString(SubTexts[i]).replace(QLatin1Char(' '), QStringLiteral("[\\s]")));
    }
    // Modified stays set until every part reached the disk: the next save tries again.
    bool saved = Columns()->FlushIni(error);
    if (ScriptModified && !SaveScriptData()) {
        if (saved && error)
            *error = QStringLiteral("Error saving ") + ScriptFileName();
        saved = false;
    }
    if (RegionsModified && !SaveRegionsList()) {
        if (saved && error)
            *error = QStringLiteral("Error saving ") + RegionsFileName();
        saved = false;
    }
    if (saved)
        Modified = false;
    return saved;
}

qx::ColumnKeys TPositionColumnListElement::keys()
{
    // The values go in by position, so their order must follow qx::ColumnKeys. Loading and saving
    // both use this one list.
    return {Text,       Position, Width,        Visible,          BgColor,            SplitLineColor, BorderLine,
            ColumnType, Action,   StringAction, DateDoubleIgnore, ActiveInGraphPaint, GraphColor,     GraphTColor};
}

// Stores place, width and visibility without a full save. If the flush fails, Modified is set so
// that the next SaveElement writes them again.
bool TPositionColumnListElement::SavePosWidth()
{
    qx::SaveColumnPlace(Columns()->Ini(), ID, Position, Width, Visible);
    if (Columns()->FlushIni())
        return true;
    Modified = true;
    return false;
}

// Writes the two chart colours alone. Unlike SavePosWidth, a failure is only returned and Modified
// stays as it was.
bool TPositionColumnListElement::SaveGraphDefaultData()
{
    qx::SaveColumnChartColors(Columns()->Ini(), ID, GraphColor, GraphTColor);
    return Columns()->FlushIni();
}

bool TPositionColumnListElement::SaveScriptData()
{
    if (!qx::SaveScriptFile(ScriptFileName(), Script.toUtf8()))
        return false;
    ScriptModified = false;
    return true;
}

// The file holds a header, the current region's name and code (empty when there is none), the
// count, and then a header, name and code for each region. LoadRegionsList reads in this same
// order, so the two must change together.
bool TPositionColumnListElement::SaveRegionsList()
{
    QDir().mkpath(Columns()->Folder() + QStringLiteral("mCl"));
    TObjectsStream s(RegionsFileName(), fmCreate);
    s.WriteHeaderDataInfo();
    s.WriteData(CurrentRegion ? CurrentRegion->Text : QString());
    s.WriteData(CurrentRegion ? CurrentRegion->Code : QString());
    s.WriteDataCar(uint32_t(Regions.GetCount()));
    for (int32_t i = 0; i < Regions.GetCount(); ++i) {
        const auto *r = static_cast<TPositionRegionItem *>(Regions.GetItem(i));
        s.WriteHeaderDataInfo();
        s.WriteData(r->Text);
        s.WriteData(r->Code);
    }
    // The mark is cleared only after a successful commit, so a failed write is repeated by the
    // next save.
    if (!s.Commit())
        return false;
    RegionsModified = false;
    return true;
}

// Replaces the regions in memory with those of the file. A missing file leaves the list empty, and
// a file that breaks off part-way keeps the regions read up to there.
void TPositionColumnListElement::LoadRegionsList()
{
    RegionsClear();
    if (!QFile::exists(RegionsFileName()))
        return;
    try {
        TObjectsStream s(RegionsFileName(), fmOpenRead | fmShareDenyWrite);
        if (!s.ReadHeaderDataInfo())
            return;
        const QString currentName = s.GetCurrentDataString();
        const QString currentCode = s.GetCurrentDataString();
        const uint32_t count = s.GetCurrentDataCar();
        for (uint32_t i = 0; i < count; ++i) {
            if (!s.ReadHeaderDataInfo())
                break;
            const QString name = s.GetCurrentDataString();
            const QString code = s.GetCurrentDataString();
            if (name.trimmed().isEmpty())
                break;
            TPositionRegionItem *r = AddNewRegion(name, code, false);
            // The file names the current region by text, not by index, so it is found again by
            // name and code; among equal entries the first is taken. An empty stored name means no
            // current region.
            if (!CurrentRegion && !currentName.isEmpty() && name == currentName && code == currentCode)
                CurrentRegion = r;
        }
    } catch (...) {
    }
    RegionsModified = false;
}

bool TPositionColumnListElement::CheckInUseOnMonitorApp() const
{
    return Columns()->Ini().ReadBool(ID, QStringLiteral("UseInMonitorApp"), true);
}

// This flag lives in the ini alone, with no field or mark for SaveElement to act on, so it is
// flushed at once. Until it is first written, CheckInUseOnMonitorApp answers true.
bool TPositionColumnListElement::SetUseInAppMonitor(bool use, QString *error)
{
    Columns()->Ini().WriteBool(ID, QStringLiteral("UseInMonitorApp"), use);
    return Columns()->FlushIni(error);
}

// ---------------------------------------------------------------------------------------------------

TPositionColumnListElements::TPositionColumnListElements(const QString &folder, const QString &langSuffix)
    : m_folder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'))
{
    // The suffix is part of the file name, so lists opened with different suffixes in one folder
    // keep separate columns.
    m_ini = std::make_unique<TMemIniFile>(m_folder + QStringLiteral("mClList") + langSuffix + QStringLiteral(".ini"));
}

TPositionColumnListElements::~TPositionColumnListElements()
{
    SaveList();
    // Done in the body, while m_ini still exists: a column that is still modified saves itself
    // when destroyed and needs the ini for it.
    Clear();
}

bool TPositionColumnListElements::FlushIni(QString *error)
{
    QDir().mkpath(m_folder);
    return m_ini->UpdateFile(error);
}

TPositionColumnListElement *TPositionColumnListElements::AddColumn(const QString &name, bool renumber)
{
    if (GetColumn(name, -1))
        return nullptr;
    // The id does not depend on the name, so RenameElement can change the text while the ini
    // section and the files stay where they are.
    auto *column = new TPositionColumnListElement(this, MD5(qx::GetNewDateIdentifier()).toUpper());
    column->Text = name.trimmed();
    column->Modified = true;
    AddItem(column);
    column->Index = GetCount() - 1;
    if (renumber)
        UpdateIndex();
    return column;
}

// Compares the trimmed name with the stored text, case included. `excludedIndex` is matched
// against the column's Index field, not its place in the list, and leaves that column out. A blank
// name finds nothing.
TPositionColumnListElement *TPositionColumnListElements::GetColumn(const QString &name, int32_t excludedIndex) const
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (int32_t i = 0; i < GetCount(); ++i) {
        auto *c = static_cast<TPositionColumnListElement *>(GetItem(i));
        if (c->Index != excludedIndex && c->Text == wanted)
            return c;
    }
    return nullptr;
}

TPositionColumnListElement *TPositionColumnListElements::GetColumn(int32_t index) const
{
    return index < 0 || index >= GetCount() ? nullptr : static_cast<TPositionColumnListElement *>(GetItem(index));
}

TPositionColumnListElement *TPositionColumnListElements::GetColumnById(const QString &id) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (GetColumn(i)->ID == id)
            return GetColumn(i);
    return nullptr;
}

void TPositionColumnListElements::DeleteColumn(int32_t index)
{
    TPositionColumnListElement *c = GetColumn(index);
    if (!c)
        return;
    QFile::remove(c->ScriptFileName());
    QFile::remove(c->RegionsFileName());
    m_ini->EraseSection(c->ID);
    (void)FlushIni();
    // Otherwise the destructor would save the column and bring back the section just erased.
    c->Modified = false;
    DeleteItem(index, true);
}

// Tries every column, even after one fails or throws; a single failure makes the result false.
bool TPositionColumnListElements::SaveList()
{
    bool saved = true;
    for (int32_t i = 0; i < GetCount(); ++i) {
        try {
            if (!GetColumn(i)->SaveElement())
                saved = false;
        } catch (...) {
            saved = false;
        }
    }
    return saved;
}

// The result tells whether the defaults mark exists, not whether columns were read: a marked list
// with no columns still gives true.
bool TPositionColumnListElements::LoadList()
{
    Clear();
    m_skipped.clear();
    for (const QString &section : m_ini->ReadSections()) {
        if (section.isEmpty() || section.compare(kDefaultsSection, Qt::CaseInsensitive) == 0)
            continue;
        // The id names the column's files: a section that is no id of ours never reaches a path.
        if (!qx::IsListItemId(section)) {
            m_skipped << section;
            continue;
        }
        auto *column = new TPositionColumnListElement(this, section);
        column->LoadElement();
        AddItem(column);
    }
    UpdateIndex();
    return m_ini->SectionExists(kDefaultsSection);
}

// Writes the same mark as the loader's first start, so LoadList returns true from then on, even
// after every column is deleted.
void TPositionColumnListElements::MarkDefaultsMade()
{
    m_ini->WriteString(kDefaultsSection, QStringLiteral("h"), QStringLiteral("1"));
    (void)FlushIni();
}
