/*
 * Exercises the SQLite wrapper on real database files, each test in a temporary folder of its own,
 * so no state passes from one test to another. Data goes in through scripts, bound values and
 * cached statements, and is read back through the wrapper or by the sqlite3 command-line program.
 * That program opens the file as a separate process, so it sees only what was really committed.
 * Where it is used, the test or that one check is left out under the thread sanitizer.
 */
#include "foundation/sqlite/SqliteDatabase.h"
#include "foundation/testsupport/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qx::SqliteDatabase;
using qx::SqliteError;
using qx::SqliteStatement;
using Mode = qx::SqliteDatabase::OpenMode;

namespace {

// Standard error and the exit code are not looked at, so a failing SQL text shows up only as
// missing output. A program that cannot be started also gives "<timeout>", because waitForFinished
// returns false for it too.
QString sqliteCli(const QString &db, const QString &sql)
{
    QProcess p;
    p.start("sqlite3", {db, sql});
    if (!p.waitForFinished(60000))
        return "<timeout>";
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(SqliteDatabase, OpenWithoutCreateFailsAndMakesNoFile)
{
    // Declared before the database, so it is destroyed after it and the folder is removed last.
    QTemporaryDir dir;
    const QString path = dir.filePath("нет/missing.db");
    const QString flat = dir.filePath("missing.db");
    SqliteDatabase db;
    // The same object is used for both modes, so a failed open must leave it closed and ready for
    // another Open.
    for (Mode m : {Mode::ReadWrite, Mode::ReadOnly}) {
        EXPECT_THROW(db.Open(flat, m), SqliteError);
        EXPECT_FALSE(db.IsOpen());
        EXPECT_FALSE(QFile::exists(flat));
    }
    try {
        // Even the creating mode makes only the file, not the folder above it.
        db.Open(path, Mode::ReadWriteCreate);
        FAIL() << "opened a file in a missing folder";
    } catch (const SqliteError &e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
}

TEST(SqliteDatabase, BoundValuesKeepBytesAndNeverRunAsSql)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir dir;
    const QString path = dir.filePath("база.db"); // a non-ASCII path opens by its UTF-8 form
    SqliteDatabase db;
    db.Open(path, Mode::ReadWriteCreate);
    db.ExecScript("CREATE TABLE t (id INTEGER PRIMARY KEY, w TEXT, n INTEGER)");
    // SQLite compares table names without regard to ASCII case, so "T" must find t.
    EXPECT_TRUE(db.TableExists("T"));
    EXPECT_FALSE(db.TableExists("t2"));

    const QByteArray cp1251("\xea\xee\xf8\xea\xe0", 5); // "кошка" in Windows-1251
    const QByteArray hostile("x'); DROP TABLE t; --\"");
    // These five bytes are not valid UTF-8: decoding them into a QString on the way would replace
    // them, and the comparisons below would fail.
    db.Exec("INSERT INTO t (w, n) VALUES (?1, ?2)", {cp1251, 7});
    EXPECT_EQ(db.LastInsertRowId(), 1);
    // An invalid QVariant is stored as NULL and comes back as an invalid one.
    db.Exec("INSERT INTO t (w, n) VALUES (?1, ?2)", {hostile, QVariant()});
    EXPECT_EQ(db.LastInsertRowId(), 2);

    // The values are bound in the reverse order of their insertion; ORDER BY id alone makes cp1251
    // row 0 and hostile row 1.
    const qx::SqliteTable t = db.Query("SELECT id, w, n FROM t WHERE w IN (?1, ?2) ORDER BY id", {hostile, cp1251});
    ASSERT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.ColumnIndex("W"), 1);
    EXPECT_EQ(t.rows[0][1].toByteArray(), cp1251);
    EXPECT_EQ(t.rows[0][2].toLongLong(), 7);
    EXPECT_EQ(t.rows[1][1].toByteArray(), hostile);
    EXPECT_FALSE(t.rows[1][2].isValid());
    db.Close();

    // Checks the stored bytes themselves, so two conversions that cancel each other out in the
    // wrapper cannot hide a change.
    EXPECT_EQ(sqliteCli(path, "SELECT hex(w) FROM t WHERE id = 1"), "EAEEF8EAE0");
    EXPECT_EQ(sqliteCli(path, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqliteCli(path, "SELECT count(*) FROM t"), "2");
}

TEST(SqliteDatabase, TransactionsAndRollbackOnClose)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir dir;
    const QString path = dir.filePath("t.db");
    SqliteDatabase db;
    db.Open(path, Mode::ReadWriteCreate);
    db.ExecScript("CREATE TABLE t (v INTEGER)");

    db.BeginTransaction();
    EXPECT_TRUE(db.InTransaction());
    db.Exec("INSERT INTO t VALUES (?1)", {1});
    db.Commit();
    EXPECT_FALSE(db.InTransaction());

    db.BeginTransaction();
    db.Exec("INSERT INTO t VALUES (?1)", {2});
    db.Rollback();

    db.BeginTransaction();
    db.Exec("INSERT INTO t VALUES (?1)", {3});
    db.Close(); // an open transaction is rolled back
    EXPECT_FALSE(db.InTransaction());
    // Of the three inserts only the first was committed: 2 was rolled back and 3 was still open at
    // Close, so the list is "1" and not "1,2,3".
    EXPECT_EQ(sqliteCli(path, "SELECT group_concat(v) FROM t"), "1");

    db.Open(path, Mode::ReadWrite);
    EXPECT_EQ(db.Query("SELECT count(*) FROM t").rows[0][0].toLongLong(), 1);
}

TEST(SqliteDatabase, ErrorsCarrySqliteMessage)
{
    QTemporaryDir dir;
    SqliteDatabase db;
    EXPECT_THROW(db.Query("SELECT 1"), SqliteError); // not open
    db.Open(dir.filePath("e.db"), Mode::ReadWriteCreate);
    try {
        db.Query("SELECT fdata FROM wlist");
        FAIL();
    } catch (const SqliteError &e) {
        EXPECT_TRUE(e.Message().contains("no such table: wlist")) << e.what();
    }
    EXPECT_THROW(db.Commit(), SqliteError); // no transaction
    EXPECT_FALSE(db.InTransaction());

    // A step that fails mid-way (a read-only connection writing).
    db.ExecScript("CREATE TABLE t (v)");
    // The mode is chosen at Open, so the table is made by a writable connection before the file is
    // opened again read-only.
    db.Close();
    db.Open(dir.filePath("e.db"), Mode::ReadOnly);
    try {
        db.Exec("INSERT INTO t VALUES (?1)", {1});
        FAIL();
    } catch (const SqliteError &e) {
        EXPECT_TRUE(e.Message().contains("readonly")) << e.what();
    }
}

TEST(SqliteDatabase, AFailedKeptStatementLetsTheTransactionCommit)
{
    QTemporaryDir dir;
    SqliteDatabase db;
    db.Open(dir.filePath("f.db"), Mode::ReadWriteCreate);
    db.ExecScript("CREATE TABLE t (v UNIQUE)");
    db.BeginTransaction();
    SqliteStatement &insert = db.Cached("INSERT INTO t VALUES (?1)");
    insert.Bind(1, 1).Exec();
    SqliteStatement &again = db.Cached("INSERT INTO t VALUES (?1)");
    // The second 1 breaks the UNIQUE rule. SQLite's default handling undoes just this statement
    // and keeps the transaction open, so the first row survives and the final count is 1.
    EXPECT_THROW(again.Bind(1, 1).Exec(), SqliteError); // the constraint fails half-way
    db.Commit(); // the failed statement is no longer in progress
    EXPECT_FALSE(db.InTransaction());
    db.Close();
    if (!qx::test::kThreadSanitizer) // the sqlite3 program runs as a child process
        EXPECT_EQ(sqliteCli(dir.filePath("f.db"), "SELECT count(*) FROM t"), "1");
}

TEST(SqliteStatement, StepsAndResets)
{
    QTemporaryDir dir;
    SqliteDatabase db;
    db.Open(dir.filePath("s.db"), Mode::ReadWriteCreate);
    db.ExecScript("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);");
    // Declared after db, so the statement is destroyed before the connection it was prepared on.
    SqliteStatement st(db, "SELECT v FROM t WHERE v >= ?1 ORDER BY v");
    EXPECT_EQ(st.ParameterCount(), 1);
    st.Bind(1, 2);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnInt64(0), 2);
    EXPECT_FALSE(st.Step());
    // Stepping past the end keeps returning false, whereas a bare sqlite3_step would by default
    // start the query over.
    EXPECT_FALSE(st.Step());
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    st.Reset();
    st.Bind(1, 0);
    EXPECT_EQ(st.ReadAll().RowCount(), 2);
    EXPECT_THROW(SqliteStatement(db, "SELEC nothing"), SqliteError);
    // SQLite compiles a text with nothing but a comment to a null statement without reporting an
    // error, so the wrapper has to raise this one itself.
    EXPECT_THROW(SqliteStatement(db, "-- only a comment"), SqliteError);
}

TEST(SqliteStatement, CachedStatementsAreReusedAndFreedOnClose)
{
    QTemporaryDir dir;
    SqliteDatabase db;
    db.Open(dir.filePath("c.db"), Mode::ReadWriteCreate);
    db.ExecScript("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);");
    SqliteStatement &a = db.Cached("SELECT count(*) FROM t WHERE v >= ?1");
    a.Bind(1, 2);
    ASSERT_TRUE(a.Step()); // left mid-way: the next use resets it
    SqliteStatement &b = db.Cached("SELECT count(*) FROM t WHERE v >= ?1");
    EXPECT_EQ(&a, &b);
    b.Bind(1, 0);
    EXPECT_EQ(b.ReadAll().rows[0][0].toLongLong(), 2);
    db.BeginTransaction();
    db.Exec("INSERT INTO t VALUES (?1)", {3});
    db.Commit();
    db.Close(); // finalises the cached statements
    db.Open(dir.filePath("c.db"), Mode::ReadWrite);
    // Close ended the life of the statements behind a and b, so neither may be used from here on.
    // The same text is prepared anew on the reopened connection and counts the rows 1, 2 and 3.
    SqliteStatement &c = db.Cached("SELECT count(*) FROM t WHERE v >= ?1");
    c.Bind(1, 0);
    EXPECT_EQ(c.ReadAll().rows[0][0].toLongLong(), 3);
}

TEST(SqliteDatabase, WalModeLetsASecondConnectionReadDuringAWrite)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir dir;
    const QString path = dir.filePath("wal.db");
    SqliteDatabase writer;
    writer.Open(path, Mode::ReadWriteCreate);
    ASSERT_TRUE(writer.EnableWal());
    writer.ExecScript("CREATE TABLE t (v INTEGER)");
    writer.Exec("INSERT INTO t VALUES (?1)", {1});
    writer.BeginTransaction();
    writer.Exec("INSERT INTO t VALUES (?1)", {2});
    // Counts the rows of the latest insert, not the two inserted so far.
    EXPECT_EQ(writer.Changes(), 1);

    SqliteDatabase reader;
    reader.Open(path, Mode::ReadOnly);
    // With no waiting, a lock would surface at once as an error. Waiting could not help anyway, as
    // the writer commits later in this same thread.
    reader.SetBusyTimeout(0);
    // The reader sees the committed row and is not blocked by the open write.
    EXPECT_EQ(reader.Query("SELECT count(*) FROM t").rows[0][0].toLongLong(), 1);
    writer.Commit();
    // The earlier query has finished and holds no old snapshot, so this one starts from the new
    // commit.
    EXPECT_EQ(reader.Query("SELECT count(*) FROM t").rows[0][0].toLongLong(), 2);
    // WAL mode is recorded in the database file, so a fresh connection reports it without setting
    // it.
    EXPECT_EQ(sqliteCli(path, "PRAGMA journal_mode"), "wal");
}
