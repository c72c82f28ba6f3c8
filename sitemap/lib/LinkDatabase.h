#pragma once
// A site project's link database (mDb/<id>.db): the pages, outside links and images a crawl checked,
// and the links a stopped crawl still had to visit (templisturl). Texts from URLs, pages and error
// messages are stored in qx::StringToSQL form as UTF-8 and read back through qx::DecodeText (files of
// the Windows program hold Windows-1251). Look-ups compare the encoded lower-case text.
//
// One connection per project, shared by its crawl threads: every call takes the database lock
// (re-entrant, so a save can hold it around several calls). Failures throw qx::SqliteError.
//
// A crawl keeps the look-up keys in memory (TrackKeys): read once, then kept in step with every insert
// and delete made through this class, so that the look-ups answer without a statement and without the
// database lock. Anything that changes the tables otherwise ends the tracking.
//
// The crawl's rows go through Queue*: the texts are converted by the calling thread, the row is queued
// and its key tracked at once, and whichever thread fills a batch writes the queued rows in one hold of
// the database lock (a thread that finds the lock taken goes on crawling). Every other call that reads
// or changes the tables, a commit and a close write the queued rows first, in the order they came.
#include "foundation/sqlite/SqliteDatabase.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMultiHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace qx {

struct LinkPageRow {
    QString url, lowerUrl, originalUrl; // encoded
    double sizeKb = 0;
    QString dateScan;
    int broken = 0;
    QString dateLostUpdate, freqUpdate, priority;
    QString errorText, targetUrl; // encoded
};

struct LinkOutsideRow {
    QString url, lowerUrl; // encoded
    double sizeKb = 0;
    QString dateScan;
    int broken = 0;
    QString errorText, targetUrl; // encoded
};

struct LinkImageRow {
    QString url, lowerUrl, originalUrl, targetUrl; // encoded
    QString dateScan;
    int broken = 0;
    QString errorText; // encoded
};

struct PendingLinkRow {
    qint64 urlId = 0;
    QString url, originalUrl, targetUrl; // decoded (line breaks kept encoded)
    int linkType = 0, pageMeta = 0, linkRel = 0;
};

class LinkDatabase {
public:
    // The four tables in the order they are prepared.
    static const char *const kTables[4];

    LinkDatabase() = default;
    LinkDatabase(const LinkDatabase &) = delete;
    LinkDatabase &operator=(const LinkDatabase &) = delete;

    // Opens (creating when absent) in WAL mode; throws when the file cannot be opened or is no SQLite
    // database, leaving no connection.
    void Open(const QString &path);
    // Commits an open transaction and closes; never throws.
    void Close();
    bool IsOpen() const { return m_db.IsOpen(); }
    // Commits the open transaction, if any.
    void Commit();
    // Begins a transaction when none is open.
    void CheckTransaction();
    // A long edit of the GUI thread about to let the event loop turn: what it wrote since the last part
    // (at least kCommitPartMs of work) is committed and a new transaction goes on, so that no commit
    // holds the window long (one of 50,000 rows takes about 120 ms).
    void CommitPart();
    static constexpr qint64 kCommitPartMs = 200;
    // The look-up indexes on the lower-case addresses of the tables there are (a file the crawler did not
    // make may lack them, and each look-up would then read the whole table).
    void EnsureLookupIndexes();

    // Creates missing tables with their indexes; with `restart`, empties the existing ones. `stopped`
    // is asked after each creation and before each next table: true ends the preparation early.
    // Returns whether templisturl existed and was kept (its rows are then worth reading).
    bool PrepareTables(bool restart, const std::function<bool()> &stopped = {});

    // Reads the look-up keys of the four tables and answers the Has* look-ups from them until Close,
    // Open, a failed commit or an editor change; off forgets them.
    void TrackKeys(bool on);
    bool TracksKeys() const;

    bool HasPage(const QString &lowerUrl);
    bool HasOutside(const QString &lowerUrl);
    bool HasImage(const QString &lowerUrl);
    bool HasPending(const QString &lowerUrl);

    void InsertPage(const LinkPageRow &row);
    void InsertOutside(const LinkOutsideRow &row);
    void InsertImage(const LinkImageRow &row);
    // The same rows queued (see above); they may throw the error of a queued row written meanwhile.
    void QueuePage(const LinkPageRow &row);
    void QueueOutside(const LinkOutsideRow &row);
    void QueueImage(const LinkImageRow &row);
    // Writes the queued rows (for a reader that goes to Sqlite() directly).
    void WriteQueued();
    // A pending row unless one with the same lowerurl exists; originalurl empty for outside links.
    void AddLinkToTempList(const QString &url, const QString &lowerUrl, const QString &originalUrl,
                           const QString &referrer, int linkType, int pageMeta, int linkRel);
    // Both swallow errors.
    void DeleteLinkFromTempList(const QString &lowerUrl);
    void DeleteLinkFromTempList(qint64 urlId);
    // Every pending row in urlid order.
    QVector<PendingLinkRow> ReadPending();

    // The editor's statements on its three result tables (the tab of the link-database editor: 0 pages,
    // 1 outside links, 2 images; any other value is the pages table). Every value is bound.
    static const char *EditTableName(int tab);
    bool EditTableExists(int tab);
    qint64 CountRows(int tab);
    // Steps "select * from" the tab's table row by row, `row` getting each (false stops); the lock is held
    // throughout. False when the table does not exist.
    bool ReadRows(int tab, const std::function<bool(SqliteStatement &)> &row);
    // Deletes the records with these ids in one transaction (committed).
    void DeleteRows(int tab, const QVector<qint64> &ids);
    // Deletes every record of the tab's table.
    void DeleteAllRows(int tab);
    // Sets the named columns of the record `id`; only the columns the editor changes are accepted
    // (dates, frequency, priority, broken state, error text), anything else throws.
    void UpdateRow(int tab, qint64 id, const QVector<QPair<QByteArray, QVariant>> &values);
    qint64 LastInsertRowId();

    std::recursive_mutex &Lock() { return m_lock; }
    SqliteDatabase &Sqlite() { return m_db; }

private:
    enum KeySet { PageKeys, OutsideKeys, ImageKeys };
    // A row's texts in their bound form: url, lowerurl, originalurl, date, datelostupdate, frequency,
    // priority, error, target (the slots its table has).
    struct QueuedRow {
        int set = PageKeys;
        QByteArray texts[9];
        double sizeKb = 0;
        int broken = 0;
    };
    static QueuedRow rowOf(const LinkPageRow &row);
    static QueuedRow rowOf(const LinkOutsideRow &row);
    static QueuedRow rowOf(const LinkImageRow &row);
    void insert(const QueuedRow &row); // under m_lock
    void insertNow(const QueuedRow &row);
    void queue(QueuedRow &&row);
    void writeQueued(); // under m_lock
    bool has(const QByteArray &sql, const QString &lowerUrl, int set);
    void track(int set, const QByteArray &key);
    void untrack();

    std::recursive_mutex m_lock;
    QElapsedTimer m_sincePart; // since the last CommitPart that committed
    SqliteDatabase m_db;
    // The tracked keys (under m_keyLock, taken inside m_lock when both are held).
    mutable std::mutex m_keyLock;
    bool m_tracking = false;
    QSet<QByteArray> m_keys[3];
    QMultiHash<QByteArray, qint64> m_pendingIds; // pending key -> its rows
    QHash<qint64, QByteArray> m_pendingKeys;     // pending row -> its key
    // The queued rows (under m_queueLock, taken inside m_lock when both are held) and their count.
    std::mutex m_queueLock;
    std::vector<QueuedRow> m_queued;
    std::atomic<size_t> m_queuedCount{0};
};

// The look-up key of a link (lowerurl, imglowerurl): the lower-cased link in its stored form.
QString LinkLookupKey(const QString &link);

// Today in the stored short-date form.
QString LinkDateToday();

} // namespace qx
