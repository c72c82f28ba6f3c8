// Opens arbitrary bytes as a dBase table, reads every field of every record, and appends and packs.
#include "foundation/formats/Dbf.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

// Inputs starting with 'W' describe a table whose header holds together (fields from the next bytes,
// records from the rest), so the field readers and writers get exercised; others are taken as they
// are, for the header checks.
static QByteArray wellFormedOrRaw(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    if (size < 3 || data[0] != 'W')
        return raw;
    const int fields = 1 + data[1] % 6;
    if (size < size_t(2 + 2 * fields))
        return raw;
    static const char kTypes[] = "CNFDLMX";
    QByteArray header(32, '\0');
    QByteArray descriptors;
    int recordLength = 1;
    for (int i = 0; i < fields; ++i) {
        QByteArray d(32, '\0');
        d[0] = char('A' + i);
        d[11] = kTypes[data[2 + 2 * i] % 7];
        d[16] = char(1 + data[3 + 2 * i] % 40);
        d[17] = char(data[2 + 2 * i] >> 4);
        recordLength += uint8_t(d[16]);
        descriptors += d;
    }
    const QByteArray records = raw.mid(2 + 2 * fields);
    const int headerLength = 32 * fields + 33;
    header[0] = 3;
    header[4] = char(records.size() / recordLength + (data[1] >> 7)); // sometimes one too many
    header[8] = char(headerLength & 0xFF);
    header[9] = char(headerLength >> 8);
    header[10] = char(recordLength & 0xFF);
    header[11] = char(recordLength >> 8);
    header[29] = (data[1] & 0x40) ? char(0x26) : char(0);
    return header + descriptors + '\x0D' + records;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.dbf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(wellFormedOrRaw(data, size));
    }
    TDBF db;
    db.SetTableName(path);
    try {
        db.Open();
        for (int32_t r = 1; r <= db.RecordCount() && r <= 200; ++r) {
            db.GoToRecord(r);
            for (int32_t f = 1; f <= db.FieldCount(); ++f) {
                const QString text = db.GetFieldData(f);
                try {
                    db.SetFieldData(f, text);
                } catch (const ED &) {
                }
            }
            db.GetDeleteStatus();
        }
        if (size % 3 == 0) {
            db.Append();
            db.SetDeleteStatus(true);
            db.PackTable();
        }
        if (db.RecordCount() > 0) {
            db.First();
            while (!db.IsEof())
                db.Next();
        }
    } catch (const ED &) {
    }
    return 0;
}
