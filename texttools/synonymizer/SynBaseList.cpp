/*
 * Backs the base list window by checking base files and changing the engine's list of entries,
 * whose "name", "readonly" and "active" values hold each base's state. The engine owns that list,
 * so the functions keep nothing themselves and look the entry up again by key on each call.
 * CheckBase supplies a row's count and error, and StatesFor combines that error with the entry's
 * flags to enable the buttons. Commands that change the list end by having the engine save it,
 * after the file work is done.
 */
#include "SynBaseList.h"

#include "DictDownloadStrings.h"
#include "FillPattern_p.h"
#include "SynBase.h"
#include "Synonimizer.h"

#include "foundation/core/ValList.h"
#include "foundation/sqlite/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qx::synbaselist {

namespace {

constexpr auto fill = &qx::FillPattern;

// A missing entry, a missing key, empty text and "0" all read as false; other text, even "false",
// reads as true.
bool flag(TValList *entry, const char *key)
{
    TVal *v = entry ? entry->GetVal(QString::fromLatin1(key)) : nullptr;
    const QString t = v ? v->AsString() : QString();
    return !t.isEmpty() && t != u"0";
}

} // namespace

// Checks go from cheap to costly and stop at the first failure, so row.error names the earliest
// cause. The count stays "0" whenever an error is set.
BaseRow CheckBase(const TSynonimizer &engine, const QString &key)
{
    BaseRow row;
    row.key = key;
    const QString path = engine.BaseFilePath(key);
    if (path.isEmpty()) {
        row.error = qx::str::synbasebadfilename;
        return row;
    }
    if (!QFileInfo(path).isFile()) {
        row.error = qx::str::synbasefilenotfound;
        return row;
    }
    // Opened read-only, so checking a base cannot create or alter its file.
    qx::SqliteDatabase db;
    try {
        db.Open(path, qx::SqliteDatabase::OpenMode::ReadOnly);
    } catch (const std::exception &) {
        row.error = qx::str::synbasebadformat;
        return row;
    }
    try {
        if (!qx::synbase::IsSynonymBase(db)) {
            row.error = qx::str::synbasebadformat;
            return row;
        }
    } catch (const std::exception &) {
        row.error = qx::str::synbasebadformat; // not a database at all
        return row;
    }
    try {
        row.count = qx::synbase::Count(db).trimmed();
        if (row.count.isEmpty())
            row.count = QStringLiteral("0");
    } catch (const std::exception &) {
        row.error = qx::str::synbaseaccesserror;
    }
    return row;
}

TValList *Entry(const TSynonimizer &engine, const QString &key)
{
    TValList *list = engine.BaseList();
    TVal *v = list ? list->GetVal(key) : nullptr;
    return v ? v->AsList() : nullptr;
}

// A missing entry or name gives an empty string to ShownBaseName, which then decides what is shown
// from the key.
QString EntryName(const TSynonimizer &engine, const QString &key)
{
    TValList *entry = Entry(engine, key);
    TVal *v = entry ? entry->GetVal(QStringLiteral("name")) : nullptr;
    return TSynonimizer::ShownBaseName(key, v ? v->AsString() : QString());
}

bool EntryReadOnly(const TSynonimizer &engine, const QString &key) { return flag(Entry(engine, key), "readonly"); }
bool EntryActive(const TSynonimizer &engine, const QString &key) { return flag(Entry(engine, key), "active"); }

// A base with an error can still be renamed or removed, but not activated or edited. For a sound,
// active, writable base only rename and edit are on.
ButtonStates StatesFor(const TSynonimizer &engine, const BaseRow &row)
{
    ButtonStates s;
    if (!Entry(engine, row.key))
        return s;
    const bool readOnly = EntryReadOnly(engine, row.key), active = EntryActive(engine, row.key);
    s.remove = !readOnly && !active;
    s.rename = !readOnly;
    s.activate = !active && row.error.isEmpty();
    s.edit = row.error.isEmpty();
    return s;
}

// Unlike NewBaseFileName this keeps the typed case: "My" shows "My.db", while the file made is
// "my.db".
QString ResultFileLabel(const QString &fileField)
{
    const QString name = fileField.trimmed();
    if (name.isEmpty())
        return QStringLiteral("No file");
    return name.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".db");
}

bool NameDialogAcceptable(const QString &title, const QString &fileField)
{
    return !title.trimmed().isEmpty() && !fileField.trimmed().isEmpty();
}

bool IsBracket(QChar c) { return c == u'(' || c == u')' || c == u'[' || c == u']'; }

QString StripBrackets(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (!IsBracket(c))
            out += c;
    return out;
}

QString NewBaseFileName(const QString &fileField)
{
    // Lower-casing comes first so that the case-sensitive test below also recognises "X.DB" and
    // does not make "x.db.db".
    QString name = fileField.trimmed().toLower();
    const bool db = name.endsWith(QStringLiteral(".db"));
    if (!db)
        name += QStringLiteral(".db");
    return name;
}

// Slash, backslash and colon are outside the set, so a name that passes cannot contain a path. An
// empty name passes; CreateBase relies on BaseFilePath for the rest.
bool FileNameCharsAllowed(const QString &fileName)
{
    for (QChar c : fileName) {
        const char16_t u = c.unicode();
        const bool ok = u == u' ' || u == u'-' || u == u'.' || (u >= u'0' && u <= u'9') || u == u'=' ||
                        (u >= u'A' && u <= u'Z') || u == u'_' || (u >= u'a' && u <= u'z') ||
                        (u >= 0x0410 && u <= 0x044F);
        if (!ok)
            return false;
    }
    return true;
}

QString CreateBase(TSynonimizer &engine, const QString &title, const QString &fileField, QString &fileName)
{
    fileName = NewBaseFileName(fileField);
    const QString path = engine.BaseFilePath(fileName);
    if (!FileNameCharsAllowed(fileName) || path.isEmpty())
        return qx::str::synbaseforbiddenchars;
    // This test must precede the creation: the failure branch below removes the file at path,
    // which would otherwise destroy an existing base.
    if (QFileInfo::exists(path))
        return fill(qx::str::synbasefileexists, fileName);
    if (engine.BaseList()->GetVal(fileName))
        return fill(qx::str::synbasealreadylisted, fileName);
    QDir().mkpath(QFileInfo(path).path());
    try {
        // db is local to the try block, so it is destroyed before the handler removes the
        // half-made file.
        qx::SqliteDatabase db;
        db.Open(path, qx::SqliteDatabase::OpenMode::ReadWriteCreate);
        qx::synbase::Create(db);
    } catch (const std::exception &e) {
        QFile::remove(path);
        return fill(fill(qx::str::synbasecreatefailed, fileName), QString::fromUtf8(e.what()));
    }
    // The entry is added only once the file holds a created base, so a failure leaves the list
    // untouched.
    TValList *entry = engine.BaseList()->AddValList(fileName);
    entry->GetZVal(QStringLiteral("name"))->SetData(title.trimmed());
    entry->GetZVal(QStringLiteral("active"))->SetData(QStringLiteral("0"));
    engine.SaveDataBasesList();
    return QString();
}

void DeleteBase(TSynonimizer &engine, const QString &key)
{
    if (EntryReadOnly(engine, key) || EntryActive(engine, key))
        return;
    const QString path = engine.BaseFilePath(key);
    // An empty path means the key is no plain name in the base folder; the file is then left alone
    // and only the entry goes.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
    TValList *list = engine.BaseList();
    for (int32_t i = 0; i < list->GetCount(); ++i)
        if (list->GetVal(i)->Key == key) {
            list->DeleteVal(i);
            break;
        }
    engine.SaveDataBasesList();
}

bool RenameBase(TSynonimizer &engine, const QString &key, const QString &title)
{
    TValList *entry = Entry(engine, key);
    const QString name = title.trimmed();
    // The comparison uses the shown name, so confirming the dialog unchanged saves nothing.
    if (!entry || EntryReadOnly(engine, key) || name == EntryName(engine, key))
        return false;
    entry->GetZVal(QStringLiteral("name"))->SetData(name);
    engine.SaveDataBasesList();
    if (EntryActive(engine, key))
        (void)engine.GetFirstDataBaseToLoad();
    return true;
}

void ActivateBase(TSynonimizer &engine, const QString &key)
{
    if (!Entry(engine, key) || EntryActive(engine, key))
        return;
    engine.SetNewCurrentDataBase(key, false);
    engine.SaveDataBasesList();
}

// Each comparison is strict, so equal rows are not less than each other, as sorting needs. Counts
// compare as numbers: "1000" comes before "90" in ascending order.
bool RowLess(const TSynonimizer &engine, int column, const BaseRow &a, const BaseRow &b)
{
    switch (column) {
    case 0:
        return QString::compare(EntryName(engine, a.key), EntryName(engine, b.key), Qt::CaseInsensitive) < 0;
    case 1:
        return QString::compare(a.key, b.key, Qt::CaseInsensitive) < 0;
    default:
        // The larger count first in ascending order.
        return a.count.toLongLong() > b.count.toLongLong();
    }
}

} // namespace qx::synbaselist
