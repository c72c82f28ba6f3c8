#pragma once
// Prediction by suffix: the longest dictionary word of at least six letters that ends the unknown word.
#include "TMorphy_Morphier_Finder_Common.h"

class TMorphy_Morphier_Finder_Predict_Suffix : public TMorphy_Morphier_Finder_Common {
public:
    using TMorphy_Morphier_Finder_Common::TMorphy_Morphier_Finder_Common;

    static constexpr int kMinSuffixLength = 4;

protected:
    QByteArray DoFindWord(const QByteArray &word) override;
};
