// Feeds damaged automata, annotations and flexion-model blocks to the morphology readers. The first
// byte picks the reader; automata get a valid header around the fuzzed transitions so that the walks,
// state reads and collection are reached.
#include "texttools/morphy/TMorphy_AnnotDecoder.h"
#include "texttools/morphy/TMorphy_FSA.h"
#include "texttools/morphy/TMorphy_File.h"
#include "texttools/morphy/TMorphy_FilesBundle.h"
#include "texttools/morphy/TMorphy_GramInfo.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

// Writes v with its lowest byte first, so 0x0102 becomes 02 01 00 00. The array must already reach
// at + 3.
void putU32(QByteArray &out, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The first four bytes steer the header: the lowest bit of byte 0 picks the kind, byte 1 the
// alphabet size, bytes 2 and 3 the number of transitions. The rest follows the header as the body.
void automaton(const QByteArray &in)
{
    if (in.size() < 4)
        return;
    const bool tree = in[0] & 1;
    const uint32_t alphabetSize = uint8_t(in[1]);
    QByteArray file(128, '\0');
    file.replace(0, 4, "meal");
    // Rounds the end of the alphabet up to a multiple of four: with 5 letters, 133 becomes 136.
    const uint32_t fsaOffset = (128 + alphabetSize + 3) & ~3u;
    // Each transition takes four bytes: bytes 2 and 1 mean 258 transitions, which puts the
    // annotations 1032 bytes further on. The count is not held to the input's length, so the
    // offset may point past the end.
    const uint32_t annotOffset = fsaOffset + 4 * (uint32_t(uint8_t(in[2])) | (uint32_t(uint8_t(in[3])) << 8));
    const uint32_t fields[] = {3, tree ? 1u : 4u, 128, fsaOffset, annotOffset, alphabetSize, 0, 1, 1, 0, 1, 0, 3, 0};
    // The fourteen fields fill bytes 4 to 59, inside the 128-byte header.
    for (int i = 0; i < 14; ++i)
        putU32(file, 4 + 4 * i, fields[i]);
    file += in.mid(4);
    TMorphy_File f(QStringLiteral("fuzz"), file);
    // A runtime_error is an accepted answer to damaged data; other exceptions escape and count as
    // a crash.
    try {
        TMorphy_FSA fsa(&f);
        for (const char *key : {"\xC0", "\xC0\xC1", "AB", "\x01\x02\x03\x04\x05\x06\x07\x08"}) {
            const TMorphy_WalkResult r = fsa.Walk(fsa.GetRootTrans(), QByteArray(key), true);
            fsa.GetAnnot(uint32_t(r.last_trans));
        }
        fsa.ReadState(fsa.Dest(fsa.GetRootTrans()));
        // Damaged transitions can form loops, so the callback returns false from the 64th call on.
        int calls = 0;
        fsa.Collect(
            true, {}, [&](const QByteArray &, const QByteArray &) { return ++calls < 64; }, fsa.GetRootTrans());
    } catch (const std::runtime_error &) {
    }
}

void annotation(const QByteArray &in)
{
    TMorphy_AnnotDecoder decoder(1);
    decoder.Decode(in, true);
    decoder.Decode(in, false);
}

void model(const QByteArray &in)
{
    if (in.size() < 22)
        return;
    TMorphy_AnnotDecoder decoder(1);
    // The prefix 01 00 00 00 goes before the 22 record bytes; the calls below rely on the decoder
    // giving at least one record.
    QByteArray annot("\x01\0\0\0", 4);
    annot += in.left(22);
    const TMorphy_AnnotRecords records = decoder.Decode(annot, false);
    TMorphy_File f(QStringLiteral("fuzz"), in.mid(22));
    const TMorphy_FilesBundle bundle(QStringLiteral("/nonexistent-morphy-folder"), QStringLiteral("rus"));
    TMorphy_GramInfoRuntime info(&f, bundle);
    try {
        info.ReadAncodes(records[0]);
        info.ReadFlexiaData(records[0]);
        info.ReadAncodesKept(records[0]);
    } catch (const std::runtime_error &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray in(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    switch (data[0] % 3) {
    case 0:
        automaton(in);
        break;
    case 1:
        annotation(in);
        break;
    default:
        model(in);
        break;
    }
    return 0;
}
