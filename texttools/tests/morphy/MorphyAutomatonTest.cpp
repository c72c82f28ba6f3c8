// Automata built by hand, byte by byte, against mistakes the fixture writer and the reader could share;
// then walks, states and collection over them, damaged ones included.
#include "MorphyTestSupport.h"

#include "texttools/morphy/TMorphy_FSA.h"

using namespace morphytest;

namespace {

// Keys "А" (0xC0 in Windows-1251) -> annotation "x" and "АБ" (0xC0 0xC1) -> "yz".
// Annotation area: 01 'x' 02 'y' 'z', so "x" has reference 0 and "yz" reference 2.
QByteArray Header(uint32_t flags, uint32_t fsaOffset, uint32_t words, uint32_t annotOffset, uint32_t alphabetSize)
{
    QByteArray h(128, '\0');
    const uint32_t fields[] = {3, flags, 128, fsaOffset, annotOffset, alphabetSize, words, 1, 1, 5, 1, 0, 3, 0};
    h.replace(0, 4, "meal");
    for (int i = 0; i < 14; ++i)
        for (int b = 0; b < 4; ++b)
            h[4 + 4 * i + b] = char((fields[i] >> (8 * b)) & 0xFF);
    return h;
}

QByteArray Words(const std::vector<uint32_t> &words)
{
    QByteArray out;
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b)
            out.append(char((w >> (8 * b)) & 0xFF));
    return out;
}

// Tree: word 0 the root transition (state at 1); state 1: one node 'А' -> 2 with no children;
// state 2: annotation "x" then node 'Б' -> 4; state 4: annotation "yz" alone (bits 8, 9, 10).
QByteArray HandTree()
{
    return Header(0x1, 132, 5, 152, 2) + QByteArray("\xC0\xC1\0\0", 4) +
           Words({0x00000800, 0x000016C0, 0x00000100, 0x000026C1, 0x00001700}) + QByteArray("\x01x\x02yz");
}

// Sparse: word 1 the root transition (state at 2); state 2 has no annotation and 'А' in slot
// 2 + 1 + 0xC0 = 195 -> state 3; state 3: annotation "x" in slot 3, 'Б' in slot 3 + 1 + 0xC1 = 197 ->
// state 4; state 4: annotation "yz" in slot 4. Every other slot is empty (bit 9).
QByteArray HandSparse()
{
    std::vector<uint32_t> words(198, 0x200);
    words[1] = 2 << 10;
    words[195] = (3 << 10) | 0xC0;
    words[3] = 0x100;
    words[197] = (4 << 10) | 0xC1;
    words[4] = (2 << 10) | 0x100;
    return Header(0x4, 132, 198, 132 + 4 * 198, 2) + QByteArray("\xC0\xC1\0\0", 4) + Words(words) +
           QByteArray("\x01x\x02yz");
}

class MorphyAutomaton : public ::testing::TestWithParam<bool> {
protected:
    QByteArray Hand() const { return GetParam() ? HandTree() : HandSparse(); }
};

TEST_P(MorphyAutomaton, WriterMatchesTheHandMadeBytes)
{
    QMap<QByteArray, QByteArray> keys;
    keys.insert(QByteArray("\xC0"), QByteArray("x"));
    keys.insert(QByteArray("\xC0\xC1"), QByteArray("yz"));
    EXPECT_EQ(qx::BuildMorphyAutomaton(keys, GetParam()).toHex(' '), Hand().toHex(' '));
}

TEST_P(MorphyAutomaton, Walks)
{
    TMorphy_File file(QStringLiteral("hand"), Hand());
    TMorphy_FSA fsa(&file);
    EXPECT_EQ(fsa.IsSparse(), !GetParam());
    const uint32_t root = fsa.GetRootTrans();
    const struct {
        const char *key;
        bool result;
        int walked;
        const char *annot;
    } cases[] = {
        {"\xC0", true, 1, "x"},
        {"\xC0\xC1", true, 2, "yz"},
        {"\xC0\xC1\xC0", false, 2, ""}, // a dictionary word plus a letter: never read as found
        {"\xC1", false, 0, ""},
        {"", false, 0, ""},             // complete, but the root state has no annotation
    };
    for (const auto &c : cases) {
        const TMorphy_WalkResult r = fsa.Walk(root, QByteArray(c.key), true);
        EXPECT_EQ(r.result, c.result) << c.key;
        EXPECT_EQ(r.walked, c.walked) << c.key;
        EXPECT_EQ(r.annot, QByteArray(c.annot)) << c.key;
    }
    const TMorphy_WalkResult none = fsa.Walk(root, QByteArray("\xC1"), true);
    EXPECT_EQ(none.word_trans, root);
    EXPECT_EQ(none.last_trans, root);
    EXPECT_EQ(fsa.GetAlphabet(), QByteArray("\xC0\xC1"));

    QStringList met;
    const int count = fsa.Collect(
        true, QByteArray(">"),
        [&](const QByteArray &path, const QByteArray &annot) {
            met.append(QString::fromLatin1((path + '=' + annot).toHex()));
            return true;
        },
        root);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(met, QStringList({QString::fromLatin1(QByteArray(">\xC0=x").toHex()),
                                QString::fromLatin1(QByteArray(">\xC0\xC1=yz").toHex())}));
    // A refusing callback stops the collection at once.
    EXPECT_EQ(fsa.Collect(true, {}, [](const QByteArray &, const QByteArray &) { return false; }, root), 1);
}

INSTANTIATE_TEST_SUITE_P(Encodings, MorphyAutomaton, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "Tree" : "Sparse"); });

// A character slot holding some state's annotation word is no transition, even when the word's
// character bits equal the character.
TEST(MorphyAutomatonDamage, SparseAnnotationWordInACharacterSlot)
{
    std::vector<uint32_t> words(70, 0x200);
    words[1] = 2 << 10;                       // root state at 2, no annotation, no transitions
    words[2 + 1 + 0x41] = (5 << 10) | 0x100 | 0x41; // an annotation word with character bits 'A'
    words[5] = 0x100;
    const QByteArray bytes = Header(0x4, 132, 70, 132 + 4 * 70, 1) + QByteArray("A\0\0\0", 4) + Words(words) +
                             QByteArray("\x01q");
    TMorphy_File file(QStringLiteral("odd"), bytes);
    TMorphy_FSA fsa(&file);
    EXPECT_FALSE(fsa.Walk(fsa.GetRootTrans(), "A", true).result);
    EXPECT_TRUE(fsa.ReadState(2).isEmpty());
    EXPECT_EQ(fsa.Collect(true, {}, [](const QByteArray &, const QByteArray &) { return true; }, fsa.GetRootTrans()),
              0);
}

// Tree states are read word by word while children are expected: at most 256 words, and never past the
// end of the file.
TEST(MorphyAutomatonDamage, TreeStateReadingIsBounded)
{
    std::vector<uint32_t> words(300, 0x41); // every node claims two children
    words[0] = 1 << 11;
    TMorphy_File file(QStringLiteral("wide"), Header(0x1, 128, 300, 128 + 1200, 0) + Words(words));
    TMorphy_FSA fsa(&file);
    EXPECT_EQ(fsa.ReadState(1).size(), TMorphy_FSA::kMaxStateWords);
    EXPECT_EQ(fsa.ReadState(290).size(), 10);
    EXPECT_TRUE(fsa.ReadState(5000).isEmpty());
    // A walk whose search runs off the end of the file is a damaged file, not a crash.
    EXPECT_FALSE(ErrorOf([&] { fsa.Walk(fsa.GetRootTrans(), QByteArray(40, 'B'), true); }).isEmpty());
}

// A cycle: state 1's only node 'A' leads back to state 1. Collection ends in an error.
TEST(MorphyAutomatonDamage, CyclicAutomatonEndsInAnError)
{
    for (bool twoWays : {false, true}) {
        // Also with two ways out of the state, where the paths double at each level.
        const std::vector<uint32_t> words =
            twoWays ? std::vector<uint32_t>{1 << 11, (1 << 11) | 0x42, (1 << 11) | 0x41 | 0x600, (1 << 11) | 0x43 | 0x600}
                    : std::vector<uint32_t>{1 << 11, (1 << 11) | 0x41 | 0x600};
        TMorphy_File file(QStringLiteral("loop"),
                          Header(0x1, 128, uint32_t(words.size()), 128 + 4 * uint32_t(words.size()), 0) + Words(words));
        TMorphy_FSA fsa(&file);
        const QString error = ErrorOf([&] {
            fsa.Collect(true, {}, [](const QByteArray &, const QByteArray &) { return true; }, fsa.GetRootTrans());
        });
        EXPECT_TRUE(error.contains(QStringLiteral("loop"))) << error.toStdString();
        // A walk is bounded by its key.
        EXPECT_TRUE(fsa.Walk(fsa.GetRootTrans(), QByteArray(1000, 'A'), false).result);
    }
}

} // namespace
