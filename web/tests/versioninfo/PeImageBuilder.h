/*
 * Assembles a minimal 32-bit PE file in memory, byte by byte. A VersionSpec goes through
 * versionBlock, which nests version nodes from the leaves up, and the resulting bytes go to
 * peImage, which puts a resource tree before them and the file headers before that. The pieces
 * agree on fixed positions: the section is loaded at 0x1000, lies at 0x200 in the file, and its
 * payload starts 88 bytes in.
 */
#pragma once
// Builds small PE images with a version resource, for the reader's tests and fuzz target.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <utility>

namespace qx::test {

// Writes low byte first over bytes that already exist; the array must already reach at + 1. For
// example 0x0409 becomes 09 04.
inline void put16(QByteArray &b, qsizetype at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
inline void put32(QByteArray &b, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
// Aligns to the start of this buffer, so a nested node stays aligned only because its parent pads
// before appending it.
inline void pad4(QByteArray &b)
{
    while (b.size() % 4)
        b.append('\0');
}

// One node of a version block: wLength, wValueLength, wType, key, padding, value, padding, children.
inline QByteArray versionNode(const QString &key, const QByteArray &value, bool text, const QVector<QByteArray> &children,
                              uint16_t valueLength)
{
    // Room for the three length and type words, filled in last because the total size is not known
    // until the children are in.
    QByteArray b(6, '\0');
    for (QChar c : key) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    // The key's terminator comes before the padding: "Translation" takes 6 + 22 + 2 = 30 bytes,
    // padded to 32.
    b.append(2, '\0');
    pad4(b);
    b.append(value);
    for (const QByteArray &c : children) {
        pad4(b);
        b.append(c);
    }
    // Padding is added before a child and not after the last one, so the length ends with the
    // data. It is a 16-bit word, so a block has to stay under 65536 bytes.
    put16(b, 0, uint16_t(b.size()));
    put16(b, 2, valueLength);
    put16(b, 4, text ? 1 : 0);
    return b;
}

inline QByteArray utf16z(const QString &s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    b.append(2, '\0');
    return b;
}

struct VersionSpec {
    QVector<std::pair<QString, QString>> strings; // key, value
    // This is the first translation pair written in hex, 0x0409 then 0x04b0. A reader that builds
    // the key from the pair finds the strings only while the two agree.
    QString table = QStringLiteral("040904b0");
    QVector<std::pair<uint16_t, uint16_t>> translations{{0x0409, 0x04b0}};
    uint32_t flagsMask = 0x3F;
    uint32_t flags = 0;
    bool fixedInfo = true;
};

inline QByteArray versionBlock(const VersionSpec &spec)
{
    QVector<QByteArray> strings;
    // Text lengths count UTF-16 units with the terminator, not bytes: "1.2" gives 4 although its
    // value takes 8 bytes. Binary values below pass their byte size.
    for (const auto &kv : spec.strings)
        strings << versionNode(kv.first, utf16z(kv.second), true, {}, uint16_t(kv.second.size() + 1));
    const QByteArray table = versionNode(spec.table, {}, true, strings, 0);
    const QByteArray sfi = versionNode(QStringLiteral("StringFileInfo"), {}, true, {table}, 0);
    QByteArray tr;
    for (const auto &t : spec.translations) {
        tr.append(char(t.first & 0xFF)).append(char(t.first >> 8));
        tr.append(char(t.second & 0xFF)).append(char(t.second >> 8));
    }
    const QByteArray translation = versionNode(QStringLiteral("Translation"), tr, false, {}, uint16_t(tr.size()));
    const QByteArray vfi = versionNode(QStringLiteral("VarFileInfo"), {}, true, {translation}, 0);
    QByteArray fixed;
    if (spec.fixedInfo) {
        fixed = QByteArray(52, '\0');
        put32(fixed, 0, 0xFEEF04BD);
        put32(fixed, 4, 0x00010000);
        put32(fixed, 8, 0x00010002);
        put32(fixed, 24, spec.flagsMask);
        put32(fixed, 28, spec.flags);
        put32(fixed, 32, 4);
        put32(fixed, 36, 1);
    }
    return versionNode(QStringLiteral("VS_VERSION_INFO"), fixed, false, {sfi, vfi}, uint16_t(fixed.size()));
}

// A PE32 image with one .rsrc section holding the resource `type` (16 = version) with `payload`.
inline QByteArray peImage(const QByteArray &payload, uint16_t type = 16)
{
    // Three directories of 24 bytes (a 16-byte header and one 8-byte entry) at 0, 24 and 48, then
    // a 16-byte data entry at 72: 88 bytes before the payload.
    QByteArray rsrc(88, '\0');
    put16(rsrc, 14, 1);
    put32(rsrc, 16, type);
    // The high bit says the offset, counted from the section start, leads to another directory;
    // the last level leaves it clear to reach the data entry.
    put32(rsrc, 20, 0x80000000u | 24);
    put16(rsrc, 24 + 14, 1);
    put32(rsrc, 24 + 16, 1);
    put32(rsrc, 24 + 20, 0x80000000u | 48);
    put16(rsrc, 48 + 14, 1);
    put32(rsrc, 48 + 16, 0x0409);
    put32(rsrc, 48 + 20, 72);
    // The data entry holds an address in the loaded image, not a section offset, hence the added
    // 0x1000.
    put32(rsrc, 72, 0x1000 + 88);
    put32(rsrc, 76, uint32_t(payload.size()));
    rsrc.append(payload);
    pad4(rsrc);

    // Gives 64, 68, 88 and 312; the one 40-byte section header ends at 352, inside the 512 bytes
    // of headers.
    const qsizetype lfanew = 0x40, coff = lfanew + 4, opt = coff + 20, optSize = 224, sections = opt + optSize;
    QByteArray img(0x200, '\0');
    img[0] = 'M';
    img[1] = 'Z';
    put32(img, 0x3C, uint32_t(lfanew));
    img[lfanew] = 'P';
    img[lfanew + 1] = 'E';
    put16(img, coff, 0x14c);
    put16(img, coff + 2, 1);
    put16(img, coff + 16, uint16_t(optSize));
    put16(img, coff + 18, 0x0102);
    put16(img, opt, 0x10b);
    put32(img, opt + 16, 0x1000);          // entry point
    put32(img, opt + 28, 0x400000);        // image base
    put32(img, opt + 32, 0x1000);          // section alignment
    put32(img, opt + 36, 0x200);           // file alignment
    put16(img, opt + 40, 4);               // OS version
    put16(img, opt + 48, 4);               // subsystem version
    // Rounds up to the file alignment: 600 bytes become 1024.
    const uint32_t rawSize = uint32_t((rsrc.size() + 0x1FF) & ~0x1FF);
    put32(img, opt + 56, 0x1000 + ((rawSize + 0xFFF) & ~0xFFFu)); // size of image
    put32(img, opt + 60, 0x200);           // size of headers
    put16(img, opt + 68, 2);               // GUI subsystem
    put32(img, opt + 92, 16);
    // The resource directory is the third 8-byte entry of the table at 96, hence 96 + 2 * 8.
    put32(img, opt + 96 + 16, 0x1000);
    put32(img, opt + 96 + 20, uint32_t(rsrc.size()));
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        img[sections + i] = name[i];
    put32(img, sections + 8, uint32_t(rsrc.size()));
    put32(img, sections + 12, 0x1000);
    put32(img, sections + 16, rawSize);
    put32(img, sections + 20, 0x200);
    put32(img, sections + 36, 0x40000040); // initialised data, readable
    // Fills the section up to the raw size its header states, so the file really holds that many
    // bytes.
    rsrc.append(QByteArray(rawSize - rsrc.size(), '\0'));
    return img + rsrc;
}

} // namespace qx::test
