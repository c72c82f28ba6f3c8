/*
 * Holds the program's settings in memory and carries them to and from an ini file, with the search
 * path entries in a separate text file. Plain settings sit in one map keyed by folded section and
 * key; lists, variables and endpoint addresses have members of their own. LoadAll resets to the
 * schema's defaults and lets readFrom lay the file's values over them; SaveAll checks the
 * whole-number ranges, has writeTo fill the ini and then updates both files. A secret that cannot
 * be opened is kept in its protected text, so a later save can put it back. A recursive lock
 * guards the shared state, so locked methods can call one another.
 */
#include "SettingsStore.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/secrets/SecretBox.h"
#include "settings/SettingsStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qx {

namespace {

const QString kMimeSection = QStringLiteral("MimeTypesList");
const QString kProxySection = QStringLiteral("ProxyList");
const QString kEndpointSection = QStringLiteral("Endpoints");
// Joins the fields of one proxy row; readFrom and writeTo must use the same text.
const QString kProxySeparator = QStringLiteral("(:|:)");
// Stands for one white-space character in a stored variable value.
const QString kBlankMark = QStringLiteral("[sq]");

// Not owned: SetInstance only stores the pointer, and the destructor takes it back.
TSettingsStore *g_instance = nullptr;

// True when the text parses as a 32-bit whole number; the number itself is not needed.
bool isWhole(const QString &text)
{
    int32_t ignored;
    return ParseDecimalInt32(text, ignored);
}

// The current value a file text gives for a setting.
QString readValue(const SettingDef &def, const QString &stored, bool present)
{
    const QString fallback = QString::fromUtf8(def.defaultValue);
    // Only a missing key takes the default here. A key that is present but empty goes on to its
    // kind's rule, so an empty Text stays empty.
    if (!present)
        return fallback;
    switch (def.kind) {
    case SettingKind::Boolean: {
        int32_t n;
        // Normalised to exactly "1" or "0", because the Bool readers compare with "1": a stored
        // "5" becomes "1", and text that is no number gives the default.
        if (!ParseDecimalInt32(stored.trimmed(), n))
            return fallback;
        return n != 0 ? QStringLiteral("1") : QStringLiteral("0");
    }
    case SettingKind::Method:
        // The match is exact and case-sensitive, so "post" reads as "GET".
        return stored == QLatin1String("POST") ? QStringLiteral("POST") : QStringLiteral("GET");
    case SettingKind::Secret:
        return SecretBox::Unprotect(stored); // one that cannot be opened is kept by readFrom
    case SettingKind::Text:
        return stored;
    case SettingKind::Whole:
        // The stored text itself is returned, not a reformatted number. With the range 100 to
        // 600000, "50" is replaced by the default.
        return FitWhole(stored, def.range) == WholeFit::Fits ? stored : fallback;
    default:
        // Colour and Index have no range; they need only parse as whole numbers.
        return isWhole(stored) ? stored : fallback;
    }
}

// Whether a current value may be written to the file.
bool writable(const SettingDef &def, const QString &value)
{
    int32_t n;
    switch (def.kind) {
    case SettingKind::Colour:
    case SettingKind::Index:
        return ParseDecimalInt32(value, n);
    case SettingKind::Whole:
        return FitWhole(value, def.range) == WholeFit::Fits;
    // Boolean, Text, Method and Secret pass unchecked here; a secret can still stop the save
    // later, when it is protected.
    default:
        return true;
    }
}

// Lookups by name without a walk through the schema; built once.
struct SchemaIndex {
    QHash<QString, int> bySlot;    // folded "section\nkey"
    QHash<QString, int> byControl; // exact control name
    // The row number equals int(SettingId), as the enum and the table are built from the same
    // list, so a lookup by id needs no folding.
    QVector<QString> rowSlots;       // by row
};

QString foldedSlot(const QString &section, const QString &key)
{
    // Case folding makes the names case-insensitive, and the line break keeps the two parts apart:
    // "ConnectData" and "TimeOut" give "connectdata\ntimeout", while "ab"+"c" and "a"+"bc" stay
    // different.
    return (section + QLatin1Char('\n') + key).toCaseFolded();
}

const SchemaIndex &Index()
{
    // A local static is initialised once even when several threads arrive together, and it is
    // constant afterwards, so the Find methods can read it without m_lock.
    static const SchemaIndex index = [] {
        SchemaIndex built;
        const QVector<SettingDef> &schema = SettingsSchema();
        for (int i = 0; i < schema.size(); ++i) {
            const QString slot = foldedSlot(QString::fromLatin1(schema[i].section), QString::fromLatin1(schema[i].key));
            built.rowSlots.append(slot);
            built.bySlot.insert(slot, i);
            // An insert replaces an equal key: if two rows named the same control, the later one
            // would be found.
            built.byControl.insert(QString::fromLatin1(schema[i].control), i);
        }
        return built;
    }();
    return index;
}

} // namespace

// --------------------------------------------------------------------------------------- snapshot

QString TSettingsSnapshot::Value(const QString &section, const QString &key) const
{
    // Must fold exactly as foldedSlot does, since the map is a copy of the store's. No lock is
    // taken, because the snapshot has its own values; an unknown name gives an empty string.
    return m_values.value((section + QLatin1Char('\n') + key).toCaseFolded());
}

bool TSettingsSnapshot::Bool(const QString &section, const QString &key) const
{
    return Value(section, key) == QLatin1String("1");
}

int TSettingsSnapshot::Whole(const QString &section, const QString &key, int fallback) const
{
    int32_t n;
    // The fallback covers only text that does not parse; the setting's range is not checked here.
    return ParseDecimalInt32(Value(section, key), n) ? n : fallback;
}

// ------------------------------------------------------------------------------------------ store

TSettingsStore::TSettingsStore(const QString &filePath) : m_filePath(filePath)
{
    // Gives a new store the schema's defaults without touching the file; LoadAll has to be called
    // to read it.
    resetToDefaults();
}

TSettingsStore::~TSettingsStore()
{
    // Only the registered store clears the pointer, so destroying another store leaves the
    // registered one in place.
    if (g_instance == this)
        g_instance = nullptr;
}

TSettingsStore *TSettingsStore::Instance()
{
    return g_instance;
}

// The caller keeps ownership. No lock guards the pointer, so set it before other threads call
// Instance.
void TSettingsStore::SetInstance(TSettingsStore *store)
{
    g_instance = store;
}

// The suffix is appended to "AppVariablesList" on both load and save. Set it before LoadAll, or
// the variables are read from another language's section.
void TSettingsStore::SetLanguageSuffix(const QString &suffix)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_langSuffix = suffix;
}

QString TSettingsStore::slot(const QString &section, const QString &key)
{
    return foldedSlot(section, key);
}

// The result points into the static schema table, so it stays valid and must not be deleted;
// nullptr means the schema has no such setting.
const SettingDef *TSettingsStore::Find(const QString &section, const QString &key)
{
    const auto it = Index().bySlot.constFind(foldedSlot(section, key));
    return it == Index().bySlot.constEnd() ? nullptr : &SettingsSchema()[it.value()];
}

// Control names are matched with their exact case, unlike the section and key names in Find.
const SettingDef *TSettingsStore::FindControl(const QString &control)
{
    const auto it = Index().byControl.constFind(control);
    return it == Index().byControl.constEnd() ? nullptr : &SettingsSchema()[it.value()];
}

QString TSettingsStore::Value(SettingId id) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_values.value(Index().rowSlots[int(id)]);
}

// Takes the text unchecked. An out-of-range Whole is refused by SaveAll, and a Colour or Index
// that is no number is skipped by writeTo.
void TSettingsStore::SetValue(SettingId id, const QString &value)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_values.insert(Index().rowSlots[int(id)], value);
}

bool TSettingsStore::Bool(SettingId id) const
{
    return Value(id) == QLatin1String("1");
}

void TSettingsStore::SetBool(SettingId id, bool value)
{
    SetValue(id, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int TSettingsStore::Whole(SettingId id, int fallback) const
{
    int32_t n;
    return ParseDecimalInt32(Value(id), n) ? n : fallback;
}

// Leaves m_variables, m_endpointDefaults and m_langSuffix alone: they are supplied by callers, and
// readFrom needs the variable names to know which keys to look up. Apart from the constructor, the
// caller must hold m_lock.
void TSettingsStore::resetToDefaults()
{
    m_values.clear();
    for (int i = 0; i < SettingsSchema().size(); ++i)
        m_values.insert(Index().rowSlots[i], QString::fromUtf8(SettingsSchema()[i].defaultValue));
    m_keptSecrets.clear();
    m_secretProblems.clear();
    m_mimeTypes.clear();
    m_proxies.clear();
    m_uses.clear();
    m_endpoints.clear();
}

// For callers that already hold m_lock, such as writeTo during a save.
QString TSettingsStore::valueLocked(const QString &section, const QString &key) const
{
    return m_values.value(slot(section, key));
}

QString TSettingsStore::Value(const QString &section, const QString &key) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return valueLocked(section, key);
}

// A name outside the schema is accepted and can be read back until the next load, but writeTo
// walks the schema only, so it does not reach the file.
void TSettingsStore::SetValue(const QString &section, const QString &key, const QString &value)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_values.insert(slot(section, key), value);
}

bool TSettingsStore::Bool(const QString &section, const QString &key) const
{
    return Value(section, key) == QLatin1String("1");
}

void TSettingsStore::SetBool(const QString &section, const QString &key, bool value)
{
    SetValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int TSettingsStore::Whole(const QString &section, const QString &key, int fallback) const
{
    int32_t n;
    return ParseDecimalInt32(Value(section, key), n) ? n : fallback;
}

// An unknown control gives an empty string, which looks the same as an empty setting.
QString TSettingsStore::ValueOf(const QString &control) const
{
    const SettingDef *def = FindControl(control);
    return def ? Value(QString::fromLatin1(def->section), QString::fromLatin1(def->key)) : QString();
}

// An unknown control is ignored without a sign to the caller.
void TSettingsStore::SetValueOf(const QString &control, const QString &value)
{
    if (const SettingDef *def = FindControl(control))
        SetValue(QString::fromLatin1(def->section), QString::fromLatin1(def->key), value);
}

bool TSettingsStore::BoolOf(const QString &control) const
{
    return ValueOf(control) == QLatin1String("1");
}

// Hands out a copy that the caller can walk without the lock; changes to it count only after
// SetMimeTypes and reach the file at SaveAll.
QVector<TMimeTypeEntry> TSettingsStore::MimeTypes() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_mimeTypes;
}

void TSettingsStore::SetMimeTypes(const QVector<TMimeTypeEntry> &list)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_mimeTypes = list;
}

QVector<TProxyRow> TSettingsStore::ProxyList() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_proxies;
}

// Replaces the whole list. A row whose password could not be opened must come back with its
// keptPassword, or the save has no protected text to keep.
void TSettingsStore::SetProxyList(const QVector<TProxyRow> &list)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_proxies = list;
}

QStringList TSettingsStore::UsesList() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_uses;
}

// Entries are saved one to a line, so an entry must not contain a line break; blank ones are
// dropped at the next load.
void TSettingsStore::SetUsesList(const QStringList &list)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_uses = list;
}

QVector<TProgramVariable> TSettingsStore::Variables() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_variables;
}

// This list decides which variables are loaded and saved, so it has to be filled before LoadAll
// for the stored values to be picked up.
void TSettingsStore::SetVariables(const QVector<TProgramVariable> &list)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_variables = list;
}

QStringList TSettingsStore::EndpointNames() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    QStringList names;
    for (const auto &entry : m_endpointDefaults)
        names << entry.first;
    return names;
}

// A known name gets its default updated instead of a second entry; an address set through
// SetEndpoint or read from the file still wins over it.
void TSettingsStore::RegisterEndpoint(const QString &name, const QString &defaultAddress)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto &entry : m_endpointDefaults)
        if (entry.first == name) {
            // Workers register the same default at every fetch: the stored string changes only when the
            // default does.
            if (entry.second != defaultAddress)
                entry.second = defaultAddress;
            return;
        }
    m_endpointDefaults.append({name, defaultAddress});
}

// A stored address comes first, then the registered default, and an unknown name gives an empty
// string. Names are compared with their exact case.
QString TSettingsStore::Endpoint(const QString &name) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto it = m_endpoints.constFind(name);
    if (it != m_endpoints.constEnd())
        return it.value();
    for (const auto &entry : m_endpointDefaults)
        if (entry.first == name)
            return entry.second;
    return {};
}

void TSettingsStore::SetEndpoint(const QString &name, const QString &address)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_endpoints.insert(name, address);
}

// Lies beside the ini: for "/data/dataparam.ini" the list is
// "/data/projects/redactor/uses_list.inc".
QString TSettingsStore::UsesListPath() const
{
    return QFileInfo(m_filePath).absolutePath() + QStringLiteral("/projects/redactor/uses_list.inc");
}

// ------------------------------------------------------------------------------------- load/save

void TSettingsStore::readFrom(const TMemIniFile &ini)
{
    // Expects resetToDefaults just before it and m_lock held: m_keptSecrets and m_secretProblems
    // are only added to here, so old entries would linger.
    for (const SettingDef &def : SettingsSchema()) {
        const QString section = QString::fromLatin1(def.section);
        const QString key = QString::fromLatin1(def.key);
        // Asked separately because ReadString with an empty default cannot tell a missing key from
        // an empty one.
        const bool present = ini.ValueExists(section, key);
        const QString stored = ini.ReadString(section, key, QString());
        m_values.insert(slot(section, key), readValue(def, stored, present));
        bool opened = true;
        QString why;
        // The comma runs Unprotect first, so `opened` already holds its answer when it is tested.
        // The protected text and the reason are stored for writeTo and SecretProblem.
        if (present && def.kind == SettingKind::Secret && (SecretBox::Unprotect(stored, &opened, &why), !opened)) {
            m_keptSecrets.insert(slot(section, key), stored);
            m_secretProblems.insert(slot(section, key), why);
        }
    }

    m_mimeTypes.clear();
    for (const QString &key : ini.ReadSection(kMimeSection)) {
        const QString value = ini.ReadString(kMimeSection, key, QString());
        if (value.trimmed().isEmpty())
            continue;
        TMimeTypeEntry entry;
        // Only the first colon splits the mark from the type: "1:Text/HTML" becomes a checked
        // "text/html". Without a colon the whole value is the type and the mark keeps its initial
        // state.
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            entry.type = value.trimmed().toLower();
        } else {
            int32_t mark = 0;
            // Any number but 0 ticks the entry; a mark that does not parse leaves it unticked.
            entry.checked = ParseDecimalInt32(value.left(colon), mark) && mark != 0;
            entry.type = value.mid(colon + 1).trimmed().toLower();
        }
        m_mimeTypes.append(entry);
    }

    m_proxies.clear();
    for (const QString &key : ini.ReadSection(kProxySection)) {
        const QString value = ini.ReadString(kProxySection, key, QString());
        if (key.isEmpty() || value.isEmpty())
            continue;
        const QStringList f = value.split(kProxySeparator);
        TProxyRow row;
        // value(i) gives an empty string past the end, so short rows still load: "host(:|:)8080"
        // has port 8080, no user and type 0.
        row.host = f.value(0);
        if (row.host.trimmed().isEmpty())
            continue;
        row.port = f.value(1);
        row.user = f.value(2);
        bool opened = true;
        // Both outcomes are kept in the row: an opened password clears the problem text, an
        // unopened one leaves its protected form in keptPassword.
        row.password = SecretBox::Unprotect(f.value(3), &opened, &row.passwordProblem);
        if (opened)
            row.passwordProblem.clear();
        else
            row.keptPassword = f.value(3);
        int32_t type = 0;
        row.type = ParseDecimalInt32(f.value(4), type) ? type : 0;
        m_proxies.append(row);
    }

    const QString varSection = QStringLiteral("AppVariablesList") + m_langSuffix;
    // Only variables already in the list are looked up, and a missing key leaves the current value
    // or description as it was.
    for (TProgramVariable &var : m_variables) {
        const QString valKey = var.name + QStringLiteral("_val");
        const QString desKey = var.name + QStringLiteral("_des");
        if (ini.ValueExists(varSection, valKey))
            var.value = ini.ReadString(varSection, valKey, var.value).replace(kBlankMark, QStringLiteral(" "));
        if (ini.ValueExists(varSection, desKey))
            var.description = ini.ReadString(varSection, desKey, var.description);
    }

    m_endpoints.clear();
    // Names need not be registered yet, so RegisterEndpoint may be called after the load and the
    // stored address still applies.
    for (const QString &key : ini.ReadSection(kEndpointSection))
        m_endpoints.insert(key, ini.ReadString(kEndpointSection, key, QString()));
}

// The caller holds m_lock. On false, `ini` may be partly filled and must not be written out;
// SaveAll returns before UpdateFile.
bool TSettingsStore::writeTo(TMemIniFile &ini, QString *error) const
{
    // A secret that could not be opened and was not given a new value keeps its protected text; a new
    // value that cannot be protected stops the save.
    auto protect = [error](const QString &plain, const QString &kept, const QString &what, QString &out) {
        if (plain.isEmpty() && !kept.isEmpty()) {
            out = kept;
            return true;
        }
        bool ok = true;
        QString why;
        out = SecretBox::Protect(plain, &ok, &why);
        if (!ok && error)
            *error = QStringLiteral("The secret %1 could not be protected: the key file %2 cannot be read or made.")
                         .arg(what, SecretBox::KeyFilePath()) +
                     (why.isEmpty() ? QString() : QStringLiteral(" ") + why);
        return ok;
    };
    // Keys that fail their whole-number test keep what the file had (SaveAll refuses a whole-number
    // setting outside its range first).
    for (const SettingDef &def : SettingsSchema()) {
        const QString section = QString::fromLatin1(def.section);
        const QString key = QString::fromLatin1(def.key);
        const QString value = valueLocked(section, key);
        if (!writable(def, value))
            continue;
        QString text = value;
        // Other kinds skip protect and are written as they are; the "section/key" text only names
        // the secret in the error message.
        if (def.kind == SettingKind::Secret
            && !protect(value, m_keptSecrets.value(slot(section, key)), section + QLatin1Char('/') + key, text))
            return false;
        ini.WriteString(section, key, text);
    }
    // Comes after the schema loop, so a schema setting placed in this section would be erased
    // again.
    ini.EraseSection(QStringLiteral("SiteMapService"));

    // Erased first because the keys are row numbers: when three entries shrink to two, the old key
    // "2" would otherwise be read back.
    ini.EraseSection(kMimeSection);
    for (int i = 0; i < m_mimeTypes.size(); ++i)
        ini.WriteString(kMimeSection, QString::number(i),
                        (m_mimeTypes[i].checked ? QStringLiteral("1:") : QStringLiteral("0:"))
                            + m_mimeTypes[i].type);

    ini.EraseSection(kProxySection);
    // Counts written rows only, so a row with a blank host leaves no gap in the keys.
    int n = 0;
    for (const TProxyRow &row : m_proxies) {
        if (row.host.trimmed().isEmpty())
            continue;
        QString password;
        if (!protect(row.password, row.keptPassword,
                     QStringLiteral("of the proxy ") + row.host, password))
            return false;
        // The order is the file format: readFrom picks the fields by position, 0 to 4.
        const QStringList fields = {row.host, row.port, row.user, password, QString::number(row.type)};
        ini.WriteString(kProxySection, QString::number(n++), fields.join(kProxySeparator));
    }

    static const QRegularExpression whiteSpace(QStringLiteral("\\s"));
    const QString varSection = QStringLiteral("AppVariablesList") + m_langSuffix;
    // The section is not erased, so variables missing from the list keep what the file had.
    for (const TProgramVariable &var : m_variables) {
        QString value = var.value;
        // Each white-space character becomes one mark, and each mark is read back as a space: a
        // tab in "a\tb" is stored as "a[sq]b" and returns as "a b".
        value.replace(whiteSpace, kBlankMark);
        ini.WriteString(varSection, var.name + QStringLiteral("_val"), value);
        ini.WriteString(varSection, var.name + QStringLiteral("_des"), var.description);
    }

    ini.EraseSection(kEndpointSection);
    // The section is rebuilt from registered names, so an endpoint must be registered before a
    // save for its stored address to be kept.
    for (const auto &entry : m_endpointDefaults) {
        const auto it = m_endpoints.constFind(entry.first);
        // An address equal to the default is left out, so a later change of the default takes
        // effect for it.
        if (it != m_endpoints.constEnd() && it.value() != entry.second)
            ini.WriteString(kEndpointSection, entry.first, it.value());
    }
    return true;
}

void TSettingsStore::LoadAll()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    TMemIniFile ini(m_filePath);

    // One-time clean-up of what older versions left behind; the only write a load makes (none while
    // the data folder takes no writes).
    if (!ini.SectionExists(QStringLiteral("DeleteOld")) && DataRootWriteError() == 0) {
        const QString oldSitemap = QFileInfo(m_filePath).absolutePath() + QStringLiteral("/sitemap.ini");
        if (QFile::exists(oldSitemap))
            QFile::remove(oldSitemap);
        ini.EraseSection(QStringLiteral("FullComplexAnalizParamsSite"));
        ini.EraseSection(QStringLiteral("DefProxyData"));
        // The marker makes SectionExists true at the next load, which then skips this block.
        ini.WriteString(QStringLiteral("DeleteOld"), QStringLiteral("s"), QStringLiteral("1"));
        // A new file is its owner's alone (it will hold protected secrets).
        if (!QFile::exists(m_filePath))
            (void)SaveFileAtomic(m_filePath, QByteArray(), nullptr, FileAccess::OwnerOnly);
        // Not written: the clean-up runs again at the next start.
        (void)ini.UpdateFile();
    }

    // Drops unsaved changes, and must come before readFrom, which relies on empty secret maps.
    resetToDefaults();
    readFrom(ini);

    QString uses;
    // If the list cannot be read, m_uses stays empty from the reset and the load goes on.
    if (ReadTextFile(UsesListPath(), uses)) {
        for (const QString &line : uses.split(QLatin1Char('\n'))) {
            // Removes the carriage return of Windows line ends; other spaces in the entry are
            // kept.
            const QString entry = QString(line).remove(QLatin1Char('\r'));
            if (!entry.trimmed().isEmpty())
                m_uses.append(entry);
        }
    }
}

TSettingsStore::SaveResult TSettingsStore::SaveAll(QString *error, SettingId *refused)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A whole number its readers cannot use is refused before anything is written.
    const QVector<SettingDef> &schema = SettingsSchema();
    for (int i = 0; i < schema.size(); ++i) {
        const SettingDef &def = schema[i];
        if (def.kind != SettingKind::Whole)
            continue;
        const QString value = m_values.value(Index().rowSlots[i]);
        if (FitWhole(value, def.range) == WholeFit::Fits)
            continue;
        // The row number is the setting's id, which lets the caller find the field to correct.
        if (refused)
            *refused = SettingId(i);
        if (error)
            *error = WholeFieldMessage(QString::fromUtf8(def.caption), value, def.range);
        return SaveResult::ValueRefused;
    }

    // The file is read again so that sections and keys the store does not handle survive the save.
    TMemIniFile ini(m_filePath);
    // A file that failed to load must not be written over: the result would lack whatever could
    // not be read.
    if (!ini.LoadError().isEmpty()) {
        if (error)
            *error = ini.LoadError();
        return SaveResult::WriteFailed;
    }
    if (!writeTo(ini, error))
        return SaveResult::WriteFailed;
    // A new file is its owner's alone (it holds protected secrets); the save keeps the rights it finds.
    if (!QFile::exists(m_filePath))
        (void)SaveFileAtomic(m_filePath, QByteArray(), nullptr, FileAccess::OwnerOnly);
    if (!ini.UpdateFile(error))
        return SaveResult::WriteFailed;
    QString usesText;
    for (const QString &entry : m_uses)
        usesText += entry + QLatin1Char('\n');
    // Written last: if this fails, the ini has already been saved although the result is
    // WriteFailed.
    if (!SaveTextAtomic(UsesListPath(), usesText, error))
        return SaveResult::WriteFailed;
    return SaveResult::Saved;
}

// ------------------------------------------------------------------------------------- accessors

QStringList TSettingsStore::GetMimeTypesList() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    QStringList out;
    for (const TMimeTypeEntry &entry : m_mimeTypes)
        if (entry.checked && !entry.type.trimmed().isEmpty())
            out.append(entry.type.trimmed());
    return out;
}

QString TSettingsStore::GetCurrectPath(const QString &entry, const QString &programFolder)
{
    // An empty result means the entry cannot be used; GetUsesPaths drops it.
    if (entry.isEmpty() || programFolder.isEmpty() || !QFileInfo(programFolder).isDir())
        return {};
    QString folder = programFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Entries of Windows data folders use "\" as separator.
    QString path = QString(entry).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // With program folder "/app", the entry "$AppScriptsPath$\lib" becomes
    // "/app/projects/redactor/units/lib/". An entry without the marker is not joined to the
    // folder.
    path.replace(QStringLiteral("$AppScriptsPath$"), folder + QStringLiteral("projects/redactor/units"));
    return path;
}

QStringList TSettingsStore::GetUsesPaths(const QString &programFolder) const
{
    QStringList out;
    // UsesList returns a copy, so m_lock is not held while the folder is checked on disk.
    for (const QString &entry : UsesList()) {
        const QString path = GetCurrectPath(entry, programFolder);
        if (!path.isEmpty())
            out.append(path);
    }
    return out;
}

void TSettingsStore::GetYandexApiKeyInfo(TxmlApiPackeg &out) const
{
    // Held over all the reads so that login, key and flags come from the same state.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    out.name = QStringLiteral("Yandex");
    out.login = Value(SettingId::XMLAPIEnginesD_yandex_login).trimmed();
    out.key = Value(SettingId::XMLAPIEnginesD_yandex_key).trimmed();
    // The switch alone is not enough: a blank login or key turns the use off.
    out.use = Bool(SettingId::XMLAPIEnginesD_yandex_usexmlapi) && !out.login.isEmpty() && !out.key.isEmpty();
    out.abortOnError = Bool(SettingId::XMLAPIEnginesD_yandex_abortonerror);
    out.keyProblem.clear();
    // A reason is looked up only when the empty key is what blocks the use; it stays empty if the
    // key was simply not entered.
    if (Bool(SettingId::XMLAPIEnginesD_yandex_usexmlapi) && !out.login.isEmpty() && out.key.isEmpty())
        out.keyProblem = SecretProblem(SettingId::XMLAPIEnginesD_yandex_key);
}

QString TSettingsStore::secretProblemAt(const QString &slot) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A problem counts only while the value is empty and protected text is kept, so entering a new
    // secret ends it without clearing the maps.
    if (!m_values.value(slot).isEmpty() || !m_keptSecrets.contains(slot))
        return QString();
    const QString why = m_secretProblems.value(slot);
    return why.isEmpty() ? QStringLiteral("the stored value cannot be read") : why;
}

QString TSettingsStore::SecretProblem(SettingId id) const
{
    return secretProblemAt(Index().rowSlots[int(id)]);
}

QString TSettingsStore::SecretProblemOf(const QString &control) const
{
    const SettingDef *def = FindControl(control);
    return def ? secretProblemAt(slot(QString::fromLatin1(def->section), QString::fromLatin1(def->key))) : QString();
}

QVector<TProxyMenuEntry> TSettingsStore::ProxyMenuData(const QString &currentHost) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    static const char *const typeNames[] = {"HTTP", "SOCKS4", "SOCKS5"};
    // Locks m_lock a second time, which works because the mutex is recursive.
    const QVector<TProxyRow> rows = ProxyList();
    QVector<TProxyMenuEntry> out;
    TProxyMenuEntry separator;
    separator.separator = true;
    TProxyMenuEntry add;
    add.name = QStringLiteral("psh");
    add.caption = str::opt_addproxymenu;

    int n = 0;
    for (const TProxyRow &row : rows) {
        if (row.host.trimmed().isEmpty())
            continue;
        TProxyMenuEntry entry;
        // Numbered over rows with a host, so with blank rows in the list "pr1" need not be row 1
        // of ProxyList.
        entry.name = QStringLiteral("pr") + QString::number(n++);
        // The stored type is the index into typeNames; a value outside 0 to 2 is shown as HTTP.
        const char *typeName = row.type >= 0 && row.type <= 2 ? typeNames[row.type] : typeNames[0];
        entry.caption = row.host + QStringLiteral(" [") + QLatin1String(typeName) + QLatin1Char(']');
        // Picked, it would be copied without its password.
        if (row.password.isEmpty() && !row.keptPassword.isEmpty()) {
            entry.enabled = false;
            entry.caption += QStringLiteral(" - ") + str::opt_proxypassunreadable.Text();
        }
        // Compared by host alone, so rows that share a host are ticked together.
        entry.checked = row.host == currentHost;
        entry.hasUser = !row.user.isEmpty();
        // Same field order as in the file but another separator, and the password is in its opened
        // form.
        entry.data = QStringList{row.host, row.port, row.user, row.password, QString::number(row.type)}.join(
            QStringLiteral("<:>"));
        out.append(entry);
    }
    // Tested before the separator and the add entry go in, while `out` still holds proxies only.
    if (out.isEmpty()) {
        TProxyMenuEntry none;
        none.name = QStringLiteral("no_p");
        none.caption = str::opt_noproxies;
        none.enabled = false;
        out.append(none);
    }
    out.append(separator);
    out.append(add);
    return out;
}

// Copies the plain values only, not the lists, variables or endpoints; later changes to the store
// do not show in it.
TSettingsSnapshot TSettingsStore::Snapshot() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    TSettingsSnapshot snap;
    snap.m_values = m_values;
    return snap;
}

} // namespace qx
