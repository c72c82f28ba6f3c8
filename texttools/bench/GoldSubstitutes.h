#pragma once
// The gold substitutes of texttools/bench/data/gold_*.txt: news prose in which a word followed by {a, b}
// accepts the substitutes a and b in its place ({} none; a word without braces none either), and how a
// rewriting of that prose is judged against them as lexical substitution is: a replaced word is right when
// its lemma is the lemma of one of the word's substitutes (lt-proc reads both; a word it does not know is
// its own lemma).
#include "texttools/tests/SynReadings.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace gold {

struct Text {
    QString plain;                  // the prose without the braces
    QHash<qsizetype, QStringList> accepted; // by word index (synread::Split of `plain`): the substitutes
    qsizetype judged = 0;           // words with braces
};

inline bool Load(const QString &path, Text &out, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return false;
    }
    QHash<qsizetype, QStringList> byEnd; // substitutes by the offset in `plain` where their word ends
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.startsWith(u'#'))
            continue;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] != u'{') {
                out.plain += line[i];
                continue;
            }
            const qsizetype close = line.indexOf(u'}', i);
            if (close < 0) {
                *error = "unclosed brace: " + line;
                return false;
            }
            QStringList list;
            for (const QString &s : line.mid(i + 1, close - i - 1).split(u',', Qt::SkipEmptyParts))
                list << s.trimmed();
            byEnd.insert(out.plain.size(), list);
            ++out.judged;
            i = close;
        }
        out.plain += u'\n';
    }
    const QVector<synread::Word> words = synread::Split(out.plain);
    qsizetype matched = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const auto it = byEnd.constFind(words[i].start + words[i].text.size());
        if (it != byEnd.constEnd()) {
            out.accepted.insert(i, *it);
            ++matched;
        }
    }
    if (matched != byEnd.size()) {
        *error = "braces that follow no word in " + path;
        return false;
    }
    return true;
}

inline QString Folded(const QString &w) { return qx::synonymizer::FoldYo(w.toLower()); }

// The lemmas of a word: those of lt-proc's readings, and the word itself.
inline QSet<QString> LemmasOf(const synread::Word &w)
{
    QSet<QString> out{Folded(w.text)};
    for (const synread::Reading &r : w.readings)
        out.insert(Folded(r.lemma));
    return out;
}

struct Judge {
    QHash<QString, QSet<QString>> lemmas; // of every substitute of the text

    bool Prepare(int language, const Text &text, QString *error)
    {
        QStringList all;
        for (const QStringList &list : text.accepted)
            for (const QString &s : list)
                if (!lemmas.contains(s)) {
                    lemmas.insert(s, {});
                    all << s;
                }
        QVector<synread::Word> read;
        if (!synread::Read(language, all.join(u'\n'), read, false, error))
            return false;
        // A substitute of several word pieces (low-cost) reads as one word: Split keeps '-' in a word.
        for (const synread::Word &w : read)
            if (lemmas.contains(w.text))
                lemmas[w.text] = LemmasOf(w);
        for (auto it = lemmas.begin(); it != lemmas.end(); ++it)
            it->insert(Folded(it.key()));
        return true;
    }

    // Whether the rewritten word `now` stands for one of the substitutes of the word at `index`.
    bool Accepts(const Text &text, qsizetype index, const synread::Word &now) const
    {
        const QSet<QString> mine = LemmasOf(now);
        for (const QString &s : text.accepted.value(index))
            if (lemmas.value(s).intersects(mine))
                return true;
        return false;
    }
};

} // namespace gold
