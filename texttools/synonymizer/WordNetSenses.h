#pragma once
// What WordNet (Debian's wordnet-base, /usr/share/wordnet) tells of an English word's senses, for the
// synonym base the program builds from the English thesaurus (whose senses are WordNet's, in its order):
//   - each word's senses of a part of speech in order (index.noun, index.verb, index.adj, index.adv), the
//     synset of each;
//   - how often each sense occurs in tagged text (cntlist.rev: the sense's tag count), so a sense's share
//     of the word's uses;
//   - the senses marked by usage (a pointer to the usage domain colloquialism, slang, archaism,
//     disparagement, ethnic slur, obscenity, trademark or brand name), for the whole synset or one word;
//   - whether a verb of a synset takes a direct object, takes none, or both (its sentence frames);
//   - the adverbs marked as intensifiers (adverbs of degree).
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <stop_token>

namespace qx::opendicts {

class WordNetSenses {
public:
    // Reads the files of `folder` (with a trailing '/'); false with `error` when one of them is missing or
    // the stop was asked.
    bool Load(const QString &folder, const std::stop_token &stop, QString *error);
    bool Loaded() const { return m_loaded; }

    // The synset of the word's sense `number` (1: the first) of a part of speech ("noun", "verb", "adj",
    // "adv"); empty when the word has no such sense.
    QString Synset(const QString &word, const QString &pos, int number) const;
    // The share (0..1) of the word's tagged uses in that part of speech that are `synset`; -1 when the word
    // has no tagged use there, -2 when the synset is no sense of the word.
    double Share(const QString &word, const QString &pos, const QString &synset) const;
    // The number (1: the first) of `synset` among the word's senses of the part of speech; 0 for none.
    int SenseNumber(const QString &word, const QString &pos, const QString &synset) const;
    // Tagged uses of the word in every part of speech.
    int Uses(const QString &word) const { return m_uses.value(word.toLower()); }
    // Whether the word in that synset is marked by a usage that is no common word (colloquial, archaic...).
    bool MarkedUsage(const QString &synset, const QString &word) const;
    // A verb's frames in a synset: bit 1 some frame with a direct object, bit 2 some frame without one;
    // 0 when WordNet gives none.
    int VerbObjects(const QString &synset, const QString &word) const;
    // Whether the adverb is marked as an intensifier in one of its senses.
    bool Intensifier(const QString &adverb) const { return m_intensifiers.contains(adverb.toLower()); }

private:
    struct SynsetMarks {
        bool marked = false;     // a usage mark for the whole synset
        QStringList markedWords; // words with a usage mark of their own
        int objects = 0;         // verb frames of the whole synset
        QHash<QString, int> wordObjects;
    };
    bool m_loaded = false;
    QHash<QString, QStringList> m_senses;   // "word|pos" -> synset keys ("pos:offset") in sense order
    QHash<QString, QVector<int>> m_counts;  // "word|pos" -> tag count per sense number - 1
    QHash<QString, int> m_uses;
    QHash<QString, SynsetMarks> m_synsets;       // "pos:offset"
    QHash<QString, bool> m_intensifiers;
};

} // namespace qx::opendicts
