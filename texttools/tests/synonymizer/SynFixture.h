#pragma once
// A data root for synonymizer tests: projects/synlib/base/ with bases made by the sqlite3 program from
// Windows-1251 SQL (through iconv), and the settings of a run.
#include "foundation/core/ValList.h"
#include "foundation/testsupport/ChildProgram.h"
#include "settings/SettingsStore.h"
#include "texttools/synonymizer/SynBase.h"
#include "texttools/synonymizer/Synonimizer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace synfix {

// Runs a shell command; the exit code.
inline int sh(const QString &command, QByteArray *out = nullptr)
{
    const qx::test::ChildResult r = qx::test::RunChild("/bin/sh", {"-c", command}, {}, 120000);
    if (out)
        *out = r.out;
    return r.exitCode;
}

inline QString q(const QString &path)
{
    return "'" + QString(path).replace("'", "'\\''") + "'";
}

class DataRoot {
public:
    DataRoot()
    {
        qputenv("QUORVEX_HOME", m_dir.path().toUtf8());
        QDir().mkpath(path("projects/synlib/base"));
        QDir().mkpath(path("projects/content_analiz"));
    }
    QString path(const QString &rel) const { return m_dir.filePath(rel); }
    QString base(const QString &file = "ru_sdb.db") const { return path("projects/synlib/base/" + file); }

    // A base made by sqlite3 from UTF-8 `rows` SQL converted to Windows-1251 by iconv.
    void makeBase(const QString &file, const QString &rowsSql) const
    {
        QFile sql(path("rows.sql"));
        sql.open(QIODevice::WriteOnly);
        sql.write((QString(qx::synbase::kCreateTable) + ";\n" + qx::synbase::kCreateIndex + "\n" + rowsSql).toUtf8());
        sql.close();
        ASSERT_EQ(sh("iconv -f UTF-8 -t CP1251 " + q(path("rows.sql")) + " | sqlite3 " + q(base(file))), 0);
    }
    // The same base made in this process (for the thread sanitizer, which does not take forks).
    void makeBaseInProcess(const QString &file, const QList<QPair<QString, QStringList>> &rows) const
    {
        qx::SqliteDatabase db;
        db.Open(base(file), qx::SqliteDatabase::OpenMode::ReadWriteCreate);
        qx::synbase::Create(db);
        for (const auto &r : rows)
            qx::synbase::Insert(db, r.first, r.second.size(), qx::synbase::SynonymsToText(r.second));
    }
    // An INSERT of a word with its synonyms (fsyncount = their count unless given).
    static QString row(const QString &word, const QStringList &syns, int count = -1)
    {
        return QString("INSERT INTO wlist (fword, fsyncount, fdata) VALUES ('%1', %2, '%3');\n")
            .arg(word)
            .arg(count < 0 ? syns.size() : count)
            .arg(syns.isEmpty() ? QString() : qx::synbase::SynonymsToText(syns));
    }
    void writeFile(const QString &rel, const QByteArray &bytes) const
    {
        QFile f(path(rel));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

private:
    QTemporaryDir m_dir;
};

// A value list of `items` keyed by position, as the morphology answers (the caller frees it).
inline TValList *valueList(const QStringList &items)
{
    auto *l = new TValList;
    for (const QString &s : items)
        l->GetZVal(QString())->SetData(s);
    return l;
}

// Settings of a run: the defaults with `values` ("section/key" -> text) laid over them.
inline qx::TSettingsSnapshot settings(const QList<QPair<QString, QString>> &values = {})
{
    qx::TSettingsStore store(QDir::temp().filePath("qx-syn-unused.ini"));
    for (const auto &v : values)
        store.SetValue(v.first.section('/', 0, 0), v.first.section('/', 1), v.second);
    return store.Snapshot();
}

} // namespace synfix
