#pragma once
// The synonymizer engine: rewrites a text with synonyms from the current synonym base, each put into
// the grammatical form of the word it replaces, records every replacement and scores how unique the
// result is. Also keeps the list of bases, the current base and the black list.
//
// Threads: the initialisation and a run execute on a worker; the base list, the black list and the
// connection are touched on the main thread only while no run is active. The abort calls
// (AbortSinonimizeText, AbortInitialize) come from the main thread and write atomic flags only.
#include "SynBase.h"
#include "SynMorphology.h"
#include "SynReplacedWords.h"
#include "foundation/core/TObject.h"
#include "foundation/core/TimeGetClass.h"
#include "foundation/sqlite/SqliteDatabase.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

class TValList;
class TStopWordsClass;

namespace qx {
class TSettingsSnapshot;
}

class TSynonimizer : public TObject {
    QX_OBJECT(TSynonimizer, TObject)
public:
    using TAddHiglEvent = std::function<void(const QString &upperWord, const QString &synonym)>;
    using TStartEndEvent = std::function<void(bool start)>;
    using TStatusEvent = std::function<void(const QString &text, int32_t value)>;

    // `replacedWords` belongs to the caller (null: no runs). Each entry keeps its word's stored synonym
    // data as text (shared by every replacement of the word); a synonym list is read from it only when
    // asked for (qx::synbase::SynonymChoices).
    // `settings` gives use-morphology and keep-in-memory (the
    // defaults when null). The language is the localization object's (Russian without one).
    explicit TSynonimizer(qx::synonymizer::ReplacedWordList *replacedWords, const qx::TSettingsSnapshot *settings = nullptr);
    ~TSynonimizer() override;

    // Options of the next run, from a snapshot taken on the main thread.
    void SetAllOptions(const qx::TSettingsSnapshot &settings);
    void SetPhpMorphyOptions(const qx::TSettingsSnapshot &settings);
    void SetAnalizTextOptions(const qx::TSettingsSnapshot &settings);

    // The run. Raises "No initialized project!" unless the project is ready; morphology and base errors
    // are raised with their wrapped messages after the run's end step.
    QString SinonimizeText(const QString &text);
    void AbortSinonimizeText();
    QString GetOperationStringStatus() const;
    void DoFOnStartEndAnalizEvent(bool start);
    qx::SynMorphology *GetMorphy() const { return m_morphy.get(); }
    static int32_t GetPosX(int64_t total, int64_t part);

    // One step of the word scan; false when there is no further word (or the run was stopped).
    struct TWordFound {
        QString word;
        QString upper;
        qsizetype start = 0; // 0-based
        qsizetype length = 0;
    };
    bool GetNextWord(TWordFound &out);
    // The stored synonym data of an upper-case word (nothing when the base has no row for it) and the
    // synonym chosen from it.
    std::optional<QString> GetSynonimForWord(const QString &upperWord, QString &synonym);
    QString GetTransformedWord(const QString &synonym, const QString &upperWord);

    // Initialisation (loader worker) --------------------------------------------------------------
    void InitializeProject();
    void AbortInitialize();
    QString GetAfterInitializeStatusString() const;
    int InitState() const { return m_initState.load(); }
    // Why the last initialisation failed (empty after success).
    QString InitError() const;

    // Base list and black list (main thread) -------------------------------------------------------
    void LoadDataBasesList();
    void SaveDataBasesList();
    QString GetFirstDataBaseToLoad();
    void SetNewCurrentDataBase(const QString &fileName, bool retry = false);
    void SaveBlackList();
    TValList *BaseList() const { return m_baseList.get(); }
    TValList *BlackList() const { return m_blackList.get(); }
    // The path of a base file in the language's base folder; empty unless the name is a plain file name.
    QString BaseFilePath(const QString &fileName) const;
    QString BaseListPath() const;
    QString BlackListPath() const;
    static QString MainBaseFile();
    // The name a base of the list is shown by: its stored name, but the main base's stored "General"
    // in the program's language (the list and the base file keep their names).
    static QString ShownBaseName(const QString &fileName, const QString &stored);

    // Setup for tools and tests ---------------------------------------------------------------------
    void SetMorphologyFactory(qx::SynMorphologyFactory factory) { m_morphyFactory = std::move(factory); }
    // 0 Russian, 1 English (default: the localization object's language).
    void SetLanguage(int32_t language) { m_language = language; }
    void SetRandomSeed(uint64_t seed) { m_random.seed(seed); }
    // A position in 0..count-1 from the engine's random source (-1 when count is not positive).
    int32_t PickRandom(int32_t count)
    {
        return count > 0 ? int32_t(std::uniform_int_distribution<int32_t>(0, count - 1)(m_random)) : -1;
    }
    qx::SqliteDatabase &Connection() { return m_connection; }

    // Events and results -----------------------------------------------------------------------------
    TAddHiglEvent OnAddHigl;
    TStartEndEvent OnStartEndAnaliz;
    // Every status step, and during a run every word (a formatted text each: see ScanStatus for a reader
    // that looks only now and then).
    TStatusEvent OnStatus;
    // Called once a run has begun, on the run's thread: an abort from then on ends it.
    std::function<void()> OnScanStarted;

    QString SynFolder;
    QString CurrentBaseTitle;
    QString CurrentBaseFile;
    bool KeepDictsInMemory = false;
    bool UseMorphology = true;
    bool CountWordsWithoutCyrillic = false;
    bool IgnoreStopWords = false;
    bool IgnoreBlackList = true;
    bool UseBaseForms = true;
    int32_t MinWordLength = 3;
    int32_t MaxBaseForms = 6;
    int32_t ChoiceType = 2;
    int32_t ReplaceInterval = 0;
    int32_t TranslitInterval = 0;
    int64_t TextLength = 0;
    int64_t ResultLength = 0;
    int32_t ProcessedWords = 0;
    int32_t ReplacedWords = 0;
    int32_t Uniqueness = 0;
    long double Elapsed = 0;
    int64_t SimilaritySum = 0;
    int64_t WeightSum = 0;
    bool Running() const { return m_running.load(); }
    // How far the running scan has come, in characters of the result (any thread).
    int64_t ScanPosition() const { return m_scanPosition.load(std::memory_order_acquire); }
    // The running scan's share of the text in percent (any thread).
    int32_t ScanPercent() const;
    // What the running scan is doing (any thread): the word under analysis, or the text of the last step
    // reported since (loading the stop words); empty before either. A run only records where it is; the
    // text is built here, when a reader asks, so a run costs the same whoever watches it.
    QString ScanStatus() const;
    // Forgets the last run's status and position (a run begins with it too).
    void ClearScanStatus();

private:
    QString langSuffix() const;
    // Whether the scan takes the word; `upper` gets its upper-case form once the simple rules pass.
    bool acceptWord(const QString &word, bool cyrillic, QString &upper);
    bool checkForStopWord(const QString &upper);
    QString chooseSynonym(const qx::synbase::SynonymChoices &choices);
    // The stored data of the first replacement of `upper` (empty when the entry has none) and the choice
    // from it; false when no earlier entry replaced the word.
    bool getDoubleAddedWord(const QString &upper, QString &synonym, QString &data);
    // GetSynonimForWord, also handing out the synonyms read from the data (null when none were found),
    // so that the run's cache keeps them instead of reading the data again.
    std::optional<QString> lookUpWord(const QString &upperWord, QString &synonym,
                                      std::shared_ptr<const qx::synbase::SynonymChoices> *choices);
    // The choice through the word's readings (SynonimizerChoice.cpp), with a morphology that reads the
    // lemmas of a word. The word's lemmas and the readings its context leaves (nothing when the
    // morphology cannot read lemmas: the choice from the base's list and the transform then apply).
    std::optional<QVector<qx::SynLexeme>> lexemesInText(const TWordFound &w);
    // Drops the readings the words around `w` rule out (qx::synonymizer's grammar context): a verb after a
    // determiner or an adjective, a noun after a modal verb or a subject pronoun (English); a verb or short form after a
    // preposition or an adjective, a case the preposition of the phrase does not govern, the readings of
    // an adjective and its noun that do not agree with each other (Russian).
    void keepReadingsOfContext(const TWordFound &w, QVector<qx::SynLexeme> &lexemes);
    // The word of the kind `stop` a Russian phrase at `start` follows (the phrase's adjectives, pronouns
    // and numerals between), lower case: its preposition, a word that shows its gender; empty when there
    // is none.
    QString phraseWordBefore(qsizetype start, bool (*stop)(const QString &word));
    // The lemmas of an upper-case word as written, else (a dictionary that spells Ё as Е) with Е for Ё.
    std::optional<QVector<qx::SynLexeme>> lexemesOf(const QString &upperWord);
    // The readings of a word when every one is of the kind (nothing otherwise, or for an unknown word).
    std::optional<QVector<qx::SynReading>> readingsOfOnly(const QString &word, bool (*kind)(const qx::SynReading &));
    // A synonym of the one lemma and word class the readings leave, put into a form of one of those
    // readings: the first synonym in the choice's order that has one (and fits the article or preposition
    // before it). False when the word stays: unknown to the dictionary, read as more than one lemma or
    // class, no synonym of its class, no synonym with such a form. `data` and `choices` get the synonyms
    // of the class chosen from.
    // Appends to a replacement's record the broad base's synonyms of the lemma's class it lacks, marked
    // as the menu's only (qx::synbase::kBroadBase).
    void addBroadSynonyms(const QString &lemma, const QString &wordClass, const QString &word, QStringList &kept,
                          QVector<QStringList> &classes);
    bool chooseAgreeing(const TWordFound &w, const QVector<qx::SynLexeme> &lexemes, bool &wasCached,
                        QString &synonym, QString &data, std::shared_ptr<const qx::synbase::SynonymChoices> &choices);
    void status(const QString &text, int32_t value);
    // Records the word under analysis and the scan position for ScanStatus/ScanPercent.
    void publishScan(const QString &word, int64_t position);
    void setNewCurrentDataBase(const QString &fileName, bool retry);

    qx::synonymizer::ReplacedWordList *m_replacedWords;
    std::unique_ptr<TValList> m_baseList;
    std::unique_ptr<TValList> m_blackList;
    std::unique_ptr<qx::SynMorphology> m_morphy;
    qx::SynMorphologyFactory m_morphyFactory;
    qx::SqliteDatabase m_connection;
    // The broad base beside a current base of another file (closed when there is none): the alternatives
    // menu's last synonyms.
    qx::SqliteDatabase m_broadConnection;
    TTimeGetClass m_watch;
    int32_t m_language = 0;

    std::atomic<int> m_initState{0};
    std::atomic<bool> m_running{false};
    std::atomic<int64_t> m_scanPosition{0};
    std::atomic<int64_t> m_scanLength{0}; // the result's length as the scan position was taken
    // The scan's word (its first kScanShown + 1 characters; length -1: a step's text instead), under
    // m_scanLock. Kept as characters so a run neither allocates nor shares a buffer with the reader.
    static constexpr int kScanShown = 20;
    mutable std::mutex m_scanLock;
    char16_t m_scanWord[kScanShown + 1] = {};
    int m_scanWordLength = -1;
    QString m_scanNote;
    mutable std::mutex m_initErrorLock;
    QString m_initError;

    std::mutex m_stopWordsLock; // guards the pointer against an abort from the main thread
    std::unique_ptr<TStopWordsClass> m_stopWords;

    // The run's source text and scan position in it (0-based); the result up to m_copied of the source.
    QString m_text;
    qsizetype m_pos = 0;
    QString m_result;
    qsizetype m_copied = 0;
    int64_t m_sourceLength = 0;
    // Indexes valid during a run: the black-list keys, the first cache entry of each upper-case word.
    QSet<QString> m_blackKeys;
    // the entry's stored synonym data and, once the word came again, its synonyms
    struct TCachedWord {
        QString data;
        std::shared_ptr<const qx::synbase::SynonymChoices> choices;
    };
    QHash<QString, TCachedWord> m_cacheIndex;
    // The texts the run's replacements hold, one copy of each: words and synonyms recur all through a
    // text, and each replacement keeps four texts.
    QSet<QString> m_shared;
    void share(QString &text);
    std::mt19937_64 m_random{std::random_device{}()};
};
