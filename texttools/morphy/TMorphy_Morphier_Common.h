#pragma once
// The finder chain: the dictionary itself, then prediction by suffix, then prediction by endings, as
// the engine's options allow.
#include "TMorphy_Morphier_Finder_Common.h"
#include "TMorphy_Morphier_Finder_Predict_Databse.h"
#include "TMorphy_Morphier_Finder_Predict_Suffix.h"

#include <memory>

class TMorphy_Morphier_Helper;
class TMorphy_GramInfoRuntime;

struct TMorphy_Options {
    bool onlyPredict = false;
    bool ignorePredict = false;
    bool predictBySuffix = true;
    bool predictByDb = true;
};

class TMorphy_Morphier_Base {
public:
    TMorphy_Morphier_Base(TMorphy_FSA *fsa, TMorphy_Morphier_Helper *helper, int charSize);
    virtual ~TMorphy_Morphier_Base();

    const TMorphy_AnnotDecoder *Decoder() const { return m_decoder.get(); }

protected:
    std::unique_ptr<TMorphy_AnnotDecoder> m_decoder;
    std::unique_ptr<TMorphy_Morphier_Finder_Common> m_finder;
    TMorphy_Morphier_Helper *m_helper;
};

class TMorphy_Morphier_Common : public TMorphy_Morphier_Base {
public:
    TMorphy_Morphier_Common(TMorphy_FSA *fsa, TMorphy_FSA *predictFsa, TMorphy_GramInfoRuntime *gramInfo,
                            TMorphy_Morphier_Helper *helper, const TMorphy_Options &options);

    // The annotation bytes of the word, from the dictionary or by suffix; empty when neither knows it.
    QByteArray FindWord(const QByteArray &word);
    // The records of the word, prediction by endings included; none when not found.
    std::optional<TMorphy_AnnotRecords> FindWordAny(const QByteArray &word, bool withBase);
    // The records the dictionary itself holds for the word, whatever the options say of prediction; none
    // for a word it does not hold.
    std::optional<TMorphy_AnnotRecords> FindInDictionary(const QByteArray &word, bool withBase);

    TMorphy_Morphier_Finder_Predict_Databse *PredictFinder() const { return m_predict.get(); }

private:
    TMorphy_Options m_options;
    std::unique_ptr<TMorphy_Morphier_Finder_Predict_Databse> m_predict;
    std::unique_ptr<TMorphy_Morphier_Finder_Predict_Suffix> m_suffix;
};
