#pragma once
// What the synonym base's import fuzzers share: one base for the whole run (emptied after each input by
// the caller) and the file an input is written to before it is imported.
#include "texttools/synonymizer/SynBaseTransfer.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace qx::fuzz {

class SynBaseImportBench {
public:
    explicit SynBaseImportBench(const char *fileName) : m_file(m_dir.filePath(QString::fromLatin1(fileName)))
    {
        m_db.Open(m_dir.filePath(QStringLiteral("base.db")), qx::SqliteDatabase::OpenMode::ReadWriteCreate);
        qx::synbase::Create(m_db);
    }
    qx::SqliteDatabase &Base() { return m_db; }
    const QString &File() const { return m_file; }
    // The input as the file the import reads; false when it could not be written.
    bool Write(const QByteArray &bytes) const
    {
        QFile f(m_file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }

private:
    QTemporaryDir m_dir;
    QString m_file;
    qx::SqliteDatabase m_db;
};

} // namespace qx::fuzz
