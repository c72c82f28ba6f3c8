/*
 * Reads and writes a table file made of a header with field descriptors, fixed-length records and
 * an end marker, working on one current record held in m_buffer. Open locks the file and
 * readHeader turns the header into field offsets, a record count and a decoder; the navigation
 * methods then go through moveTo, which stores a changed buffer before it loads another record.
 * SetFieldData alters only the buffer, and writeRecord puts it on disk. Before Open the descriptor
 * list collects definitions for CreateTable; after it, the list holds what the file says. Packing
 * and emptying build a new file, swap it in and reopen the table. Record and field numbers count
 * from 1, and failures are raised as ED.
 */
#include "Dbf.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/TextCodec.h"

#include <QDate>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using qx::dbf::FieldInfo;

namespace {

// Stores the low byte first whatever the host's byte order: 300 becomes 2C 01 00 00.
void putLittle32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i, v >>= 8)
        p[i] = uint8_t(v);
}

// Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not land
// in the sign bit of an int.
uint32_t getLittle32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Today's date, looked up again at most once a second (the lookup reads the time zone file).
QDate today()
{
    // The cache is per thread, so it needs no lock.
    thread_local time_t second = 0;
    thread_local QDate date;
    const time_t now = std::time(nullptr);
    if (now != second || !date.isValid()) {
        second = now;
        date = QDate::currentDate();
    }
    return date;
}

// The year is kept in one byte as its distance from 1900: 2024 is stored as 124, and 2156 would
// wrap to 0.
void stampDate(uint8_t *header)
{
    // The local variable hides the function of the same name, so the call needs the :: in front.
    const QDate today = ::today();
    header[1] = uint8_t((today.year() - 1900) & 0xFF);
    header[2] = uint8_t(today.month());
    header[3] = uint8_t(today.day());
}

// Being noreturn, it lets callers end a branch or a switch case with it, with no return or break
// after it.
[[noreturn]] void fail(const QString &message)
{
    throw ED(message);
}

} // namespace

TDBF::TDBF(TObject *)
{
}

// Only the lock and the file are released here. An edit still in the buffer is not written, so
// Post or a move to another record has to come first.
TDBF::~TDBF()
{
    if (m_open)
        unlockAndClose();
}

void TDBF::SetTableName(const QString &path)
{
    if (m_open)
        fail(QStringLiteral("TableName: Это свойство нельзя изменять, если файл открыт"));
    // Only the text after the last dot counts, in either case: "orders.dbf" passes as DBF. A
    // refused path leaves the earlier name in place, and whether the file exists is not looked at
    // until Open.
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext != QLatin1String("DB") && ext != QLatin1String("DBF"))
        fail(QStringLiteral("TableName: Недопустимый тип файла"));
    m_tableName = path;
}

void TDBF::SetExclusive(bool exclusive)
{
    if (m_open)
        fail(QStringLiteral("Exclusive: Это свойство нельзя изменять, если файл открыт"));
    // The flag picks the kind of lock in Open, which is why it cannot change while the table is
    // open.
    m_exclusive = exclusive;
}

int32_t TDBF::DataFileSize() const
{
    // A file of 2 GB or more is reported as INT32_MAX rather than wrapping to a negative size.
    return m_open ? int32_t(std::min<qint64>(m_file.size(), INT32_MAX)) : 0;
}

void TDBF::AddFieldDefs(const QString &name, int type, uint8_t size, uint8_t decimals)
{
    if (m_open)
        fail(QStringLiteral("AddFieldDefs: В открытом файле нельзя изменять описания полей"));
    // The descriptor starts as zeros, so a short name is followed by the zero byte that readHeader
    // looks for.
    Descriptor d{};
    QByteArray bytes = name.toUtf8();
    bytes.truncate(qx::Utf8PrefixLength(bytes, 10));
    // Only the ASCII letters a to z are raised; bytes of multi-byte UTF-8 characters lie outside
    // that range and stay as they are.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[size_t(i)] = uint8_t(bytes[i] >= 'a' && bytes[i] <= 'z' ? bytes[i] - 'a' + 'A' : bytes[i]);
    static const char kLetters[] = "LDFNC";
    // The type is an index into the letters, so their order has to match the numbering of the type
    // constants: 3 gives 'N'.
    d[11] = type >= 0 && type <= 4 ? uint8_t(kLetters[type]) : 0;
    if (size == 0)
        fail(QStringLiteral("AddFieldDefs: Недопустимый размер поля"));
    // Logical and date fields have fixed widths and ignore the size passed in, though a size of 0
    // has already been refused for them too.
    d[16] = type == dbfLogical ? 1 : type == dbfDate ? 8 : size;
    if (type == dbfFloat || type == dbfNumeric) {
        // Decimals must leave room for the point and one digit before it: a size of 8 allows up to
        // 6 decimals, a size of 2 allows none.
        if (decimals > 0 && int(decimals) > int(size) - 2)
            fail(QStringLiteral("AddFieldDefs: Недопустимое значение FldPrecision"));
        d[17] = decimals;
    }
    // The descriptor is added only after the checks, so a refused definition leaves the list
    // unchanged.
    m_descriptors.push_back(d);
}

// Works on a copy of the header as read, changing only the date and the count, so the descriptors
// and the other header bytes carry over to a rewritten file. The length does not depend on the
// count, which lets rewriteTable overwrite its first header in place.
QByteArray TDBF::headerBytes(int32_t count) const
{
    QByteArray out = m_headerRegion;
    auto *h = reinterpret_cast<uint8_t *>(out.data());
    stampDate(h);
    putLittle32(h + 4, uint32_t(count));
    return out;
}

void TDBF::CreateTable()
{
    if (!CreateTable(nullptr))
        fail(QStringLiteral("CreateTable: Ошибка записи EOF"));
}

// Returns false only when the file could not be saved, with the reason in `why`; wrong state or
// bad definitions raise instead. On success the new table is left open.
bool TDBF::CreateTable(QString *why)
{
    if (m_open)
        fail(QStringLiteral("CreateTable: Необходимо закрыть открытый файл"));
    if (m_tableName.isEmpty())
        fail(QStringLiteral("CreateTable: Необходимо указать имя файла"));
    if (m_descriptors.empty())
        fail(QStringLiteral("CreateTable: Не заданы описания полей"));
    // The count starts at 1 for the delete mark that leads each record: fields of 10 and 8 bytes
    // make a record of 19.
    int recordLength = 1;
    for (const Descriptor &d : m_descriptors)
        recordLength += d[16];
    // This is 32 bytes of fixed header, 32 for each field and one closing byte: two fields give
    // 97. The length has to fit the two header bytes that hold it.
    const qsizetype headerLength = 32 * qsizetype(m_descriptors.size()) + 33;
    if (recordLength > kMaxRecordLength || headerLength > 0xFFFF)
        fail(QStringLiteral("CreateTable: Недопустимая длина записи (больше %1 байт)")
                 .arg(kMaxRecordLength));

    QByteArray file(headerLength, '\0');
    auto *h = reinterpret_cast<uint8_t *>(file.data());
    h[0] = 3;
    stampDate(h);
    h[8] = uint8_t(headerLength & 0xFF);
    h[9] = uint8_t(headerLength >> 8);
    h[10] = uint8_t(recordLength & 0xFF);
    h[11] = uint8_t(recordLength >> 8);
    for (size_t i = 0; i < m_descriptors.size(); ++i)
        std::memcpy(h + 32 + 32 * i, m_descriptors[i].data(), 32);
    // 0x0D ends the descriptor list and stops the loop in readHeader; 0x1A is the end marker that
    // follows the records, here none.
    file[headerLength - 1] = '\x0D';
    file.append('\x1A');
    if (!qx::SaveFileAtomic(m_tableName, file, why))
        return false;
    // The table is closed at this point, so this only opens it, and the definitions are replaced
    // by the descriptors read back from the file.
    Refresh();
    return true;
}

void TDBF::Open()
{
    if (m_open)
        fail(QStringLiteral("Open: Необходимо закрыть открытый файл"));
    // Only a regular file is a table: what the open finds is looked at after it (one look-up of the
    // name fewer for a list that opens thousands of tables in a row).
    const QString missing = QStringLiteral("Open: Не найден файл ") + m_tableName;
    const QString busy = QStringLiteral("Файл ") + QFileInfo(m_tableName).fileName()
                         + QStringLiteral(" невозможно открыть в монопольном\r"
                                          "режиме, т.к. он уже используется другой программой");
    m_file.setFileName(m_tableName);
    // A pack in another process renames a new file over the name between our open and our lock: the
    // lock then holds the unlinked old file. Only a lock on the file the name still shows counts.
    for (int attempt = 0;; ++attempt) {
        // ExistingOnly keeps a wrong name from creating an empty file, and Unbuffered keeps QFile
        // from holding data beside the direct reads and writes below. On a later attempt the file
        // has already been seen once, so a failure is reported as busy, not missing.
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
            fail(attempt == 0 && !QFileInfo(m_tableName).isFile() ? missing : busy);
        // Shared openers can coexist, while an exclusive one needs the file to itself. LOCK_NB
        // makes a conflict fail at once instead of waiting.
        if (::flock(m_file.handle(), (m_exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0
            && errno == EWOULDBLOCK) {
            m_file.close();
            fail(busy);
        }
        struct stat locked {}, named {};
        // Equal device and inode numbers show that the name still leads to the locked file. A name
        // that cannot be looked up counts as changed and leads to another try.
        const bool same = ::fstat(m_file.handle(), &locked) == 0 &&
                          ::stat(QFile::encodeName(m_tableName).constData(), &named) == 0 &&
                          locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
        if (same && !S_ISREG(locked.st_mode)) {
            m_file.close();
            fail(missing);
        }
        if (same)
            break;
        m_file.close();
        // The eleventh mismatch in a row gives up, so constant replacing of the file cannot keep
        // this loop going forever.
        if (attempt == 10)
            fail(busy);
    }
    m_open = true;
    m_descriptors.clear(); // the file's own descriptors describe it
    readHeader();
    // Record 0 stands for "no current record" and occurs when the table is empty.
    m_current = m_recordCount > 0 ? 1 : 0;
    if (m_recordCount > 0)
        readRecord();
    m_changed = false;
}

// Drops what was learned from the file but keeps the table name and the exclusive flag, so Refresh
// and rewriteTable can open the same table again. Clearing m_dateWritten makes the first record
// write after the next Open store the date.
void TDBF::forgetTable()
{
    std::memset(m_header, 0, sizeof m_header);
    m_dateWritten = false;
    m_headerRegion.clear();
    m_descriptors.clear();
    m_fields.clear();
    m_recordCount = 0;
    m_current = 0;
    m_changed = false;
    m_buffer.clear();
    m_block.clear();
    m_blockFirst = m_blockCount = m_lastRead = 0;
    m_decoder = {};
}

// Parses into local variables and fills the members only once the header has passed the checks, so
// a damaged file never leaves a half-built field list.
void TDBF::readHeader()
{
    const auto damaged = [this]() {
        forgetTable();
        fail(QStringLiteral("ReadHeader: Ошибка чтения заголовка файла"));
    };
    const qint64 fileSize = m_file.size();
    uint8_t header[32];
    if (!readAt(0, header, 32))
        damaged();
    const int headerLength = header[8] | header[9] << 8;
    const int recordLength = header[10] | header[11] << 8;
    // The fixed part takes one 32-byte slot and the closing byte is lost in the division: 97 / 32
    // - 1 gives 2 fields.
    const int maxFields = headerLength / 32 - 1;
    // A record needs at least the delete mark and one byte of data, hence the minimum of 2.
    if (maxFields < 1 || headerLength > fileSize || recordLength < 2 || recordLength > kMaxRecordLength)
        damaged();

    QByteArray region(headerLength, Qt::Uninitialized);
    if (!readAt(0, region.data(), headerLength))
        damaged();
    const auto *r = reinterpret_cast<const uint8_t *>(region.constData());
    std::vector<Descriptor> descriptors;
    std::vector<FieldInfo> fields;
    int offset = 1;
    for (int i = 0; i < maxFields; ++i) {
        const int at = 32 + 32 * i;
        if (r[at] == 0x0D)
            break;
        if (at + 32 > headerLength)
            damaged();
        Descriptor d;
        std::memcpy(d.data(), r + at, 32);
        FieldInfo f;
        // The name ends at the first zero byte; with none among the 11 bytes, the name takes them
        // all.
        const auto *nameEnd = static_cast<const uint8_t *>(std::memchr(r + at, 0, 11));
        f.name = qx::DecodeText(QByteArrayView(r + at, nameEnd ? nameEnd - (r + at) : 11));
        f.type = char(d[11]);
        f.length = d[16];
        f.decimals = d[17];
        // Offsets start at 1, past the delete mark: fields of 10 and 8 bytes sit at 1 and 11 and
        // end at 19. Fields running past the record length mean damage; a record longer than its
        // fields is accepted.
        f.offset = offset;
        offset += f.length;
        if (offset > recordLength)
            damaged();
        descriptors.push_back(d);
        fields.push_back(f);
    }
    if (fields.empty())
        damaged();

    std::memcpy(m_header, header, 32);
    m_headerRegion = region;
    m_descriptors = std::move(descriptors);
    m_fields = std::move(fields);
    // A count the file cannot hold (a cut-off or damaged table) shrinks to the whole records present.
    const qint64 available = (fileSize - headerLength) / recordLength;
    // If the header claims 100 records and there is room for 40, the count is 40. The division
    // also discards the one-byte end marker, since a record is at least 2 bytes long. Comparing in
    // 64 bits keeps a huge stored count from turning negative.
    const qint64 count = std::min<qint64>(getLittle32(header + 4), std::min<qint64>(available, INT32_MAX));
    m_recordCount = int32_t(count);
    // Only the copies in memory are corrected here; the count on disk stays until Append or a
    // rewrite stores a header.
    setRecordCountInHeader(m_recordCount);
    m_buffer = QByteArray(recordLength, ' ');
    m_block.clear();
    m_blockFirst = m_blockCount = m_lastRead = 0;
    m_decoder = qx::dbf::FieldDecoder(m_fields, LanguageByte() == kOemLanguage);
}

// Keeps both header copies in step: Append writes m_header to disk, and headerBytes starts from
// m_headerRegion.
void TDBF::setRecordCountInHeader(int32_t count)
{
    putLittle32(m_header + 4, uint32_t(count));
    if (m_headerRegion.size() >= 32)
        putLittle32(reinterpret_cast<uint8_t *>(m_headerRegion.data()) + 4, uint32_t(count));
}

void TDBF::unlockAndClose()
{
    if (m_file.isOpen()) {
        ::flock(m_file.handle(), LOCK_UN);
        m_file.close();
    }
    m_open = false;
}

void TDBF::Close()
{
    if (!m_open)
        fail(QStringLiteral("Close: Файл не открыт"));
    unlockAndClose();
    forgetTable();
}

// Works on an open or a closed table. The file is read anew, the position returns to the first
// record and an unsaved edit is dropped.
void TDBF::Refresh()
{
    if (m_open)
        Close();
    Open();
}

// Positioned reads and writes on the descriptor: one system call each, no shared file position.
bool TDBF::writeAt(qint64 offset, const void *data, qint64 size)
{
    const auto *p = static_cast<const char *>(data);
    // pwrite may store fewer bytes than asked, so the loop goes on from where it stopped. A result
    // of 0 counts as failure, since repeating it might never end.
    while (size > 0) {
        const ssize_t n = ::pwrite(m_file.handle(), p, size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        offset += n;
        size -= n;
    }
    return true;
}

// Succeeds only when the full size was read; reaching the end of the file early gives false, and
// the target may then be partly filled.
bool TDBF::readAt(qint64 offset, void *data, qint64 size)
{
    auto *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::pread(m_file.handle(), p, size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        offset += n;
        size -= n;
    }
    return true;
}

// Loads about 64 KB that begins at the record when moving forward and ends at it when moving
// backwards, so the next steps in that direction are already in memory. With 100-byte records a
// block holds 655: forward from 10 it covers 10 to 664, backwards from 1000 it covers 346 to 1000.
bool TDBF::readAhead(int32_t record, bool backwards)
{
    constexpr int kBlockBytes = 64 * 1024;
    const int recordLength = RecordLength();
    const int32_t perBlock = std::max(1, kBlockBytes / recordLength);
    const int32_t first = backwards ? std::max(1, record - perBlock + 1) : record;
    const int32_t last = backwards ? record : std::min(m_recordCount, record + perBlock - 1);
    // The block is marked empty before its bytes are overwritten, so a failed read cannot pass off
    // mixed contents as records.
    m_blockCount = 0;
    m_block.resize(qsizetype(last - first + 1) * recordLength);
    if (!readAt(HeaderLength() + qint64(first - 1) * recordLength, m_block.data(), m_block.size()))
        return false;
    m_blockFirst = first;
    m_blockCount = last - first + 1;
    return true;
}

void TDBF::readRecord()
{
    // Cleared first and set again only on success, so after a failed read the next one is not
    // taken for a step.
    const int32_t before = std::exchange(m_lastRead, 0);
    if (m_current < 1)
        fail(QStringLiteral("ReadRecord: Ошибка чтения записи"));
    // Only a move to a neighbour of the last record read uses the block. A jump reads just its own
    // record, so random access does not pay for 64 KB each time.
    const bool step = before > 0 && m_current <= m_recordCount && (m_current == before + 1 || m_current == before - 1);
    const auto inBlock = [this] { return m_current >= m_blockFirst && m_current < m_blockFirst + m_blockCount; };
    // If the read-ahead fails, the single read below still gets its chance, and an error is raised
    // only when this record itself cannot be read.
    if (step && (inBlock() || (readAhead(m_current, m_current < before) && inBlock()))) {
        std::memcpy(m_buffer.data(), m_block.constData() + qsizetype(m_current - m_blockFirst) * m_buffer.size(),
                    size_t(m_buffer.size()));
    } else {
        const qint64 at = HeaderLength() + qint64(m_current - 1) * RecordLength();
        if (!readAt(at, m_buffer.data(), m_buffer.size()))
            fail(QStringLiteral("ReadRecord: Ошибка чтения записи"));
    }
    m_lastRead = m_current;
    m_changed = false;
}

void TDBF::writeRecord()
{
    const qint64 at = HeaderLength() + qint64(m_current - 1) * RecordLength();
    // Keeps the date bytes as they were, to tell whether stamping changed them.
    uint8_t stamped[3];
    std::memcpy(stamped, m_header + 1, 3);
    stampDate(m_header);
    // The date bytes are written when they change (or were never written by this object).
    const bool dateChanged = !m_dateWritten || std::memcmp(stamped, m_header + 1, 3) != 0;
    // The record number is tested first, so with no current record nothing reaches the disk.
    if (m_current < 1 || (dateChanged && !writeAt(1, m_header + 1, 3))
        || !writeAt(at, m_buffer.constData(), m_buffer.size())) {
        m_blockCount = 0; // the record on disk may be part written: read it from there again
        fail(QStringLiteral("WriteRecord: Ошибка сохранения записи"));
    }
    // The copy in the block is updated too; otherwise stepping away and back would bring up the
    // old contents.
    if (m_current >= m_blockFirst && m_current < m_blockFirst + m_blockCount)
        std::memcpy(m_block.data() + qsizetype(m_current - m_blockFirst) * m_buffer.size(), m_buffer.constData(),
                    size_t(m_buffer.size()));
    m_dateWritten = true;
    m_changed = false;
}

void TDBF::flushChanged()
{
    if (m_changed)
        writeRecord();
}

// The flush has to come before m_current changes, because writeRecord works out the file position
// from it. If the flush raises, the position and the edit stay as they were.
void TDBF::moveTo(int32_t record)
{
    flushChanged();
    m_current = record;
    readRecord();
}

void TDBF::First()
{
    if (m_recordCount < 1)
        fail(QStringLiteral("First: В файле нет записей"));
    moveTo(1);
}

void TDBF::Last()
{
    if (m_recordCount < 1)
        fail(QStringLiteral("Last: В файле нет записей"));
    moveTo(m_recordCount);
}

void TDBF::Next()
{
    if (m_recordCount < 1)
        fail(QStringLiteral("Next: В файле нет записей"));
    // On the last record this does nothing and raises nothing, so an edit there stays in the
    // buffer unsaved. Prior behaves alike on the first record.
    if (m_current < m_recordCount)
        moveTo(m_current + 1);
}

void TDBF::Prior()
{
    if (m_recordCount < 1)
        fail(QStringLiteral("Prior: В файле нет записей"));
    if (m_current > 1)
        moveTo(m_current - 1);
}

void TDBF::GoToRecord(int32_t record)
{
    if (m_recordCount < 1)
        fail(QStringLiteral("GoToRecord: В файле нет записей"));
    if (record < 1 || record > m_recordCount)
        fail(QStringLiteral("GoToRecord: Неверный номер записи"));
    // Going to the current record's own number still stores a pending edit and reads the record
    // again.
    moveTo(record);
}

QString TDBF::GetFieldData(int32_t field) const
{
    if (field < 1 || field > FieldCount())
        fail(QStringLiteral("GetFieldData: Неверный номер поля: %1").arg(field));
    // Decodes from the buffer, so edits that have not been posted are already visible.
    return m_decoder.Decode(size_t(field - 1), m_buffer);
}

// Changes the buffer only; the disk follows at Post, a move, Append, PackTable or SetDeleteStatus.
// Text that cannot be encoded raises before the buffer is touched.
void TDBF::SetFieldData(int32_t field, const QString &text)
{
    if (field < 1 || field > FieldCount())
        fail(QStringLiteral("SetFieldData: Неверный номер поля: %1").arg(field));
    const FieldInfo &f = m_fields[size_t(field - 1)];
    QByteArray stored;
    switch (qx::dbf::EncodeField(f, text, stored)) {
    case qx::dbf::EncodeResult::TooLong:
        fail(QStringLiteral("SetFieldData: Недопустимый размер данных\rРяд: %1, Поле: %2")
                 .arg(m_current)
                 .arg(field));
    case qx::dbf::EncodeResult::BadData:
        fail(QStringLiteral("SetFieldData: Ошибка данных - Ряд: %1, Поле: %2").arg(m_current).arg(field));
    case qx::dbf::EncodeResult::Ok:
        break;
    }
    // Copies exactly the field's width, so an Ok result relies on EncodeField having filled
    // `stored` to at least that length.
    std::memcpy(m_buffer.data() + f.offset, stored.constData(), size_t(f.length));
    m_changed = true;
}

// Writes the record even when nothing changed; on an empty table it does nothing.
void TDBF::Post()
{
    if (m_recordCount > 0)
        writeRecord();
}

void TDBF::Append()
{
    const QString failed = QStringLiteral("Append: Ошибка сохранения записи");
    if (!m_open || m_fields.empty() || m_recordCount == INT32_MAX)
        fail(failed);
    const int recordLength = RecordLength();
    QByteArray blank(recordLength, ' ');
    blank.append('\x1A');
    // The blank record overwrites the old end marker and brings a new one. With a 97-byte header,
    // 19-byte records and 3 of them present, it goes to offset 154 and the marker to 173. The
    // count is written afterwards, so the header on disk never counts a record that is not there
    // yet.
    if (!writeAt(HeaderLength() + qint64(m_recordCount) * recordLength, blank.constData(), blank.size()))
        fail(failed);
    ++m_recordCount;
    setRecordCountInHeader(m_recordCount);
    try {
        if (!writeAt(0, m_header, 32))
            fail(failed);
        // As Last, without reading back the blank record just written.
        flushChanged();
    } catch (const ED &) {
        fail(failed);
    }
    // Moved only now, because flushChanged above had to store the pending edit at the old record's
    // position.
    m_current = m_recordCount;
    m_buffer.fill(' ');
    m_changed = false;
}

bool TDBF::GetDeleteStatus() const
{
    return !m_buffer.isEmpty() && m_buffer[0] == '*';
}

void TDBF::SetDeleteStatus(bool deleted)
{
    if (m_recordCount < 1)
        return; // no record to mark
    m_buffer[0] = deleted ? '*' : ' ';
    // The whole buffer is written at once, so pending field edits are saved together with the
    // mark.
    writeRecord();
}

void TDBF::takeSoleUse(const char *operation)
{
    if (m_exclusive)
        return; // the exclusive lock is ours since Open
    // Another opener writing to the old file while it is replaced would lose its records: the new
    // file is written only while no one else has the table open.
    if (::flock(m_file.handle(), LOCK_EX | LOCK_NB) == 0)
        return;
    // A refused conversion may have dropped our shared lock: take it again.
    ::flock(m_file.handle(), LOCK_SH | LOCK_NB);
    fail(QString::fromLatin1(operation) + QStringLiteral(": Файл ") + QFileInfo(m_tableName).fileName()
         + QStringLiteral(" открыт другой программой; сжатие и очистка возможны, только когда он больше нигде не открыт"));
}

// Writes the new contents through `out` and leaves the table file untouched until Commit, so an
// earlier failure keeps the old table. The caller must have flushed the buffer, since records are
// copied from disk.
void TDBF::rewriteTable(bool keepNone)
{
    const QString failed = QStringLiteral("RewriteTable: Ошибка при перезаписи файла");
    takeSoleUse(keepNone ? "EmptyTable" : "PackTable");
    const int headerLength = HeaderLength();
    const int recordLength = RecordLength();
    qx::AtomicFileWriter out(m_tableName);
    const auto failedBecause = [&] { return failed + QStringLiteral(": ") + out.ErrorString(); };
    if (!out.Open())
        fail(failedBecause());
    const auto put = [&](const QByteArray &bytes) {
        if (!out.Write(bytes))
            fail(failedBecause());
    };
    int32_t kept = 0;
    // The number of live records is not known yet, so a header with count 0 holds the place. It is
    // already right if none are kept.
    put(headerBytes(0));
    if (!keepNone) {
        // Live records in file order, a block at a time.
        const int32_t perBlock = std::max(1, (1 << 20) / recordLength);
        QByteArray block;
        QByteArray live;
        for (int32_t first = 0; first < m_recordCount; first += perBlock) {
            const int32_t n = std::min(perBlock, m_recordCount - first);
            block.resize(qsizetype(n) * recordLength);
            if (!readAt(headerLength + qint64(first) * recordLength, block.data(), block.size()))
                fail(failed);
            live.clear();
            for (int32_t i = 0; i < n; ++i) {
                const char *rec = block.constData() + qsizetype(i) * recordLength;
                // Records marked '*' are left out for good: of 5 records with 2 marked, 3 are
                // copied and `kept` ends at 3.
                if (rec[0] != '*') {
                    live.append(rec, recordLength);
                    ++kept;
                }
            }
            put(live);
        }
    }
    put(QByteArray("\x1A", 1));
    // The count goes in once it is known.
    if (kept > 0 && !out.WriteAt(0, headerBytes(kept)))
        fail(failedBecause());
    if (!out.Commit())
        fail(failedBecause());
    // The table file is now the new one; open it again.
    try {
        // The open handle still refers to the replaced file, so it is closed and Open looks the
        // name up again and takes a fresh lock of the usual kind.
        unlockAndClose();
        forgetTable();
        Open();
    } catch (const ED &) {
        fail(failed);
    }
}

void TDBF::PackTable()
{
    if (m_recordCount < 1)
        fail(QStringLiteral("PackTable: В файле нет записей"));
    // Without this, an edit still in the buffer would be missing from the packed table.
    flushChanged();
    rewriteTable(false);
}

void TDBF::EmptyTable()
{
    if (!m_open)
        fail(QStringLiteral("EmptyTable: Ошибка записи EOF"));
    // No flush is needed, as the records are being discarded. The field definitions stay, and a
    // table that is already empty is accepted.
    rewriteTable(true);
}

// Converts between code pages 866 and 1251 by way of Unicode, in the direction given by `toOem`.
QByteArray TDBF::Translate(QByteArrayView text, bool toOem)
{
    if (text.isEmpty())
        return {};
    if (!toOem)
        return qx::EncodeCodePage(qx::DecodeCodePage(text, qx::LegacyCodePage::Cp866),
                                  qx::LegacyCodePage::Cp1251);
    QString ansi = qx::DecodeCodePage(text, qx::LegacyCodePage::Cp1251);
    // Code page 866 has no Cyrillic І and і (U+0406, U+0456), so the Latin letters that look the
    // same take their place. The replacement is one way: converting back gives the Latin letters.
    ansi.replace(QChar(0x0406), u'I').replace(QChar(0x0456), u'i');
    return qx::EncodeCodePage(ansi, qx::LegacyCodePage::Cp866);
}
