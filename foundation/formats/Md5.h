#pragma once
// MD5 digests (RFC 1321) of buffers, texts, files and streams, and their text form: 32 upper-case hex
// digits. Used for record identifiers, cache keys and file names, never for security.
#include "Streams.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

struct MD5Context {
    uint32_t state[4];
    uint32_t count[2]; // message bits taken in, low word first
    uint8_t buffer[64];
};
using MD5Digest = std::array<uint8_t, 16>;

void MD5Init(MD5Context &context);
void MD5Update(MD5Context &context, const void *input, uint32_t count);
void MD5Final(MD5Digest &digest, MD5Context &context);
void MD5Transform(uint32_t state[4], const uint8_t block[64]);
void MD5Encode(uint8_t *output, const uint32_t *input, uint32_t length);
void MD5Decode(uint32_t *output, const uint8_t *input, uint32_t length);

void MD5Buffer(const void *buffer, int64_t count, MD5Digest &digest);
// The text's bytes as given, no terminator and no conversion.
void MD5String(QByteArrayView text, MD5Digest &digest);
// The whole file; EFOpenError when it cannot be opened.
void MD5File(const QString &fileName, MD5Digest &digest);
// The whole stream from byte 0; the position is the same afterwards, also when a read raises.
void MD5Stream(TStream &stream, MD5Digest &digest);
QString MD5DigestToStr(const MD5Digest &digest);

// Digest text of a text (its UTF-8 bytes), and of bytes as given.
QString MD5(const QString &text);
QString MD5Bytes(QByteArrayView bytes);
// The script host's copy of MD5.
QString MyMd5(const QString &text);
