#pragma once
// The dictionaries the synonymizer needs, made on this machine from open data Debian ships, beside the
// download from the update server:
//
//   - the morphology set (phpMorphy layout, texttools/morphy) from an Apertium analyser: lt-paradigm
//     (lttoolbox) lists every analysis "lemma<tag><tag>:form", and the tags become the readers'
//     grammemes (the AOT set: С, П, Г, ИНФИНИТИВ ... им, рд, ед, мн ...; NOUN, VERB ... sg, pl ... for
//     English);
//   - the main synonym base from a MyThes thesaurus (the .dat file of mythes-ru, mythes-en-us), holding
//     the synonyms the language's morphology knows as words of their own and of a part of speech of their
//     head word, so that every synonym can be put into the form of the word it replaces (a guessed
//     paradigm, or another part of speech, cannot).
//
// The files are written into a staging folder beside their destination and read back (the format checks
// of the download and a morphology engine over the staged set); then the morphology set is placed as
// one (qx::FileSetPlacement: after a failure or a kill the next look finds the old set or the new one
// whole) and the base the way downloaded files are (qx::dicts::PlaceFile).
//
// Agreement in the synonymizer rests on the grammemes: the transform carries one flat list of them
// (gram_list) from the replaced word to its synonym. A Russian noun records its gender in the singular
// and its animacy where the accusative of its adjectives follows it (masculine singular, plural), so a
// noun is replaced only by one its adjectives and verbs still agree with; aspect and transitivity are the
// lemma's common grammemes, outside the list. English has no gram_list (the readers then carry every
// grammeme), so an English form carries only what must agree.
//
// The thesaurus's synonyms are kept only where they mean what their head means in its common uses
// (OpenThesaurus.h); for English, WordNet (wordnet-base) tells how common each sense is.
//
// Each synonym of the base keeps the word classes of the thesaurus senses it came from (the part of
// speech English senses name; for Russian, whose senses name none, the classes the head and the synonym
// share as lemmas), so that the synonymizer takes a synonym only for a word of that class.
#include "OpenThesaurus.h"

#include "foundation/threads/ThreadObject.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>

class TFileToLoaderDictsDWChecker;

namespace qx::opendicts {

// Where Debian puts the sources of one language, and the packages that bring them.
struct Sources {
    QString analyser;  // the lttoolbox analyser (.bin)
    QString thesaurus; // the MyThes data file (.dat)
    QString generator; // the generator of the same dictionary (.bin; optional): which spelling is the usual
    QString wordnet;   // WordNet's folder (wordnet-base; optional, English): how common each sense is
    QString lister = QStringLiteral("lt-paradigm");
    QString generatorProgram = QStringLiteral("lt-proc");
    QStringList patterns; // lt-paradigm's patterns, a slice of the analyser; empty: "*<*>", every analysis
    QString lexicon;      // the supplementary lexicon (ReadLexicon; optional: empty or missing, none)
    QStringList packages; // the analyser's, the thesaurus's, lttoolbox and (English) WordNet's
};
// 0 Russian (apertium-rus-ukr, mythes-ru), 1 English (apertium-eng-spa, mythes-en-us).
Sources DefaultSources(int language);
// The packages whose files are missing (the lister looked up on PATH); empty when the build can run.
QStringList MissingPackages(const Sources &sources);

// One analysis: "lemma<tag><tag>...:form".
struct Analysis {
    QString lemma;
    QStringList tags;
    QString form;
};
// False for lines that are no single-word analysis (blank lines, joined analyses "a<x>+b<y>").
bool ParseAnalysis(QStringView line, Analysis &out);

// One line of the morphology table (texttools/morphy/fixture/MorphyFixtureWriter.h) an analysis gives.
struct TableLine {
    QString lemma; // the lemma's key: its upper-case text and kind
    QString form;  // upper case
    QString pos;
    QStringList grammems;
    QStringList common; // the lemma's own grammemes
    int rank = 9;       // 0 for the normal form; a lemma's lines are ordered by rank
};
// The lines of one analysis in the readers' grammemes; empty for analyses the dictionary leaves out.
QVector<TableLine> MapAnalysis(int language, const Analysis &analysis);
// The table of every analysis: lemmas in order of first appearance, each with its normal form first.
QString MorphologyTable(int language, const QVector<Analysis> &analyses);
// The grammemes a synonym takes from the word it replaces (gram_list); empty for English.
QVector<QStringList> CarriedGrammemGroups(int language);
// "ru_ru" / "en_en"; "rus" / "eng".
QString MorphyLangId(int language);
QString MorphyCode(int language);

// Drops the analyses that spell a form otherwise than the sources' generator does for the same lemma
// and tags (-ою beside -ой, babys beside babies, a bare stem accepted as a dative): the transform must
// put a synonym into the usual form. Nothing is dropped without a generator. False with `error` on
// failure or stop.
bool DropAlternatives(int language, const Sources &sources, QVector<Analysis> &analyses, const std::stop_token &stop,
                      QString *error);
// Russian nouns in -а/-я (книга, мужчина) have one form for the dative and the prepositional singular;
// the analyser gives some of them the accusative for the dative (книгу), which would put a synonym of
// "книге" into the accusative. Such a dative takes the prepositional form.
void MendDatives(int language, QVector<Analysis> &analyses);
// A few Russian paradigms of the analyser spell й before а, у, ы, э (бойа, чайу for боя, чаю); a synonym
// would be put into such a form. Their lemmas go.
void DropMisspelledParadigms(int language, QVector<Analysis> &analyses);
// Lists the analyses of the sources' analyser that match their patterns with their lister. `lines` gets
// the count read so far (any thread). False with `error` on failure or stop.
bool Enumerate(const Sources &sources, QVector<Analysis> &out, const std::stop_token &stop,
               std::atomic<qint64> *lines, QString *error);

// The supplementary lexicon: common words the analyser lacks, each inflected as a model lemma it knows.
// A reviewable text file shipped beside the curated bases: '#' lines, then "lemma<TAB>pos<TAB>model" a
// line, pos n, v, a or r as in the curated sources; the model is a lemma of that part of speech and of the
// lemma's inflection (for a Russian noun its gender, animacy and declension, for a verb its aspect,
// reflexivity and conjugation), written with the analyser's homonym mark (год²) where it has several.
// An irregular word, whose stems no model shares, names a model for its endings and gives its stems in a
// fourth column, items apart by spaces: "сним-=возьм-" puts the lemma's stem for the model's (взять from
// снять: "сним-=возьм- сня-=взя-"), "копти=трать" one whole form for the model's (тратить from коптить),
// "студенты=" leaves a form of the model out (господь, which has no plural, from студент).
struct LexiconEntry {
    QString lemma;
    QString pos;
    QString model;
    int line = 0;
    QVector<QPair<QString, QString>> stems; // the fourth column: the model's stem or form, the lemma's
};
// "lexicon_ru.txt" / "lexicon_en.txt": the file's name beside the curated sources and the shipped bases.
QString LexiconFileOf(int language);
// The entries of a lexicon file; `faults` gets "file:line: why" for each line it cannot take. False with
// `error` when the file cannot be read.
bool ReadLexicon(const QString &path, QVector<LexiconEntry> &out, QStringList *faults, QString *error);
// Adds the analyses of each entry's lemma to `analyses`: those of its model of the entry's part of speech,
// the model's stem (the model less the ending it shares with the lemma) replaced by the lemma's; the
// model's forms that do not start with its stem are left out. An entry with stems of its own takes, for
// each form of the model, the item whose left side is that form, else the one with the longest left side
// the form starts with, and leaves out the forms no item fits. Returns an entry's fault where its model
// is not known with that part of speech (or is ambiguous), the analyses already hold the lemma so, or its
// stems do not make the model's normal form into the lemma; such entries add nothing. A lemma the analyses
// hold without its normal form (a broken paradigm) is not known: an entry for it replaces those analyses.
QStringList ApplyLexicon(int language, const QVector<LexiconEntry> &entries, QVector<Analysis> &analyses);

// A new synonym base at `path` holding the entries (one transaction).
bool WriteSynonymBase(const QString &path, const QVector<ThesaurusEntry> &entries, const std::stop_token &stop,
                      QString *error);

// The main synonym base's file name of a language: the language strings' sc_general_synbasefile
// (the English one from the English language file under `projectsFolder`).
QString MainBaseFileOf(int language, const QString &projectsFolder);

// The broad base's file name of a language: the synonyms of the system's thesaurus, built beside the
// morphology when the main base (the curated one the program ships) is there; the user may choose it.
QString BroadBaseFileOf(int language);

// What a build makes and where it puts it.
struct BuildRequest {
    int language = 0;
    bool morphology = true;
    bool base = true;
    QString morphyFolder; // with a trailing '/'
    QString baseFolder;   // with a trailing '/'
    QString baseFile;
    Sources sources;
};

// Read by the window's timer while a build runs.
struct BuildProgress {
    std::atomic<int> percent{0};
    std::atomic<qint64> analyses{0};
    // Called on the build's thread at every change of the percent (set before the build starts).
    std::function<void(int percent)> onPercent;
    void SetPercent(int value);
    void SetStage(const QString &text);
    QString Stage() const;

private:
    mutable std::mutex m_lock;
    QString m_stage;
};

struct BuildResult {
    QString error;          // empty on success (the stop text when stopped)
    QStringList placed;     // file names placed
    qint64 lemmas = 0, words = 0, droppedRecords = 0, baseWords = 0;
    qint64 morphyBytes = 0, baseBytes = 0;
    qint64 lexiconLemmas = 0;   // the supplementary lexicon's lemmas the morphology took
    QStringList lexiconFaults;  // its lines it could not take (ReadLexicon, ApplyLexicon)
};

// The whole build of one language (any thread; ends early with the stop text when `stop` is asked).
BuildResult Build(const BuildRequest &request, BuildProgress &progress, const std::stop_token &stop);

} // namespace qx::opendicts

namespace qx {

// A build for the download window's checker: the required files it queued (the morphology set as a
// whole, the main base) are made and placed; their rows show the progress and the result, and a placed
// base gets its base-list entry as a downloaded one does.
class OpenDictsWorker : public TThreadObject {
public:
    OpenDictsWorker(TFileToLoaderDictsDWChecker *checker, opendicts::Sources sources, std::function<void()> started,
                    std::function<void(const QString &result)> finished);
    ~OpenDictsWorker() override;
    void Stop(bool normal) override;
    const opendicts::BuildProgress &BuildState() const { return m_progress; }
    // What the build made (read once the worker has ended).
    const opendicts::BuildResult &Result() const { return m_result; }
    // The request the checker's queue gives (no morphology and no base: nothing to build).
    static opendicts::BuildRequest RequestFor(TFileToLoaderDictsDWChecker &checker, const opendicts::Sources &sources);

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;
    void FinishedAction() override;

private:
    TFileToLoaderDictsDWChecker *m_checker;
    opendicts::Sources m_sources;
    std::function<void()> m_started;
    std::function<void(const QString &)> m_finished;
    std::stop_source m_stop;
    opendicts::BuildProgress m_progress;
    opendicts::BuildResult m_result;
};

} // namespace qx
