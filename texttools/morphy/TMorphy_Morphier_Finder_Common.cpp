/*
 * Wraps the finders' virtual lookup in a one-word memory and implements the plain lookup, a walk
 * through the automaton from its root.
 */
#include "TMorphy_Morphier_Finder_Common.h"

QByteArray TMorphy_Morphier_Finder_Base::FindWord(const QByteArray &word)
{
    // Misses are remembered too, as empty bytes. Both fields start empty, so an empty word on a
    // new finder returns without a walk.
    if (word == m_lastWord)
        return m_lastResult;
    QByteArray result = DoFindWord(word);
    m_lastWord = word;
    m_lastResult = result;
    return result;
}

QByteArray TMorphy_Morphier_Finder_Common::DoFindWord(const QByteArray &word)
{
    TMorphy_WalkResult r = m_fsa->Walk(m_root, word, true);
    return r.result ? r.annot : QByteArray();
}

std::optional<TMorphy_AnnotRecords> TMorphy_Morphier_Finder_Common::DoFindWord2(const QByteArray &word)
{
    const QByteArray annot = FindWord(word);
    if (annot.isEmpty())
        return std::nullopt;
    return m_decoder->Decode(annot, true);
}
