/*
 * Runs the synonymizer over a text: GetNextWord finds the next acceptable word, a synonym is
 * chosen and put into form, and SinonimizeText appends it to a result built beside the unchanged
 * source. Options are set before a run, and the morphology options go first because the text
 * options depend on them. The atomic m_running is tested between steps, so an abort from another
 * thread ends the run at the next test. Progress is published through atomics and a small locked
 * buffer that ScanStatus and ScanPercent read from any thread.
 */
#include "Synonimizer.h"

#include "SynBase.h"
#include "SynWordChars.h"
#include "SynonimizerStrings.h"
#include "foundation/core/CaseMapping.h"
#include "foundation/core/ValList.h"
#include "foundation/helpers/SqlText.h"
#include "foundation/text/FuzzyMatch.h"
#include "foundation/text/PhpArrays.h"
#include "foundation/text/PhpStrings.h"
#include "foundation/text/SynonymText.h"
#include "foundation/threads/UnsharedCopy.h"
#include "settings/SettingsStore.h"
#include "texttools/content/StopWordsClass.h"
#include "web/cache/VariableListClass.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>

namespace {

const QString kSyn = QStringLiteral("Synonimizer");
const QString kMorphy = QStringLiteral("SynonimizerphpMorphyLib");

// Covers the capitals IsWordChar admits: A..Z, А..Я and Ё, which lies outside the contiguous
// Cyrillic range and needs its own test.
bool isCapital(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= 0x0410 && u <= 0x042F) || u == 0x0401;
}

// The format with each "%s" replaced by the next argument.
QString formatS(const QString &format, const QStringList &args)
{
    // Only the format is scanned, so a "%s" inside an argument is copied as it stands. Missing
    // arguments become empty text and surplus ones are ignored: "%s-%s" with the single argument
    // "a" gives "a-".
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            out += next < args.size() ? args[next++] : QString();
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

QString group3(int64_t value)
{
    return format_numberQ(u',', 3, value);
}

} // namespace

// Options ---------------------------------------------------------------------------------------------

void TSynonimizer::SetAllOptions(const qx::TSettingsSnapshot &settings)
{
    // Must come first: SetAnalizTextOptions derives UseBaseForms from the UseMorphology value set
    // here.
    SetPhpMorphyOptions(settings);
    SetAnalizTextOptions(settings);
}

void TSynonimizer::SetPhpMorphyOptions(const qx::TSettingsSnapshot &s)
{
    // Set even when no morphology is loaded, since the text options and the word lookup read it on
    // their own.
    UseMorphology = s.Bool(kMorphy, QStringLiteral("usephpmorphy"));
    if (!UseMorphology || !m_morphy)
        return;
    TValList *options = m_morphy->Options();
    if (!options)
        return;
    const bool only = s.Bool(kMorphy, QStringLiteral("ONLY_PREDICT"));
    // ONLY_PREDICT wins when both settings are on. An effective IGNORE_PREDICT in turn switches
    // off both prediction sources below, so the morphology never gets contradictory flags.
    const bool ignore = s.Bool(kMorphy, QStringLiteral("IGNORE_PREDICT")) && !only;
    options->GetZVal(QStringLiteral("ONLY_PREDICT"))->SetData(only);
    options->GetZVal(QStringLiteral("IGNORE_PREDICT"))->SetData(ignore);
    options->GetZVal(QStringLiteral("USE_PREDICT_BY_SUFFIX"))
        ->SetData(s.Bool(kMorphy, QStringLiteral("USE_PREDICT_BY_SUFFIX")) && !ignore);
    options->GetZVal(QStringLiteral("USE_PREDICT_BY_DB"))
        ->SetData(s.Bool(kMorphy, QStringLiteral("USE_PREDICT_BY_DB")) && !ignore);
    options->GetZVal(QStringLiteral("USE_CASH_FORMS_COLLECTORS"))->SetData(s.Bool(kMorphy, QStringLiteral("CASH")));
}

void TSynonimizer::SetAnalizTextOptions(const qx::TSettingsSnapshot &s)
{
    // English texts always count words without Cyrillic letters, as otherwise acceptWord would
    // reject nearly every word of them.
    CountWordsWithoutCyrillic = m_language == 1 || s.Bool(kSyn, QStringLiteral("noruschars"));
    IgnoreStopWords = s.Bool(kSyn, QStringLiteral("ignorestopwords"));
    IgnoreBlackList = s.Bool(kSyn, QStringLiteral("ignoreblacklist"));
    MinWordLength = s.Whole(kSyn, QStringLiteral("minwordlen"), MinWordLength);
    UseBaseForms = UseMorphology && s.Bool(kSyn, QStringLiteral("usenormform"));
    MaxBaseForms = s.Whole(kSyn, QStringLiteral("maxformsnormcount"), MaxBaseForms);
    ChoiceType = s.Whole(kSyn, QStringLiteral("syngettype"), 2);
    ReplaceInterval = s.Whole(kSyn, QStringLiteral("replaceinstep"), 0);
    TranslitInterval = s.Whole(kSyn, QStringLiteral("repltranslit"), 0);
}

// Small operations -------------------------------------------------------------------------------------

int32_t TSynonimizer::GetPosX(int64_t total, int64_t part)
{
    // The 128-bit type keeps part * 100 from overflowing for any 64-bit part. A total of zero or
    // less counts as 1, which avoids a division by zero.
    const __int128 den = total <= 0 ? 1 : total;
    const __int128 num = __int128(part) * 100;
    __int128 q = num / den, r = num % den;
    // C++ division truncates towards zero, so a negative remainder is moved into 0..den-1 before
    // rounding: -100 / 8 gives -12 remainder -4, which becomes -13 remainder 4.
    if (r < 0) { // floor division
        q -= 1;
        r += den;
    }
    // Rounds to nearest, with exact halves going to the even number: 1 of 8 is 12.5 and gives 12,
    // while 3 of 8 is 37.5 and gives 38.
    if (2 * r > den || (2 * r == den && (q & 1)))
        q += 1;
    return int32_t(q);
}

void TSynonimizer::status(const QString &text, int32_t value)
{
    if (m_running.load()) {
        std::lock_guard<std::mutex> lock(m_scanLock);
        // The length -1 tells ScanStatus to show the note instead of a word, until publishScan
        // stores a real length again.
        m_scanWordLength = -1;
        // The reader gets a text with a buffer of its own, so the run and the reading thread do
        // not share one.
        m_scanNote = qx::UnsharedCopy(text);
    }
    if (OnStatus)
        OnStatus(text, value);
}

void TSynonimizer::publishScan(const QString &word, int64_t position)
{
    // One character more than is shown fits the buffer exactly. The full length is stored beside
    // it, so ScanStatus can tell a cut word: for 25 letters 21 are copied, 20 are shown and ".."
    // follows.
    const int n = int(std::min<qsizetype>(word.size(), kScanShown + 1));
    {
        std::lock_guard<std::mutex> lock(m_scanLock);
        std::copy_n(word.utf16(), n, m_scanWord);
        m_scanWordLength = int(std::min<qsizetype>(word.size(), INT_MAX));
    }
    // After the word: a reader that sees the position finds the word too.
    m_scanLength.store(TextLength, std::memory_order_relaxed);
    // The release store pairs with the acquire load in ScanPercent, which makes the length stored
    // just before it visible to a reader that sees this position.
    m_scanPosition.store(position, std::memory_order_release);
}

int32_t TSynonimizer::ScanPercent() const
{
    // The position has to be read before the length; in the other order a new position could be
    // combined with an older length.
    const int64_t position = m_scanPosition.load(std::memory_order_acquire);
    return GetPosX(m_scanLength.load(std::memory_order_relaxed), position);
}

QString TSynonimizer::ScanStatus() const
{
    QString shown;
    bool cut = false;
    {
        // The lock covers just the copying of the characters; the formatting below works on the
        // local copy and does not hold up the scan.
        std::lock_guard<std::mutex> lock(m_scanLock);
        if (m_scanWordLength < 0)
            return qx::UnsharedCopy(m_scanNote);
        shown = QString(reinterpret_cast<const QChar *>(m_scanWord), std::min(m_scanWordLength, kScanShown));
        cut = m_scanWordLength > kScanShown;
    }
    if (cut)
        shown += QStringLiteral("..");
    return formatS(qx::str::checkworddata, {shown});
}

void TSynonimizer::ClearScanStatus()
{
    m_scanLength.store(0);
    m_scanPosition.store(0);
    std::lock_guard<std::mutex> lock(m_scanLock);
    m_scanWordLength = -1;
    m_scanNote.clear();
}

void TSynonimizer::DoFOnStartEndAnalizEvent(bool start)
{
    if (OnStartEndAnaliz)
        OnStartEndAnaliz(start);
}

void TSynonimizer::AbortSinonimizeText()
{
    // Cleared before the lock is taken, so the scan can stop at its next test. The lock then keeps
    // the run from resetting m_stopWords while StopLoad is called on it.
    m_running.store(false);
    std::lock_guard<std::mutex> lock(m_stopWordsLock);
    if (m_stopWords)
        m_stopWords->StopLoad();
}

QString TSynonimizer::chooseSynonym(const qx::synbase::SynonymChoices &choices)
{
    // A phrase-bound synonym is the menu's, never a run's; a noun of another gender needs the word's number,
    // which this choice does not read.
    const std::vector<int32_t> usable = choices.RunChoices();
    const int32_t count = int32_t(usable.size());
    if (count == 0)
        return {};
    // 0 takes the first usable synonym, 1 the last and 2 a random one with equal chances. Any
    // other value gives an empty text, which leaves the word unreplaced.
    switch (ChoiceType) {
    case 0:
        return choices.At(usable.front());
    case 1:
        return choices.At(usable.back());
    case 2:
        return choices.At(usable[size_t(std::uniform_int_distribution<int64_t>(0, count - 1)(m_random))]);
    default:
        return {};
    }
}

// The word scan -------------------------------------------------------------------------------------------

bool TSynonimizer::checkForStopWord(const QString &upper)
{
    // The list is loaded on first need and lasts until the run's end step, so a run that never
    // asks for a stop word does not pay for loading it.
    if (!m_stopWords) {
        {
            // Held for the creation only. Loading under this lock would make AbortSinonimizeText
            // wait for the load that it is meant to stop.
            std::lock_guard<std::mutex> lock(m_stopWordsLock);
            m_stopWords = std::make_unique<TStopWordsClass>(QStringLiteral("stopwords.txt"));
        }
        status(qx::str::foloadingstopwordslist, 0);
        if (m_running.load())
            m_stopWords->LoadStopWords();
    }
    // A stopped run reports a stop word, so acceptWord rejects the word. GetNextWord then tests
    // m_running itself and ends instead of scanning on.
    if (!m_running.load())
        return true;
    return m_stopWords->CheckStopWord(upper);
}

bool TSynonimizer::acceptWord(const QString &word, bool cyrillic, QString &upper)
{
    if (!m_running.load())
        return false;
    // A minimum below 1 switches the length rule off. The cheap length and script rules run before
    // the upper-case conversion and the lookups.
    if (MinWordLength >= 1 && word.size() < MinWordLength)
        return false;
    if (!cyrillic && !CountWordsWithoutCyrillic)
        return false;
    upper = qx::ToUpper(word);
    // The word is tried as written and with Е for Ё, so an entry spelled with Е also bars the Ё
    // spelling. An entry spelled with Ё does not bar the Е spelling.
    if (IgnoreBlackList && m_blackList &&
        (m_blackKeys.contains(upper) || m_blackKeys.contains(qx::synonymizer::FoldYo(upper))))
        return false;
    if (IgnoreStopWords && checkForStopWord(upper))
        return false;
    return true;
}

// Gathers word characters from m_pos until another character ends the word, then asks acceptWord.
// An accepted word leaves m_pos on that ending character; a rejected one resets the state and the
// scan goes on. The source text is never changed, so `start` is always a source index.
bool TSynonimizer::GetNextWord(TWordFound &out)
{
    qsizetype start = -1;
    bool cyrillic = false;
    const qsizetype n = m_text.size();
    while (m_pos < n) {
        if (!m_running.load())
            return false;
        const QChar c = m_text[m_pos];
        if (qx::synonymizer::IsWordChar(c)) {
            if (start < 0)
                start = m_pos;
            if (qx::synonymizer::IsCyrillic(c))
                cyrillic = true;
            ++m_pos;
            continue;
        }
        if (start < 0) {
            ++m_pos;
            continue;
        }
        const QString word = m_text.mid(start, m_pos - start);
        if (!m_running.load())
            return false;
        QString upper;
        if (acceptWord(word, cyrillic, upper)) {
            out = {word, std::move(upper), start, word.size()};
            return true;
        }
        if (!m_running.load())
            return false;
        start = -1;
        cyrillic = false;
        ++m_pos;
    }
    // A word that runs up to the end of the text has no ending character to trigger the test in
    // the loop, so it is tested here.
    if (start >= 0 && m_running.load()) {
        const QString word = m_text.mid(start, m_pos - start);
        QString upper;
        if (acceptWord(word, cyrillic, upper)) {
            out = {word, std::move(upper), start, word.size()};
            return true;
        }
    }
    return false;
}

// Synonyms ----------------------------------------------------------------------------------------------

void TSynonimizer::share(QString &text)
{
    // QString copies share their buffer, so replacing the text with the equal one already in the
    // set lets its own buffer go.
    const auto it = m_shared.constFind(text);
    if (it != m_shared.constEnd())
        text = *it;
    else
        m_shared.insert(text);
}

bool TSynonimizer::getDoubleAddedWord(const QString &upper, QString &synonym, QString &data)
{
    const auto it = m_cacheIndex.find(upper);
    if (it == m_cacheIndex.end() || !m_running.load())
        return false;
    // The first entry's synonyms serve this word too; the new entry shares that entry's text.
    data = it->data;
    // Entries taken over from the replacement list start without parsed choices. They are read at
    // the first repeat and kept, so later repeats parse nothing.
    if (!it->choices)
        it->choices = std::make_shared<const qx::synbase::SynonymChoices>(data);
    // The choice is made anew for each occurrence, so with the random choice type a repeated word
    // can get different synonyms.
    synonym = chooseSynonym(*it->choices);
    return true;
}

std::optional<QString> TSynonimizer::GetSynonimForWord(const QString &upperWord, QString &synonym)
{
    return lookUpWord(upperWord, synonym, nullptr);
}

// Looks the word up under several keys: the lower-case word, its Е spelling and, if enabled, its
// base forms. Nothing is returned while no run is active, because each stage tests m_running.
// Failures are rethrown with a message that tells whether the morphology or the base raised them.
std::optional<QString> TSynonimizer::lookUpWord(const QString &upperWord, QString &synonym,
                                                std::shared_ptr<const qx::synbase::SynonymChoices> *choices)
{
    synonym.clear();
    QStringList keys;
    // Ё and Е are one letter where the dictionaries spell the word with Е.
    const QString folded = qx::synonymizer::FoldYo(upperWord);
    try {
        std::unique_ptr<TValList> forms;
        if (UseMorphology && m_morphy && UseBaseForms) {
            forms.reset(m_morphy->GetBaseForm(upperWord));
            // A dictionary without the Ё spelling finds no forms for it, so the Е spelling gets a
            // second try.
            if ((!forms || forms->GetCount() == 0) && folded != upperWord)
                forms.reset(m_morphy->GetBaseForm(folded));
            if (forms)
                array_unique(forms.get());
        }
        if (!m_running.load())
            return std::nullopt;
        keys << qx::EncodeToSQL(qx::ToLower(upperWord));
        if (folded != upperWord)
            keys << qx::EncodeToSQL(qx::ToLower(folded));
        if (forms) {
            int taken = 0;
            for (int32_t i = 0; i < forms->GetCount(); ++i) {
                if (!m_running.load())
                    return std::nullopt;
                if (MaxBaseForms > 0 && taken >= MaxBaseForms)
                    break;
                const QString form = forms->GetVal(i)->AsString();
                // Forms equal to a key already added are skipped before counting, so they do not
                // use up the MaxBaseForms limit. A limit of 0 or less takes all forms.
                if (form.isEmpty() || form == upperWord || form == folded)
                    continue;
                keys << qx::EncodeToSQL(qx::ToLower(form));
                ++taken;
            }
        }
        if (!m_running.load())
            return std::nullopt;
    } catch (const std::exception &e) {
        throw std::runtime_error(
            formatS(qx::str::errorinphpmorphyanaliz, {QString::fromUtf8(e.what())}).toStdString());
    }
    try {
        std::optional<QString> data;
        // Begun outside the inner try, so a failed begin does not lead to a rollback.
        m_connection.BeginTransaction();
        try {
            data = qx::synbase::LookupSynonyms(m_connection, keys);
        } catch (...) {
            // The error may already have ended the transaction, and a rollback without one would
            // hide the first error behind a second.
            if (m_connection.InTransaction())
                m_connection.Rollback();
            throw;
        }
        m_connection.Commit();
        // After a stop the data is still returned, but the synonym stays empty and no choice is
        // made.
        if (data && m_running.load()) {
            auto read = std::make_shared<const qx::synbase::SynonymChoices>(*data);
            synonym = chooseSynonym(*read);
            if (choices)
                *choices = std::move(read);
        }
        return data;
    } catch (const std::exception &e) {
        throw std::runtime_error(
            formatS(qx::str::erroringetsyndataexception, {QString::fromUtf8(e.what())}).toStdString());
    }
}

// Returns the synonym in upper case, in the first form the morphology offers for the pattern of
// the replaced word. With no form, an empty form or a failing morphology, the upper-cased synonym
// itself is returned; the caller restores the letter case.
QString TSynonimizer::GetTransformedWord(const QString &synonym, const QString &upperWord)
{
    QString result = qx::ToUpper(synonym);
    if (result != upperWord && UseMorphology && m_morphy) {
        try {
            std::unique_ptr<TValList> forms(m_morphy->TransformWordByPatternWord(result, upperWord, true));
            const QString folded = qx::synonymizer::FoldYo(upperWord);
            if ((!forms || forms->GetCount() == 0) && folded != upperWord)
                forms.reset(m_morphy->TransformWordByPatternWord(result, folded, true));
            if (forms && forms->GetCount() > 0) {
                const QString first = forms->GetVal(0)->AsString();
                if (!first.isEmpty())
                    result = first;
            }
        } catch (const std::exception &) {
            // the synonym stays in the base's own form
        }
    }
    return result;
}

// The run ------------------------------------------------------------------------------------------------

QString TSynonimizer::SinonimizeText(const QString &text)
{
    if (m_initState.load() != 2)
        throw std::runtime_error("No initialized project!");
    m_text = text;
    m_result.clear();
    m_result.reserve(text.size() + text.size() / 4); // room for synonyms longer than their words
    m_copied = 0;
    TextLength = text.size();
    m_sourceLength = TextLength;
    m_pos = 0;
    ClearScanStatus();
    Uniqueness = 0;
    Elapsed = 0;
    m_watch.StartTime();
    ProcessedWords = ReplacedWords = 0;
    int32_t replaceCounter = 0, translitCounter = 0;
    SimilaritySum = WeightSum = 0;
    // Set before OnScanStarted, so an abort made from that callback is not overwritten.
    m_running.store(true);
    if (OnScanStarted)
        OnScanStarted();

    // The keys are copied into a set once per run, so each word costs a hash lookup instead of a
    // walk through the list.
    m_blackKeys.clear();
    if (m_blackList)
        for (int32_t i = 0; i < m_blackList->GetCount(); ++i)
            m_blackKeys.insert(m_blackList->GetVal(i)->Key);
    m_cacheIndex.clear();
    m_shared.clear();
    // Replacements already in the list serve as cache from the first word on. For a word that
    // occurs more than once its earliest entry counts.
    for (const qx::synonymizer::ReplacedWord &entry : *m_replacedWords)
        if (!m_cacheIndex.contains(entry.upper))
            m_cacheIndex.insert(entry.upper, {entry.data, {}});

    const auto finish = [&] {
        Elapsed = m_watch.GetTime();
        // During the run TextLength follows the growing result. Here that value becomes
        // ResultLength, and TextLength gets the source length back.
        ResultLength = TextLength;
        TextLength = m_sourceLength;
        // With ten words weighed, eight kept at 100 and two replaced at a similarity of 40, the
        // sums are 880 of 1000: 88 percent similar, so Uniqueness is 12. Equal sums leave the 0
        // set at the start.
        if (SimilaritySum != WeightSum)
            Uniqueness = std::clamp(100 - GetPosX(WeightSum, SimilaritySum), 0, 100);
        m_running.store(false);
        m_cacheIndex.clear();
        m_shared.clear();
        // An abort may be using m_stopWords at this moment, so it is released under the lock.
        std::lock_guard<std::mutex> lock(m_stopWordsLock);
        m_stopWords.reset();
    };

    try {
        if (!m_text.trimmed().isEmpty()) {
            TWordFound w;
            while (m_running.load() && GetNextWord(w)) {
                // The scan position counted in the result so far (every replacement lies before it).
                const int64_t at = m_pos + 1 + (TextLength - m_sourceLength);
                publishScan(w.word, at);
                if (OnStatus) {
                    const QString shown =
                        w.word.size() <= kScanShown ? w.word : w.word.left(kScanShown) + QStringLiteral("..");
                    OnStatus(formatS(qx::str::checkworddata, {shown}), GetPosX(TextLength, at));
                }
                ++ProcessedWords;
                if (!m_running.load())
                    break;
                // With an interval of 3, two words are passed over and the third is examined,
                // whether or not it then gets a synonym. Words passed over count as processed but
                // enter neither similarity sum.
                if (ReplaceInterval >= 1) {
                    if (++replaceCounter < ReplaceInterval)
                        continue;
                    replaceCounter = 0;
                }
                QString synonym, data;
                std::shared_ptr<const qx::synbase::SynonymChoices> choices;
                bool wasCached = false;
                // With a morphology that reads lemmas, the synonym comes agreed with the word's readings;
                // otherwise it is chosen from the base's list and then put into form.
                const std::optional<QVector<qx::SynLexeme>> lexemes = lexemesInText(w);
                if (!m_running.load())
                    break;
                if (lexemes) {
                    chooseAgreeing(w, *lexemes, wasCached, synonym, data, choices);
                    if (!m_running.load())
                        break;
                } else {
                    wasCached = getDoubleAddedWord(w.upper, synonym, data);
                    if (!m_running.load())
                        break;
                    if (!wasCached) {
                        data = lookUpWord(w.upper, synonym, &choices).value_or(QString());
                        if (!m_running.load())
                            break;
                    }
                    if (!synonym.isEmpty()) {
                        synonym = GetTransformedWord(synonym, w.upper);
                        if (!m_running.load())
                            break;
                    }
                }
                if (!synonym.isEmpty()) {
                    // Counts replacements, not words: with an interval of 2 every second synonym
                    // is transliterated. This precedes the key below, so the record holds the
                    // transliterated form.
                    if (TranslitInterval >= 1 && ++translitCounter >= TranslitInterval) {
                        synonym = Translit(synonym);
                        translitCounter = 0;
                    }
                    // Every replacement is appended, a word replaced before too.
                    QString key = qx::ToUpper(synonym);
                    share(key);
                    share(w.word);
                    share(w.upper);
                    m_replacedWords->push_back({std::move(key), data, w.word, w.upper, {}, int32_t(w.length)});
                    // Words without a synonym are not cached. `data` was copied into the record
                    // above, not moved, because it is still needed here.
                    if (!wasCached)
                        m_cacheIndex.insert(w.upper, {data, std::move(choices)});
                    if (OnAddHigl)
                        OnAddHigl(w.upper, synonym);
                    ++ReplacedWords;
                    if (!m_running.load())
                        break;
                    synonym = qx::ToLower(synonym);
                    if (!w.word.isEmpty() && isCapital(w.word[0]))
                        synonym = ucfirst(synonym);
                    share(synonym);
                    // Relies on back() still being the entry added above, so an OnAddHigl handler
                    // must not append to the list.
                    m_replacedWords->back().corrected = synonym;
                    // The result is built alongside the unchanged source, so a replacement costs its
                    // own length only; the scan goes on just past the character that ended the word.
                    m_result += QStringView(m_text).mid(m_copied, w.start - m_copied);
                    m_result += synonym;
                    // For "old car" with "ancient" for "old", m_copied becomes 3, m_pos 4 and
                    // TextLength 7 + 4 = 11. The " car" not yet copied follows with the next
                    // replacement or at the end.
                    m_copied = w.start + w.length;
                    m_pos = m_copied + 1;
                    TextLength += synonym.size() - w.length;
                    SimilaritySum += IndistinctMatching(4, synonym, w.upper);
                } else {
                    SimilaritySum += 100;
                }
                WeightSum += 100;
            }
        }
    } catch (...) {
        // The end step also runs on failure, so m_running is cleared and the stop words are
        // released before the caller sees the error.
        finish();
        throw;
    }
    finish();
    // A replaced word ends at index 1 or later, so 0 means that nothing was replaced and the
    // source is returned as it is.
    if (m_copied == 0)
        return m_text;
    // Adds the source after the last replacement. A run stopped halfway thus still returns the
    // complete text, with the words after that point unchanged.
    m_result += QStringView(m_text).mid(std::min(m_copied, m_text.size()));
    return std::exchange(m_result, QString());
}

QString TSynonimizer::GetOperationStringStatus() const
{
    // The values fill the "%s" places strictly by position, so a translated format has to keep
    // this order.
    return formatS(qx::str::stringstatusreplasedsyn,
                   {SecondToString(Elapsed), group3(TextLength), group3(ResultLength), CurrentBaseFile,
                    CurrentBaseTitle, group3(ProcessedWords), group3(ReplacedWords),
                    QString::number(Uniqueness) + u'%'});
}
