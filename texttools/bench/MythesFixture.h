#pragma once
// A synonym base made from Debian's Russian thesaurus (mythes-ru) in a temporary data root, as the build
// from the system's open dictionaries reads it, and texts of its head words, for the synonymizer's
// benchmarks.
#include "texttools/synonymizer/OpenDicts.h"

#include <QDir>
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
        QVector<qx::opendicts::ThesaurusEntry> entries;
        if (!qx::opendicts::ReadThesaurus(kMythes, entries, {}, nullptr) ||
            !qx::opendicts::WriteSynonymBase(dir.filePath("projects/synlib/base/ru_sdb.db"), entries, {}, nullptr))
            return;
        for (const qx::opendicts::ThesaurusEntry &e : entries)
            words << e.word;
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
