#pragma once
// What the synonymizer needs of the morphology engine, so that the engine can be chosen at start-up
// (the dictionaries' engine in the program, a stand-in in tests). Words travel in upper case; results
// are value lists the caller frees; an unknown word gives an empty list.
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class TValList;

namespace qx {

// One grammatical reading of a word form: its part of speech and grammemes.
struct SynReading {
    QString pos;
    QStringList grammems;
};

// One lemma a word is a form of: its normal form and the readings of the word's own form.
struct SynLexeme {
    QString normalForm;
    QVector<SynReading> readings;
};

class SynMorphology {
public:
    virtual ~SynMorphology() = default;
    virtual TValList *GetBaseForm(const QString &word) = 0;
    virtual TValList *TransformWordByPatternWord(const QString &word, const QString &pattern, bool unique) = 0;
    // Every grammatical form of the word (null: none known).
    virtual TValList *GetAllForms(const QString &word)
    {
        (void)word;
        return nullptr;
    }
    // The engine's option list (the synonymizer writes its Boolean options there), or null.
    virtual TValList *Options() = 0;
    // The lemmas under which the dictionary itself holds the word (none: a word it does not hold, however
    // its ending could be read); nothing when the engine cannot tell, and the synonymizer then agrees a
    // synonym through TransformWordByPatternWord alone.
    virtual std::optional<QVector<SynLexeme>> Lexemes(const QString &word)
    {
        (void)word;
        return std::nullopt;
    }
    // The forms of `word`, a word the dictionary holds, that carry what the transform carries from
    // `reading`, each once.
    virtual QStringList FormsFor(const QString &word, const SynReading &reading)
    {
        (void)word;
        (void)reading;
        return {};
    }
};

// Creates the engine for a language id ("rus", "eng") over a dictionary folder; `options` (may be
// null) is taken over. Throws when the dictionaries cannot be loaded.
using SynMorphologyFactory =
    std::function<std::unique_ptr<SynMorphology>(TValList *options, const QString &lang, const QString &dictFolder)>;

// The factory the synonymizer uses when none is given to it: the dictionaries' engine unless another
// was installed (an empty factory: no morphology).
void SetDefaultSynMorphologyFactory(SynMorphologyFactory factory);
SynMorphologyFactory DefaultSynMorphologyFactory();

} // namespace qx
