#pragma once
// What the words around a word tell of its reading, for the synonymizer's choice: the words next to it in
// the text, the cases a Russian preposition governs, the readings of an adjective and its noun that agree,
// and the spelling a preposition or an article asks of the word after it (о/об, в/во; a/an).
#include "SynMorphology.h"

#include <QString>
#include <QStringList>

namespace qx::synonymizer {

// The word just before `start` (or just after `end`) when only blanks lie between; empty when a mark of
// punctuation or nothing is there. `wordStart` gets where the word begins.
QString WordBefore(const QString &text, qsizetype start, qsizetype &wordStart);
QString WordAfter(const QString &text, qsizetype end, qsizetype &wordStart);

// Russian -------------------------------------------------------------------------------------------------

// The cases (им, рд...) a preposition (lower case) governs; empty for a word that is none.
QStringList CasesAfterPreposition(const QString &preposition);
// An adjective or participle in a case; a noun; a word that stands inside a noun phrase before its noun.
bool IsAdjectival(const SynReading &r);
bool IsNominal(const SynReading &r);
bool IsInsidePhrase(const SynReading &r);
// A reading that says what a subject does or is (a finite verb, an infinitive, a gerund, a short form):
// never right after a preposition or an adjective.
bool IsPredicative(const SynReading &r);
// Whether an adjective's reading agrees with a noun's: case, number, the singular's gender, and the
// animacy of the accusative where both tell it.
bool PhraseAgrees(const SynReading &adjective, const SynReading &noun);
// A plural reading (мн), and the same reading without its gender (мр, жр, ср): what a noun of another
// gender takes in its place where nothing around shows the gender.
bool IsPlural(const SynReading &r);
SynReading WithoutGender(const SynReading &r);
// Whether a word (lower case) agrees in gender with a plural noun after it: the forms of оба / обе
// (обоих государств, but обеих стран).
bool ShowsGenderOfPlural(const QString &word);
// Whether `upperForm` may follow the preposition as written (о before a consonant, об before a vowel; в,
// к, с before most words, во, ко, со before в/ф, к/г, с/з/ш/ж with a consonant after it and before мн,
// вс). Any other word: true.
bool PrepositionFormFits(const QString &preposition, const QString &upperForm);

// English -------------------------------------------------------------------------------------------------

// What a word (lower case) before another rules out of the other's readings.
enum class EnglishBefore {
    Nothing,
    Determiner,  // the, a, this, my...: no verb
    Preposition, // of, in, on...: no verb but the -ing form
    Modal,       // will, can...: only the infinitive
    Subject,     // I, we, they...: no noun
};
EnglishBefore EnglishWordBefore(const QString &word);
// Whether `upperForm` may follow the article as written ("a" before a consonant sound, "an" before a
// vowel sound). Any other word: true.
bool ArticleFits(const QString &article, const QString &upperForm);
// Whether the word right after an English verb (`next`, empty when punctuation or nothing follows)
// begins its direct object: a determiner or object pronoun, else a word whose readings (`lexemes`, null
// when the dictionary does not hold it) make it a noun, pronoun, adjective or number, or a capitalised
// name. A preposition, particle, conjunction or adverb does not ("business slowly recovered", "recovered
// from"): there the verb has no direct object.
bool EnglishObjectFollows(const QString &next, const QVector<SynLexeme> *lexemes);

} // namespace qx::synonymizer
