/*
 * Wraps one SQLite connection and its prepared statements, turning SQLite's result codes into
 * SqliteError. A query prepares a statement, binds its values, steps through the rows and copies
 * them into a SqliteTable; statements run often are kept prepared in the connection and reset
 * before reuse. The transaction calls go through that same cache and keep m_inTransaction in line
 * with SQLite's own state. A statement refers to its SqliteDatabase for error reports, so the
 * database object must outlive it.
 */
#include "SqliteDatabase.h"

#include <sqlite3.h>

namespace qx {

// The text is stored as UTF-8, which Message() decodes again.
SqliteError::SqliteError(const QString &message, int code)
    : std::runtime_error(message.toStdString()), m_code(code)
{
}

// With duplicate column names the first one wins; -1 means no match.
int SqliteTable::ColumnIndex(const QByteArray &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Statement -------------------------------------------------------------------------------------------

SqliteStatement::SqliteStatement(SqliteDatabase &db, const QByteArray &sql) : m_db(db)
{
    if (!db.IsOpen())
        throw SqliteError(QStringLiteral("database is not open"), SQLITE_MISUSE);
    // Compiles the first statement of the text only; the null last argument means that the
    // position of any remaining text is not reported.
    const int rc = sqlite3_prepare_v2(db.Handle(), sql.constData(), int(sql.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // A constructor that throws gets no destructor call, so the handle is dealt with here.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        db.Fail(rc);
    }
    if (!m_stmt) // empty text or only a comment
        throw SqliteError(QStringLiteral("empty statement"), SQLITE_MISUSE);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

SqliteStatement &SqliteStatement::Bind(int index, qint64 value)
{
    // SQLite refuses a bind on a statement that was stepped and not reset, so Reset() comes before
    // new values.
    m_db.Check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

SqliteStatement &SqliteStatement::Bind(int index, double value)
{
    m_db.Check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

SqliteStatement &SqliteStatement::Bind(int index, const QByteArray &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary such as the
    // toUtf8() result in BindVariant may be passed.
    m_db.Check(sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteStatement &SqliteStatement::BindNull(int index)
{
    m_db.Check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

int SqliteStatement::ParameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

bool SqliteStatement::Step()
{
    // Stepping a finished statement again would make SQLite start it over, so an INSERT could run
    // twice; m_done blocks that until Reset().
    if (m_done)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    // Set before the error check, so a failed statement also counts as finished.
    m_done = true;
    if (rc != SQLITE_DONE) {
        // A failed statement is reset (after its message is taken), so that it does not stay in
        // progress and keep the connection's transaction from being committed.
        try {
            m_db.Fail(rc);
        } catch (...) {
            sqlite3_reset(m_stmt);
            throw;
        }
    }
    return false;
}

void SqliteStatement::Exec()
{
    while (Step()) {
    }
}

// Collects from the current position on: rows already taken by Step() are not in the table, and a
// finished statement gives the column names without rows.
SqliteTable SqliteStatement::ReadAll()
{
    SqliteTable table;
    const int n = ColumnCount();
    for (int i = 0; i < n; ++i)
        table.columns.append(QByteArray(sqlite3_column_name(m_stmt, i)));
    while (Step()) {
        QVector<QVariant> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(Column(i));
        table.rows.append(std::move(row));
    }
    return table;
}

void SqliteStatement::Reset()
{
    // The returned code only repeats the failure of the last step, which Step() has already
    // thrown.
    sqlite3_reset(m_stmt);
    m_done = false;
}

void SqliteStatement::ClearBindings()
{
    // A reset alone keeps the old values; this sets every parameter to NULL.
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::ColumnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QVariant SqliteStatement::Column(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_NULL:
        return QVariant();
    // TEXT and BLOB both arrive here and stay undecoded bytes.
    default:
        return QVariant(ColumnBytes(index));
    }
}

QByteArray SqliteStatement::ColumnBytes(int index) const
{
    // The blob call comes before the size call: it may convert the value (integer 12 becomes the
    // text "12"), and the size must be that of the converted bytes.
    const void *data = sqlite3_column_blob(m_stmt, index);
    const int size = sqlite3_column_bytes(m_stmt, index);
    // SQLite gives a null pointer for NULL and for a zero-length blob alike; both become an empty,
    // non-null array, so ColumnIsNull() is needed to tell them apart.
    return data ? QByteArray(static_cast<const char *>(data), size) : QByteArray("");
}

QByteArrayView SqliteStatement::ColumnView(int index) const
{
    const void *data = sqlite3_column_blob(m_stmt, index);
    const int size = sqlite3_column_bytes(m_stmt, index);
    return data ? QByteArrayView(static_cast<const char *>(data), size) : QByteArrayView("", 0);
}

qint64 SqliteStatement::ColumnInt64(int index) const
{
    // SQLite converts other types: NULL reads as 0, the text "12abc" as 12.
    return sqlite3_column_int64(m_stmt, index);
}

bool SqliteStatement::ColumnIsNull(int index) const
{
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

void BindVariant(SqliteStatement &st, int index, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        st.BindNull(index);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        st.Bind(index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        st.Bind(index, value.toDouble());
        break;
    case QMetaType::QByteArray:
        st.Bind(index, value.toByteArray());
        break;
    // QString and the types not listed above go through their string form.
    default:
        st.Bind(index, value.toString().toUtf8());
        break;
    }
}

// Connection ------------------------------------------------------------------------------------------

SqliteDatabase::~SqliteDatabase()
{
    Close();
}

void SqliteDatabase::Open(const QString &path, OpenMode mode, int busyTimeoutMs)
{
    // The old connection goes first, so a failed Open leaves the object closed rather than on the
    // former file.
    Close();
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case OpenMode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case OpenMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed
        // after the message is read.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw SqliteError(message + QStringLiteral(" [") + path + QStringLiteral("]"), rc);
    }
    m_db = db;
    m_path = path;
    // Keeps Code() to primary codes such as SQLITE_BUSY, without the extended variants.
    sqlite3_extended_result_codes(m_db, 0);
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
}

void SqliteDatabase::Close()
{
    if (!m_db)
        return;
    // The autocommit test also catches a transaction begun by plain SQL, which m_inTransaction
    // does not know of.
    if (m_inTransaction || !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_inTransaction = false;
    // Cached statements are finalized before the close; sqlite3_close_v2 puts off freeing a
    // connection while statements on it remain.
    m_cached.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
}

// Reads the connection's latest message, so it must run before another SQLite call replaces it.
void SqliteDatabase::Fail(int code) const
{
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("database is not open");
    throw SqliteError(message, code);
}

void SqliteDatabase::Check(int code) const
{
    if (code != SQLITE_OK)
        Fail(code);
}

void SqliteDatabase::ExecScript(const QByteArray &sql)
{
    if (!m_db)
        Fail(SQLITE_MISUSE);
    char *err = nullptr;
    // Stops at the first failing statement; earlier ones keep their effect unless the script
    // opened a transaction.
    const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString message = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        throw SqliteError(message, rc);
    }
}

SqliteTable SqliteDatabase::Query(const QByteArray &sql, const QVector<QVariant> &params)
{
    SqliteStatement st(*this, sql);
    // params[0] is bound to ?1. Missing values stay NULL, and one too many throws SQLITE_RANGE.
    for (int i = 0; i < params.size(); ++i)
        BindVariant(st, i + 1, params[i]);
    return st.ReadAll();
}

void SqliteDatabase::Exec(const QByteArray &sql, const QVector<QVariant> &params)
{
    SqliteStatement st(*this, sql);
    for (int i = 0; i < params.size(); ++i)
        BindVariant(st, i + 1, params[i]);
    st.Exec();
}

qint64 SqliteDatabase::LastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int SqliteDatabase::Changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

// Looks the statement up by its exact text. The same text gives the same object, so a second call
// ends a read still under way on it. References survive growth of the vector, because it holds
// pointers.
SqliteStatement &SqliteDatabase::Cached(const QByteArray &sql)
{
    for (auto &entry : m_cached)
        if (entry.first == sql) {
            entry.second->Reset();
            entry.second->ClearBindings();
            return *entry.second;
        }
    m_cached.emplace_back(sql, std::make_unique<SqliteStatement>(*this, sql));
    return *m_cached.back().second;
}

void SqliteDatabase::execCached(const QByteArray &sql)
{
    SqliteStatement &st = Cached(sql);
    st.Exec();
    // Leaves no finished statement waiting; after a throw this is skipped, but Step() has already
    // reset it.
    st.Reset();
}

void SqliteDatabase::BeginTransaction()
{
    execCached("BEGIN");
    // Reached only when BEGIN succeeded; a nested BEGIN throws and leaves the flag true.
    m_inTransaction = true;
}

void SqliteDatabase::Commit()
{
    try {
        execCached("COMMIT");
    } catch (...) {
        // A COMMIT refused as busy leaves the transaction open for another try, while other errors
        // may have ended it, so SQLite is asked.
        m_inTransaction = m_db && !sqlite3_get_autocommit(m_db);
        throw;
    }
    m_inTransaction = false;
}

void SqliteDatabase::Rollback()
{
    try {
        execCached("ROLLBACK");
    } catch (...) {
        m_inTransaction = m_db && !sqlite3_get_autocommit(m_db);
        throw;
    }
    m_inTransaction = false;
}

bool SqliteDatabase::TableExists(const QString &name)
{
    // Views do not count, and SQLite's built-in lower() folds ASCII letters only.
    const SqliteTable t = Query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)",
                                {QVariant(name.toUtf8())});
    return t.RowCount() > 0;
}

} // namespace qx

namespace qx {

bool SqliteDatabase::EnableWal()
{
    const SqliteTable mode = Query("PRAGMA journal_mode=WAL");
    return mode.RowCount() == 1 && mode.rows[0].value(0).toByteArray().toLower() == "wal";
}

void SqliteDatabase::SetBusyTimeout(int milliseconds)
{
    // Without a connection the value is dropped, and Open() sets its own, so call this after
    // Open().
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

} // namespace qx
