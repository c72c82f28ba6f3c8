#pragma once
// The program's SQLite wrapper: one connection (SqliteDatabase) and its prepared statements
// (SqliteStatement). Values always reach SQLite as bound parameters (?1, ?2 ...), never spliced into
// the statement text. Errors throw SqliteError carrying SQLite's own message.
//
// A connection belongs to one thread at a time. Text columns are bytes as stored: the program's
// synonym bases hold Windows-1251 text, so callers bind and read QByteArray and decode themselves.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qx {

class SqliteError : public std::runtime_error {
public:
    SqliteError(const QString &message, int code);
    QString Message() const { return QString::fromUtf8(what()); }
    int Code() const { return m_code; }

private:
    int m_code;
};

// A whole result read into memory: column names and rows of values (NULL is an invalid QVariant,
// integers qint64, floats double, text and blobs QByteArray).
struct SqliteTable {
    QVector<QByteArray> columns;
    QVector<QVector<QVariant>> rows;
    int RowCount() const { return int(rows.size()); }
    int ColumnIndex(const QByteArray &name) const;
};

class SqliteDatabase;

class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase &db, const QByteArray &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Parameters are numbered from 1.
    SqliteStatement &Bind(int index, qint64 value);
    SqliteStatement &Bind(int index, int value) { return Bind(index, qint64(value)); }
    SqliteStatement &Bind(int index, double value);
    SqliteStatement &Bind(int index, const QByteArray &text); // bound as TEXT, bytes as given
    SqliteStatement &BindNull(int index);
    int ParameterCount() const;

    // One step: true while a row is ready.
    bool Step();
    // Runs the statement to its end (for statements without rows).
    void Exec();
    // Steps to the end and gives every row.
    SqliteTable ReadAll();
    void Reset(); // keeps the bindings
    void ClearBindings();

    int ColumnCount() const;
    QVariant Column(int index) const;
    QByteArray ColumnBytes(int index) const;
    // The column's bytes without a copy: valid until the next Step, Reset or column call of another type.
    QByteArrayView ColumnView(int index) const;
    qint64 ColumnInt64(int index) const;
    bool ColumnIsNull(int index) const;

private:
    SqliteDatabase &m_db;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_done = false;
};

class SqliteDatabase {
public:
    enum class OpenMode { ReadOnly, ReadWrite, ReadWriteCreate };

    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Opens the file by its UTF-8 path; only ReadWriteCreate may create a missing file.
    void Open(const QString &path, OpenMode mode, int busyTimeoutMs = 5000);
    // Rolls back an open transaction, then closes. Never throws.
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    const QString &Path() const { return m_path; }

    // Runs statements that take no values (schema, pragmas); several may be given.
    void ExecScript(const QByteArray &sql);
    // One statement with bound values, read whole.
    SqliteTable Query(const QByteArray &sql, const QVector<QVariant> &params = {});
    void Exec(const QByteArray &sql, const QVector<QVariant> &params = {});

    qint64 LastInsertRowId() const;
    int Changes() const;

    void BeginTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }

    // A statement kept prepared for this connection (made on first use, reset and ready for new
    // bindings); for statements run very often. Freed when the connection closes.
    SqliteStatement &Cached(const QByteArray &sql);

    // Whether a table of that name exists (compared in lower case).
    bool TableExists(const QString &name);

    // Write-ahead logging: readers and one writer at once, commits without rewriting the file. True
    // when the connection runs in WAL mode afterwards (a read-only or in-memory file may refuse).
    [[nodiscard]] bool EnableWal();
    // How long a statement waits for another connection's lock before it fails with SQLITE_BUSY.
    void SetBusyTimeout(int milliseconds);

    sqlite3 *Handle() const { return m_db; }
    // Throws SqliteError with the connection's last message.
    [[noreturn]] void Fail(int code) const;
    void Check(int code) const;

private:
    void execCached(const QByteArray &sql);

    sqlite3 *m_db = nullptr;
    QString m_path;
    std::vector<std::pair<QByteArray, std::unique_ptr<SqliteStatement>>> m_cached;
    bool m_inTransaction = false;
};

// Binds a QVariant by its type: integers, floats, QByteArray as TEXT bytes, QString as UTF-8 TEXT,
// an invalid variant as NULL.
void BindVariant(SqliteStatement &st, int index, const QVariant &value);

} // namespace qx
