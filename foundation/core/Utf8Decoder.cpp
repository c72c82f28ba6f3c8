#include "Utf8Decoder.h"

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qx {

namespace {

bool IsContinuation(uint8_t b)
{
    return (b & 0xC0) == 0x80;
}

} // namespace

bool DecodeStrictUtf8(QByteArrayView bytes, QString &out)
{
    const auto *s = reinterpret_cast<const uint8_t *>(bytes.data());
    const qsizetype n = bytes.size();
    // UTF-16 never takes more units than UTF-8 takes bytes.
    out = QString(n, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
    char16_t *d = begin;
    qsizetype i = 0;
    while (i < n) {
#ifdef __SSE2__
        // Sixteen bytes widened with zeros at a time; of a block that is not all ASCII, the ASCII bytes
        // before its first other byte are kept (the rest is written over).
        if (i + 16 <= n) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), _mm_unpackhi_epi8(v, zero));
            const int mask = _mm_movemask_epi8(v);
            if (mask == 0) {
                i += 16;
                d += 16;
                continue;
            }
            const int ascii = __builtin_ctz(unsigned(mask));
            i += ascii;
            d += ascii;
        }
#endif
        const uint8_t b = s[i];
        if (b < 0x80) {
            *d++ = b;
            i += 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // A run of two-byte characters (a word of Cyrillic, Greek...) in one loop.
            do {
                if (i + 1 >= n || !IsContinuation(s[i + 1]))
                    return false;
                *d++ = char16_t(((s[i] & 0x1F) << 6) | (s[i + 1] & 0x3F));
                i += 2;
            } while (i < n && s[i] >= 0xC2 && s[i] <= 0xDF);
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (i + 2 >= n)
                return false;
            const uint8_t b1 = s[i + 1], b2 = s[i + 2];
            // E0 needs A0..BF after it (shorter forms are overlong), ED at most 9F (past it lie surrogates).
            const uint8_t lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
            if (b1 < lo || b1 > hi || !IsContinuation(b2))
                return false;
            *d++ = char16_t(((b & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            if (i + 3 >= n)
                return false;
            const uint8_t b1 = s[i + 1], b2 = s[i + 2], b3 = s[i + 3];
            // F0 needs 90..BF (shorter forms are overlong), F4 at most 8F (U+10FFFF is the last).
            const uint8_t lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
            if (b1 < lo || b1 > hi || !IsContinuation(b2) || !IsContinuation(b3))
                return false;
            const uint32_t cp =
                (uint32_t(b & 0x07) << 18) | (uint32_t(b1 & 0x3F) << 12) | (uint32_t(b2 & 0x3F) << 6) | (b3 & 0x3F);
            *d++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *d++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            i += 4;
        } else {
            return false;
        }
    }
    out.truncate(d - begin);
    return true;
}

} // namespace qx
