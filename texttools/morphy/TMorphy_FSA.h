#pragma once
// A dictionary automaton (version 3, sparse or tree encoding) over a shared file.
//
// Transitions are 32-bit words: bits 0-7 the character, bit 8 an annotation transition, bits 9 and 10
// per encoding, the rest the destination. In the sparse encoding a state is a run of slots (slot 0 its
// annotation transition, slot 1 + c the transition on c; bit 9 marks an empty slot). In the tree
// encoding a state is an optional annotation word followed by its character transitions as a binary
// search tree in heap order (bit 9: no smaller child, bit 10: no greater child); the tree's position 1
// is the word right after the annotation word.
#include "TMorphy_File.h"

#include <QByteArray>
#include <QVector>

#include <cstdint>
#include <functional>

struct TMorphy_WalkResult {
    bool result = false;
    uint64_t last_trans = 0;
    uint64_t word_trans = 0;
    int walked = 0;
    QByteArray annot;
};

class TMorphy_FSA {
public:
    // Collect's callback: (path, annotation bytes or the transition number as text) -> go on.
    using CollectFn = std::function<bool(const QByteArray &path, const QByteArray &annot)>;

    // Longest path Collect follows, and the most states one Collect reads (a cyclic or hostile automaton
    // ends in an error instead of running on).
    static constexpr int kMaxPath = 255;
    static constexpr int64_t kMaxCollectStates = 1'000'000;
    // Most words ReadState reads in one tree state, and most search steps of a tree walk in one state.
    static constexpr int kMaxStateWords = 256;

    // Reads and checks the header; keeps the root transition.
    explicit TMorphy_FSA(TMorphy_File *file);

    bool IsSparse() const { return m_sparse; }
    TMorphy_File *File() const { return m_file; }
    uint32_t GetRootTrans() const { return m_root; }
    QByteArray GetAnnot(uint32_t trans);
    QVector<uint32_t> ReadState(uint32_t index);
    QByteArray GetAlphabet();
    QVector<uint8_t> GetAlphabetNum();

    TMorphy_WalkResult Walk(uint32_t start, const QByteArray &key, bool readAnnot);
    // Only says whether `key` is a complete key with an annotation, and gives the annotation.
    bool FindAnnot(const QByteArray &key, QByteArray &annot);
    int Collect(bool readAnnot, const QByteArray &path, const CollectFn &callback, uint32_t start);

    uint32_t Dest(uint32_t trans) const { return m_sparse ? trans >> 10 : trans >> 11; }

    // Checks the 128 header bytes and fills the fields; raises on a fault.
    void ParseHeader(const QByteArray &header);

private:
    uint32_t word(uint64_t index) { return m_file->ReadU32(int64_t(m_fsaOffset) + 4 * int64_t(index)); }
    bool findChar(uint32_t &t, uint8_t c);
    QVector<uint32_t> readTreeState(uint32_t index);

    TMorphy_File *m_file;
    bool m_sparse = false;
    uint32_t m_fsaOffset = 0;
    uint32_t m_annotOffset = 0;
    uint32_t m_alphabetOffset = 0;
    uint32_t m_alphabetSize = 0;
    uint32_t m_root = 0;
    bool m_alphabetRead = false;
    QVector<uint8_t> m_alphabet;
};
