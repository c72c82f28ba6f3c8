#pragma once
// The typed-value encoding of the program's data files: positional little-endian values without tags.
// The owner of a file writes its values in a fixed order and reads them back in the same order; a
// 10-byte marker (the extended value 3.123) opens the file and brackets every record.
//
// Readers never raise (apart from ReadWideText) and never read outside the stream: a value cut short
// by the end of the data reads as zero / empty, and the stream is then left at its end so that the
// next marker check fails and the owner stops, keeping what it read before.
#include "Streams.h"

#include <QString>
#include <array>
#include <cstdint>

using TColor = int32_t;

namespace qx::typed {

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "extended values need the 80-bit x87 long double");

inline constexpr std::array<uint8_t, 10> kMarker = {0x08, 0xAC, 0x1C, 0x5A, 0x64,
                                                    0x3B, 0xDF, 0xC7, 0x00, 0x40};

[[nodiscard]] bool ReadMarker(TStream &s);
void WriteMarker(TStream &s);

int32_t ReadInt(TStream &s);
uint32_t ReadCardinal(TStream &s);
bool ReadBool(TStream &s);
int64_t ReadInt64(TStream &s);
long double ReadExtended(TStream &s);
// Bytes before the first zero byte, UTF-8 or (where not valid UTF-8) Windows-1251.
QString ReadString(TStream &s);
// The raw bytes of a String value, cut at the first zero byte.
QByteArray ReadStringBytes(TStream &s);
// Decodes a binary block into `target` at its position; returns the bytes given to the target.
int64_t ReadBlock(TStream &s, TStream &target);
// Count of UTF-16 units, then the units; EReadError when the stream holds fewer.
QString ReadWideText(TStream &s);
uint8_t ReadRawByte(TStream &s);

void WriteInt(TStream &s, int32_t v);
void WriteCardinal(TStream &s, uint32_t v);
void WriteBool(TStream &s, bool v);
void WriteInt64(TStream &s, int64_t v);
void WriteExtended(TStream &s, long double v);
// UTF-8 bytes, preceded by their count.
void WriteString(TStream &s, QStringView text);
void WriteStringBytes(TStream &s, QByteArrayView bytes);
// The source's bytes from its position to its end as one String of upper-case hex digits.
void WriteBlock(TStream &s, TStream &source);
// EWriteError when the write falls short.
void WriteWideText(TStream &s, QStringView text);
void WriteRawByte(TStream &s, uint8_t v);

// Hex pairs to bytes, either case. Decoding stops at the first pair holding another character.
QByteArray HexToBytes(QByteArrayView hex);
QByteArray BytesToHex(QByteArrayView bytes);

} // namespace qx::typed

// The named readers and writers over a stream class; TObjectsStream and TStreamEx below.
template <class Base>
class TTypedStream : public Base {
public:
    using Base::Base;

    [[nodiscard]] bool ReadHeaderDataInfo() { return qx::typed::ReadMarker(*this); }
    void WriteHeaderDataInfo() { qx::typed::WriteMarker(*this); }

    int32_t GetCurrentDataInt() { return qx::typed::ReadInt(*this); }
    uint32_t GetCurrentDataCar() { return qx::typed::ReadCardinal(*this); }
    TColor GetCurrentDataColor() { return qx::typed::ReadInt(*this); }
    bool GetCurrentDataBool() { return qx::typed::ReadBool(*this); }
    int64_t GetCurrentDataInt64() { return qx::typed::ReadInt64(*this); }
    long double GetCurrentDataFloat() { return qx::typed::ReadExtended(*this); }
    QString GetCurrentDataString() { return qx::typed::ReadString(*this); }
    int64_t GetCurrentDataStream(TStream &target) { return qx::typed::ReadBlock(*this, target); }
    QString ReadAsPChar() { return qx::typed::ReadWideText(*this); }
    uint8_t ReadRawByte() { return qx::typed::ReadRawByte(*this); }

    void WriteData(int32_t v) { qx::typed::WriteInt(*this, v); }
    void WriteData(uint32_t v) { qx::typed::WriteCardinal(*this, v); }
    void WriteData(bool v) { qx::typed::WriteBool(*this, v); }
    void WriteData(long v) { qx::typed::WriteInt64(*this, int64_t(v)); }
    void WriteData(long long v) { qx::typed::WriteInt64(*this, int64_t(v)); }
    void WriteData(double v) { qx::typed::WriteExtended(*this, v); }
    void WriteData(long double v) { qx::typed::WriteExtended(*this, v); }
    void WriteData(const QString &v) { qx::typed::WriteString(*this, v); }
    void WriteData(const char *utf8) { qx::typed::WriteStringBytes(*this, QByteArrayView(utf8)); }

    void WriteDataInt(int32_t v) { WriteData(v); }
    void WriteDataCar(uint32_t v) { WriteData(v); }
    void WriteDataBool(bool v) { WriteData(v); }
    void WriteDataExt(long double v) { WriteData(v); }
    void WriteDataInt64(int64_t v) { qx::typed::WriteInt64(*this, v); }
    void WriteDataString(const QString &v) { WriteData(v); }
    void WriteDataColor(TColor v) { WriteData(int32_t(v)); }
    void WriteDataStream(TStream &source) { qx::typed::WriteBlock(*this, source); }
    void WriteAsPChar(const QString &v) { qx::typed::WriteWideText(*this, v); }
    void WriteRawByte(uint8_t v) { qx::typed::WriteRawByte(*this, v); }
};

// A data file in the typed encoding. Loading: TObjectsStream(path, fmShareDenyWrite). Saving:
// TObjectsStream(path, fmCreate), write everything, then Commit() to learn whether the file was
// replaced (the destructor commits too, but cannot report a failure).
class TObjectsStream : public TTypedStream<TFileStream> {
    QX_OBJECT(TObjectsStream, TFileStream)
public:
    using TTypedStream<TFileStream>::TTypedStream;
};

// A typed payload in memory (section data). Clear() and write, or SetPosition(0) and read.
class TStreamEx : public TTypedStream<TMemoryStream> {
    QX_OBJECT(TStreamEx, TMemoryStream)
};
