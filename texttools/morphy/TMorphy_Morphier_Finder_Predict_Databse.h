#pragma once
// Prediction by endings: the unknown word reversed, walked in the prediction automaton; the records
// found there (or collected below the matched ending) are kept when their model's affixes fit the word.
#include "TMorphy_Morphier_Finder_Common.h"
#include "TMorphy_Morphier_PredictCollector.h"

class TMorphy_GramInfoRuntime;

class TMorphy_Morphier_Finder_Predict_Databse : public TMorphy_Morphier_Finder_Common {
public:
    static constexpr int kMinPostfixMatch = 2;
    static constexpr int kCollectLimit = 32;

    TMorphy_Morphier_Finder_Predict_Databse(TMorphy_FSA *fsa, const TMorphy_AnnotDecoder *decoder,
                                            TMorphy_GramInfoRuntime *gramInfo)
        : TMorphy_Morphier_Finder_Common(fsa, decoder), m_gramInfo(gramInfo), m_collector(kCollectLimit, decoder)
    {
    }

    const TMorphy_Morphier_PredictCollector &Collector() const { return m_collector; }

protected:
    std::optional<TMorphy_AnnotRecords> DoFindWord2(const QByteArray &word) override;

private:
    std::optional<TMorphy_AnnotRecords> determineAnnots(uint32_t last, uint32_t reached, int matched);
    std::optional<TMorphy_AnnotRecords> fixAnnots(const QByteArray &word, const TMorphy_AnnotRecords &records);

    TMorphy_GramInfoRuntime *m_gramInfo;
    TMorphy_Morphier_PredictCollector m_collector;
};
