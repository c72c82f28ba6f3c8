/*
 * Converts typed values to and from little-endian bytes in a stream. Fixed-size reads go through
 * readExact, so one short read yields zero and parks the stream at its end, where the reads that
 * follow come up short too. Strings are a four-byte count plus bytes, and blocks are hex text
 * stored in that same string form. Nothing in the data names a value's kind, so reads must follow
 * the order of the writes.
 */
#include "TypedValues.h"

#include "foundation/core/TextCodec.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cstring>

namespace qx::typed {

namespace {

// Reads exactly `n` bytes; when fewer are left, the stream is left at its end and the missing bytes
// are zero.
bool readExact(TStream &s, void *out, int64_t n)
{
    // Clearing first matters because most callers ignore the result: with three bytes left,
    // ReadInt gives 0, not a partly filled number.
    std::memset(out, 0, size_t(n));
    if (s.Remaining() < n) {
        s.Seek(0, TSeekOrigin::End);
        return false;
    }
    return s.Read(out, n) == n;
}

template <class T>
T readLittle(TStream &s)
{
    uint8_t b[sizeof(T)];
    readExact(s, b, sizeof(T));
    std::make_unsigned_t<T> v = 0;
    // Goes from the last byte down, so the first byte ends up lowest: 01 02 00 00 gives 0x0201, or
    // 513.
    for (size_t i = sizeof(T); i-- > 0;)
        v = (v << 8) | b[i];
    return T(v);
}

template <class T>
void writeLittle(TStream &s, T value)
{
    // Made unsigned so the right shifts bring in zeros whatever the sign; an int32_t of -2 goes
    // out as FE FF FF FF.
    auto v = std::make_unsigned_t<T>(value);
    uint8_t b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i, v >>= 8)
        b[i] = uint8_t(v & 0xFF);
    s.Write(b, sizeof(T));
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool ReadMarker(TStream &s)
{
    uint8_t b[10];
    if (!readExact(s, b, sizeof b))
        return false;
    return std::memcmp(b, kMarker.data(), sizeof b) == 0;
}

void WriteMarker(TStream &s)
{
    s.Write(kMarker.data(), int64_t(kMarker.size()));
}

int32_t ReadInt(TStream &s) { return readLittle<int32_t>(s); }
uint32_t ReadCardinal(TStream &s) { return readLittle<uint32_t>(s); }
int64_t ReadInt64(TStream &s) { return readLittle<int64_t>(s); }

bool ReadBool(TStream &s)
{
    // Four bytes are consumed but only the lowest one decides, so a stored 0x00000100 reads as
    // false.
    return (readLittle<uint32_t>(s) & 0xFF) != 0;
}

long double ReadExtended(TStream &s)
{
    uint8_t b[10];
    readExact(s, b, sizeof b);
    long double v = 0;
    // A long double can take more than ten bytes in memory; only the ten that carry the value are
    // stored, and WriteExtended likewise leaves the padding out.
    std::memcpy(&v, b, sizeof b);
    return v;
}

namespace {

// The bytes of a String value into `out`, cut at the first zero byte; false when it holds none (a
// damaged count leaves the stream at its end).
template <class Buffer>
bool readStringInto(TStream &s, Buffer &out)
{
    const int32_t n = ReadInt(s);
    if (n == 0)
        return false;
    // Must come before the resize, or a damaged count could ask for up to 2 GB of memory.
    if (n < 0 || s.Remaining() < n) { // damaged count: nothing to keep
        s.Seek(0, TSeekOrigin::End);
        return false;
    }
    out.resize(n);
    if (s.Read(out.data(), n) != n)
        return false;
    // The full count has already been consumed, so the cut does not shift the next value: count 5
    // with "ab", a zero and "cd" returns "ab" and still moves five bytes on.
    out.resize(std::find(out.begin(), out.end(), '\0') - out.begin());
    return true;
}

} // namespace

QByteArray ReadStringBytes(TStream &s)
{
    QByteArray bytes;
    return readStringInto(s, bytes) ? bytes : QByteArray();
}

QString ReadString(TStream &s)
{
    // Ids, dates and most texts are short: their bytes stay on the stack until decoded.
    QVarLengthArray<char, 256> bytes;
    // A failed read can leave the buffer already resized, so its contents are dropped before
    // decoding.
    if (!readStringInto(s, bytes))
        bytes.clear();
    return qx::DecodeText(QByteArrayView(bytes.data(), bytes.size()));
}

uint8_t ReadRawByte(TStream &s)
{
    uint8_t b = 0;
    readExact(s, &b, 1);
    return b;
}

QString ReadWideText(TStream &s)
{
    int32_t n = 0;
    s.ReadBuffer(&n, 4); // little-endian host
    // Widened before doubling, since a count of 1073741824 or more would overflow 32 bits and
    // could slip past the check.
    if (n < 0 || s.Remaining() < int64_t(n) * 2)
        throw EReadError(QStringLiteral("Stream read error"));
    QByteArray units(qsizetype(n) * 2, Qt::Uninitialized);
    s.ReadBuffer(units.data(), units.size());
    QString text(n, Qt::Uninitialized);
    // The casts to uint8_t stop a byte above 7F from being sign-extended into the high half; bytes
    // 16 04 give 0x0416.
    for (int32_t i = 0; i < n; ++i)
        text[i] = QChar(char16_t(uint8_t(units[2 * i]) | (uint8_t(units[2 * i + 1]) << 8)));
    return text;
}

QByteArray HexToBytes(QByteArrayView hex)
{
    QByteArray out;
    out.reserve(hex.size() / 2);
    // An odd last digit has no partner and is dropped: "4A6" decodes to the single byte 4A.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]);
        const int lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        out.append(char(hi << 4 | lo));
    }
    return out;
}

QByteArray BytesToHex(QByteArrayView bytes)
{
    return bytes.toByteArray().toHex().toUpper();
}

int64_t ReadBlock(TStream &s, TStream &target)
{
    const QByteArray text = ReadStringBytes(s);
    if (text.isEmpty())
        return 0;
    const QByteArray bytes = HexToBytes(text);
    if (auto *memory = dynamic_cast<TMemoryStream *>(&target)) {
        const int64_t start = memory->Position();
        memory->Write(bytes.constData(), bytes.size());
        // Puts a memory target back at the start of the block so the caller can read it at once;
        // other streams stay after the written bytes.
        memory->SetPosition(start);
        return memory->Size() - start;
    }
    return target.Write(bytes.constData(), bytes.size());
}

void WriteInt(TStream &s, int32_t v) { writeLittle(s, v); }
void WriteCardinal(TStream &s, uint32_t v) { writeLittle(s, v); }
void WriteBool(TStream &s, bool v) { writeLittle<int32_t>(s, v ? 1 : 0); }
void WriteInt64(TStream &s, int64_t v) { writeLittle(s, v); }

void WriteExtended(TStream &s, long double v)
{
    uint8_t b[10];
    std::memcpy(b, &v, sizeof b);
    s.Write(b, sizeof b);
}

void WriteStringBytes(TStream &s, QByteArrayView bytes)
{
    WriteInt(s, int32_t(bytes.size()));
    s.Write(bytes.data(), bytes.size());
}

void WriteString(TStream &s, QStringView text)
{
    WriteStringBytes(s, text.toUtf8());
}

void WriteBlock(TStream &s, TStream &source)
{
    const int64_t n = source.Remaining();
    if (n <= 0) {
        WriteInt(s, 0);
        return;
    }
    // Memory streams are encoded in place, without a copy and without moving their position. Hex
    // doubles the size: bytes 0A FF are stored as count 4 and "0AFF".
    if (auto *memory = dynamic_cast<TMemoryStream *>(&source)) {
        WriteStringBytes(s, BytesToHex(QByteArrayView(memory->Memory() + memory->Position(), n)));
        return;
    }
    TMemoryStream copy;
    copy.CopyFrom(source, n);
    WriteStringBytes(s, BytesToHex(copy.Bytes()));
}

void WriteWideText(TStream &s, QStringView text)
{
    const int32_t n = int32_t(text.size());
    // Count and units share one buffer and go out in a single write; three units make 10 bytes,
    // with the units at offsets 4, 6 and 8.
    QByteArray bytes(4 + qsizetype(n) * 2, Qt::Uninitialized);
    std::memcpy(bytes.data(), &n, 4);
    for (int32_t i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        bytes[4 + 2 * i] = char(u & 0xFF);
        bytes[5 + 2 * i] = char(u >> 8);
    }
    s.WriteBuffer(bytes.constData(), bytes.size());
}

void WriteRawByte(TStream &s, uint8_t v)
{
    s.Write(&v, 1);
}

} // namespace qx::typed
