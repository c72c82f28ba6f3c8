// The synonymizer's life outside a run: construction, the initialisation, the list of bases, the
// current base and the black list.
#include "Synonimizer.h"

#include "OpenDicts.h"
#include "SynBase.h"
#include "SynonimizerStrings.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/ValList.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/text/ValListText.h"
#include "settings/SettingsStore.h"
#include "texttools/content/StopWordsClass.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {

// The name the main base is stored with in the list, whatever the program's language.
const QString kMainBaseName = QStringLiteral("General");

// Fills the first two "%s" of text with a and b. "%s: %s" with "x.db" and "Main" gives "x.db:
// Main". A text with fewer placeholders comes back with the spare arguments ignored.
QString formatS2(QString text, const QString &a, const QString &b = QString())
{
    const qsizetype i = text.indexOf(QStringLiteral("%s"));
    if (i < 0)
        return text;
    text.replace(i, 2, a);
    // The search resumes behind the inserted a, so a "%s" inside a itself is kept as text and
    // never replaced by b.
    const qsizetype j = text.indexOf(QStringLiteral("%s"), i + a.size());
    if (j >= 0)
        text.replace(j, 2, b);
    return text;
}

// A missing key, an empty string and "0" count as false and any other text as true, which matches
// the "0" and "1" this class writes for "active".
bool entryBool(TValList *entry, const QString &key)
{
    TVal *v = entry->GetVal(key);
    if (!v)
        return false;
    const QString t = v->AsString();
    return !t.isEmpty() && t != QStringLiteral("0");
}

} // namespace

TSynonimizer::TSynonimizer(qx::synonymizer::ReplacedWordList *replacedWords, const qx::TSettingsSnapshot *settings)
    : SynFolder(qx::DataPath(QStringLiteral("projects/synlib/"))), m_replacedWords(replacedWords),
      m_baseList(std::make_unique<TValList>()), m_morphyFactory(qx::DefaultSynMorphologyFactory())
{
    // The language has to be set before LoadDataBasesList below, because the suffix in the list's
    // path depends on it. Without a locale object m_language keeps its initial value.
    if (TLacaleAppObject *locale = LacaleAppObject())
        m_language = locale->Language();
    const QString section = QStringLiteral("SynonimizerphpMorphyLib");
    // Without a settings snapshot morphology is on, but the dictionaries are not kept in memory.
    UseMorphology = settings ? settings->Bool(section, QStringLiteral("usephpmorphy")) : true;
    KeepDictsInMemory = UseMorphology && settings && settings->Bool(section, QStringLiteral("memory"));
    LoadDataBasesList();
}

TSynonimizer::~TSynonimizer() = default;

QString TSynonimizer::langSuffix() const
{
    return m_language == 1 ? QStringLiteral("_en") : QString();
}

QString TSynonimizer::MainBaseFile()
{
    return qx::str::sc_general_synbasefile;
}

// Only the main file still stored under kMainBaseName gets the translated title. Another base, or
// a main base stored under another name, shows its stored name.
QString TSynonimizer::ShownBaseName(const QString &fileName, const QString &stored)
{
    return fileName == MainBaseFile() && stored == kMainBaseName ? qx::str::sc_general_synbasetitle.Text() : stored;
}

// Returns an empty path for anything but a plain file name, so a key from the list cannot lead out
// of the base folder. Callers test for empty before they use the path. With language 1 the folder
// is base_en, otherwise base.
QString TSynonimizer::BaseFilePath(const QString &fileName) const
{
    if (!qx::IsPlainFileName(fileName))
        return {};
    return SynFolder + QStringLiteral("base") + langSuffix() + u'/' + fileName;
}

QString TSynonimizer::BaseListPath() const
{
    return SynFolder + QStringLiteral("baselist") + langSuffix() + QStringLiteral(".bin");
}

QString TSynonimizer::BlackListPath() const
{
    return SynFolder + QStringLiteral("blacklist") + langSuffix() + QStringLiteral(".inc");
}

// Takes the lock InitializeProject holds when it writes the text, and returns a copy, so the
// caller needs no lock.
QString TSynonimizer::InitError() const
{
    std::lock_guard<std::mutex> lock(m_initErrorLock);
    return m_initError;
}

// Base list ---------------------------------------------------------------------------------------------

void TSynonimizer::LoadDataBasesList()
{
    // The main base is current until GetFirstDataBaseToLoad looks for an active entry; reading the
    // list does not by itself select one.
    CurrentBaseTitle = ShownBaseName(MainBaseFile(), kMainBaseName);
    CurrentBaseFile = MainBaseFile();
    m_baseList = std::make_unique<TValList>();
    if (QFileInfo::exists(BaseListPath())) {
        try {
            m_baseList.reset(LoadListFromFile(BaseListPath()));
        } catch (const std::exception &) {
            // A list that cannot be read is treated as empty, and the main base's entry is then
            // added below.
            m_baseList = std::make_unique<TValList>();
        }
        // The loader's result may be null, and GetCount right after this needs a list.
        if (!m_baseList)
            m_baseList = std::make_unique<TValList>();
    }
    // The list is never left empty: the main base is entered as read-only and active. This changes
    // memory only; the file is written by SaveDataBasesList.
    if (m_baseList->GetCount() == 0) {
        TValList *entry = m_baseList->AddValList(MainBaseFile());
        entry->GetZVal(QStringLiteral("name"))->SetData(kMainBaseName);
        entry->GetZVal(QStringLiteral("readonly"))->SetData(QStringLiteral("1"));
        entry->GetZVal(QStringLiteral("active"))->SetData(QStringLiteral("1"));
    }
}

void TSynonimizer::SaveDataBasesList()
{
    QDir().mkpath(SynFolder);
    QString error;
    if (!SaveListToFile(m_baseList.get(), QString(), BaseListPath(), &error))
        throw std::runtime_error(("Cannot write " + BaseListPath() + ": " + error).toStdString());
}

QString TSynonimizer::GetFirstDataBaseToLoad()
{
    // The fallback when no entry is both active and present on disk. The main base's own file is
    // not checked here, so InitializeProject tests the returned file again.
    CurrentBaseTitle = ShownBaseName(MainBaseFile(), kMainBaseName);
    CurrentBaseFile = MainBaseFile();
    for (int32_t i = 0; i < m_baseList->GetCount(); ++i) {
        TVal *v = m_baseList->GetVal(i);
        TValList *entry = v->AsList();
        if (!entry || !entryBool(entry, QStringLiteral("active")))
            continue;
        const QString path = BaseFilePath(v->Key);
        // An active entry whose file is gone is passed over and the search goes on; the first
        // usable one wins.
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            TVal *name = entry->GetVal(QStringLiteral("name"));
            CurrentBaseTitle = ShownBaseName(v->Key, name ? name->AsString() : QString());
            CurrentBaseFile = v->Key;
            break;
        }
    }
    return CurrentBaseFile;
}

void TSynonimizer::SetNewCurrentDataBase(const QString &fileName, bool retry)
{
    setNewCurrentDataBase(fileName, retry);
}

void TSynonimizer::setNewCurrentDataBase(const QString &fileName, bool retry)
{
    // The base is not switched during a run, since the run reads its synonyms through
    // m_connection.
    if (m_running.load())
        return;
    const QString path = BaseFilePath(fileName);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // Choosing the base that is already current changes nothing (the list keeps its active entry).
    if (fileName == CurrentBaseFile)
        return;
    const QString previous = CurrentBaseFile;
    bool chosen = false;
    for (int32_t i = 0; i < m_baseList->GetCount(); ++i) {
        TVal *v = m_baseList->GetVal(i);
        TValList *entry = v->AsList();
        if (!entry)
            continue;
        // The loop goes through the whole list even after the match, so that the other entries
        // lose their active mark. Of two entries with the same key only the first becomes active.
        if (v->Key != fileName || fileName == CurrentBaseFile || chosen) {
            entry->GetZVal(QStringLiteral("active"))->SetData(QStringLiteral("0"));
            continue;
        }
        chosen = true;
        TVal *name = entry->GetVal(QStringLiteral("name"));
        CurrentBaseTitle = ShownBaseName(v->Key, name ? name->AsString() : QString());
        CurrentBaseFile = v->Key;
        entry->GetZVal(QStringLiteral("active"))->SetData(QStringLiteral("1"));
    }
    // With no base open only the list and the current names change; InitializeProject later opens
    // the entry marked active.
    if (chosen && m_connection.IsOpen()) {
        m_connection.Close();
        try {
            m_connection.Open(path, qx::SqliteDatabase::OpenMode::ReadWrite);
        } catch (const std::exception &) {
            if (!retry)
                setNewCurrentDataBase(previous, true);
        }
    }
}

void TSynonimizer::SaveBlackList()
{
    if (!m_blackList || !m_blackList->Modified)
        return;
    QString error;
    if (!SaveListToFile(m_blackList.get(), QString(), BlackListPath(), &error))
        throw std::runtime_error(("Cannot write " + BlackListPath() + ": " + error).toStdString());
    // Cleared only after a successful write, so a failed save is tried again on the next call.
    m_blackList->Modified = false;
}

// Initialisation -----------------------------------------------------------------------------------------

void TSynonimizer::AbortInitialize()
{
    // m_initState is 1 while InitializeProject works, 2 when it succeeded and 0 otherwise. The
    // exchange acts only on 1, so an abort cannot undo a finished initialisation.
    int expected = 1;
    m_initState.compare_exchange_strong(expected, 0);
}

QString TSynonimizer::GetAfterInitializeStatusString() const
{
    if (m_initState.load() == 2)
        return formatS2(qx::str::succesinitproject, CurrentBaseFile, CurrentBaseTitle);
    return qx::str::errorinitsynserviceproject;
}

// Runs the steps in order, reporting stages 0 to 4. A standard exception from any step ends in the
// catch below, so callers learn of failure from InitError and the status string, not from a throw.
void TSynonimizer::InitializeProject()
{
    {
        std::lock_guard<std::mutex> lock(m_initErrorLock);
        m_initError.clear();
    }
    try {
        m_morphy.reset();
        m_connection.Close();
        m_broadConnection.Close();
        m_initState.store(1);
        status(qx::str::preperetoinitproject, 0);
        // Stays null unless the dictionaries are to be kept in memory.
        TValList *options = nullptr;
        if (KeepDictsInMemory) {
            options = new TValList;
            options->GetZVal(QStringLiteral("STORAGE_DICTS"))->SetData(int32_t(1));
        }
        status(qx::str::initmorphylibraryobj, 1);
        const QString lang = m_language == 1 ? QStringLiteral("eng") : QStringLiteral("rus");
        // Without a factory nothing takes the options, so they are freed here. m_morphy then stays
        // null, and lexemesInText gives no lexemes.
        if (m_morphyFactory)
            m_morphy = m_morphyFactory(options, lang, qx::DataPath(QStringLiteral("projects/phpmorphy/dicts/")));
        else
            delete options;
        // An abort requested during the dictionary load is noticed here and leaves through the
        // catch, before any base is opened.
        if (m_initState.load() == 0)
            throw std::runtime_error("aborted");
        status(qx::str::connectedtosqldatabase, 2);
        const QString file = GetFirstDataBaseToLoad();
        const QString path = BaseFilePath(file);
        const QString missing = formatS2(qx::str::synbasemissingdownload, file);
        if (path.isEmpty() || !QFileInfo::exists(path))
            throw std::runtime_error(missing.toStdString());
        m_connection.Open(path, qx::SqliteDatabase::OpenMode::ReadWrite);
        // A file that opens but is no synonym base is closed again and reported with the same
        // message as a missing one.
        if (!qx::synbase::IsSynonymBase(m_connection)) {
            m_connection.Close();
            throw std::runtime_error(missing.toStdString());
        }
        // The broad base, when it is not the current one, adds its synonyms to the alternatives menu.
        const QString broad = BaseFilePath(qx::opendicts::BroadBaseFileOf(m_language));
        // Skipped when the broad base is already current, as it would only repeat the same
        // synonyms. It is optional: a failure here does not fail the initialisation.
        if (file != qx::opendicts::BroadBaseFileOf(m_language) && QFileInfo::exists(broad)) {
            try {
                m_broadConnection.Open(broad, qx::SqliteDatabase::OpenMode::ReadOnly);
                if (!qx::synbase::IsSynonymBase(m_broadConnection))
                    m_broadConnection.Close();
            } catch (const std::exception &) {
                m_broadConnection.Close(); // the menu then goes without it
            }
        }
        if (QFileInfo::exists(BlackListPath())) {
            status(qx::str::loadingblacklistdata, 3);
            m_blackList.reset(LoadListFromFile(BlackListPath()));
        }
        // Reached with null when there is no file or nothing was loaded. A list from an earlier
        // initialisation is kept if the file is absent.
        if (!m_blackList)
            m_blackList = std::make_unique<TValList>();
        m_initState.store(2); // an abort after the dictionaries loaded comes too late
        status(qx::str::preperetoinitprojectcomplited, 4);
    } catch (const std::exception &e) {
        m_initState.store(0);
        std::lock_guard<std::mutex> lock(m_initErrorLock);
        m_initError = QString::fromUtf8(e.what());
    }
}
