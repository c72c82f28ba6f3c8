#pragma once
// The morphology engine: from an upper-case word, its normal forms, all its forms, its grammatical
// readings, and the forms of one word that agree with another. Results are value lists the caller owns;
// not found is an empty list. One caller at a time (no locks).
#include "MorphyCodePage.h"
#include "TMorphy_AnnotDecoder.h"
#include "TMorphy_Grammer_Finder.h"
#include "TMorphy_Morphier_Common.h"

#include <QString>

#include <memory>

class TValList;
class TMorphy_FilesBundle;
class TMorphy_FilesCollector;
class TMorphy_FSA;
class TMorphy_GramInfoRuntime;
class TMorphy_GramTab;
class TMorphy_GrammemsProvider;
class TMorphy_Morphier_Helper;

// One lemma a word is a form of: the lemma's normal form and the readings of the word's own form.
struct TMorphy_Lexeme {
    QString normalForm;
    QVector<TMorphy_Reading> readings;
};

class TMorphy {
public:
    // `options` (may be null) is taken over: "STORAGE_DICTS" (1: files loaded whole), "ONLY_PREDICT",
    // "IGNORE_PREDICT", "USE_PREDICT_BY_SUFFIX" (default 1), "USE_PREDICT_BY_DB" (default 1).
    // `lang` is "rus", "eng", "ger" or a language id; a relative `dictFolder` lies under the data root.
    // Raises std::runtime_error when a core file is missing or damaged; nothing is kept then.
    TMorphy(TValList *options, const QString &lang, const QString &dictFolder);
    ~TMorphy();
    TMorphy(const TMorphy &) = delete;
    TMorphy &operator=(const TMorphy &) = delete;

    // Normal forms, each once, in order of first appearance. Errors give an empty list.
    TValList *GetBaseForm(const QString &word);
    // All forms, each once. Errors propagate.
    TValList *GetAllForms(const QString &word);
    // One entry per record found, each a list of readings {"pos", "grammems" (sorted list), "form_no"}.
    TValList *GetGramInfo(const QString &word);
    // The forms of `word` agreeing with the readings of `pattern`. With `unique`: texts, each once;
    // without: entries {"form", "form_no", "pos", "grammems"}.
    TValList *TransformWordByPatternWord(const QString &word, const QString &pattern, bool unique = true);

    // The lemmas under which the dictionary itself holds the word, in record order; none for a word it
    // does not hold, whatever prediction would read in it. Errors propagate.
    QVector<TMorphy_Lexeme> GetLexemes(const QString &word);
    // The forms of `word`, a word the dictionary holds, that carry what the transform carries from
    // `reading` (TransformWordByPatternWord for that one reading of a pattern), each once, in the
    // transform's order. Errors propagate.
    QStringList CastWordByReading(const QString &word, const TMorphy_Reading &reading);

    // The decoded records of the word (entries keyed by field name), for inspection.
    TValList *GetAnnotRecords(const QString &word, bool withBase);

    // The engine's copy of the options, with the defaults added.
    TValList *Options() const { return m_options.get(); }
    void RebuildOptionsList();
    QString GetEncoding() const;
    const qx::MorphyCodePage &CodePage() const { return *m_codePage; }
    // The word in the dictionary's code page; false when the code page lacks one of its characters.
    bool EncodeWord(const QString &word, QByteArray &out) const { return m_codePage->Encode(word, out); }

    TMorphy_FilesBundle *Bundle() const { return m_bundle.get(); }
    TMorphy_FSA *CommonFsa() const { return m_fsa.get(); }
    TMorphy_FSA *PredictFsa() const { return m_predictFsa.get(); }
    TMorphy_GramInfoRuntime *GramInfo() const { return m_gramInfo.get(); }
    TMorphy_GramTab *GramTab() const { return m_gramTab.get(); }
    TMorphy_Morphier_Helper *Helper() const { return m_helper.get(); }
    // Created on first use.
    TMorphy_Morphier_Common *Morphier();
    TMorphy_GrammemsProvider *GrammemsProvider();

private:
    TValList *forms(const QVector<QByteArray> &list) const;
    std::optional<TMorphy_AnnotRecords> recordsOf(const QString &word, bool withBase, QByteArray &bytes);

    std::unique_ptr<TValList> m_options;
    std::unique_ptr<TMorphy_FilesBundle> m_bundle;
    std::unique_ptr<TMorphy_FilesCollector> m_collector;
    std::unique_ptr<TMorphy_FSA> m_fsa;
    std::unique_ptr<TMorphy_FSA> m_predictFsa;
    std::unique_ptr<TMorphy_GramInfoRuntime> m_gramInfo;
    std::unique_ptr<TMorphy_GramTab> m_gramTab;
    std::unique_ptr<qx::MorphyCodePage> m_codePage;
    std::unique_ptr<TMorphy_Morphier_Helper> m_helper;
    std::unique_ptr<TMorphy_Grammer_Finder> m_grammerFinder;
    std::unique_ptr<TMorphy_GrammemsProvider> m_grammems;
    std::unique_ptr<TMorphy_Morphier_Common> m_morphier;
};
