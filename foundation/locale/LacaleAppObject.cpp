/*
 * Picks the interface language from the selection file, opens the matching language file and hands
 * its texts to windows and to the program-wide strings. The constructor does the first two; after
 * that LoadFormLanguage serves one window at a time through FormSectionName and FormTexts, while
 * SetConstantValues runs the registered hooks and then replaces strings from one section. A null
 * m_languageFile is the shared sign for "keep the built-in texts", so a Russian run and a failed
 * load behave alike. The installed instance and the hook list are process-wide, and hooks can be
 * registered before an object exists.
 */
#include "LacaleAppObject.h"

#include "foundation/core/DataFolder.h"
#include "ProgramString.h"
#include "QtTranslations.h"

#include <QFileInfo>
#include <QObject>
#include <QtDebug>
#include <mutex>
#include <vector>

namespace {

constexpr char kSelectionSection[] = "Type";
constexpr char kSelectionKey[] = "L";
constexpr char kConstSection[] = "Const_List";
// Serves in FormTexts both as the written mark and as the default of ReadString, so one comparison
// skips either case. It has no special meaning in SetConstantValues.
constexpr char kKeepBuiltIn[] = "-1";

TLacaleAppObject *g_instance = nullptr;

struct Hooks {
    std::mutex lock;
    std::vector<std::pair<int, std::function<void(int32_t)>>> list;
    int nextId = 1;
};
// Built on the first call, so a hook can be registered during the static initialization of another
// source file. The lock guards nextId as well as the list.
Hooks &hooks()
{
    static Hooks h;
    return h;
}

// Fills only the first "%s"; other percent signs are plain text, and a pattern without "%s" comes
// back unchanged.
QString fillFirst(const QString &pattern, const QString &value)
{
    QString out = pattern;
    const qsizetype at = out.indexOf(QLatin1String("%s"));
    if (at >= 0)
        out.replace(at, 2, value);
    return out;
}

} // namespace

TLacaleAppObject *LacaleAppObject()
{
    return g_instance;
}

// Language() is read once, here, so UseLanguage has to come before the installation: a later call
// does not switch Qt's own texts.
void SetLacaleAppObject(TLacaleAppObject *object)
{
    g_instance = object;
    // Qt's own texts follow the language in force.
    if (object)
        qx::InstallQtTranslations(object->Language());
    else
        qx::RemoveQtTranslations();
}

QString TLacaleAppObject::SelectionFilePath(const QString &projectsFolder)
{
    return projectsFolder + QStringLiteral("list/language.index.bin");
}

// Needs no instance. The code is stored as given, and the constructor reads whatever is not 1 as
// Russian: a 7 written here gives 0 at the next start.
bool TLacaleAppObject::SaveLanguageSelection(const QString &projectsFolder, int32_t language)
{
    TMemIniFile file(SelectionFilePath(projectsFolder));
    file.WriteInteger(kSelectionSection, kSelectionKey, language);
    return file.UpdateFile();
}

TLacaleAppObject::TLacaleAppObject(const QString &projectsFolder)
    : m_projectsFolder(projectsFolder.isEmpty() ? qx::DataPath(QStringLiteral("projects/")) : projectsFolder)
{
    // The paths are joined by plain concatenation, so the slash must be there before the selection
    // file is opened: "/data/projects" would otherwise give
    // "/data/projectslist/language.index.bin".
    if (!m_projectsFolder.endsWith(u'/'))
        m_projectsFolder += u'/';
    m_selectionFile = std::make_unique<TIniFile>(SelectionFilePath(m_projectsFolder));
    // Only the two known languages; anything else in a damaged selection file means Russian.
    const int32_t stored = m_selectionFile->ReadInteger(kSelectionSection, kSelectionKey, Russian);
    m_language = stored == English ? English : Russian;
    InitLanguageFile();
}

TLacaleAppObject::~TLacaleAppObject()
{
    if (g_instance == this)
        g_instance = nullptr;
}

void TLacaleAppObject::UseLanguage(int32_t language)
{
    m_language = language == English ? English : Russian;
    InitLanguageFile();
}

void TLacaleAppObject::InitLanguageFile()
{
    // Dropped first, so each early return below leaves null and a switch from English to Russian
    // keeps no English texts. The new document becomes the member only once it has loaded without
    // an error.
    m_languageFile.reset();
    if (m_language == Russian)
        return;
    const QString path = GetLangFile();
    if (!QFileInfo(path).isFile())
        return;
    auto doc = std::make_unique<TMemIniFile>(path);
    if (!doc->LoadError().isEmpty()) {
        qWarning() << "language file not loaded:" << path << doc->LoadError();
        return;
    }
    m_languageFile = std::move(doc);
}

QString TLacaleAppObject::GetLangFile() const
{
    if (m_language != English)
        return QString();
    return m_projectsFolder + QStringLiteral("list/language.") + GetLangStr() + QStringLiteral(".bin");
}

QString TLacaleAppObject::GetLangStr() const
{
    return m_language == English ? QStringLiteral("en") : QStringLiteral("rus");
}

QString TLacaleAppObject::GetLangShortStr() const
{
    return m_language == English ? QStringLiteral("EN") : QStringLiteral("RU");
}

QString TLacaleAppObject::GetLanguagePriffex() const
{
    return m_language == Russian ? QString() : u'_' + GetLangStr();
}

QString TLacaleAppObject::GetPhpMorptyIdentify() const
{
    return m_language == English ? QStringLiteral("eng") : QStringLiteral("rus");
}

QString TLacaleAppObject::GetMorphyName() const
{
    return m_language == English ? QStringLiteral("en_en") : QStringLiteral("ru_ru");
}

QString TLacaleAppObject::GetLangNameEx(const QString &pattern) const
{
    return fillFirst(pattern, GetLanguagePriffex());
}

QString TLacaleAppObject::GetLangShortNameEx(const QString &pattern) const
{
    return fillFirst(pattern, GetLangShortStr());
}

QString TLacaleAppObject::GetLangNameMorphyEx(const QString &pattern) const
{
    return fillFirst(pattern, GetMorphyName());
}

bool TLacaleAppObject::SetLanguage(int32_t language)
{
    // Written even for the language in force: it takes back another choice made during this run.
    m_selectionFile->WriteInteger(kSelectionSection, kSelectionKey, language);
    return m_selectionFile->UpdateFile();
}

// "One[/n]two[/s]" becomes "One", CR LF, "two" and a blank. Callers check the length and the "-1"
// mark on the raw value, before this runs.
QString TLacaleAppObject::CorrectStringForRead(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("[/n]"), QLatin1String("\r\n"));
    out.replace(QLatin1String("[/ n]"), QLatin1String("\r\n"));
    out.replace(QLatin1String("[/s]"), QLatin1String(" "));
    out.replace(QLatin1String("[/ s]"), QLatin1String(" "));
    return out;
}

QList<QPair<QString, QString>> TLacaleAppObject::FormTexts(const QString &formName) const
{
    QList<QPair<QString, QString>> out;
    if (m_language == Russian || !m_languageFile || formName.isEmpty() ||
        !m_languageFile->SectionExists(formName))
        return out;
    for (const QString &rawKey : m_languageFile->ReadSection(formName)) {
        const QString key = rawKey.trimmed();
        if (key.isEmpty())
            continue;
        const QString value = m_languageFile->ReadString(formName, key, kKeepBuiltIn);
        if (value == QLatin1String(kKeepBuiltIn) || value.size() > kMaxTextLength)
            continue;
        out.append({key, CorrectStringForRead(value)});
    }
    return out;
}

QString TLacaleAppObject::FormSectionName(const QString &objectName) const
{
    if (!m_languageFile || objectName.isEmpty())
        return QString();
    // The exact name wins over the one without "T". The size check below keeps a window named just
    // "T" from asking for a section with an empty name.
    if (m_languageFile->SectionExists(objectName))
        return objectName;
    // A window named after its class ("TOptForm") has the section of its component name ("OptForm").
    if (objectName.size() > 1 && objectName.startsWith(u'T') && m_languageFile->SectionExists(objectName.mid(1)))
        return objectName.mid(1);
    return QString();
}

void TLacaleAppObject::LoadFormLanguage(QObject *window, const TPropertySetter &setter) const
{
    if (!window || !setter)
        return;
    try {
        for (const auto &[key, value] : FormTexts(FormSectionName(window->objectName())))
            setter(window, key, value);
    } catch (...) {
        // A failing key ends the pass; what was applied stays.
    }
}

// An empty hook still uses up an id but adds no entry, so removing that id later changes nothing.
int TLacaleAppObject::AddConstantsHook(std::function<void(int32_t)> hook)
{
    std::lock_guard guard(hooks().lock);
    const int id = hooks().nextId++;
    if (hook)
        hooks().list.emplace_back(id, std::move(hook));
    return id;
}

void TLacaleAppObject::RemoveConstantsHook(int id)
{
    std::lock_guard guard(hooks().lock);
    auto &list = hooks().list;
    std::erase_if(list, [id](const auto &entry) { return entry.first == id; });
}

void TLacaleAppObject::SetConstantValues() const
{
    if (m_language == Russian || !m_languageFile || !m_languageFile->SectionExists(kConstSection))
        return;
    try {
        // Copied under the lock but called without it, so a hook may itself add or remove hooks
        // without deadlocking on the mutex. One removed during the pass is still called from the
        // copy; one added waits for the next pass.
        std::vector<std::pair<int, std::function<void(int32_t)>>> toCall;
        {
            std::lock_guard guard(hooks().lock);
            toCall = hooks().list;
        }
        for (const auto &entry : toCall)
            entry.second(m_language);
        // The program's own keys drive the loop, so an unknown key in the file is ignored.
        // ValueExists tells a missing key, whose text stays, from an empty value, which is passed
        // on as an empty text.
        for (const QString &key : qx::ProgramStrings::Keys()) {
            if (!m_languageFile->ValueExists(kConstSection, key))
                continue;
            const QString value = m_languageFile->ReadString(kConstSection, key, QString());
            if (value.size() > kMaxTextLength)
                continue;
            qx::ProgramStrings::Replace(key, CorrectStringForRead(value));
        }
    } catch (...) {
        // Ends the pass; strings already replaced keep their new texts.
    }
}
