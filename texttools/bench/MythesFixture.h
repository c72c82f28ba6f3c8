#pragma once
// A synonym base made from Debian's Russian thesaurus (mythes-ru) in a temporary data root, and texts
// of its head words, for the synonymizer's benchmarks.
#include "foundation/helpers/SqlText.h"
#include "texttools/synonymizer/SynBase.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <random>

namespace {

const char *kMythes = "/usr/share/mythes/th_ru_RU_v2.dat";

struct Fixture {
    QTemporaryDir dir;
    QStringList words; // head words with synonyms
    bool ok = false;

    Fixture()
    {
        qputenv("QUORVEX_HOME", dir.path().toUtf8());
        QDir().mkpath(dir.filePath("projects/synlib/base"));
        QFile f(kMythes);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        qx::SqliteDatabase db;
        db.Open(dir.filePath("projects/synlib/base/ru_sdb.db"), qx::SqliteDatabase::OpenMode::ReadWriteCreate);
        qx::synbase::Create(db);
        db.BeginTransaction();
        QSet<QString> seen;
        for (int i = 1; i < lines.size();) {
            const QStringList head = lines[i].split('|');
            const int senses = head.size() > 1 ? head[1].trimmed().toInt() : 0;
            const QString word = qx::synbase::NormaliseWord(head[0]);
            QStringList syns;
            for (int s = 1; s <= senses && i + s < lines.size(); ++s)
                for (const QString &piece : lines[i + s].split('|').mid(1)) {
                    const QString syn = qx::synbase::NormaliseWord(piece);
                    if (!syn.isEmpty() && syn != word && !syns.contains(syn))
                        syns << syn;
                }
            i += senses + 1;
            if (word.isEmpty() || seen.contains(word))
                continue;
            seen.insert(word);
            qx::synbase::Insert(db, qx::EncodeToSQL(word), syns.size(),
                                qx::EncodeToSQL(qx::synbase::SynonymsToText(syns)));
            if (!syns.isEmpty() && !word.contains(' '))
                words << word;
        }
        db.Commit();
        ok = !words.isEmpty();
    }

    QString text(int count) const
    {
        std::mt19937 rnd(42);
        static const QStringList filler = {"и", "в", "на", "который", "очень", "тогда", "сказал", "можно"};
        QString t;
        for (int i = 0; i < count; ++i) {
            t += (rnd() % 3 ? words[rnd() % words.size()] : filler[rnd() % filler.size()]);
            t += (i % 12 == 11) ? ". " : " ";
        }
        return t;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

} // namespace
