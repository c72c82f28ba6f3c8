#pragma once
// Finders turn a word (bytes of the dictionary's code page) into annotation bytes or decoded records.
// Each keeps a one-word memory: asking the same word again costs nothing.
#include "TMorphy_AnnotDecoder.h"
#include "TMorphy_FSA.h"

#include <optional>

class TMorphy_Morphier_Finder_Base {
public:
    explicit TMorphy_Morphier_Finder_Base(const TMorphy_AnnotDecoder *decoder) : m_decoder(decoder) {}
    virtual ~TMorphy_Morphier_Finder_Base() = default;

    // The annotation bytes of `word` (empty when not found), remembered for the next call.
    QByteArray FindWord(const QByteArray &word);
    // The decoded records of `word`, or none.
    std::optional<TMorphy_AnnotRecords> FindWord2(const QByteArray &word) { return DoFindWord2(word); }

    const TMorphy_AnnotDecoder *Decoder() const { return m_decoder; }

protected:
    virtual QByteArray DoFindWord(const QByteArray &word) = 0;
    virtual std::optional<TMorphy_AnnotRecords> DoFindWord2(const QByteArray &word) = 0;

    const TMorphy_AnnotDecoder *m_decoder;

private:
    QByteArray m_lastWord;
    QByteArray m_lastResult;
};

class TMorphy_Morphier_Finder_Common : public TMorphy_Morphier_Finder_Base {
public:
    TMorphy_Morphier_Finder_Common(TMorphy_FSA *fsa, const TMorphy_AnnotDecoder *decoder)
        : TMorphy_Morphier_Finder_Base(decoder), m_fsa(fsa), m_root(fsa->GetRootTrans())
    {
    }

protected:
    QByteArray DoFindWord(const QByteArray &word) override;
    std::optional<TMorphy_AnnotRecords> DoFindWord2(const QByteArray &word) override;

    TMorphy_FSA *m_fsa;
    uint32_t m_root;
};
