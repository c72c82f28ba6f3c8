#pragma once
// The synonyms of the main synonym base the program builds from a MyThes thesaurus (mythes-ru,
// mythes-en-us), kept only where they mean what their head word means in its common uses:
//
//   1. true synonyms only: a sense or a term the thesaurus marks as similar, generic, related or opposite,
//      and a word it marks by usage (прост., ирон. ...), are left out;
//   2. a synonym is kept for a word only in a common sense of both words:
//        - with WordNet's sense counts (English): the sense's share of each word's tagged uses is at least
//          kCommonShare (a word without tagged uses: the sense is its first), neither word is marked there
//          as colloquial, slang, archaic or the like, and the synonym is not much rarer than the word
//          (kRarerAtMost times fewer tagged uses);
//        - without them (Russian): each lists the other, in one of the first kFirstSenses senses of each,
//          and those two senses are one (they share another word, or one of them has no other word);
//   3. a synonym is a word of its own the morphology knows, of a word class of its sense the head shares,
//      and of the head's grammar in that class: a verb of the same aspect, the same voice (a reflexive in
//      -ся for a reflexive only) and the same objects (a verb with a direct object never for one without,
//      nor the other way round); an adverb of the same kind (time, degree, manner) where that is known.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <stop_token>

namespace qx::opendicts {

class WordNetSenses;

// A head word of the thesaurus and its synonyms (the base's word rules kept, single words only).
struct ThesaurusEntry {
    QString word;
    QStringList synonyms;
    // Per synonym, the word classes (qx::synonymizer::WordClassOf) of the senses it came from; none for
    // senses that name no part of speech.
    QVector<QStringList> classes;
    // Per synonym, the senses of the head that list it, "pos:number": the part of speech the sense names
    // (empty where senses name none) and its number among the head's senses of that part of speech, or
    // among all its senses (1: the first).
    QVector<QStringList> senses;
};

// Reads a MyThes data file: the true synonyms of every sense (up to kMaxSynonyms), in the thesaurus's
// order, with the senses they came from.
inline constexpr int kMaxSynonyms = 24;
bool ReadThesaurus(const QString &path, QVector<ThesaurusEntry> &out, const std::stop_token &stop, QString *error);

inline constexpr double kCommonShare = 0.5;
inline constexpr int kRarerAtMost = 5;
inline constexpr int kFirstSenses = 1;
// Keeps a synonym only in a sense common to both words (rule 2 above; `wordnet` null or not loaded: the
// thesaurus alone); entries left without synonyms go. A synonym's classes become those of the senses it
// was kept in.
void KeepCommonSenses(QVector<ThesaurusEntry> &entries, const WordNetSenses *wordnet);

// One reading of a word as the morphology gives it: its part of speech and grammemes (a lemma's own
// included: a Russian verb's aspect св/нс and objects пе/нп).
struct WordReading {
    QString pos;
    QStringList grammems;
};
// The kind of an adverb: "time", "degree", "manner", or empty where nothing tells. `readings` are those
// of every form the word is (a Russian adverb that is also the short form of an adjective is one of
// manner); `wordnet` (may be null) marks English intensifiers.
QString AdverbKind(const QString &adverb, const QVector<WordReading> &readings, const WordNetSenses *wordnet);

// Keeps the synonyms that are words of their own (parts of speech as a normal form) of a word class of
// their sense (as the thesaurus names it) shared with their head word (as a normal form, else as any
// form), or any such synonym when the head is unknown, of the head's grammar in that class (rule 3
// above), and records those classes with each; entries left without one go. `readingsOf` gives the
// readings of a word, those where it is the normal form when `asNormalForm`.
using ReadingsOf = std::function<QVector<WordReading>(const QString &word, bool asNormalForm)>;
void KeepKnownSynonyms(QVector<ThesaurusEntry> &entries, const ReadingsOf &readingsOf,
                       const WordNetSenses *wordnet = nullptr);

} // namespace qx::opendicts
