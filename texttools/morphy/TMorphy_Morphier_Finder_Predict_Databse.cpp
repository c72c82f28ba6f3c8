/*
 * Predicts records for a word from its ending. DoFindWord2 walks the reversed word and decodes the
 * annotation of a full match; otherwise determineAnnots takes what the last transition holds or
 * collects records below the state reached. Either way the candidates pass through fixAnnots,
 * which drops those whose affixes do not fit the word.
 */
#include "TMorphy_Morphier_Finder_Predict_Databse.h"

#include "TMorphy_GramInfo.h"

#include <algorithm>

std::optional<TMorphy_AnnotRecords> TMorphy_Morphier_Finder_Predict_Databse::DoFindWord2(const QByteArray &word)
{
    QByteArray reversed = word;
    // Reversed so that the walk meets the ending first and goes as far towards the start of the
    // word as the automaton allows.
    std::reverse(reversed.begin(), reversed.end());
    TMorphy_WalkResult r = m_fsa->Walk(m_root, reversed, true);
    std::optional<TMorphy_AnnotRecords> records;
    if (r.result && !r.annot.isEmpty())
        records = m_decoder->Decode(r.annot, true);
    else
        records = determineAnnots(uint32_t(r.last_trans), uint32_t(r.word_trans), r.walked);
    if (!records)
        return std::nullopt;
    return fixAnnots(word, *records);
}

std::optional<TMorphy_AnnotRecords> TMorphy_Morphier_Finder_Predict_Databse::determineAnnots(uint32_t last,
                                                                                            uint32_t reached,
                                                                                            int matched)
{
    // An annotation here is used however short the match was; kMinPostfixMatch limits only the
    // collecting below, where 1 matched byte gives none and 2 are enough.
    const QByteArray annot = m_fsa->GetAnnot(last);
    if (!annot.isEmpty())
        return m_decoder->Decode(annot, true);
    if (matched < kMinPostfixMatch)
        return std::nullopt;
    // Collects below the state the matched ending reached. (When the whole reversed word was walked,
    // the last word read is that state's first word, not a transition into it.)
    m_collector.Clear();
    m_fsa->Collect(
        true, QByteArray(),
        [this](const QByteArray &path, const QByteArray &a) { return m_collector.Collect(path, a); }, reached);
    if (m_collector.Records().isEmpty())
        return std::nullopt;
    return m_collector.Records();
}

std::optional<TMorphy_AnnotRecords> TMorphy_Morphier_Finder_Predict_Databse::fixAnnots(
    const QByteArray &word, const TMorphy_AnnotRecords &records)
{
    TMorphy_AnnotRecords kept;
    for (TMorphy_AnnotRecord record : records) {
        // Zeroed in the loop's copy, so GetBaseAndPrefix later cuts only flen bytes from the
        // predicted word and returns no common prefix.
        record.cplen = 0;
        record.plen = 0;
        const QVector<QByteArray> &affixes = m_gramInfo->ReadFlexiaData(record);
        // Form 3 has its prefix at 6 and its suffix at 7. An empty or absent affix fits any word.
        const qsizetype i = 2 * qsizetype(record.form_no);
        const QByteArray prefix = i < affixes.size() ? affixes[i] : QByteArray();
        const QByteArray suffix = i + 1 < affixes.size() ? affixes[i + 1] : QByteArray();
        if ((prefix.isEmpty() || word.startsWith(prefix)) && (suffix.isEmpty() || word.endsWith(suffix)))
            kept.append(record);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}
