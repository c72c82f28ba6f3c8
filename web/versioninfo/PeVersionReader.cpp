/*
 * Finds the version resource in the bytes of a PE image and reads texts and flags from it.
 * FindVersionBlock goes from the headers through the section table and the three levels of the
 * resource tree, and copies the block out. The other methods work on such a block, held in
 * m_block, as a tree of nested nodes that readNode, child and findPath walk. Numbers are read
 * through Bytes, which gives nullopt outside the data, so a cut or damaged input ends in an empty
 * result.
 */
#include "PeVersionReader.h"

#include <QStringList>

namespace qx {

namespace {

constexpr uint16_t kRtVersion = 16;
constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr int kMaxResourceDepthEntries = 4096; // entries looked at per resource directory

// A view with range-checked little-endian reads. It does not own the bytes, so they must outlive
// it. Offsets are 64-bit so that sums of 32-bit values from the file do not wrap.
class Bytes {
public:
    explicit Bytes(QByteArrayView data) : m_data(data) {}
    qsizetype size() const { return m_data.size(); }
    bool has(qint64 offset, qint64 length) const
    {
        // The length is compared with what remains after the offset, because adding the two could
        // overflow.
        return offset >= 0 && length >= 0 && offset <= m_data.size() && length <= m_data.size() - offset;
    }
    std::optional<uint16_t> u16(qint64 offset) const
    {
        if (!has(offset, 2))
            return std::nullopt;
        const auto *p = reinterpret_cast<const uint8_t *>(m_data.data()) + offset;
        // Putting the value together from single bytes works at any alignment and on any host: the
        // bytes 34 12 give 0x1234.
        return uint16_t(p[0] | (p[1] << 8));
    }
    std::optional<uint32_t> u32(qint64 offset) const
    {
        if (!has(offset, 4))
            return std::nullopt;
        const auto *p = reinterpret_cast<const uint8_t *>(m_data.data()) + offset;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    QByteArrayView view() const { return m_data; }

private:
    QByteArrayView m_data;
};

// A row of the section table: a range of addresses in memory and the bytes of the file behind it.
struct Section {
    uint32_t va = 0, vsize = 0, rawSize = 0, rawPtr = 0;
};

// The file offset of an RVA range [rva, rva+length), or -1 when no section holds it in the file.
qint64 rvaToOffset(const QVector<Section> &sections, uint32_t rva, uint32_t length, const Bytes &b)
{
    for (const Section &s : sections) {
        // Either size may be the larger one, as the file pads sections and memory may extend them.
        // The first section that covers the address decides.
        const quint64 span = std::max(s.vsize, s.rawSize);
        if (rva < s.va || quint64(rva) - s.va >= span)
            continue;
        const quint64 inSection = quint64(rva) - s.va;
        // The part of a section beyond its raw data exists only in memory and has no file offset.
        if (inSection + length > s.rawSize)
            return -1;
        // With va 0x3000 and rawPtr 0x1200, the address 0x3010 lies at offset 0x1210.
        const qint64 offset = qint64(s.rawPtr) + qint64(inSection);
        return b.has(offset, length) ? offset : -1;
    }
    return -1;
}

// The entry of a resource directory at `dir` (offset from the resource start) whose id is `id`, or the
// first entry when `id` is negative (or not found and `orFirst`). Gives the entry's data word.
std::optional<uint32_t> pickEntry(const Bytes &b, qint64 rsrc, qint64 rsrcSize, uint32_t dir, int id, bool orFirst)
{
    // A directory is a 16-byte header, with the counts of named and numbered entries at 12 and 14,
    // followed by entries of 8 bytes.
    if (quint64(dir) + 16 > quint64(rsrcSize))
        return std::nullopt;
    const auto named = b.u16(rsrc + dir + 12);
    const auto ids = b.u16(rsrc + dir + 14);
    if (!named || !ids)
        return std::nullopt;
    const int count = std::min(int(*named) + int(*ids), kMaxResourceDepthEntries);
    std::optional<uint32_t> first;
    for (int i = 0; i < count; ++i) {
        const qint64 entry = qint64(dir) + 16 + qint64(i) * 8;
        if (entry + 8 > rsrcSize)
            break;
        const auto name = b.u32(rsrc + entry);
        const auto data = b.u32(rsrc + entry + 4);
        if (!name || !data)
            break;
        if (!first)
            first = *data;
        // With the high bit set, the first word points to a name string instead of holding an id,
        // so such an entry cannot match a number.
        if (id >= 0 && !(*name & 0x80000000u) && *name == uint32_t(id))
            return *data;
    }
    return (id < 0 || orFirst) ? first : std::nullopt;
}

// One node of a version block: key, value bytes, children range.
struct Node {
    // Offsets count from the start of the block. `end` comes from the node's own length and leaves
    // out the padding before the next node.
    qint64 start = 0, end = 0;
    QString key;
    qint64 valueStart = 0, valueLength = 0;
    bool text = false;
    qint64 childrenStart = 0;
};

// Rounds up to a multiple of four: 38 gives 40, and 40 stays. This fits the format because the
// block is copied out on its own and starts at offset 0.
qint64 align4(qint64 v) { return (v + 3) & ~qint64(3); }

// Reads the node at `at`, which must end by `limit`. A root with the 15-letter key VS_VERSION_INFO
// has 6 header bytes and 32 for the key with its zero, 38 in all, so its value starts at 40; with
// 52 value bytes the children start at 92.
std::optional<Node> readNode(const Bytes &b, qint64 at, qint64 limit)
{
    const auto length = b.u16(at);
    const auto valueLength = b.u16(at + 2);
    const auto type = b.u16(at + 4);
    // The length covers the header, key, value and children, so less than 6 is impossible.
    // Refusing it also ensures that the loop in child moves forward.
    if (!length || !valueLength || !type || *length < 6 || at + *length > limit)
        return std::nullopt;
    Node n;
    n.start = at;
    n.end = at + *length;
    qint64 p = at + 6;
    QString key;
    for (;;) {
        const auto c = b.u16(p);
        if (!c || p + 2 > n.end)
            return std::nullopt;
        p += 2;
        if (*c == 0)
            break;
        key.append(QChar(char16_t(*c)));
    }
    n.key = key;
    n.text = *type == 1;
    n.valueStart = std::min(align4(p), n.end);
    // A text value gives its length in 16-bit characters, a binary one in bytes. The result is cut
    // to the node's end, so a wrong length cannot reach into the next node.
    n.valueLength = std::min<qint64>(n.text ? qint64(*valueLength) * 2 : qint64(*valueLength), n.end - n.valueStart);
    n.childrenStart = std::min(align4(n.valueStart + n.valueLength), n.end);
    return n;
}

// The child of `parent` with the key (case ignored).
std::optional<Node> child(const Bytes &b, const Node &parent, const QString &key)
{
    qint64 at = parent.childrenStart;
    while (at + 6 <= parent.end) {
        const auto n = readNode(b, at, parent.end);
        // A broken node ends the search, since without its length the next sibling cannot be
        // found.
        if (!n)
            return std::nullopt;
        if (n->key.compare(key, Qt::CaseInsensitive) == 0)
            return n;
        at = align4(n->end);
    }
    return std::nullopt;
}

// The path starts below the root, whose own key is not compared. One missing step makes the whole
// result empty.
std::optional<Node> findPath(const Bytes &b, const QStringList &path)
{
    auto node = readNode(b, 0, b.size());
    for (const QString &part : path) {
        if (!node)
            return std::nullopt;
        node = child(b, *node, part);
    }
    return node;
}

} // namespace

QByteArray PeVersionResource::FindVersionBlock(QByteArrayView image)
{
    const Bytes b(image);
    if (b.size() < 64 || image[0] != 'M' || image[1] != 'Z')
        return {};
    const auto lfanew = b.u32(0x3C);
    // The 24 bytes are the 4-byte signature and the 20-byte COFF header read below.
    if (!lfanew || !b.has(*lfanew, 24) || image.sliced(*lfanew, 4) != QByteArrayView("PE\0\0", 4))
        return {};
    const qint64 coff = qint64(*lfanew) + 4;
    const auto sectionCount = b.u16(coff + 2);
    const auto optionalSize = b.u16(coff + 16);
    const qint64 opt = coff + 20;
    const auto magic = b.u16(opt);
    if (!sectionCount || !optionalSize || !magic)
        return {};
    // The 32-bit (0x10b) and 64-bit (0x20b) optional headers differ by 16 bytes ahead of the data
    // directories, hence the two sets of offsets.
    qint64 dirs = 0, countAt = 0;
    if (*magic == 0x10b) {
        countAt = opt + 92;
        dirs = opt + 96;
    } else if (*magic == 0x20b) {
        countAt = opt + 108;
        dirs = opt + 112;
    } else {
        return {};
    }
    const auto dirCount = b.u32(countAt);
    // The resource directory is the third entry of 8 bytes, at 16 from the start, so at least
    // three entries must be present and lie inside the optional header.
    if (!dirCount || *dirCount < 3 || dirs + 3 * 8 > opt + *optionalSize)
        return {};
    const auto rsrcRva = b.u32(dirs + 16);
    const auto rsrcSize = b.u32(dirs + 20);
    if (!rsrcRva || !rsrcSize || *rsrcRva == 0 || *rsrcSize == 0)
        return {};

    QVector<Section> sections;
    // The section table starts where the optional header ends by its declared size, with 40 bytes
    // for each section.
    const qint64 table = opt + *optionalSize;
    for (int i = 0; i < *sectionCount; ++i) {
        const qint64 s = table + qint64(i) * 40;
        const auto vsize = b.u32(s + 8), va = b.u32(s + 12), rawSize = b.u32(s + 16), rawPtr = b.u32(s + 20);
        if (!vsize || !va || !rawSize || !rawPtr)
            return {};
        sections.append({*va, *vsize, *rawSize, *rawPtr});
    }

    // The resource tree must lie in the file; parts of it beyond the file's data are not read.
    uint32_t size = *rsrcSize;
    // Only the 16-byte header of the root directory has to be mapped here; the size is then cut to
    // the end of the file, and pickEntry checks the rest against it.
    qint64 rsrc = rvaToOffset(sections, *rsrcRva, 16, b);
    if (rsrc < 0)
        return {};
    size = uint32_t(std::min<qint64>(size, b.size() - rsrc));

    // type RT_VERSION -> name 1 (else the first) -> the first language.
    const auto typeEntry = pickEntry(b, rsrc, size, 0, kRtVersion, false);
    // The high bit marks a subdirectory, and the other bits are its offset from the resource
    // start. The first two levels must have it, and the third must not, as it leads to a 16-byte
    // data entry.
    if (!typeEntry || !(*typeEntry & 0x80000000u))
        return {};
    const auto nameEntry = pickEntry(b, rsrc, size, *typeEntry & 0x7FFFFFFFu, 1, true);
    if (!nameEntry || !(*nameEntry & 0x80000000u))
        return {};
    const auto langEntry = pickEntry(b, rsrc, size, *nameEntry & 0x7FFFFFFFu, -1, true);
    if (!langEntry || (*langEntry & 0x80000000u) || quint64(*langEntry) + 16 > size)
        return {};
    const auto dataRva = b.u32(rsrc + *langEntry);
    const auto dataSize = b.u32(rsrc + *langEntry + 4);
    if (!dataRva || !dataSize || *dataSize < 6)
        return {};
    // Unlike the directory offsets, the data entry holds an address in memory, so it goes through
    // the section table again.
    const qint64 data = rvaToOffset(sections, *dataRva, *dataSize, b);
    if (data < 0)
        return {};
    // A copy, so the block stays valid after the image is gone.
    return image.sliced(data, *dataSize).toByteArray();
}

// Takes the flags from the root's binary value, which must hold the full 52 bytes and begin with
// the fixed signature. The mask is at 24 and the flags at 28, both within the checked length.
std::optional<PeFixedFileInfo> PeVersionResource::FixedInfo() const
{
    const Bytes b(m_block);
    const auto root = readNode(b, 0, b.size());
    if (!root || root->valueLength < 52)
        return std::nullopt;
    const auto signature = b.u32(root->valueStart);
    if (!signature || *signature != kFixedSignature)
        return std::nullopt;
    PeFixedFileInfo info;
    info.fileFlagsMask = b.u32(root->valueStart + 24).value_or(0);
    info.fileFlags = b.u32(root->valueStart + 28).value_or(0);
    return info;
}

// The value is a list of language and code page pairs, 2 bytes each; the first pair names the
// string table to read.
std::optional<std::pair<uint16_t, uint16_t>> PeVersionResource::FirstTranslation() const
{
    const Bytes b(m_block);
    const auto node = findPath(b, {QStringLiteral("VarFileInfo"), QStringLiteral("Translation")});
    if (!node || node->valueLength < 4)
        return std::nullopt;
    const auto lang = b.u16(node->valueStart);
    const auto codePage = b.u16(node->valueStart + 2);
    if (!lang || !codePage)
        return std::nullopt;
    return std::make_pair(*lang, *codePage);
}

// Empty when the table or key is absent, while a key that is present without text gives an empty
// string.
std::optional<QString> PeVersionResource::StringValue(const QString &table, const QString &key) const
{
    const Bytes b(m_block);
    const auto node = findPath(b, {QStringLiteral("StringFileInfo"), table, key});
    if (!node)
        return std::nullopt;
    // The text up to its terminating zero (or the end of its block).
    QString text;
    // The node's end is the limit rather than the stated value length, so a length that is too
    // small does not cut the text.
    for (qint64 p = node->valueStart; p + 2 <= node->end; p += 2) {
        const uint16_t c = b.u16(p).value_or(0);
        if (c == 0)
            break;
        text.append(QChar(char16_t(c)));
    }
    return text;
}

} // namespace qx
