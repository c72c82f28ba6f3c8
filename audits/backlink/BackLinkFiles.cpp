/*
 * Keeps the back-link checker's data on disk as small ini files and binary streams. A template is
 * split in two: an index section under its name holds a hash, and the hash names the data file
 * with the link text and pages. The same stream layout serves any workspace file, so saving and
 * loading must write and read markers, counts and records in one order. Options and rule defaults
 * pass through ini files, where a missing key falls back to the built-in value. Folders are joined
 * to file names by plain concatenation, so a folder passed in must end with a slash.
 */
#include "BackLinkFiles.h"

#include "foundation/core/DataFolder.h"
#include "foundation/formats/Md5.h"
#include "foundation/formats/Streams.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/helpers/TextFormats.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/LacaleAppObject.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

QString folderOr(const QString &folder)
{
    return folder.isEmpty() ? qx::BackLinkFolder() : folder;
}

QString listFolderOr(const QString &folder)
{
    return folder.isEmpty() ? qx::DataPath(QStringLiteral("projects/list/")) : folder;
}

// Holds the `def` switch alone and has no language suffix, whereas the rules themselves are stored
// in one file per interface language.
const QString kIniName = QStringLiteral("ow_addspglist.ini");

} // namespace

QString qx::BackLinkFolder()
{
    return qx::DataPath(QStringLiteral("projects/moreut/blinkcheck/"));
}

// The pattern is copied into a local first, because both branches work on `name`. With no locale
// object the placeholder is dropped, so "hcl%s.bin" becomes "hcl.bin".
QString qx::BackLinkLanguageName(const QString &pattern)
{
    const TLacaleAppObject *locale = LacaleAppObject();
    QString name = pattern;
    return locale ? locale->GetLangNameEx(name) : name.replace(QStringLiteral("%s"), QString());
}

// Tests the trimmed text but does not hand it back: a caller that stores the name has to trim it
// too, as SaveTemplate does.
bool qx::IsValidTemplateName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (QChar c : trimmed)
        if (c == u'[' || c == u']' || c == u'\r' || c == u'\n')
            return false;
    return true;
}

bool qx::IsValidTemplateHash(const QString &hash)
{
    // \A and \z tie the match to the whole text; "$" would also accept a line break after the 32
    // digits. The hash becomes part of a path, so no separator or dot may get through.
    static const QRegularExpression hex(QStringLiteral("\\A[0-9A-Fa-f]{32}\\z"));
    return hex.match(hash).hasMatch();
}

TBackLinkCheckTemplate::TBackLinkCheckTemplate(const QString &folder)
    : FolderPath(folderOr(folder))
    , IndexPath(FolderPath + QStringLiteral("index.ini"))
{
}

void TBackLinkCheckTemplate::GenerateHash()
{
    Hash = MD5(qx::GetNewDateIdentifier()).toUpper();
}

QString TBackLinkCheckTemplate::DataFile() const
{
    return FolderPath + QStringLiteral("Data/") + Hash + QStringLiteral(".bin");
}

// The data file is written before the index entry, so a failed write never leaves a new entry
// pointing at missing data. A valid Hash is kept, which makes a second save overwrite the same
// data file.
bool TBackLinkCheckTemplate::SaveTemplate(const qx::BackLinkWorkspace &workspace, QString *error)
{
    if (!qx::IsValidTemplateName(Name)) {
        if (error)
            *error = QStringLiteral("invalid template name");
        return false;
    }
    // LoadTemplates trims section names as well, so the name in memory and the one read back
    // agree.
    Name = Name.trimmed();
    if (!qx::IsValidTemplateHash(Hash))
        GenerateHash();
    if (!QDir().mkpath(FolderPath + QStringLiteral("Data"))) {
        if (error)
            *error = QStringLiteral("cannot make ") + FolderPath + QStringLiteral("Data");
        return false;
    }
    if (!qx::SaveWorkspaceFile(workspace, DataFile(), error))
        return false;
    TMemIniFile index(IndexPath);
    index.WriteString(Name, QStringLiteral("Hash"), Hash);
    return index.UpdateFile(error);
}

bool TBackLinkCheckTemplate::LoadTemplate(qx::BackLinkWorkspace &workspace) const
{
    return qx::IsValidTemplateHash(Hash) && qx::LoadWorkspaceFile(DataFile(), workspace);
}

// Layout: marker, link text, marker, 64-bit page count, page records. Only the run of pages before
// the first null entry is counted and written, so the count matches the records that follow.
bool qx::SaveWorkspaceFile(const BackLinkWorkspace &workspace, const QString &file, QString *error)
{
    TMemoryStream data;
    qx::typed::WriteMarker(data);
    qx::typed::WriteString(data, workspace.linkText.trimmed());
    qx::typed::WriteMarker(data);
    int64_t rows = 0;
    while (size_t(rows) < workspace.pages.size() && workspace.pages[size_t(rows)])
        ++rows;
    qx::typed::WriteInt64(data, rows);
    for (int64_t i = 0; i < rows; ++i)
        workspace.pages[size_t(i)]->SaveToStream(data);
    return data.SaveToFile(file, error);
}

// True means that the file was loaded, not that it was whole: ReadTemplateData stops quietly at
// damage and keeps what it has read by then.
bool qx::LoadWorkspaceFile(const QString &file, BackLinkWorkspace &workspace)
{
    if (!QFile::exists(file))
        return false;
    TMemoryStream data;
    if (!data.LoadFromFile(file))
        return false;
    data.SetPosition(0);
    ReadTemplateData(data, workspace);
    return true;
}

QString qx::BackLinkWorkListFile(const QString &folder) { return folder + QStringLiteral("worklist.bin"); }

void qx::ReadTemplateData(TStream &data, BackLinkWorkspace &workspace)
{
    using namespace qx::typed;
    if (!ReadMarker(data))
        return;
    QString link;
    // The text goes to a local first, so a stream cut inside it leaves the workspace's link text
    // alone.
    if (!qx::ReadWholeString(data, link))
        return;
    workspace.linkText = link;
    // The page count takes 8 bytes. With fewer left, the link text has already been replaced and
    // no page is added.
    if (!ReadMarker(data) || data.Remaining() < 8)
        return;
    // The low 32 bits alone count: 0x100000003 is read as 3. A count larger than the real number
    // of records does no harm, as the loop ends at the first page that fails to load.
    const uint32_t count = uint32_t(ReadInt64(data) & 0xFFFFFFFFu);
    for (uint32_t i = 0; i < count; ++i) {
        auto page = std::make_unique<TBackLinkCheckListItem>();
        if (!page->LoadFromStream(data))
            break;
        workspace.pages.push_back(std::move(page));
    }
}

// The index goes first: if it cannot be written, the data file stays and the template remains
// usable. A data file that is already gone is no error.
bool TBackLinkCheckTemplate::DeleteTemplate(QString *error)
{
    TMemIniFile index(IndexPath);
    index.EraseSection(Name);
    if (!index.UpdateFile(error))
        return false;
    if (qx::IsValidTemplateHash(Hash) && QFile::exists(DataFile()) && !QFile::remove(DataFile())) {
        if (error)
            *error = QStringLiteral("cannot delete ") + DataFile();
        return false;
    }
    return true;
}

// Hashes are taken as they stand in the index; LoadTemplate and DeleteTemplate check them before
// they touch a data file. The untrimmed section name is the lookup key, the trimmed one is what is
// shown.
std::vector<std::unique_ptr<TBackLinkCheckTemplate>> qx::LoadTemplates(const QString &folder)
{
    std::vector<std::unique_ptr<TBackLinkCheckTemplate>> list;
    const QString path = folderOr(folder);
    TMemIniFile index(path + QStringLiteral("index.ini"));
    for (const QString &section : index.ReadSections()) {
        if (section.trimmed().isEmpty())
            continue;
        auto t = std::make_unique<TBackLinkCheckTemplate>(path);
        t->Name = section.trimmed();
        t->Hash = index.ReadString(section, QStringLiteral("Hash"), QString());
        list.push_back(std::move(t));
    }
    return list;
}

// The first match wins. The pointer belongs to the list and survives its growth, since the vector
// holds pointers and not the templates themselves.
TBackLinkCheckTemplate *qx::FindTemplate(const std::vector<std::unique_ptr<TBackLinkCheckTemplate>> &list,
                                         const QString &name)
{
    for (const auto &t : list)
        if (t->Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

// `threads` and kThreadCounts run in parallel: the default sets index 4, which stands for 5
// threads.
int qx::BackLinkOptions::GetThreadsCount() const
{
    for (size_t i = 0; i < threads.size(); ++i)
        if (threads[i])
            return kThreadCounts[i];
    return 1;
}

bool qx::BackLinkOptions::SetThreadsCount(int count)
{
    // The flags are cleared only after a match: 7 leaves index 5 set alone, while 6 is in no slot
    // and the old choice stays.
    for (size_t i = 0; i < threads.size(); ++i)
        if (kThreadCounts[i] == count) {
            threads.fill(false);
            threads[i] = true;
            return true;
        }
    return false;
}

namespace {
// Ties an ini key to its member, so that Load and Save walk one table and cannot drift apart. A
// new option needs a row here to be kept.
struct OptionKey {
    const char *key;
    bool qx::BackLinkOptions::*field;
};
const OptionKey kOptionKeys[] = {
    {"IgnoreBreaks", &qx::BackLinkOptions::ignoreBreaks},
    {"SendAsUtf8", &qx::BackLinkOptions::sendAsUtf8},
    {"DoEncoded", &qx::BackLinkOptions::doEncoded},
    {"UseProxy", &qx::BackLinkOptions::useProxy},
    {"AddOnLoadTemplate", &qx::BackLinkOptions::addOnLoadTemplate},
    {"SaveLinkOnLoadTemplate", &qx::BackLinkOptions::saveLinkOnLoadTemplate},
    {"ExistsLinkBold", &qx::BackLinkOptions::existsLinkBold},
    {"LinkTextBold", &qx::BackLinkOptions::linkTextBold},
};
} // namespace

// A fresh object supplies the fallback for each key. The "Threads" keys are slot indexes and not
// thread counts: "4" is the flag for 5 threads.
qx::BackLinkOptions qx::BackLinkOptions::Load(const QString &folder)
{
    BackLinkOptions o;
    const TMemIniFile ini(folderOr(folder) + QStringLiteral("params.ini"));
    for (size_t i = 0; i < o.threads.size(); ++i)
        o.threads[i] = ini.ReadBool(QStringLiteral("Threads"), QString::number(i), o.threads[i]);
    for (const OptionKey &k : kOptionKeys)
        o.*k.field = ini.ReadBool(QStringLiteral("General"), QLatin1String(k.key), o.*k.field);
    return o;
}

bool qx::BackLinkOptions::Save(const QString &folder, QString *error) const
{
    const QString path = folderOr(folder);
    if (!QDir().mkpath(path)) {
        if (error)
            *error = QStringLiteral("cannot make ") + path;
        return false;
    }
    TMemIniFile ini(path + QStringLiteral("params.ini"));
    for (size_t i = 0; i < threads.size(); ++i)
        ini.WriteBool(QStringLiteral("Threads"), QString::number(i), threads[i]);
    for (const OptionKey &k : kOptionKeys)
        ini.WriteBool(QStringLiteral("General"), QLatin1String(k.key), this->*k.field);
    return ini.UpdateFile(error);
}

bool qx::LoadRulesDefault(const QString &listFolder)
{
    const TMemIniFile ini(listFolderOr(listFolder) + kIniName);
    return ini.ReadBool(QStringLiteral("generald"), QStringLiteral("def"), false);
}

// With `def` off the rules file is not even opened, so a file left from an earlier save has no
// effect.
std::vector<std::unique_ptr<TBackLinkCheckListRule>> qx::LoadRules(const QString &listFolder)
{
    std::vector<std::unique_ptr<TBackLinkCheckListRule>> rules;
    if (!LoadRulesDefault(listFolder))
        return rules;
    TMemoryStream data;
    const QString file = listFolderOr(listFolder) + BackLinkLanguageName(QStringLiteral("ow_addspglist%s.bin"));
    if (!QFile::exists(file) || !data.LoadFromFile(file))
        return rules;
    data.SetPosition(0);
    if (!qx::typed::ReadMarker(data) || data.Remaining() < 4)
        return rules;
    const int32_t count = qx::typed::ReadInt(data);
    for (int32_t i = 0; i < count; ++i) {
        auto rule = std::make_unique<TBackLinkCheckListRule>();
        if (!rule->LoadFromStream(data))
            break;
        rules.push_back(std::move(rule));
    }
    return rules;
}

// The entries must not be null, as each is written without a test. With `remember` off the switch
// is saved and an older rules file is left in place, which LoadRules then ignores.
bool qx::SaveRules(bool remember, const std::vector<const TBackLinkCheckListRule *> &rules,
                   const QString &listFolder, QString *error)
{
    const QString folder = listFolderOr(listFolder);
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot make ") + folder;
        return false;
    }
    TMemIniFile ini(folder + kIniName);
    ini.WriteBool(QStringLiteral("generald"), QStringLiteral("def"), remember);
    if (!ini.UpdateFile(error))
        return false;
    if (!remember)
        return true;
    TMemoryStream data;
    qx::typed::WriteMarker(data);
    qx::typed::WriteInt(data, int32_t(rules.size()));
    for (const TBackLinkCheckListRule *rule : rules)
        rule->SaveToStream(data);
    return data.SaveToFile(folder + BackLinkLanguageName(QStringLiteral("ow_addspglist%s.bin")), error);
}

QString qx::BackLinkProxyListFile(const QString &listFolder)
{
    return listFolderOr(listFolder) + QStringLiteral("ow_addspglist_pr.ini");
}

// A file that cannot be opened gives empty bytes, the same answer as an empty layout.
QByteArray qx::LoadHeaderLayout(const QString &folder)
{
    QFile f(folderOr(folder) + BackLinkLanguageName(QStringLiteral("hcl%s.bin")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool qx::SaveHeaderLayout(const QByteArray &bytes, const QString &folder)
{
    TMemoryStream data;
    data.SetBytes(bytes);
    const QString path = folderOr(folder);
    return QDir().mkpath(path) && data.SaveToFile(path + BackLinkLanguageName(QStringLiteral("hcl%s.bin")));
}
