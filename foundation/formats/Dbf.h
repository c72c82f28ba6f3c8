#pragma once
// One dBase III table file: navigation by record number, one current record in a buffer, fields as
// text, append, delete marks and packing. No indexes, no memo files. Every failure raises ED.
//
// Packing and emptying write the new table to a temporary file beside it and rename that over the
// table only when it is complete: a failure leaves the old table as it was, and still open.
// Exclusive opens take an exclusive advisory lock, shared opens a shared one. Packing and emptying a
// table opened shared take the exclusive lock first and refuse (ED) while another opener has it open,
// since that opener would go on writing to the replaced file.
//
// A walk through neighbouring records (Next, Prior, or GoToRecord one record on) reads the records
// ahead of it in blocks; any other move, and a move back onto the same record, reads the record from
// the file. Field texts that repeat from one record to the next are decoded once.
#include "DbfFields.h"
#include "foundation/core/TObject.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

class ED : public std::runtime_error {
public:
    explicit ED(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};

// Type codes of AddFieldDefs.
enum TDbfFieldType : int { dbfLogical = 0, dbfDate = 1, dbfFloat = 2, dbfNumeric = 3, dbfCharacter = 4 };

class TDBF : public TObject {
    QX_OBJECT(TDBF, TObject)
public:
    static constexpr int kMaxRecordLength = 4000;
    static constexpr uint8_t kOemLanguage = 0x26;

    explicit TDBF(TObject *owner = nullptr);
    ~TDBF() override; // closes an open table without writing a changed buffer
    TDBF(const TDBF &) = delete;
    TDBF &operator=(const TDBF &) = delete;

    const QString &TableName() const { return m_tableName; }
    void SetTableName(const QString &path);
    bool Exclusive() const { return m_exclusive; }
    void SetExclusive(bool exclusive);
    // The file's size while open, else 0.
    int32_t DataFileSize() const;

    void AddFieldDefs(const QString &name, int type, uint8_t size, uint8_t decimals);
    void CreateTable();
    // As CreateTable, but a file that cannot be written (a full disk, a read-only folder) is false
    // with the system's cause in `why`, not an ED; the table is then not there.
    [[nodiscard]] bool CreateTable(QString *why);
    void Open();
    void Close();
    void Refresh();

    void First();
    void Last();
    void Next();
    void Prior();
    void GoToRecord(int32_t record);
    bool IsEmpty() const { return m_recordCount < 1; }
    bool IsEof() const { return m_current == m_recordCount; }

    QString GetFieldData(int32_t field) const;
    void SetFieldData(int32_t field, const QString &text);
    void Post();
    void Append();
    bool GetDeleteStatus() const;
    void SetDeleteStatus(bool deleted);
    void PackTable();
    void EmptyTable();

    // Windows-1251 bytes to cp866 (with І and і as Latin I and i, which cp866 lacks), or back.
    static QByteArray Translate(QByteArrayView text, bool toOem);

    bool Active() const { return m_open; }
    int32_t RecordCount() const { return m_recordCount; }
    int32_t RecNo() const { return m_current; }
    int32_t FieldCount() const { return int32_t(m_fields.size()); }
    // 1-based, like the field numbers of GetFieldData.
    const qx::dbf::FieldInfo &Field(int32_t field) const { return m_fields.at(size_t(field - 1)); }
    const std::vector<qx::dbf::FieldInfo> &Fields() const { return m_fields; }
    uint8_t LanguageByte() const { return m_header[29]; }
    int HeaderLength() const { return m_header[8] | m_header[9] << 8; }
    int RecordLength() const { return m_header[10] | m_header[11] << 8; }

private:
    using Descriptor = std::array<uint8_t, 32>;

    void readHeader();
    void forgetTable();
    void readRecord();
    // Fills the read-ahead block with the records from `record` on in the walk's direction.
    bool readAhead(int32_t record, bool backwards);
    void writeRecord();
    void moveTo(int32_t record);
    void flushChanged();
    void setRecordCountInHeader(int32_t count);
    QByteArray headerBytes(int32_t count) const;
    // Packs (or, with `keepNone`, empties) the table through a temporary file beside it, which is
    // renamed over the table when complete; the table is then opened again.
    void rewriteTable(bool keepNone);
    [[nodiscard]] bool writeAt(qint64 offset, const void *data, qint64 size);
    [[nodiscard]] bool readAt(qint64 offset, void *data, qint64 size);
    void unlockAndClose();
    // Turns a shared lock into the exclusive one; raises ED naming `operation` while others have the
    // table open.
    void takeSoleUse(const char *operation);

    QString m_tableName;
    bool m_exclusive = false;
    bool m_open = false;
    bool m_changed = false;
    bool m_dateWritten = false; // header bytes 1-3 on disk hold today's date as stamped here
    int32_t m_current = 0;
    int32_t m_recordCount = 0;
    QFile m_file;
    uint8_t m_header[32] = {};
    QByteArray m_headerRegion; // the file's bytes before the first record, as read
    std::vector<Descriptor> m_descriptors;
    std::vector<qx::dbf::FieldInfo> m_fields;
    QByteArray m_buffer;
    QByteArray m_block; // records m_blockFirst .. m_blockFirst + m_blockCount - 1, as read
    int32_t m_blockFirst = 0;
    int32_t m_blockCount = 0;
    int32_t m_lastRead = 0; // the record readRecord read before
    mutable qx::dbf::FieldDecoder m_decoder;
};
