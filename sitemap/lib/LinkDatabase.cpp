/*
 * Keeps a crawl's links in an SQLite file: pages, pictures, outside links and the list of links
 * still pending. Found rows go straight into their table or through a queue that is written in
 * batches. Look-ups are answered from key sets in memory while those are loaded, otherwise from
 * the tables. The recursive m_lock guards the database, m_keyLock the key sets and m_queueLock the
 * queue; the two inner locks may be taken while m_lock is held, never the other way round. Open
 * comes first, then PrepareTables; inserts open a transaction by themselves, and Commit or Close
 * ends it.
 */
#include "LinkDatabase.h"

#include "foundation/core/TextCodec.h"
#include "foundation/helpers/SqlText.h"
#include "foundation/threads/KeepAnswering.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <ctime>
#include <exception>
#include <iterator>

namespace qx {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Queued rows are written once this many are waiting (by a thread that finds the lock free), and by a
// thread that waits for the lock once four times as many are.
constexpr size_t kBatchRows = 64;
constexpr size_t kMostQueuedRows = 4 * kBatchRows;

QByteArray text(const QString &s) { return s.toUtf8(); }

QString readText(const QVariant &v) { return DecodeText(v.toByteArray()); }

// What PrepareTables needs for one table. The plain index runs only right after the table is
// created, since a second run would fail; lowerIndex has IF NOT EXISTS and is run on every
// preparation.
struct TableDef {
    const char *name;
    const char *create;
    const char *index;
    const char *lowerIndex; // ours: the look-ups compare lowerurl
};

// The order is fixed: PrepareTables takes entry 0 as the pages and entry 3 as the pending list,
// and kDelete is indexed alongside. It is not the order of the editor's tabs or of the key sets,
// where 1 is the outside links and 2 the pictures.
const TableDef kDefs[4] = {
    {"dumptable",
     "CREATE TABLE dumptable ([urlid] INTEGER PRIMARY KEY,[url] TEXT,[lowerurl] TEXT,[originalurl] TEXT,"
     "[urlsize] REAL, [datescan] VARCHAR(12), [isbreakurl] INTEGER, [datelostupdate] VARCHAR(12), "
     "[fregupdate] VARCHAR(10), [proirityurl] VARCHAR(5), [errorurl] TEXT, [targeturl] TEXT, [redirecturl] TEXT)",
     "CREATE INDEX urlindex ON [dumptable]([urlid]);",
     "CREATE INDEX IF NOT EXISTS lowerurlindex ON [dumptable]([lowerurl]);"},
    {"dumpimages",
     "CREATE TABLE dumpimages ([imgid] INTEGER PRIMARY KEY,[imgurl] TEXT,[imglowerurl] TEXT,"
     "[imgoriginalurl] TEXT,[imgtargeturl] TEXT,[datescan] VARCHAR(12), [isbreakimg] INTEGER, [errorimg] TEXT)",
     "CREATE INDEX imgindex ON [dumpimages]([imgid]);",
     "CREATE INDEX IF NOT EXISTS imglowerurlindex ON [dumpimages]([imglowerurl]);"},
    {"dumpouturl",
     "CREATE TABLE dumpouturl ([urlid] INTEGER PRIMARY KEY,[url] TEXT,[lowerurl] TEXT,[urlsize] REAL, "
     "[datescan] VARCHAR(12), [isbreakurl] INTEGER, [errorurl] TEXT, [targeturl] TEXT)",
     "CREATE INDEX outurlindex ON [dumpouturl]([urlid]);",
     "CREATE INDEX IF NOT EXISTS outlowerurlindex ON [dumpouturl]([lowerurl]);"},
    {"templisturl",
     "CREATE TABLE templisturl ([urlid] INTEGER PRIMARY KEY,[url] TEXT,[lowerurl] TEXT,[originalurl] TEXT, "
     "[datescan] VARCHAR(12), linktype INTEGER, pagemeta INTEGER, linkrel INTEGER, [targeturl] TEXT)",
     "CREATE INDEX templisturlindex ON [templisturl]([urlid]);",
     "CREATE INDEX IF NOT EXISTS templowerurlindex ON [templisturl]([lowerurl]);"},
};

// Files of an earlier version lack the redirect column: it is added, the rows stay pages.
bool hasColumn(SqliteDatabase &db, const char *table, const QByteArray &column)
{
    const SqliteTable t = db.Query(QByteArray("PRAGMA table_info(") + table + ")");
    const int name = t.ColumnIndex("name");
    for (const auto &r : t.rows)
        if (r.value(name).toByteArray() == column)
            return true;
    return false;
}

const char *const kDelete[4] = {"DELETE FROM dumptable", "DELETE FROM dumpimages", "DELETE FROM dumpouturl",
                                "DELETE FROM templisturl"};

} // namespace

const char *const LinkDatabase::kTables[4] = {"dumptable", "dumpimages", "dumpouturl", "templisturl"};

QString LinkLookupKey(const QString &link) { return StringToSQL(link.toLower()); }

QString LinkDateToday()
{
    // The local date takes the time-zone lock every thread shares; each thread asks again only once its
    // day is over (or the clock went back).
    struct Day {
        QString text;
        // Both start at zero, so a thread's first call finds the day over and fills it in.
        std::time_t from = 0, until = 0;
    };
    thread_local Day day;
    const std::time_t now = std::time(nullptr);
    if (now < day.from || now >= day.until) {
        const QDate today = QDate::currentDate();
        day.text = today.toString(QStringLiteral("dd.MM.yyyy"));
        day.from = std::time_t(QDateTime(today, QTime(0, 0)).toSecsSinceEpoch());
        day.until = std::time_t(QDateTime(today.addDays(1), QTime(0, 0)).toSecsSinceEpoch());
        // A day whose midnight the zone skips: asked again within the minute.
        if (day.until <= now)
            day.until = now + 60;
    }
    // A text of its own: the caller may hand it to another thread.
    return QString(day.text.constData(), day.text.size());
}

void LinkDatabase::Open(const QString &path)
{
    Guard g(m_lock);
    try {
        // The queue is emptied before the switch, otherwise rows meant for the old file would be
        // inserted into the new one. A failure here does not keep the new file from opening.
        writeQueued();
    } catch (...) {
    }
    // The key sets describe the old file; kept, they would answer look-ups for the new one until
    // TrackKeys is called again.
    untrack();
    m_db.Close();
    try {
        m_db.Open(path, SqliteDatabase::OpenMode::ReadWriteCreate, 30000);
        // Also the first read of the file: a file that is no database fails here.
        if (!m_db.EnableWal())
            m_db.Query("PRAGMA schema_version");
        else
            // A running crawl commits every few seconds: in WAL mode a commit then reaches the file
            // without waiting for the disk, and a killed program still keeps every commit (only a power
            // cut may lose the last ones).
            m_db.Exec("PRAGMA synchronous=NORMAL");
    } catch (...) {
        // A file that fails its first read is not left open; the caller gets the error.
        m_db.Close();
        throw;
    }
}

void LinkDatabase::Close()
{
    Guard g(m_lock);
    try {
        writeQueued();
    } catch (...) {
    }
    // A try of its own: writeQueued takes the rows off the queue even when one of them fails, so
    // this Commit still saves the rows that did go in. Close itself passes no error on from either
    // step.
    try {
        Commit();
    } catch (...) {
    }
    untrack();
    m_db.Close();
}

void LinkDatabase::Commit()
{
    Guard g(m_lock);
    // Queued rows belong to this commit. If one of them fails, the error leaves here before the
    // commit and the transaction stays open.
    writeQueued();
    // Without an open transaction there is nothing to do, so Commit may be called at any time,
    // also on a closed database.
    if (m_db.IsOpen() && m_db.InTransaction()) {
        try {
            m_db.Commit();
        } catch (...) {
            // What the keys hold may not have reached the file.
            untrack();
            throw;
        }
    }
}

// Drops the key sets and turns tracking off, after which has() asks the tables. It is the way out
// whenever memory and tables might differ: slower look-ups, but no wrong answers.
void LinkDatabase::untrack()
{
    std::lock_guard k(m_keyLock);
    m_tracking = false;
    for (auto &set : m_keys)
        set = {};
    m_pendingIds = {};
    m_pendingKeys = {};
}

void LinkDatabase::TrackKeys(bool on)
{
    Guard g(m_lock);
    writeQueued();
    // Turned off before reading, so an error in one of the queries below leaves tracking off and
    // not half loaded.
    untrack();
    if (!on)
        return;
    // Only text values: a look-up binds its key as text, which never equals a stored blob.
    static const char *const kKeySql[3] = {
        "SELECT lowerurl FROM dumptable WHERE typeof(lowerurl)='text'",
        "SELECT lowerurl FROM dumpouturl WHERE typeof(lowerurl)='text'",
        "SELECT imglowerurl FROM dumpimages WHERE typeof(imglowerurl)='text'"};
    // The sets are read into locals and swapped in at the end, so m_keyLock is held only briefly
    // and look-ups in other threads are not held up by it. m_lock, held throughout, keeps rows
    // from being inserted meanwhile. The order of kKeySql must match the set numbers that has()
    // and track() use as index into m_keys.
    QSet<QByteArray> keys[3];
    for (int i = 0; i < 3; ++i) {
        SqliteStatement st(m_db, kKeySql[i]);
        while (st.Step())
            keys[i].insert(st.ColumnBytes(0));
    }
    // Two maps for the two ways to delete a pending link, by key and by id. The first is a
    // multi-hash because the table does not force lowerurl to be unique: one key may stand in
    // several rows.
    QMultiHash<QByteArray, qint64> pendingIds;
    QHash<qint64, QByteArray> pendingKeys;
    SqliteStatement st(m_db, "SELECT urlid,lowerurl FROM templisturl WHERE typeof(lowerurl)='text'");
    while (st.Step()) {
        const qint64 id = st.ColumnInt64(0);
        const QByteArray key = st.ColumnBytes(1);
        pendingIds.insert(key, id);
        pendingKeys.insert(id, key);
    }
    std::lock_guard k(m_keyLock);
    for (int i = 0; i < 3; ++i)
        m_keys[i].swap(keys[i]);
    m_pendingIds.swap(pendingIds);
    m_pendingKeys.swap(pendingKeys);
    m_tracking = true;
}

bool LinkDatabase::TracksKeys() const
{
    std::lock_guard k(m_keyLock);
    return m_tracking;
}

// Does nothing while tracking is off: a set begun half-way would say "not there" for rows already
// in the table.
void LinkDatabase::track(int set, const QByteArray &key)
{
    std::lock_guard k(m_keyLock);
    if (m_tracking)
        m_keys[set].insert(key);
}

// Begins a transaction only when none is open, since SQLite does not nest them. The transaction
// stays open until a Commit, CommitPart or Close.
void LinkDatabase::CheckTransaction()
{
    Guard g(m_lock);
    if (!m_db.InTransaction())
        m_db.BeginTransaction();
}

// Commits long work in parts: calls within kCommitPartMs of the last part return at once, and the
// very first call commits, as the timer is not running yet. A new transaction is begun right
// after, so the caller can go on writing and finish with a commit of its own.
void LinkDatabase::CommitPart()
{
    Guard g(m_lock);
    if (m_sincePart.isValid() && m_sincePart.elapsed() < kCommitPartMs)
        return;
    Commit();
    CheckTransaction();
    m_sincePart.start();
}

// Gives the tables already in the file their lowerurl index, without which every look-up would
// read the whole table. Tables that are missing are skipped, not created.
void LinkDatabase::EnsureLookupIndexes()
{
    Guard g(m_lock);
    for (const TableDef &def : kDefs)
        if (m_db.TableExists(QString::fromLatin1(def.name)))
            m_db.ExecScript(def.lowerIndex);
}

// Creates what is missing and, on a restart, empties what is there. The result is true only if an
// existing pending list was kept, so that a crawl can go on from it; a stop also returns false,
// with everything rolled back.
bool LinkDatabase::PrepareTables(bool restart, const std::function<bool()> &stopped)
{
    Guard g(m_lock);
    writeQueued();
    bool pendingKept = false;
    // One transaction: a restart empties the four tables together or, stopped half-way, none of them.
    Commit();
    // The commit before this has closed any earlier transaction. Without it this one could not
    // begin, and a rollback below would also take rows written earlier.
    m_db.BeginTransaction();
    try {
        for (int i = 0; i < 4; ++i) {
            if (stopped && stopped()) {
                m_db.Rollback();
                return false;
            }
            const TableDef &def = kDefs[i];
            if (m_db.TableExists(QString::fromLatin1(def.name))) {
                if (restart) {
                    // Before the delete, or look-ups would still find the rows that are about to
                    // go.
                    untrack();
                    m_db.Exec(kDelete[i]);
                }
                else if (i == 3)
                    pendingKept = true;
                if (i == 0 && !hasColumn(m_db, def.name, "redirecturl"))
                    m_db.ExecScript("ALTER TABLE dumptable ADD COLUMN [redirecturl] TEXT");
            } else {
                m_db.ExecScript(def.create);
                m_db.ExecScript(def.index);
            }
            m_db.ExecScript(def.lowerIndex);
        }
        m_db.Commit();
    } catch (...) {
        if (m_db.InTransaction())
            m_db.Rollback();
        throw;
    }
    return pendingKept;
}

// Looks a key up in memory if the sets are loaded, otherwise in the table. A set below zero means
// the pending list, which has maps of its own.
bool LinkDatabase::has(const QByteArray &sql, const QString &lowerUrl, int set)
{
    const QByteArray key = text(lowerUrl);
    {
        // This block ends before m_lock is taken. Waiting for m_lock with m_keyLock held could
        // deadlock with untrack(), which takes them in the other order. While tracking is on,
        // look-ups thus never wait for a running write.
        std::lock_guard k(m_keyLock);
        if (m_tracking)
            return set < 0 ? m_pendingIds.contains(key) : m_keys[set].contains(key);
    }
    Guard g(m_lock);
    // Rows still in the queue must count as found, so they are written first. Pending links never
    // go through the queue and need no such step.
    if (set >= 0)
        writeQueued();
    SqliteStatement &st = m_db.Cached(sql);
    st.Bind(1, key);
    const bool found = st.Step();
    // A statement left standing on its row would keep the read open in SQLite, and the next user
    // of the cached statement could not bind to it.
    st.Reset();
    return found;
}

bool LinkDatabase::HasPage(const QString &l)
{
    return has("SELECT urlid FROM dumptable WHERE lowerurl=?1 LIMIT 1", l, PageKeys);
}
bool LinkDatabase::HasOutside(const QString &l)
{
    return has("SELECT urlid FROM dumpouturl WHERE lowerurl=?1 LIMIT 1", l, OutsideKeys);
}
bool LinkDatabase::HasImage(const QString &l)
{
    return has("SELECT imgid FROM dumpimages WHERE imglowerurl=?1 LIMIT 1", l, ImageKeys);
}
bool LinkDatabase::HasPending(const QString &l)
{
    return has("SELECT urlid FROM templisturl WHERE lowerurl=?1 LIMIT 1", l, -1);
}

namespace {

// The texts every table has.
template <class Queued, class Row>
Queued commonRow(int set, const Row &r)
{
    // The slots of texts are a fixed layout shared with insert(): 0 url, 1 lowerurl, 2 original, 3
    // scan date, 4 last update, 5 frequency, 6 priority, 7 error, 8 target, 9 redirect. Slots a
    // table has no column for stay empty.
    Queued q;
    q.set = set;
    q.texts[0] = text(r.url);
    q.texts[1] = text(r.lowerUrl);
    q.texts[3] = text(r.dateScan);
    q.texts[7] = text(r.errorText);
    q.texts[8] = text(r.targetUrl);
    q.broken = r.broken;
    return q;
}

} // namespace

LinkDatabase::QueuedRow LinkDatabase::rowOf(const LinkPageRow &r)
{
    QueuedRow q = commonRow<QueuedRow>(PageKeys, r);
    q.texts[2] = text(r.originalUrl);
    q.texts[4] = text(r.dateLostUpdate);
    q.texts[5] = text(r.freqUpdate);
    q.texts[6] = text(r.priority);
    q.texts[9] = text(r.redirectUrl);
    q.sizeKb = r.sizeKb;
    return q;
}

LinkDatabase::QueuedRow LinkDatabase::rowOf(const LinkOutsideRow &r)
{
    QueuedRow q = commonRow<QueuedRow>(OutsideKeys, r);
    q.sizeKb = r.sizeKb;
    return q;
}

LinkDatabase::QueuedRow LinkDatabase::rowOf(const LinkImageRow &r)
{
    QueuedRow q = commonRow<QueuedRow>(ImageKeys, r);
    q.texts[2] = text(r.originalUrl);
    return q;
}

void LinkDatabase::insert(const QueuedRow &q)
{
    // Under m_lock.
    if (!m_db.InTransaction())
        m_db.BeginTransaction();
    // Slot numbers and parameter numbers differ per table: the picture statement, for one, takes
    // the target (slot 8) as ?4, ahead of the scan date (slot 3).
    const QByteArray *t = q.texts;
    switch (q.set) {
    case OutsideKeys: {
        SqliteStatement &st = m_db.Cached("INSERT INTO dumpouturl (url,lowerurl,urlsize,datescan,isbreakurl,"
                                          "errorurl,targeturl) VALUES (?1,?2,?3,?4,?5,?6,?7)");
        st.Bind(1, t[0]).Bind(2, t[1]).Bind(3, q.sizeKb).Bind(4, t[3]).Bind(5, q.broken).Bind(6, t[7]).Bind(7, t[8]);
        st.Exec();
        break;
    }
    case ImageKeys: {
        SqliteStatement &st = m_db.Cached("INSERT INTO dumpimages (imgurl,imglowerurl,imgoriginalurl,imgtargeturl,"
                                          "datescan,isbreakimg,errorimg) VALUES (?1,?2,?3,?4,?5,?6,?7)");
        st.Bind(1, t[0]).Bind(2, t[1]).Bind(3, t[2]).Bind(4, t[8]).Bind(5, t[3]).Bind(6, q.broken).Bind(7, t[7]);
        st.Exec();
        break;
    }
    default: {
        // A page names only the columns every version's file has (the editor adds rows to old files).
        static const QByteArray kPage("INSERT INTO dumptable (url,lowerurl,originalurl,urlsize,datescan,isbreakurl,"
                                      "datelostupdate,fregupdate,proirityurl,errorurl,targeturl) VALUES "
                                      "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)");
        static const QByteArray kRedirect("INSERT INTO dumptable (url,lowerurl,originalurl,urlsize,datescan,isbreakurl,"
                                          "datelostupdate,fregupdate,proirityurl,errorurl,targeturl,redirecturl) VALUES "
                                          "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)");
        // Only a page with a redirect names the redirecturl column; for the others it stays NULL.
        const bool redirect = !t[9].isEmpty();
        SqliteStatement &st = m_db.Cached(redirect ? kRedirect : kPage);
        st.Bind(1, t[0]).Bind(2, t[1]).Bind(3, t[2]).Bind(4, q.sizeKb).Bind(5, t[3]).Bind(6, q.broken);
        st.Bind(7, t[4]).Bind(8, t[5]).Bind(9, t[6]).Bind(10, t[7]).Bind(11, t[8]);
        if (redirect)
            st.Bind(12, t[9]);
        st.Exec();
        break;
    }
    }
}

// Writes the waiting rows first, so the tables keep the order in which rows came, and
// LastInsertRowId afterwards gives this row's id. The key is tracked only once the insert has
// succeeded.
void LinkDatabase::insertNow(const QueuedRow &q)
{
    Guard g(m_lock);
    writeQueued();
    insert(q);
    track(q.set, q.texts[1]);
}

void LinkDatabase::InsertPage(const LinkPageRow &r) { insertNow(rowOf(r)); }
void LinkDatabase::InsertOutside(const LinkOutsideRow &r) { insertNow(rowOf(r)); }
void LinkDatabase::InsertImage(const LinkImageRow &r) { insertNow(rowOf(r)); }

void LinkDatabase::QueuePage(const LinkPageRow &r) { queue(rowOf(r)); }
void LinkDatabase::QueueOutside(const LinkOutsideRow &r) { queue(rowOf(r)); }
void LinkDatabase::QueueImage(const LinkImageRow &r) { queue(rowOf(r)); }

// Hands a row over without waiting for the database, as a rule. With 63 rows waiting or fewer it
// just returns; from the 64th on each call tries m_lock and leaves the rows if it is busy; from
// the 256th it waits for the lock, which keeps the queue from growing without bound when writing
// is slow.
void LinkDatabase::queue(QueuedRow &&q)
{
    // Known at once: the look-ups count a queued row as written.
    track(q.set, q.texts[1]);
    size_t waiting = 0;
    {
        std::lock_guard k(m_queueLock);
        m_queued.push_back(std::move(q));
        waiting = m_queued.size();
        // Set under m_queueLock to match the vector, so that writeQueued can see an empty queue
        // without taking that lock.
        m_queuedCount = waiting;
    }
    if (waiting < kBatchRows)
        return;
    std::unique_lock<std::recursive_mutex> g(m_lock, std::defer_lock);
    if (waiting >= kMostQueuedRows)
        g.lock();
    else if (!g.try_lock())
        return;
    writeQueued();
}

void LinkDatabase::WriteQueued()
{
    Guard g(m_lock);
    writeQueued();
}

// Call with m_lock held. It leaves the rows in the open transaction; committing is up to the
// caller.
void LinkDatabase::writeQueued()
{
    if (m_queuedCount.load() == 0)
        return;
    // Taken under m_lock: batches are written in the order they were taken.
    std::vector<QueuedRow> rows;
    {
        // The swap keeps m_queueLock only for a moment, so other threads can go on queueing while
        // the batch is inserted.
        std::lock_guard k(m_queueLock);
        rows.swap(m_queued);
        m_queuedCount = 0;
    }
    // One bad row does not cost the rest of the batch: the loop goes on and the first error is
    // thrown at the end. The failed rows are not queued again.
    std::exception_ptr failed;
    for (const QueuedRow &q : rows) {
        try {
            insert(q);
        } catch (...) {
            if (!failed)
                failed = std::current_exception();
        }
    }
    if (failed) {
        // The keys of the rows lost would answer for rows the tables do not have.
        untrack();
        std::rethrow_exception(failed);
    }
}

void LinkDatabase::AddLinkToTempList(const QString &url, const QString &lowerUrl, const QString &originalUrl,
                                     const QString &referrer, int linkType, int pageMeta, int linkRel)
{
    Guard g(m_lock);
    // Checked under m_lock, so two threads cannot both find the link missing and add it twice.
    // HasPending may take the lock again because it is recursive.
    if (HasPending(lowerUrl))
        return;
    CheckTransaction();
    SqliteStatement &st = m_db.Cached("INSERT INTO templisturl (url,lowerurl,originalurl,datescan,linktype,"
                                      "pagemeta,linkrel,targeturl) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
    // Rows of link type 2 are stored with an empty originalurl.
    st.Bind(1, text(url)).Bind(2, text(lowerUrl)).Bind(3, text(linkType == 2 ? QString() : originalUrl));
    st.Bind(4, text(LinkDateToday())).Bind(5, linkType).Bind(6, pageMeta).Bind(7, linkRel).Bind(8, text(referrer));
    st.Exec();
    std::lock_guard k(m_keyLock);
    if (m_tracking) {
        // Read while m_lock is still held, before another insert can change it.
        const qint64 id = m_db.LastInsertRowId();
        m_pendingIds.insert(text(lowerUrl), id);
        m_pendingKeys.insert(id, text(lowerUrl));
    }
}

void LinkDatabase::DeleteLinkFromTempList(const QString &lowerUrl)
{
    const QByteArray key = text(lowerUrl);
    {
        // Most crawled pages never were pending: no statement for them.
        std::lock_guard k(m_keyLock);
        if (m_tracking && !m_pendingIds.contains(key))
            return;
    }
    Guard g(m_lock);
    try {
        CheckTransaction(); // committed with the crawl's other rows
        SqliteStatement &st = m_db.Cached("DELETE FROM templisturl WHERE lowerurl=?1");
        st.Bind(1, key);
        st.Exec();
        // The maps change only after the delete has succeeded. If it fails, the error is swallowed
        // and the link stays pending in both table and memory.
        std::lock_guard k(m_keyLock);
        for (const qint64 id : m_pendingIds.values(key))
            m_pendingKeys.remove(id);
        m_pendingIds.remove(key);
    } catch (...) {
    }
}

void LinkDatabase::DeleteLinkFromTempList(qint64 urlId)
{
    {
        std::lock_guard k(m_keyLock);
        if (m_tracking && !m_pendingKeys.contains(urlId))
            return;
    }
    Guard g(m_lock);
    try {
        CheckTransaction(); // committed with the crawl's other rows
        SqliteStatement &st = m_db.Cached("DELETE FROM templisturl WHERE urlid=?1");
        st.Bind(1, urlId);
        st.Exec();
        std::lock_guard k(m_keyLock);
        const auto it = m_pendingKeys.constFind(urlId);
        if (it != m_pendingKeys.constEnd()) {
            // Removes just this pair. If a key has the ids 3 and 8, deleting 3 leaves 8, and
            // HasPending still finds the key.
            m_pendingIds.remove(it.value(), urlId);
            m_pendingKeys.erase(it);
        }
    } catch (...) {
    }
}

QVector<PendingLinkRow> LinkDatabase::ReadPending()
{
    Guard g(m_lock);
    // Ordered by id, so the order does not depend on the index SQLite picks. The queue need not be
    // written first, as it holds no pending links.
    const SqliteTable t = m_db.Query(
        "SELECT urlid,url,originalurl,linktype,pagemeta,linkrel,targeturl FROM templisturl ORDER BY urlid");
    QVector<PendingLinkRow> rows;
    rows.reserve(t.RowCount());
    for (const auto &r : t.rows) {
        PendingLinkRow p;
        p.urlId = r.value(0).toLongLong();
        p.url = StringFromSQL(readText(r.value(1)), false);
        p.originalUrl = StringFromSQL(readText(r.value(2)), false);
        p.linkType = r.value(3).toInt();
        p.pageMeta = r.value(4).toInt();
        p.linkRel = r.value(5).toInt();
        p.targetUrl = StringFromSQL(readText(r.value(6)), false);
        rows.push_back(p);
    }
    return rows;
}

// Any tab other than 1 and 2 means the pages. The names are fixed literals because SQLite cannot
// bind a table name, so the callers join them into the statement text.
const char *LinkDatabase::EditTableName(int tab)
{
    switch (tab) {
    case 1:
        return "dumpouturl";
    case 2:
        return "dumpimages";
    default:
        return "dumptable";
    }
}

namespace {

QByteArray keyColumn(int tab) { return tab == 2 ? "imgid" : "urlid"; }

// UpdateRow joins column names into its SQL, so only names listed here may pass. The key columns
// are not among them, which is why an update can leave the tracked key sets as they are.
bool editableColumn(int tab, const QByteArray &column)
{
    static const char *const pages[] = {"datelostupdate", "fregupdate", "proirityurl", "isbreakurl", "errorurl"};
    static const char *const outside[] = {"isbreakurl", "errorurl"};
    static const char *const images[] = {"isbreakimg", "errorimg"};
    const auto in = [&](const auto &names) {
        return std::any_of(std::begin(names), std::end(names), [&](const char *n) { return column == n; });
    };
    return tab == 1 ? in(outside) : tab == 2 ? in(images) : in(pages);
}

} // namespace

bool LinkDatabase::EditTableExists(int tab)
{
    Guard g(m_lock);
    return m_db.TableExists(QString::fromLatin1(EditTableName(tab)));
}

qint64 LinkDatabase::CountRows(int tab)
{
    Guard g(m_lock);
    writeQueued();
    if (!EditTableExists(tab))
        return 0;
    const SqliteTable t = m_db.Query(QByteArray("SELECT count(*) FROM ") + EditTableName(tab));
    return t.rows.isEmpty() ? 0 : t.rows.first().value(0).toLongLong();
}

// Returns false only if the table is missing; an empty table or a callback that stops early by
// returning false still gives true. The callback runs with m_lock held and sees the columns in the
// file's own order, since the statement is SELECT *.
bool LinkDatabase::ReadRows(int tab, const std::function<bool(SqliteStatement &)> &row)
{
    Guard g(m_lock);
    writeQueued();
    if (!EditTableExists(tab))
        return false;
    SqliteStatement st(m_db, QByteArray("SELECT * FROM ") + EditTableName(tab));
    while (st.Step())
        if (!row(st))
            break;
    return true;
}

void LinkDatabase::DeleteRows(int tab, const QVector<qint64> &ids)
{
    Guard g(m_lock);
    writeQueued();
    // Ids do not tell which keys go with them, so the sets are dropped as a whole; look-ups use
    // the tables until TrackKeys(true) is called again.
    untrack();
    CheckTransaction();
    SqliteStatement st(m_db, QByteArray("DELETE FROM ") + EditTableName(tab) + " WHERE " + keyColumn(tab) + "=?1");
    KeepAnswering answering;
    for (qint64 id : ids) {
        st.Bind(1, id);
        st.Exec();
        // SQLite takes a new id only after the statement has been reset.
        st.Reset();
        if (answering.Due())
            CommitPart();
        answering.Step();
    }
    m_db.Commit();
}

// Empties one table with a single statement and commits at once, along with anything the open
// transaction already held. The table must exist, or preparing the statement fails.
void LinkDatabase::DeleteAllRows(int tab)
{
    Guard g(m_lock);
    writeQueued();
    untrack();
    CheckTransaction();
    m_db.Exec(QByteArray("DELETE FROM ") + EditTableName(tab));
    m_db.Commit();
}

void LinkDatabase::UpdateRow(int tab, qint64 id, const QVector<QPair<QByteArray, QVariant>> &values)
{
    if (values.isEmpty())
        return;
    // Parameters are numbered as the columns are added, the id last: isbreakurl and errorurl on
    // tab 0 give "UPDATE dumptable SET isbreakurl=?1,errorurl=?2 WHERE urlid=?3".
    QByteArray sql = QByteArray("UPDATE ") + EditTableName(tab) + " SET ";
    QVector<QVariant> params;
    for (const auto &[column, value] : values) {
        if (!editableColumn(tab, column))
            throw SqliteError(QStringLiteral("column %1 is not editable").arg(QString::fromLatin1(column)), 1);
        if (!params.isEmpty())
            sql += ',';
        // Strings are turned into UTF-8 bytes, the form in which the inserts pass their texts too.
        params << (value.typeId() == QMetaType::QString ? QVariant(value.toString().toUtf8()) : value);
        sql += column + "=?" + QByteArray::number(params.size());
    }
    params << id;
    sql += " WHERE " + keyColumn(tab) + "=?" + QByteArray::number(params.size());
    Guard g(m_lock);
    writeQueued();
    // The rows of one change all take the same statement: it is prepared once.
    SqliteStatement &st = m_db.Cached(sql);
    for (int i = 0; i < params.size(); ++i)
        BindVariant(st, i + 1, params[i]);
    // No transaction is begun here. A caller changing many rows should call CheckTransaction first
    // and Commit afterwards, otherwise SQLite commits each row by itself.
    st.Exec();
    st.Reset();
}

// Refers to the last row really inserted: rows still in the queue have no id yet, and any later
// insert, a pending link included, replaces the value.
qint64 LinkDatabase::LastInsertRowId()
{
    Guard g(m_lock);
    return m_db.LastInsertRowId();
}

} // namespace qx
