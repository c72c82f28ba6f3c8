#include "TMorphy_Morphier_Finder_Predict_Suffix.h"

QByteArray TMorphy_Morphier_Finder_Predict_Suffix::DoFindWord(const QByteArray &word)
{
    // Tries the endings of length L-1 down to kMinSuffixLength + 2 (L - 6 tries).
    const int length = int(word.size());
    for (int i = 2; i <= length - kMinSuffixLength - 1; ++i) {
        const QByteArray ending = word.right(length - i + 1);
        TMorphy_WalkResult r = m_fsa->Walk(m_root, ending, true);
        if (r.result && !r.annot.isEmpty())
            return r.annot;
    }
    return {};
}
