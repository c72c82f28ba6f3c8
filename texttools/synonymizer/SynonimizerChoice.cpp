// The synonymizer's choice through the readings of the word it replaces, with a morphology that reads a
// word's lemmas: the word keeps its part of speech and every grammeme the dictionaries carry (gender,
// animacy, case, number...), or it stays.
//
//   - A word the dictionary does not hold stays: a reading guessed from its ending would put a synonym of
//     another word into a form (Молодой read as a form of молодка). Ё and Е are one letter: a word or
//     synonym with Ё is read as written, else as spelled with Е.
//   - The words around the word rule readings out (SynGrammarContext.h); when the readings left belong to
//     more than one lemma or word class, the text does not say which the word is, and it stays (saw: the
//     past of see, or the noun).
//   - The lemma's synonyms are those of its word class: each synonym of a base built from a thesaurus
//     keeps the classes of the senses it came from.
//   - A synonym qualifies with a form that carries what the transform carries from one of the readings
//     (and, right after о/об, в/во, a/an..., is spelled the way that word asks); the first synonym in
//     the choice's order that has one is taken, and none leaves the word as it is.
//   - A Russian noun of another gender (kPluralOnly) qualifies only where every reading left is plural and
//     no word of the phrase before shows the gender (обоих, обеих): it takes the plural's form without the
//     gender (государств: стран). A singular form leaves it to the alternatives menu.
#include "Synonimizer.h"

#include "SynBase.h"
#include "SynGrammarContext.h"
#include "SynWordChars.h"
#include "SynWordClass.h"
#include "SynonimizerStrings.h"
#include "foundation/core/CaseMapping.h"
#include "foundation/helpers/SqlText.h"

#include <algorithm>
#include <stdexcept>

using namespace qx::synonymizer;

namespace {

std::runtime_error wrapped(const QString &format, const std::exception &e)
{
    QString text = format;
    text.replace(QStringLiteral("%s"), QString::fromUtf8(e.what()));
    return std::runtime_error(text.toStdString());
}

template <typename Unwanted>
void dropReadings(QVector<qx::SynLexeme> &lexemes, const Unwanted &unwanted)
{
    for (qx::SynLexeme &l : lexemes)
        l.readings.removeIf(unwanted);
    lexemes.removeIf([](const qx::SynLexeme &l) { return l.readings.isEmpty(); });
}

bool everyReading(const QVector<qx::SynLexeme> &lexemes, bool (*kind)(const qx::SynReading &))
{
    return std::all_of(lexemes.begin(), lexemes.end(), [&](const qx::SynLexeme &l) {
        return std::all_of(l.readings.begin(), l.readings.end(), kind);
    });
}

} // namespace

std::optional<QVector<qx::SynLexeme>> TSynonimizer::lexemesOf(const QString &upperWord)
{
    std::optional<QVector<qx::SynLexeme>> lexemes = m_morphy->Lexemes(upperWord);
    if (lexemes && lexemes->isEmpty() && FoldYo(upperWord) != upperWord)
        lexemes = m_morphy->Lexemes(FoldYo(upperWord));
    return lexemes;
}

std::optional<QVector<qx::SynReading>> TSynonimizer::readingsOfOnly(const QString &word,
                                                                    bool (*kind)(const qx::SynReading &))
{
    const std::optional<QVector<qx::SynLexeme>> lexemes = lexemesOf(qx::ToUpper(word));
    if (!lexemes || lexemes->isEmpty() || !everyReading(*lexemes, kind))
        return std::nullopt;
    QVector<qx::SynReading> readings;
    for (const qx::SynLexeme &l : *lexemes)
        readings += l.readings;
    return readings;
}

QString TSynonimizer::phraseWordBefore(qsizetype start, bool (*stop)(const QString &word))
{
    qsizetype at = start;
    // The word right before, or the adjectives of the phrase and then that word (о самой новой работе).
    for (int step = 0; step < 4; ++step) {
        qsizetype before = 0;
        const QString word = qx::ToLower(WordBefore(m_text, at, before));
        if (word.isEmpty())
            return {};
        if (stop(word))
            return word;
        if (!readingsOfOnly(word, IsInsidePhrase))
            return {};
        at = before;
    }
    return {};
}

void TSynonimizer::keepReadingsOfContext(const TWordFound &w, QVector<qx::SynLexeme> &lexemes)
{
    auto drop = [&](const auto &unwanted) { dropReadings(lexemes, unwanted); };
    qsizetype before = 0;
    const QString previous = qx::ToLower(WordBefore(m_text, w.start, before));
    if (m_language == 1) {
        auto verb = [](const qx::SynReading &r) { return r.pos == u"VERB"; };
        switch (EnglishWordBefore(previous)) {
        case EnglishBefore::Determiner:
            drop(verb);
            break;
        case EnglishBefore::Preposition:
            drop([&](const qx::SynReading &r) { return verb(r) && !r.grammems.contains(QStringLiteral("ing")); });
            break;
        case EnglishBefore::Modal:
            drop([&](const qx::SynReading &r) { return !verb(r) || !r.grammems.contains(QStringLiteral("inf")); });
            break;
        case EnglishBefore::Subject:
            drop([](const qx::SynReading &r) { return r.pos == u"NOUN"; });
            break;
        case EnglishBefore::Nothing:
            // After a word that is only an adjective (a young doctor), no verb.
            if (!previous.isEmpty() && readingsOfOnly(previous, [](const qx::SynReading &r) { return r.pos == u"ADJECTIVE"; }))
                drop(verb);
            break;
        }
        return;
    }

    const std::optional<QVector<qx::SynReading>> adjectiveBefore =
        previous.isEmpty() ? std::nullopt : readingsOfOnly(previous, IsAdjectival);
    if (adjectiveBefore || !CasesAfterPreposition(previous).isEmpty())
        drop([&](const qx::SynReading &r) { return IsPredicative(r) || (adjectiveBefore && r.pos == u"Н"); });
    auto preposition = [](const QString &word) { return !CasesAfterPreposition(word).isEmpty(); };
    if (const QStringList cases = CasesAfterPreposition(phraseWordBefore(w.start, preposition)); !cases.isEmpty())
        drop([&](const qx::SynReading &r) {
            static const QStringList all{"им", "рд", "дт", "вн", "тв", "пр"};
            return std::any_of(all.begin(), all.end(), [&](const QString &c) {
                return r.grammems.contains(c) && !cases.contains(c);
            });
        });

    // An adjective and its noun: the readings of each that agree with a reading of the other, when some do.
    auto agreeWith = [&](const QVector<qx::SynReading> &others, bool wordIsAdjective) {
        auto agrees = [&](const qx::SynReading &r) {
            return std::any_of(others.begin(), others.end(), [&](const qx::SynReading &o) {
                return wordIsAdjective ? PhraseAgrees(r, o) : PhraseAgrees(o, r);
            });
        };
        const bool some = std::any_of(lexemes.begin(), lexemes.end(), [&](const qx::SynLexeme &l) {
            return std::any_of(l.readings.begin(), l.readings.end(), agrees);
        });
        if (some)
            drop([&](const qx::SynReading &r) { return !agrees(r); });
    };
    if (adjectiveBefore) {
        agreeWith(*adjectiveBefore, false);
        return;
    }
    if (lexemes.isEmpty() || !everyReading(lexemes, IsAdjectival))
        return;
    // The noun after the adjectives of the phrase (большой областной больнице).
    qsizetype at = w.start + w.length;
    for (int step = 0; step < 4; ++step) {
        qsizetype next = 0;
        const QString word = WordAfter(m_text, at, next);
        if (word.isEmpty())
            return;
        if (const std::optional<QVector<qx::SynReading>> noun = readingsOfOnly(word, IsNominal)) {
            agreeWith(*noun, true);
            return;
        }
        if (!readingsOfOnly(word, IsAdjectival))
            return;
        at = next + word.size();
    }
}

std::optional<QVector<qx::SynLexeme>> TSynonimizer::lexemesInText(const TWordFound &w)
{
    if (!UseMorphology || !m_morphy)
        return std::nullopt;
    try {
        std::optional<QVector<qx::SynLexeme>> lexemes = lexemesOf(w.upper);
        if (lexemes && !lexemes->isEmpty())
            keepReadingsOfContext(w, *lexemes);
        return lexemes;
    } catch (const std::exception &e) {
        throw wrapped(qx::str::errorinphpmorphyanaliz, e);
    }
}

void TSynonimizer::addBroadSynonyms(const QString &lemma, const QString &wordClass, const QString &word,
                                    QStringList &kept, QVector<QStringList> &classes)
{
    if (!m_broadConnection.IsOpen())
        return;
    std::optional<QString> row;
    try {
        QStringList keys{qx::EncodeToSQL(qx::ToLower(lemma))};
        if (FoldYo(lemma) != lemma)
            keys.append(qx::EncodeToSQL(qx::ToLower(FoldYo(lemma))));
        row = qx::synbase::LookupSynonyms(m_broadConnection, keys);
    } catch (const std::exception &) {
        return; // the menu goes without the broad base's synonyms
    }
    if (!row)
        return;
    const qx::synbase::SynonymChoices broad(*row);
    for (int32_t i = 0; i < broad.Count(); ++i) {
        const QString synonym = broad.At(i);
        QStringList own = broad.ClassesAt(i);
        if (synonym.isEmpty() || (broad.HasClasses() && !own.contains(wordClass)) ||
            FoldYo(qx::ToUpper(synonym)) == word || kept.contains(synonym, Qt::CaseInsensitive))
            continue;
        if (own.isEmpty())
            own.append(wordClass);
        own.append(qx::synbase::kBroadBase.toString());
        kept.append(synonym);
        classes.append(own);
    }
}

bool TSynonimizer::chooseAgreeing(const TWordFound &w, const QVector<qx::SynLexeme> &lexemes, bool &wasCached,
                                  QString &synonym, QString &data,
                                  std::shared_ptr<const qx::synbase::SynonymChoices> &choices)
{
    synonym.clear();
    wasCached = false;
    if (lexemes.isEmpty())
        return false;
    const QString word = FoldYo(w.upper);
    const QString lemma = lexemes.front().normalForm;
    const QString wordClass = WordClassOf(lexemes.front().readings.front().pos);
    QVector<qx::SynReading> readings;
    for (const qx::SynLexeme &l : lexemes)
        for (const qx::SynReading &r : l.readings) {
            // Readings of more than one lemma or word class: the text does not say which the word is.
            if (l.normalForm != lemma || WordClassOf(r.pos) != wordClass)
                return false;
            readings.append(r);
        }
    if (lemma.isEmpty() || (lemma != word && !UseBaseForms))
        return false;

    // The lemma's synonyms: those of an earlier replacement of the word, else the base's row of it.
    std::shared_ptr<const qx::synbase::SynonymChoices> list;
    const auto cached = m_cacheIndex.find(w.upper);
    if (cached != m_cacheIndex.end()) {
        wasCached = true;
        if (!cached->choices)
            cached->choices = std::make_shared<const qx::synbase::SynonymChoices>(cached->data);
        list = cached->choices;
        data = cached->data;
    } else {
        try {
            std::optional<QString> row;
            m_connection.BeginTransaction();
            try {
                QStringList keys{qx::EncodeToSQL(qx::ToLower(lemma))};
                if (FoldYo(lemma) != lemma)
                    keys.append(qx::EncodeToSQL(qx::ToLower(FoldYo(lemma))));
                row = qx::synbase::LookupSynonyms(m_connection, keys);
            } catch (...) {
                if (m_connection.InTransaction())
                    m_connection.Rollback();
                throw;
            }
            m_connection.Commit();
            if (!row)
                return false;
            list = std::make_shared<const qx::synbase::SynonymChoices>(*row);
        } catch (const std::exception &e) {
            throw wrapped(qx::str::erroringetsyndataexception, e);
        }
    }
    if (!m_running.load())
        return false;

    // The synonyms of the word's class (the menu's, the phrase-bound included), and those the choice may
    // take here, in the order it tries them: no phrase-bound one, a noun of another gender only where the
    // word is plural, and an English verb's synonym only with the direct object it needs, or lacks, where
    // the text has one or none after the word.
    QVector<int32_t> ofClass, candidates;
    std::optional<bool> objectFollows, genderHidden;
    auto pluralHere = [&] {
        if (!genderHidden)
            genderHidden = m_language == 0 && std::all_of(readings.begin(), readings.end(), IsPlural) &&
                           phraseWordBefore(w.start, ShowsGenderOfPlural).isEmpty();
        return *genderHidden;
    };
    auto objectHere = [&] {
        if (!objectFollows) {
            qsizetype next = 0;
            const QString after = WordAfter(m_text, w.start + w.length, next);
            std::optional<QVector<qx::SynLexeme>> nextLexemes;
            if (!after.isEmpty())
                nextLexemes = lexemesOf(qx::ToUpper(after));
            objectFollows = EnglishObjectFollows(after, nextLexemes ? &*nextLexemes : nullptr);
        }
        return *objectFollows;
    };
    for (int32_t i = 0; i < list->Count(); ++i) {
        const QStringList classes = list->ClassesAt(i);
        if ((!list->HasClasses() || classes.contains(wordClass)) && !list->At(i).isEmpty() &&
            FoldYo(qx::ToUpper(list->At(i))) != word)
            ofClass.append(i);
        else
            continue;
        if (classes.contains(qx::synbase::kPhraseBound) || classes.contains(qx::synbase::kBroadBase) ||
            (classes.contains(qx::synbase::kPluralOnly) && !pluralHere()))
            continue;
        if (m_language == 1 && wordClass == u"verb" &&
            ((classes.contains(qx::synbase::kNeedsObject) && !objectHere()) ||
             (classes.contains(qx::synbase::kNoObject) && objectHere())))
            continue;
        candidates.append(i);
    }
    if (candidates.isEmpty())
        return false;
    // The menu lists the synonyms that hold in any context first.
    std::stable_partition(ofClass.begin(), ofClass.end(), [&](int32_t i) { return !list->PhraseBoundAt(i); });
    QVector<int32_t> order = candidates;
    switch (ChoiceType) {
    case 0:
        break;
    case 1:
        std::reverse(order.begin(), order.end());
        break;
    case 2:
        std::shuffle(order.begin(), order.end(), m_random);
        break;
    default:
        return false;
    }
    qsizetype before = 0;
    const QString previous = WordBefore(m_text, w.start, before);
    auto spelledToFollow = [&](const QString &form) {
        return !form.isEmpty() && (m_language == 1 ? ArticleFits(previous, form) : PrepositionFormFits(previous, form));
    };
    for (int32_t i : order) {
        if (!m_running.load())
            return false;
        const QString candidate = qx::ToUpper(list->At(i));
        const bool pluralOnly = list->PluralOnlyAt(i);
        for (const qx::SynReading &reading : readings) {
            const qx::SynReading r = pluralOnly ? WithoutGender(reading) : reading;
            QStringList forms;
            try {
                forms = m_morphy->FormsFor(candidate, r);
                if (forms.isEmpty() && FoldYo(candidate) != candidate)
                    forms = m_morphy->FormsFor(FoldYo(candidate), r);
            } catch (const std::exception &) {
                // a synonym the dictionaries cannot put into form is no candidate
            }
            const auto form = std::find_if(forms.begin(), forms.end(), spelledToFollow);
            if (form == forms.end())
                continue;
            synonym = *form;
            if (!wasCached) {
                // The synonyms of the class, for the word's later replacements and the alternatives menu.
                QStringList kept;
                QVector<QStringList> classes;
                for (int32_t k : ofClass) {
                    kept.append(list->At(k));
                    classes.append(list->ClassesAt(k));
                }
                addBroadSynonyms(lemma, wordClass, word, kept, classes);
                data = qx::EncodeToSQL(qx::synbase::SynonymsToText(kept, classes));
                choices = std::make_shared<const qx::synbase::SynonymChoices>(data);
            }
            return true;
        }
    }
    return false;
}
