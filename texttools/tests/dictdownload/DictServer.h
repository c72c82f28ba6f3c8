#pragma once
// A loopback update server publishing morphology dictionaries (written by the fixture writer) and
// synonym bases under /quorvex/update/dicts/, with the signed index, and a data root to install into.
#include "foundation/core/ValList.h"
#include "foundation/sqlite/SqliteDatabase.h"
#include "foundation/testsupport/WaitFor.h"
#include "shell/tests/updates/UpdateServer.h"
#include "shell/updates/UpdateTrust.h"
#include "texttools/morphy/fixture/MorphyFixtureWriter.h"
#include "texttools/synonymizer/DictDownload.h"
#include "texttools/synonymizer/SynBase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace dictfix {

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline const char *kEnglishTable = "CAT\tCAT\tNOUN\tsg\nCAT\tCATS\tNOUN\tpl\nDOG\tDOG\tNOUN\tsg\n";

// A synonym base with `words` rows, made in this process.
inline QByteArray makeBase(const QString &path, int words)
{
    QFile::remove(path);
    {
        qx::SqliteDatabase db;
        db.Open(path, qx::SqliteDatabase::OpenMode::ReadWriteCreate);
        qx::synbase::Create(db);
        db.Exec("BEGIN");
        for (int i = 0; i < words; ++i)
            qx::synbase::Insert(db, QStringLiteral("слово%1").arg(i), 2,
                                qx::synbase::SynonymsToText({QStringLiteral("а%1").arg(i), QStringLiteral("б%1").arg(i)}));
        db.Exec("COMMIT");
    }
    return readAll(path);
}

class DictServer {
public:
    // `language` 0: Russian dictionaries, 1: English.
    explicit DictServer(int language = 0)
    {
        qx::MorphyFixtureOptions options;
        options.langId = language == 1 ? QStringLiteral("en_en") : QStringLiteral("ru_ru");
        options.gramList = language == 0;
        const QString src = m_work.path() + "/dicts";
        QString table = QString::fromLatin1(kEnglishTable);
        if (language == 0)
            table = QString::fromUtf8(readAll(QStringLiteral(QX_SOURCE_DIR "/texttools/tests/morphy/data/ru_hand.tsv")));
        if (!qx::WriteMorphyFixture(src, table, options))
            return;
        for (const QString &name : QDir(src).entryList(QDir::Files))
            morphy[name] = readAll(src + u'/' + name);
        bases[QStringLiteral("ru_sdb.db")] = makeBase(m_work.path() + "/main.db", 5);
        bases[QStringLiteral("en_sdb.db")] = makeBase(m_work.path() + "/main_en.db", 4);
        bases[QStringLiteral("newbase.db")] = makeBase(m_work.path() + "/new.db", 3);
        bases[QStringLiteral("rusbase2.db")] = makeBase(m_work.path() + "/r2.db", 4);
    }

    // Puts every file on the server with the index signed; `indexBytes` overrides the sizes and hashes
    // of named files (name -> file bytes the index describes).
    void Publish(const std::map<QString, QByteArray> &indexed = {})
    {
        QString index;
        auto add = [&](const QString &folder, const QString &name, const QByteArray &bytes) {
            server.WriteFile("dicts/" + folder + "/" + name, bytes);
            const auto it = indexed.find(name);
            const QByteArray &described = it == indexed.end() ? bytes : it->second;
            index += "[" + name + "]\nsize=" + QString::number(described.size()) + "\nsha256=" +
                     qx::Sha256Hex(described) + "\n";
        };
        for (const auto &[name, bytes] : morphy)
            add("morphy", name, bytes);
        for (const auto &[name, bytes] : bases)
            add("synonims", name, bytes);
        server.WriteFile("dicts/index.ini", index.toUtf8());
        ASSERT_TRUE(server.SignFile("dicts/index.ini"));
    }

    // A checker over the data root, pointed at this server; the window hook runs one download with
    // `optional` files also selected.
    std::unique_ptr<TFileToLoaderDictsDWChecker> Checker(int language, bool answer = true,
                                                         const QStringList &optional = {})
    {
        auto checker = std::make_unique<TFileToLoaderDictsDWChecker>(language, root.path());
        checker->Server = server.Url();
        checker->Key = server.PublicKeyPem();
        checker->Hooks().ask = [this, answer](const QString &text) {
            questions.append(text);
            return answer;
        };
        checker->Hooks().window = [this, optional](TFileToLoaderDictsDWChecker &c) {
            listed.clear();
            for (auto &f : c.Files()) {
                listed.append(f->FileName);
                if (optional.contains(f->FileName))
                    f->Selected = true;
            }
            return RunOnce(c);
        };
        return checker;
    }

    // One run in the checker's window; true when it ended without a result text.
    bool RunOnce(TFileToLoaderDictsDWChecker &c)
    {
        bool ended = false;
        result.clear();
        EXPECT_TRUE(c.DoStartDownLoaded({}, [&](const QString &text) {
            result = text;
            ended = true;
        }));
        EXPECT_TRUE(qx::test::WaitFor([&] { return ended; }));
        statuses.clear();
        for (auto &f : c.Files())
            statuses[f->FileName] = qx::dicts::GetProgressString(*f);
        return result.isEmpty();
    }

    QString dicts(const QString &name = QString()) const { return root.path() + "/projects/phpmorphy/dicts/" + name; }
    QString base(const QString &name = QString()) const { return root.path() + "/projects/synlib/base/" + name; }

    qx::test::UpdateServer server;
    QTemporaryDir root;
    std::map<QString, QByteArray> morphy, bases;
    QStringList questions, listed;
    bool noKey = false;
    QString result;
    std::map<QString, QString> statuses;

private:
    QTemporaryDir m_work;
};

} // namespace dictfix
