/*
 * Follows and lists the paths of an automaton, reading it word by word through m_file. The
 * constructor checks the header and keeps the root transition. From a transition, Walk follows a
 * key byte by byte with findChar, while Collect visits everything below it with ReadState. Both
 * take the bytes of an annotation word from GetAnnot. Each read names its own position, so other
 * users of the same file do not disturb a walk.
 */
#include "TMorphy_FSA.h"

#include "MorphyError.h"

using qx::MorphyFail;
using qx::MorphyU32;

namespace {
constexpr uint32_t kAnnot = 0x100;
constexpr uint32_t kBit9 = 0x200;
constexpr uint32_t kBit10 = 0x400;
} // namespace

TMorphy_FSA::TMorphy_FSA(TMorphy_File *file) : m_file(file)
{
    ParseHeader(m_file->Read(128, true, 0));
    // Must follow ParseHeader, since word() needs m_fsaOffset and the encoding decides which word
    // holds the root.
    m_root = word(m_sparse ? 1 : 0);
}

void TMorphy_FSA::ParseHeader(const QByteArray &header)
{
    if (header.size() != 128)
        MorphyFail(QStringLiteral("Invalid header string given"));
    const char *h = header.constData();
    auto at = [h](int offset) { return MorphyU32(h + offset); };
    const uint32_t flags = at(8);
    if (header.left(4) != "meal" || at(4) != 3 || (flags & 0x2) || (flags & 0x8) || at(32) != 1 ||
        at(36) != 1 || at(44) != 1 || at(48) != 0 || at(52) != 3 || at(56) != 0)
        MorphyFail(QStringLiteral("Invalid fsa format"));
    // The sparse bit is tested first and wins when both encoding bits are set.
    if (flags & 0x4)
        m_sparse = true;
    else if (flags & 0x1)
        m_sparse = false;
    else
        MorphyFail(QStringLiteral("Unknow parser type format"));
    m_alphabetOffset = at(12);
    m_fsaOffset = at(16);
    m_annotOffset = at(20);
    m_alphabetSize = at(24);
}

QByteArray TMorphy_FSA::GetAnnot(uint32_t trans)
{
    if (!(trans & kAnnot))
        return {};
    // An annotation word has no character, so its low 8 bits carry the high part of the reference
    // and the destination bits the low part. In the sparse encoding 0x1501 gives (1 << 22) | 5 =
    // 4194309, counted from m_annotOffset. A length byte stands there, followed by that many
    // bytes.
    const uint64_t ref = m_sparse ? (uint64_t(trans & 0xFF) << 22) | (trans >> 10)
                                  : (uint64_t(trans & 0xFF) << 21) | (trans >> 11);
    const int64_t at = int64_t(m_annotOffset) + int64_t(ref);
    const uint8_t length = m_file->ReadU8(at);
    if (length == 0)
        return {};
    return m_file->ReadExact(length, at + 1);
}

QByteArray TMorphy_FSA::GetAlphabet()
{
    // A flag, not an empty list, marks the alphabet as read, so an empty one is not read again. It
    // is set last, so a read that raises leaves the next call to try anew.
    if (!m_alphabetRead) {
        const QByteArray bytes = m_file->ReadExact(m_alphabetSize, m_alphabetOffset);
        m_alphabet.clear();
        for (char c : bytes)
            m_alphabet.append(uint8_t(c));
        m_alphabetRead = true;
    }
    QByteArray out;
    for (uint8_t c : m_alphabet)
        out.append(char(c));
    return out;
}

QVector<uint8_t> TMorphy_FSA::GetAlphabetNum()
{
    if (!m_alphabetRead)
        GetAlphabet();
    return m_alphabet;
}

// The annotation word, if there is one, comes first, and Collect therefore reports a key before
// its continuations. The sparse branch probes one slot per alphabet character, so a transition on
// a character outside the alphabet is not listed, although findChar would follow it.
QVector<uint32_t> TMorphy_FSA::ReadState(uint32_t index)
{
    if (!m_sparse)
        return readTreeState(index);
    QVector<uint32_t> out;
    const uint32_t first = word(index);
    if (first & kAnnot)
        out.append(first);
    for (uint8_t c : GetAlphabetNum()) {
        const int64_t at = int64_t(m_fsaOffset) + 4 * (int64_t(index) + 1 + c);
        // Slots of a state near the end of the file may lie past it; they count as empty here,
        // whereas ReadU32 would raise.
        if (at + 4 > m_file->GetFileSize())
            continue;
        const uint32_t t = m_file->ReadU32(at);
        // A character slot holds a transition only when it is not empty and not some state's
        // annotation word that happens to share the slot.
        if (!(t & kBit9) && !(t & kAnnot) && (t & 0xFF) == c)
            out.append(t);
    }
    return out;
}

QVector<uint32_t> TMorphy_FSA::readTreeState(uint32_t index)
{
    QVector<uint32_t> out;
    const int64_t size = m_file->GetFileSize();
    int64_t at = int64_t(m_fsaOffset) + 4 * int64_t(index);
    if (at + 4 > size)
        return out;
    uint32_t t = m_file->ReadU32(at);
    // With bits 9 and 10 both clear, a tree follows the annotation word. With both set, the word
    // goes through the loop below as a childless node and ends the state alone.
    if ((t & kAnnot) && !(t & kBit9) && !(t & kBit10)) {
        out.append(t);
        at += 4;
        if (at + 4 > size)
            return out;
        t = m_file->ReadU32(at);
    }
    // Counts the nodes promised but not yet read. Each word settles one and adds one per child: a
    // root with two leaves takes it from 1 to 2, 1 and 0, so three words are read.
    int expect = 1;
    for (int n = 0; n < kMaxStateWords; ++n) {
        out.append(t);
        expect += (t & kBit9 ? 0 : 1) + (t & kBit10 ? 0 : 1) - 1;
        if (expect <= 0)
            break;
        at += 4;
        if (at + 4 > size)
            break;
        t = m_file->ReadU32(at);
    }
    return out;
}

// Replaces `t` only on a match; after a miss it still holds the last transition reached, which
// Walk reports.
bool TMorphy_FSA::findChar(uint32_t &t, uint8_t c)
{
    const uint32_t start = Dest(t);
    if (m_sparse) {
        const uint32_t w = word(uint64_t(start) + 1 + c);
        if (!(w & kBit9) && !(w & kAnnot) && (w & 0xFF) == c) {
            t = w;
            return true;
        }
        return false;
    }
    uint64_t base = start;
    uint32_t w = word(base);
    // An annotation word with both bits set has no character transitions behind it. Otherwise it
    // is stepped over, so that position 1 is the root of the tree.
    if (w & kAnnot) {
        if ((w & kBit9) && (w & kBit10))
            return false;
        ++base;
    }
    uint64_t pos = 1;
    for (int steps = 0;; ++steps) {
        if (steps >= kMaxStateWords)
            MorphyFail(QStringLiteral("Infinite recursion possible"));
        w = word(base + pos - 1);
        const uint8_t ch = uint8_t(w & 0xFF);
        if (ch == c) {
            t = w;
            return true;
        }
        // Bytes compare as unsigned, so those from 0x80 up sort after ASCII. In a tree stored as
        // b, a, c, the search for c goes from position 1 to 2 * 1 + 1 = 3, the third word.
        if (c < ch) {
            if (w & kBit9)
                return false;
            pos = 2 * pos;
        } else {
            if (w & kBit10)
                return false;
            pos = 2 * pos + 1;
        }
    }
}

// Stops at the first byte without a transition, leaving `walked` and `word_trans` to tell how far
// the key matched. An empty key stays at `start` and counts as matched.
TMorphy_WalkResult TMorphy_FSA::Walk(uint32_t start, const QByteArray &key, bool readAnnot)
{
    TMorphy_WalkResult r;
    uint32_t t = start;
    int walked = 0;
    for (char ch : key) {
        if (!findChar(t, uint8_t(ch)))
            break;
        ++walked;
    }
    r.walked = walked;
    r.word_trans = t;
    r.last_trans = t;
    if (walked != key.size())
        return r;
    r.result = true;
    if (readAnnot) {
        // The annotation is the first word of the state reached. When that word is something else,
        // the key is only the beginning of longer ones and the result turns false, though
        // last_trans still receives the word.
        const uint32_t first = word(Dest(t));
        r.last_trans = first;
        if (first & kAnnot)
            r.annot = GetAnnot(first);
        else
            r.result = false;
    }
    return r;
}

bool TMorphy_FSA::FindAnnot(const QByteArray &key, QByteArray &annot)
{
    TMorphy_WalkResult r = Walk(m_root, key, true);
    annot = r.annot;
    return r.result;
}

// Walks depth first with its own stack instead of recursion. `path` is only put before the
// collected characters, and the character of `start` is not added. The returned count includes the
// annotation at which the callback stopped the walk.
int TMorphy_FSA::Collect(bool readAnnot, const QByteArray &path, const CollectFn &callback, uint32_t start)
{
    struct Frame {
        QVector<uint32_t> state;
        int next;
    };
    QVector<Frame> stack;
    QByteArray current = path;
    QVector<uint32_t> state = ReadState(Dest(start));
    int position = 0;
    int count = 0;
    int64_t visited = 1;
    for (;;) {
        if (position < state.size()) {
            const uint32_t t = state[position++];
            if (t & kAnnot) {
                ++count;
                const QByteArray text = readAnnot ? GetAnnot(t) : QByteArray::number(t);
                if (!callback(current, text))
                    return count;
                continue;
            }
            if (current.size() - path.size() >= kMaxPath)
                MorphyFail(QStringLiteral("Damaged automaton [%1]: a path runs past %2 characters")
                               .arg(m_file->Path())
                               .arg(kMaxPath));
            // Counts visits, not distinct states: a state shared by two paths counts twice.
            if (++visited > kMaxCollectStates)
                MorphyFail(QStringLiteral("Damaged automaton [%1]: more than %2 states below one point")
                               .arg(m_file->Path())
                               .arg(kMaxCollectStates));
            // `position` already points past `t`, so the parent later resumes at its next
            // transition. `t` is a copy and survives the move of its state.
            stack.append({std::move(state), position});
            current.append(char(t & 0xFF));
            state = ReadState(Dest(t));
            position = 0;
            continue;
        }
        if (stack.isEmpty())
            break;
        state = std::move(stack.last().state);
        position = stack.last().next;
        stack.removeLast();
        // Takes off the character appended on the way down, keeping `current` in step with the
        // stack.
        current.chop(1);
    }
    return count;
}
