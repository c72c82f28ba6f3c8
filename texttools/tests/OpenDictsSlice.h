#pragma once
// A slice of the open dictionaries for a text, for tests that build real dictionaries quickly: the
// entries of the system's thesaurus for the lemmas lt-proc reads in the text and for every single-word
// synonym they give (a synonym's own entry says whether it lists its head back), copied into a small
// thesaurus, and the analyser's patterns of all those words. WordNet stays the system's.
#include "texttools/synonymizer/OpenDicts.h"
#include "texttools/synonymizer/SynWordChars.h"
#include "texttools/tests/SynReadings.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace synslice {

// The thesaurus's entries by head word: "head|n" and its n lines.
inline QHash<QString, QByteArray> ThesaurusBlocks(const QString &path)
{
    QHash<QString, QByteArray> blocks;
    QFile system(path);
    if (!system.open(QIODevice::ReadOnly))
        return blocks;
    const QList<QByteArray> lines = system.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size();) {
        const qsizetype bar = lines[i].lastIndexOf('|');
        const int senses = bar < 0 ? 0 : lines[i].mid(bar + 1).trimmed().toInt();
        const QString head =
            qx::synonymizer::FoldYo(QString::fromUtf8(lines[i].left(std::max<qsizetype>(bar, 0))).toLower());
        QByteArray &block = blocks[head];
        for (qsizetype k = i; senses > 0 && k <= i + senses && k < lines.size(); ++k)
            block += lines[k] + '\n';
        i += 1 + std::max(senses, 0);
    }
    return blocks;
}

// Writes the slice's thesaurus to `thesaurusPath` and points `sources` at it, with the patterns of its
// words; `entries` (may be null) gets every entry of the slice by head word.
inline bool Slice(int language, const QString &text, const QString &thesaurusPath, qx::opendicts::Sources &sources,
                  QHash<QString, qx::opendicts::ThesaurusEntry> *entries, QString *error)
{
    QVector<synread::Word> words;
    if (!synread::Read(language, text, words, false, error))
        return false;
    QSet<QString> heads;
    for (const synread::Word &w : words)
        for (const synread::Reading &r : w.readings)
            heads.insert(qx::synonymizer::FoldYo(r.lemma.toLower()));
    const QSet<QString> lemmas = heads;
    const QHash<QString, QByteArray> blocks = ThesaurusBlocks(sources.thesaurus);
    auto write = [&](QVector<qx::opendicts::ThesaurusEntry> &read) {
        QByteArray small = "UTF-8\n";
        for (const QString &head : heads)
            small += blocks.value(head);
        QFile f(thesaurusPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = "cannot write " + thesaurusPath;
            return false;
        }
        f.write(small);
        f.close();
        read.clear();
        return qx::opendicts::ReadThesaurus(thesaurusPath, read, {}, error);
    };
    QVector<qx::opendicts::ThesaurusEntry> read;
    if (!write(read))
        return false;
    for (const qx::opendicts::ThesaurusEntry &e : read)
        for (const QString &s : e.synonyms)
            heads.insert(s);
    if (!write(read))
        return false;
    QSet<QString> patterns;
    for (const QString &lemma : lemmas)
        patterns.insert(lemma + "<*>");
    for (const qx::opendicts::ThesaurusEntry &e : read) {
        if (entries)
            entries->insert(e.word, e);
        patterns.insert(e.word + "<*>");
        for (const QString &s : e.synonyms)
            patterns.insert(s + "<*>");
    }
    sources.thesaurus = thesaurusPath;
    sources.patterns = QStringList(patterns.begin(), patterns.end());
    sources.patterns.sort();
    return true;
}

} // namespace synslice
