#include "TMorphy_Morphier_PredictCollector.h"

bool TMorphy_Fsa_WordsCollector::Collect(const QByteArray &path, const QByteArray &annot)
{
    if (m_items.size() >= m_limit)
        return false;
    m_items.append({path, annot});
    return true;
}

void TMorphy_Morphier_PredictCollector::Clear()
{
    TMorphy_Fsa_WordsCollector::Clear();
    m_count = 0;
    m_byPos.clear();
    m_records.clear();
}

bool TMorphy_Morphier_PredictCollector::Collect(const QByteArray &, const QByteArray &annot)
{
    if (m_count > m_limit)
        return false;
    // The records carry no frequency, so the first record of each part of speech is the one kept.
    for (TMorphy_AnnotRecord record : m_decoder->Decode(annot, true)) {
        record.cplen = 0;
        record.plen = 0;
        if (!m_byPos.contains(record.pos_id)) {
            m_byPos.insert(record.pos_id, int(m_records.size()));
            m_records.append(record);
        }
    }
    ++m_count;
    return true;
}
