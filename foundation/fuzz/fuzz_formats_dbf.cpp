// Opens arbitrary bytes as a dBase table, reads every field of every record, and appends and packs.
#include "Dbf.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.dbf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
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
