/*
 * Looks a word up in stages, each tried only when the one before gave no annotation bytes.
 * FindWord covers the two stages that yield bytes, the dictionary and the suffix search;
 * FindWordAny decodes those bytes or turns to prediction by endings, which yields records
 * directly. The stages share one decoder, owned by the base class.
 */
#include "TMorphy_Morphier_Common.h"

#include "TMorphy_GramInfo.h"
#include "TMorphy_Morphier_Helper.h"

// The finder takes the decoder's pointer, so m_decoder must stay declared before m_finder. The
// helper is only borrowed and must outlive this object, whose destructor calls it.
TMorphy_Morphier_Base::TMorphy_Morphier_Base(TMorphy_FSA *fsa, TMorphy_Morphier_Helper *helper, int charSize)
    : m_decoder(std::make_unique<TMorphy_AnnotDecoder>(charSize)),
      m_finder(std::make_unique<TMorphy_Morphier_Finder_Common>(fsa, m_decoder.get())),
      m_helper(helper)
{
    m_helper->SetAnnotDecoder(m_decoder.get());
}

TMorphy_Morphier_Base::~TMorphy_Morphier_Base()
{
    // The decoder is destroyed right after this body, so the helper must not keep its pointer.
    m_helper->SetAnnotDecoder(nullptr);
}

TMorphy_Morphier_Common::TMorphy_Morphier_Common(TMorphy_FSA *fsa, TMorphy_FSA *predictFsa,
                                                 TMorphy_GramInfoRuntime *gramInfo,
                                                 TMorphy_Morphier_Helper *helper, const TMorphy_Options &options)
    : TMorphy_Morphier_Base(fsa, helper, gramInfo->GetCharSize()),
      m_options(options),
      m_predict(std::make_unique<TMorphy_Morphier_Finder_Predict_Databse>(predictFsa, m_decoder.get(), gramInfo)),
      m_suffix(std::make_unique<TMorphy_Morphier_Finder_Predict_Suffix>(fsa, m_decoder.get()))
{
}

QByteArray TMorphy_Morphier_Common::FindWord(const QByteArray &word)
{
    QByteArray annot;
    // With both onlyPredict and ignorePredict set, no stage runs and every word is reported as not
    // found.
    if (!m_options.onlyPredict)
        annot = m_finder->FindWord(word);
    if (annot.isEmpty() && !m_options.ignorePredict && m_options.predictBySuffix)
        annot = m_suffix->FindWord(word);
    return annot;
}

std::optional<TMorphy_AnnotRecords> TMorphy_Morphier_Common::FindWordAny(const QByteArray &word, bool withBase)
{
    const QByteArray annot = FindWord(word);
    if (!annot.isEmpty()) {
        TMorphy_AnnotRecords records = m_decoder->Decode(annot, withBase);
        // Bytes that decode to no record end the search here; prediction by endings is not tried
        // after them.
        if (records.isEmpty())
            return std::nullopt;
        return records;
    }
    if (m_options.ignorePredict || !m_options.predictByDb)
        return std::nullopt;
    return m_predict->FindWord2(word);
}

std::optional<TMorphy_AnnotRecords> TMorphy_Morphier_Common::FindInDictionary(const QByteArray &word, bool withBase)
{
    // Asks the finder directly, because FindWord would skip the dictionary under onlyPredict and
    // could return a suffix match.
    const QByteArray annot = m_finder->FindWord(word);
    if (annot.isEmpty())
        return std::nullopt;
    TMorphy_AnnotRecords records = m_decoder->Decode(annot, withBase);
    if (records.isEmpty())
        return std::nullopt;
    return records;
}
