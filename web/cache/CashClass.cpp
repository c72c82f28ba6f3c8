/*
 * Keeps fetched values by a pair of identifier and key, on two routes chosen by asLongString: rows
 * in m_rows backed by a dBase table, or one text file per value. The constructor opens the index
 * files and the table and fills the option list; LoadOptList belongs before LoadCash, because the
 * load judges stored entries by the options' use flags and keep-days. Lookups of short values go
 * through m_firstRow to a position in m_rows, and writes add to the table and then to the rows.
 * m_lock guards rows, options, table and index files, and it is recursive because locked methods
 * call one another.
 */
#include "CashClass.h"

#include "CashLoader.h"
#include "CashStrings.h"
#include "GlobalErrorsLogList.h"
#include "VariableListClass.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/formats/Dbf.h"
#include "foundation/formats/Md5.h"
#include "foundation/ini/IniFile.h"
#include "foundation/sitelist/SiteListFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <stdexcept>

namespace {

// The cache's index files: a write that fails leaves the old file and is said in the log; the cache
// keeps working from memory.
void saveIndex(TMemIniFile &ini)
{
    QString error;
    if (!ini.UpdateFile(&error))
        qWarning("Cache index not saved: %s", qUtf8Printable(error));
}


// Does not own the cache: SetInstance stores a plain pointer and the destructor takes it back.
// Atomic, so that Instance() can be called from any thread without m_lock.
std::atomic<TCashClass *> g_instance{nullptr};

const QString kTableFile = QStringLiteral("iData.db");
// Field numbers count from 1, as the table object does, while the decoder in loadTableLocked
// counts from 0. The order has to agree with the AddFieldDefs calls, with kNames and with the
// fields array in WriteToCash.
constexpr int kFieldIdentifier = 1;
constexpr int kFieldMd5Data = 2;
constexpr int kFieldValue = 3;
constexpr int kFieldDate = 4;

// caption is a reference, so the string object it names has to outlive this table.
struct BuiltInOption {
    const char *identifier;
    const TProgramString &caption;
    int32_t days;
};

// The identifier ties stored records to their option. If one is renamed here, records under the
// old name no longer find an option and the next load drops them.
const BuiltInOption kBuiltIns[] = {
    {"yandex_cy", qx::str::yandex_cy_name, 2},
    {"yandex_rang", qx::str::yandex_rang_name, 2},
    {"yandex_dir", qx::str::yandex_dir_name, 2},
    {"yandex_back", qx::str::yandex_back_name, 2},
    {"yandex_index", qx::str::yandex_index_name, 2},
    {"yandex_blogs", qx::str::yandex_blogs_name, 2},
    {"google_pr", qx::str::google_pr_name, 2},
    {"google_back", qx::str::google_back_name, 2},
    {"google_index", qx::str::google_index_name, 2},
    {"dmoz_dir", qx::str::dmoz_dir_name, 2},
    {"yahoo_back", qx::str::yahoo_back_name, 2},
    {"yahoo_index", qx::str::yahoo_index_name, 2},
    {"ramber_index", qx::str::ramber_index_name, 2},
    {"ramber_back", qx::str::ramber_back_name, 2},
    {"ramber_top", qx::str::ramber_top100_name, 2},
    {"mail_dir", qx::str::mail_dir_name, 2},
    {"aport_dir", qx::str::aport_dir_name, 2},
    {"msn_index", qx::str::msn_index_name, 2},
    {"msn_back", qx::str::msn_back_name, 2},
    {"altavista_index", qx::str::altavista_index_name, 2},
    {"altavista_back", qx::str::altavista_back_name, 2},
    {"sites_count_ip", qx::str::sites_count_ip_name, 1},
    {"alexa_rang", qx::str::alexa_rang_name, 2},
    {"whois_domain", qx::str::whois_domain_name, 5},
    {"whois_site_ip", qx::str::whois_site_ip_name, 5},
    {"geo_pos_server", qx::str::geo_pos_server_name, 3},
};

// The 0x1F between the parts keeps pairs apart that would otherwise join to the same text, such as
// "ab" with "c" and "a" with "bc". The caller lowers the identifier; the key is taken as it is, so
// its case counts.
QString rowKey(const QString &lowerIdentifier, const QString &key)
{
    return lowerIdentifier + QChar(0x1F) + key;
}

// Compares the first four columns by position and without regard to case, since the table is
// created with names such as "value". Further columns are accepted; fewer than four end the test
// before Field is asked for one that does not exist.
bool sameFieldNames(const TDBF &table)
{
    static const char *const kNames[] = {"IDENTIFIER", "MD5DATA", "VALUE", "DATEDATA"};
    if (table.FieldCount() < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (table.Field(i + 1).name.toUpper() != QLatin1String(kNames[i]))
            return false;
    return true;
}

} // namespace

QString TCashClass::FatalPathMessage()
{
    return qx::str::cash_fatal_path.Text();
}

TCashClass::TCashClass(const QString &folder, TodayFunction today) : m_today(std::move(today))
{
    // cleanPath takes off a trailing slash, so "a/b" and "a/b/" both become "a/b/" and file names
    // can simply be appended.
    m_folder = QDir::cleanPath(folder) + QLatin1Char('/');
    // The empty folder needs its own test: with the slash added it has become "/", which is an
    // existing directory.
    if (folder.isEmpty() || !QFileInfo(m_folder).isDir())
        throw std::runtime_error(FatalPathMessage().toStdString());
    m_index = std::make_unique<TMemIniFile>(m_folder + QStringLiteral("index.ini"));
    m_index2 = std::make_unique<TMemIniFile>(m_folder + QStringLiteral("index2.ini"));
    m_sIndex = std::make_unique<TMemIniFile>(m_folder + QStringLiteral("sIndex.ini"));
    m_variables = std::make_unique<TVariableListClass>();
    m_errors = std::make_unique<TGlobalErrorsLogList>();
    createNewDBaseData();
    // Built-in options go in before the user's. findOptionLocked returns the first match, so a
    // user section with a built-in's identifier does not take its place.
    for (const BuiltInOption &b : kBuiltIns)
        m_options.push_back(
            std::make_unique<TCashOptItem>(this, QString::fromLatin1(b.identifier), b.caption, b.days));
    // In index2.ini the section name is the option's identifier and Name its caption. Keep-days
    // are not read from here; the option starts with 2.
    for (const QString &section : m_index2->ReadSections()) {
        if (section.trimmed().isEmpty())
            continue;
        const QString name = m_index2->ReadString(section, QStringLiteral("Name"), QStringLiteral("Unknow"));
        m_options.push_back(std::make_unique<TCashOptItem>(this, section, name, 2, true, true));
    }
}

TCashClass::~TCashClass()
{
    // Cleared first, so that Instance() no longer hands out a cache that is being taken down. A
    // different cache set in the meantime keeps its place.
    if (g_instance.load() == this)
        g_instance.store(nullptr);
    // The loader is waited for before m_lock is taken. DoLoadCashSource needs that lock, so
    // waiting while holding it would block both threads for good.
    if (m_loader) {
        m_loader->Stop();
        m_loader->WaitFor();
    }
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_table && m_table->Active()) {
        try {
            m_table->Post();
            // Packing is left to this point because it moves records, while the load addresses
            // them by number and file position.
            if (m_packFlag && m_table->RecordCount() > 0)
                m_table->PackTable();
        } catch (const ED &) {
        }
        // A separate try, so that a failed Post or PackTable still leads to Close. An exception
        // leaving a destructor would end the program.
        try {
            m_table->Close();
        } catch (const ED &) {
        }
    }
}

TCashClass *TCashClass::Instance()
{
    return g_instance.load();
}

void TCashClass::SetInstance(TCashClass *cache)
{
    g_instance.store(cache);
}

QString TCashClass::DefaultFolder()
{
    return qx::DataPath(QStringLiteral("projects/cash/"));
}

QDate TCashClass::Today() const
{
    // An empty std::function would throw when called, hence the test. The date is asked for at
    // every call, so a run past midnight stamps new rows with the new day.
    return m_today ? m_today() : QDate::currentDate();
}

// Opens iData.db, or creates it when the file does not exist. m_table is set only at the very end,
// so every failure before that leaves it null, which the other methods take as "memory only".
void TCashClass::createNewDBaseData()
{
    const QString path = m_folder + kTableFile;
    auto table = std::make_unique<TDBF>();
    table->SetTableName(path);
    table->SetExclusive(false);
    try {
        if (!QFileInfo::exists(path)) {
            table->AddFieldDefs(QStringLiteral("Identifier"), dbfCharacter, 45, 0);
            table->AddFieldDefs(QStringLiteral("Md5Data"), dbfCharacter, 40, 0);
            table->AddFieldDefs(QStringLiteral("value"), dbfCharacter, 65, 0);
            table->AddFieldDefs(QStringLiteral("datedata"), dbfCharacter, 12, 0);
            table->CreateTable(); // leaves the new table open
        }
        if (!table->Active())
            table->Open();
    } catch (const ED &) {
        return; // rows stay in memory only; a damaged table is neither recreated nor written
    }
    // A table with other columns is closed and left as it is; writing to it by field number would
    // put values into the wrong columns.
    if (!sameFieldNames(*table)) {
        try {
            table->Close();
        } catch (const ED &) {
        }
        return;
    }
    try {
        if (!table->IsEmpty())
            table->First();
    } catch (const ED &) {
    }
    // Fixed at the open because WriteToCash may append records before the load runs. Those are in
    // m_rows already, and walking them too would list them twice.
    m_loadLimit = table->RecordCount();
    m_table = std::move(table);
}

bool TCashClass::TableOpen() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_table && m_table->Active();
}

int32_t TCashClass::RowCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Counts rows, not distinct keys: two writes of the same pair add two rows, while a lookup
    // still finds the first.
    return int32_t(m_rows.size());
}

void TCashClass::LoadCash()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // m_loader is set once and not reset, which makes this the guard for a single load per cache.
    if (m_loader)
        return;
    m_loader = std::make_unique<TCashLoader>(this);
    m_loader->ProcessLoad();
}

bool TCashClass::LoadFinished() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_loader && m_loader->Finished();
}

bool TCashClass::WaitLoaded()
{
    // The pointer is copied under the lock but waited on without it, because the load itself needs
    // m_lock to get done. It stays valid, since the loader is released only with the cache.
    TCashLoader *loader;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        loader = m_loader.get();
    }
    if (!loader)
        return false;
    loader->WaitFor();
    return true;
}

// ------------------------------------------------------------------------------------------ dates

QString TCashClass::FormatDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QDate TCashClass::ParseDate(const QString &text)
{
    // "dd.MM.yyyy" or "yyyy-MM-dd", digits exactly where they belong (read by hand: the load parses
    // one date a record).
    const QString t = text.trimmed();
    // The length test makes every fixed position read below valid.
    if (t.size() != 10)
        return {};
    const auto number = [&t](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    // "07.03.2024" gives year number(6, 4) = 2024, month number(3, 2) = 3 and day number(0, 2) =
    // 7. A day the calendar lacks, such as "31.02.2024", yields an invalid QDate.
    if (t[2] == u'.' && t[5] == u'.')
        return QDate(number(6, 4), number(3, 2), number(0, 2));
    if (t[4] == u'-' && t[7] == u'-')
        return QDate(number(0, 4), number(5, 2), number(8, 2));
    return {};
}

int32_t TCashClass::DiffDays(const QDate &stored, const QDate &today)
{
    // Positive when stored lies in the past: 01.03 to 04.03 gives 3, the other way round -3.
    // daysTo returns 0 for an invalid date, which would pass as fresh, so callers test isValid
    // first.
    return int32_t(stored.daysTo(today));
}

QString TCashClass::BuildHash(const QString &identifier, const QString &md5Data)
{
    // The identifier goes in as given, so for long texts its case counts, unlike for table rows.
    // The result serves both as file name and as section name in sIndex.ini.
    return MD5(identifier + md5Data).toUpper();
}

// ------------------------------------------------------------------------------- lookup and write

bool TCashClass::GetFromCash(const QString &md5Data, const QString &identifier, QString &value, bool asLongString)
{
    // Cleared before any test, so a miss leaves an empty value and not the caller's old text.
    value.clear();
    if (!UseCash() || md5Data.trimmed().isEmpty() || identifier.trimmed().isEmpty())
        return false;
    // Long texts are read without m_lock; WriteNewFileCashSecond replaces the file as a whole,
    // which makes that possible.
    if (asLongString)
        return ReadFileCashSecond(identifier, md5Data, value);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The identifier is lowered to match the stored rows. No age is tested here: staleness is
    // settled by the load.
    const auto it = m_firstRow.constFind(rowKey(identifier.toLower(), md5Data));
    if (it == m_firstRow.constEnd())
        return false;
    value = m_rows[size_t(it.value())].Value;
    return true;
}

void TCashClass::appendRowLocked(TCashDataItem row)
{
    // Lookups return the first matching row in list order: a key already present keeps its row.
    const qsizetype before = m_firstRow.size();
    // operator[] inserts a missing key, and the grown size tells that it was new. Its index is the
    // row count before push_back: with three rows present, the new row gets 3. Both steps come
    // before the move, which empties row. Rows written before the load therefore win over table
    // records with the same key.
    int32_t &first = m_firstRow[rowKey(row.Identifier, row.Md5Data)];
    if (m_firstRow.size() != before)
        first = int32_t(m_rows.size());
    m_rows.push_back(std::move(row));
}

void TCashClass::WriteToCash(const QString &md5Data, const QString &identifier, const QString &value,
                             bool asLongString)
{
    if (!UseCash() || md5Data.trimmed().isEmpty() || identifier.trimmed().isEmpty())
        return;
    // WriteNewFileCashSecond takes the same lock again, which works because the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (asLongString) {
        WriteNewFileCashSecond(identifier, md5Data, value);
        return;
    }
    TCashDataItem row{identifier.toLower(), md5Data, value, FormatDate(Today())};
    if (m_table && m_table->Active()) {
        // Every field is checked before the record is appended: a value too wide for its column stays
        // in memory only, never as a half-filled record.
        const QString fields[4] = {row.Identifier, row.Md5Data, row.Value, row.DateData};
        bool fits = true;
        for (int i = 0; i < 4 && fits; ++i) {
            QByteArray stored;
            fits = qx::dbf::EncodeField(m_table->Field(i + 1), fields[i], stored) == qx::dbf::EncodeResult::Ok;
        }
        if (fits) {
            // A table error is not passed on; the row still goes into memory below and serves
            // lookups for this run.
            try {
                m_table->Append();
                for (int i = 0; i < 4; ++i)
                    m_table->SetFieldData(i + 1, fields[i]);
                m_table->Post();
            } catch (const ED &) {
            }
        }
    }
    appendRowLocked(std::move(row));
}

void TCashClass::WriteNewFileCashSecond(const QString &identifier, const QString &md5Data, const QString &value)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The text is saved before its index entry. If that fails, the method ends here, and an
    // earlier text stays paired with its earlier date.
    const QString hash = BuildHash(identifier, md5Data);
    // Whole or not at all: a reader (without the lock) sees the old text or the new one, never a part.
    if (!qx::SaveFileAtomic(m_folder + hash + QStringLiteral(".inc"), value.toUtf8() + "\r\n"))
        return;
    // Stored in its original case, because loadLongTextLocked looks the option up with case
    // counting.
    m_sIndex->WriteString(hash, QStringLiteral("Iden"), identifier);
    m_sIndex->WriteString(hash, QStringLiteral("Date"), FormatDate(Today()));
    saveIndex(*m_sIndex);
}

bool TCashClass::ReadFileCashSecond(const QString &identifier, const QString &md5Data, QString &value)
{
    value.clear();
    QFile file(m_folder + BuildHash(identifier, md5Data) + QStringLiteral(".inc"));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    // The text as written: only the line break the writer adds is taken off (a whois answer's own
    // leading and trailing blanks and line breaks belong to it).
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return false; // never written whole: a miss
    // Just one line break is removed: "a\r\n" is stored as "a\r\n\r\n" and comes back unchanged.
    // An empty value is stored as two bytes, so it reads back as a hit and not as the miss above.
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    value = QString::fromUtf8(bytes);
    return true;
}

// -------------------------------------------------------------------------------------- options

TCashOptItem *TCashClass::findOptionLocked(const QString &identifier, Qt::CaseSensitivity cs) const
{
    // The caller holds m_lock. On equal identifiers the earliest option in the list wins.
    for (const auto &opt : m_options)
        if (opt->Identifier().compare(identifier, cs) == 0)
            return opt.get();
    return nullptr;
}

// The option remains owned by the cache. The pointer survives growth of the list, which holds
// unique_ptrs, but ends when DeleteOptionUser removes that option or the cache is destroyed.
TCashOptItem *TCashClass::GetOptItemByIdentify(const QString &identifier)
{
    if (identifier.trimmed().isEmpty())
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return findOptionLocked(identifier, Qt::CaseSensitive);
}

int32_t TCashClass::GetOptionsCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return int32_t(m_options.size());
}

TCashOptItem *TCashClass::GetItemOptions(int32_t index)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The list can shrink between GetOptionsCount and this call, so an index past the end gives
    // null. Deleting an option moves those after it down by one, so an index is no lasting handle.
    if (index < 0 || size_t(index) >= m_options.size())
        return nullptr;
    return m_options[size_t(index)].get();
}

void TCashClass::LoadOptList()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const auto &opt : m_options)
        opt->Load();
    // The current flag is the default, so an index.ini without the entry changes nothing.
    m_useCash.store(m_index->ReadBool(QStringLiteral("host"), QStringLiteral("use"), m_useCash.load()));
}

void TCashClass::SaveOptList()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const auto &opt : m_options)
        opt->Save();
    m_index->WriteBool(QStringLiteral("host"), QStringLiteral("use"), m_useCash.load());
    saveIndex(*m_index);
}

void TCashClass::SetCashParamOpt(const QString &identifier, int32_t days, bool use)
{
    // Days below 1 refuse the whole call: with 0 days and use false, the use flag stays as it was
    // too.
    if (identifier.isEmpty() || days < 1)
        return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (TCashOptItem *opt = findOptionLocked(identifier, Qt::CaseSensitive)) {
        opt->SetFDaysSave(days);
        opt->SetFUse(use);
    }
}

TCashOptItem *TCashClass::addNewOption(const QString &caption, const QString &identifier, int32_t days)
{
    if (caption.trimmed().isEmpty() || identifier.trimmed().isEmpty())
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Nothing is written to index2.ini here, unlike in AddNewOptionUser, so the constructor does
    // not rebuild this option at the next start. Days below 1 are raised to 1.
    m_options.push_back(std::make_unique<TCashOptItem>(this, identifier, caption, days < 1 ? 1 : days, true, false));
    return m_options.back().get();
}

TCashOptItem *TCashClass::AddNewOptionUser(const QString &name, const QString &identifier, int32_t days)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The duplicate test and the insertion share one lock, so two threads cannot both add the same
    // identifier.
    if (identifier.trimmed().isEmpty() || findOptionLocked(identifier, Qt::CaseSensitive))
        return nullptr;
    m_options.push_back(std::make_unique<TCashOptItem>(this, identifier, name, days < 1 ? 1 : days, true, true));
    // This entry is what lets the constructor bring the option back at the next start; the days
    // are not part of it.
    m_index2->WriteString(identifier, QStringLiteral("Name"), name);
    saveIndex(*m_index2);
    return m_options.back().get();
}

bool TCashClass::DeleteOptionUser(const QString &identifier)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto it = m_options.begin(); it != m_options.end(); ++it) {
        // Only options that report UserDefined() can be removed; a match on the identifier alone
        // is passed over.
        if ((*it)->UserDefined() && (*it)->Identifier() == identifier) {
            (*it)->Delete();
            // Destroys the option, so Delete() has to come first. The iterator is invalid
            // afterwards, hence the immediate return.
            m_options.erase(it);
            return true;
        }
    }
    return false;
}

void TCashClass::DeleteOptionFromFile(const QString &identifier, bool userDefined)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const QString section = identifier.trimmed();
    // Testing for the section first avoids rewriting the file when there is nothing to remove.
    if (m_index->SectionExists(section)) {
        m_index->EraseSection(section);
        saveIndex(*m_index);
    }
    if (userDefined && m_index2->SectionExists(section)) {
        m_index2->EraseSection(section);
        saveIndex(*m_index2);
    }
}

void TCashClass::format_numberQ(int32_t groupSize, QString &out, int64_t number) const
{
    out = qx::GroupDigits(number, groupSize, m_variables->GetVarValue(QStringLiteral("longnumbersdelim")));
}

// ------------------------------------------------------------------------------------------ load

void TCashClass::DoLoadCashSource()
{
    // Held for the whole load, so lookups of short values and writes from other threads wait until
    // it has ended.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    loadTableLocked();
    // A failure among the long texts stops here and leaves the table rows already loaded in place.
    try {
        loadLongTextLocked();
    } catch (...) {
    }
}

void TCashClass::loadTableLocked()
{
    if (!m_table || !m_table->Active() || m_loadLimit < 1)
        return;
    // Taken once, so that all records are judged against the same day even if midnight passes
    // during the load.
    const QDate today = Today();
    // The records present at the open are read a block at a time and decoded here; only the records
    // the load drops go through the table object, which marks them deleted.
    const int32_t recordLength = m_table->RecordLength();
    QFile file(m_table->TableName());
    // Records start right behind the header, so the seek puts the first read at record 1.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(m_table->HeaderLength()))
        return;
    // Most records repeat the kind and the date of the record before: their texts are decoded once
    // (and shared by the rows), and their option and age looked up once.
    qx::dbf::FieldDecoder fields(m_table->Fields(), m_table->LanguageByte() == TDBF::kOemLanguage);
    const auto field = [&](QByteArrayView record, int number) -> const QString & {
        return fields.Decode(size_t(number - 1), record);
    };
    QString lastIdentifier, lowerIdentifier, lastDate;
    const TCashOptItem *opt = nullptr;
    bool haveIdentifier = false, haveDate = false, dateReadable = false, tooOld = false;
    const auto take = [&](int32_t rec, QByteArrayView record) {
        // In dBase the first byte of a record is its deletion flag, '*' for deleted.
        if (record[0] == '*')
            return;
        const QString &identifier = field(record, kFieldIdentifier);
        if (!haveIdentifier || identifier != lastIdentifier) {
            lastIdentifier = identifier;
            lowerIdentifier = identifier.toLower();
            // Case is ignored because WriteToCash stores identifiers in lower case: records of a
            // user option "MyKind" stand in the table as "mykind".
            opt = findOptionLocked(identifier, Qt::CaseInsensitive);
            haveIdentifier = true;
            haveDate = false; // the age depends on the option's keep-days
        }
        // A record whose option is gone or switched off is dropped whatever its date, even an
        // unreadable one.
        bool drop = !opt || !opt->m_use;
        const QString &dateText = field(record, kFieldDate);
        if (!drop) {
            if (!haveDate || dateText != lastDate) {
                lastDate = dateText;
                const QDate stored = ParseDate(dateText);
                dateReadable = stored.isValid();
                const int32_t age = dateReadable ? DiffDays(stored, today) : 0;
                // With 2 keep-days and today 10.05, dates from 08.05 to 10.05 stay (ages 2 to 0),
                // 07.05 is too old with 3, and 11.05 goes as well because a future date gives -1.
                tooOld = age < 0 || age > opt->m_daySave;
                haveDate = true;
            }
            if (!dateReadable)
                return; // unreadable date: neither loaded nor deleted
            drop = tooOld;
        }
        if (drop) {
            try {
                // rec counts from 1. The flag is set only after the mark succeeded, so the
                // destructor does not pack without cause.
                m_table->GoToRecord(rec);
                m_table->SetDeleteStatus(true);
                m_packFlag = true;
            } catch (const ED &) {
            }
            return;
        }
        appendRowLocked({lowerIdentifier, field(record, kFieldMd5Data), field(record, kFieldValue), dateText});
    };
    m_rows.reserve(m_rows.size() + size_t(m_loadLimit));
    m_firstRow.reserve(m_firstRow.size() + m_loadLimit);
    // Aims at 256 KB a block. The columns created above give records of 1 + 45 + 40 + 65 + 12 =
    // 163 bytes, so 262144 / 163 makes 1608 records. The lower bound of 1 keeps the loop moving
    // when a single record is longer than the block.
    const int32_t perBlock = std::max(1, (256 * 1024) / recordLength);
    QByteArray block;
    for (int32_t first = 1; first <= m_loadLimit; first += perBlock) {
        // The last block may be shorter: with 2000 records and 1608 a block, the second starts at
        // 1609 and wants 2000 - 1609 + 1 = 392.
        const int32_t wanted = std::min(perBlock, m_loadLimit - first + 1);
        block.resize(qsizetype(wanted) * recordLength);
        const qint64 got = file.read(block.data(), block.size());
        // The division leaves out a record that was only partly read, and a read error, reported
        // as -1, counts as no records.
        const int32_t whole = got > 0 ? int32_t(got / recordLength) : 0; // a cut-off table ends early
        for (int32_t i = 0; i < whole; ++i) {
            if (m_loader && m_loader->Terminated() && !m_loader->Running())
                return;
            take(first + i, QByteArrayView(block).sliced(qsizetype(i) * recordLength, recordLength));
        }
        if (whole < wanted)
            return;
    }
}

void TCashClass::loadLongTextLocked()
{
    // When sIndex.ini could not be read, the pass ends before it erases or saves anything, so the
    // file is not overwritten from an incomplete list.
    if (!m_sIndex->LoadError().isEmpty())
        return;
    const QDate today = Today();
    bool changed = false;
    for (const QString &section : m_sIndex->ReadSections()) {
        if (section.trimmed().isEmpty())
            continue;
        const TCashOptItem *opt =
            findOptionLocked(m_sIndex->ReadString(section, QStringLiteral("Iden"), QString()), Qt::CaseSensitive);
        // An entry without a matching option is kept, whereas a table record in that position is
        // dropped.
        if (!opt)
            continue;
        // A switched-off option skips the date tests, so its entries are erased at any age.
        if (opt->m_use) {
            const QString dateText = m_sIndex->ReadString(section, QStringLiteral("Date"), QString());
            if (dateText.isEmpty())
                continue;
            const QDate stored = ParseDate(dateText);
            if (!stored.isValid())
                continue; // unreadable date: left alone
            const int32_t age = DiffDays(stored, today);
            // The same window as for table records: from today back to the keep-days, both ends
            // included.
            if (age >= 0 && age <= opt->m_daySave)
                continue;
        }
        m_sIndex->EraseSection(section);
        // The file is named by the entry's hash; any other name is not one of the cache's files.
        if (qx::IsListItemId(section))
            QFile::remove(m_folder + section + QStringLiteral(".inc"));
        changed = true;
    }
    // Saved once after the pass, and not at all when no entry was erased.
    if (changed)
        saveIndex(*m_sIndex);
}
