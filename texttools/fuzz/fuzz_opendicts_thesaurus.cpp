// The open-dictionary build's reading of a MyThes thesaurus (its first line names the encoding, then
// "word|senses" headers each followed by that many "(mark)|synonym|..." lines), on arbitrary files.
// Nothing reads past the data; a file it takes gives head words that are single normalised words, each
// with at least one and at most kMaxSynonyms distinct synonyms, none of them the head itself, each with the
// senses it came from.
#include "texttools/synonymizer/OpenDicts.h"

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stop_token>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("th.dat"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QVector<qx::opendicts::ThesaurusEntry> entries;
    QString error;
    if (!qx::opendicts::ReadThesaurus(path, entries, std::stop_token(), &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    QSet<QString> heads;
    for (const qx::opendicts::ThesaurusEntry &e : entries) {
        if (e.word.isEmpty() || e.word.contains(QLatin1Char(' ')) || e.word.contains(QLatin1Char('\n')) ||
            heads.contains(e.word))
            std::abort();
        heads.insert(e.word);
        if (e.synonyms.isEmpty() || e.synonyms.size() > qx::opendicts::kMaxSynonyms ||
            e.synonyms.contains(e.word) || QSet<QString>(e.synonyms.cbegin(), e.synonyms.cend()).size() != e.synonyms.size())
            std::abort();
        if (e.senses.size() != e.synonyms.size() || e.classes.size() != e.synonyms.size())
            std::abort();
        for (const QStringList &senses : e.senses)
            if (senses.isEmpty())
                std::abort();
    }
    return 0;
}
