#include "Md5.h"

#include <cstring>
#include <exception>

namespace {

constexpr uint8_t kPadding[64] = {0x80};

inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline void step(uint32_t &a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t ac)
{
    a += Fn(b, c, d) + x + ac;
    a = rotl(a, s) + b;
}

} // namespace

void MD5Init(MD5Context &context)
{
    std::memset(&context, 0, sizeof context);
    context.state[0] = 0x67452301;
    context.state[1] = 0xEFCDAB89;
    context.state[2] = 0x98BADCFE;
    context.state[3] = 0x10325476;
}

void MD5Encode(uint8_t *output, const uint32_t *input, uint32_t length)
{
    for (uint32_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = uint8_t(input[i]);
        output[j + 1] = uint8_t(input[i] >> 8);
        output[j + 2] = uint8_t(input[i] >> 16);
        output[j + 3] = uint8_t(input[i] >> 24);
    }
}

void MD5Decode(uint32_t *output, const uint8_t *input, uint32_t length)
{
    for (uint32_t i = 0, j = 0; j < length; ++i, j += 4)
        output[i] = uint32_t(input[j]) | uint32_t(input[j + 1]) << 8 | uint32_t(input[j + 2]) << 16
                    | uint32_t(input[j + 3]) << 24;
}

void MD5Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t x[16];
    MD5Decode(x, block, 64);

    step<F>(a, b, c, d, x[0], 7, 0xd76aa478);   step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
    step<F>(c, d, a, b, x[2], 17, 0x242070db);  step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
    step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);   step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
    step<F>(c, d, a, b, x[6], 17, 0xa8304613);  step<F>(b, c, d, a, x[7], 22, 0xfd469501);
    step<F>(a, b, c, d, x[8], 7, 0x698098d8);   step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
    step<F>(c, d, a, b, x[10], 17, 0xffff5bb1); step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
    step<F>(a, b, c, d, x[12], 7, 0x6b901122);  step<F>(d, a, b, c, x[13], 12, 0xfd987193);
    step<F>(c, d, a, b, x[14], 17, 0xa679438e); step<F>(b, c, d, a, x[15], 22, 0x49b40821);

    step<G>(a, b, c, d, x[1], 5, 0xf61e2562);   step<G>(d, a, b, c, x[6], 9, 0xc040b340);
    step<G>(c, d, a, b, x[11], 14, 0x265e5a51); step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    step<G>(a, b, c, d, x[5], 5, 0xd62f105d);   step<G>(d, a, b, c, x[10], 9, 0x02441453);
    step<G>(c, d, a, b, x[15], 14, 0xd8a1e681); step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);   step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
    step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);  step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
    step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);  step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
    step<G>(c, d, a, b, x[7], 14, 0x676f02d9);  step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    step<H>(a, b, c, d, x[5], 4, 0xfffa3942);   step<H>(d, a, b, c, x[8], 11, 0x8771f681);
    step<H>(c, d, a, b, x[11], 16, 0x6d9d6122); step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
    step<H>(a, b, c, d, x[1], 4, 0xa4beea44);   step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
    step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);  step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
    step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);  step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
    step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);  step<H>(b, c, d, a, x[6], 23, 0x04881d05);
    step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);   step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
    step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8); step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

    step<I>(a, b, c, d, x[0], 6, 0xf4292244);   step<I>(d, a, b, c, x[7], 10, 0x432aff97);
    step<I>(c, d, a, b, x[14], 15, 0xab9423a7); step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
    step<I>(a, b, c, d, x[12], 6, 0x655b59c3);  step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
    step<I>(c, d, a, b, x[10], 15, 0xffeff47d); step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
    step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);   step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    step<I>(c, d, a, b, x[6], 15, 0xa3014314);  step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
    step<I>(a, b, c, d, x[4], 6, 0xf7537e82);   step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
    step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);  step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    std::memset(x, 0, sizeof x);
}

void MD5Update(MD5Context &context, const void *input, uint32_t count)
{
    const auto *in = static_cast<const uint8_t *>(input);
    uint32_t index = (context.count[0] >> 3) & 0x3F;
    const uint32_t bitsLow = count << 3;
    context.count[0] += bitsLow;
    if (context.count[0] < bitsLow)
        ++context.count[1];
    context.count[1] += count >> 29;

    const uint32_t partLen = 64 - index;
    uint32_t i = 0;
    if (count >= partLen) {
        std::memcpy(&context.buffer[index], in, partLen);
        MD5Transform(context.state, context.buffer);
        for (i = partLen; i + 63 < count; i += 64)
            MD5Transform(context.state, &in[i]);
        index = 0;
    }
    if (count > i)
        std::memcpy(&context.buffer[index], &in[i], count - i);
}

void MD5Final(MD5Digest &digest, MD5Context &context)
{
    uint8_t bits[8];
    MD5Encode(bits, context.count, 8);
    const uint32_t index = (context.count[0] >> 3) & 0x3F;
    const uint32_t padLen = index < 56 ? 56 - index : 120 - index;
    MD5Update(context, kPadding, padLen);
    MD5Update(context, bits, 8);
    MD5Encode(digest.data(), context.state, 16);
    std::memset(&context, 0, sizeof context);
}

void MD5Buffer(const void *buffer, int64_t count, MD5Digest &digest)
{
    MD5Context context;
    MD5Init(context);
    const auto *p = static_cast<const uint8_t *>(buffer);
    // Buffers past 4 GiB go in pieces; the count argument is 32-bit.
    while (count > 0) {
        const uint32_t n = count > 0x40000000 ? 0x40000000u : uint32_t(count);
        MD5Update(context, p, n);
        p += n;
        count -= n;
    }
    MD5Final(digest, context);
}

void MD5String(QByteArrayView text, MD5Digest &digest)
{
    MD5Buffer(text.data(), text.size(), digest);
}

void MD5Stream(TStream &stream, MD5Digest &digest)
{
    MD5Context context;
    MD5Init(context);
    const int64_t size = stream.Size();
    const int64_t saved = stream.Position();
    try {
        stream.SetPosition(0);
        uint8_t block[4096];
        int64_t total = 0;
        for (;;) {
            const int64_t n = stream.Read(block, sizeof block);
            if (n <= 0)
                break;
            MD5Update(context, block, uint32_t(n));
            total += n;
            if (total == size)
                break;
        }
    } catch (...) {
        stream.SetPosition(saved);
        throw;
    }
    stream.SetPosition(saved);
    MD5Final(digest, context);
}

void MD5File(const QString &fileName, MD5Digest &digest)
{
    TFileStream stream(fileName, fmOpenRead);
    MD5Stream(stream, digest);
}

QString MD5DigestToStr(const MD5Digest &digest)
{
    static const char kHex[] = "0123456789ABCDEF";
    QString text(32, Qt::Uninitialized);
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = QLatin1Char(kHex[digest[i] >> 4]);
        text[2 * i + 1] = QLatin1Char(kHex[digest[i] & 0x0F]);
    }
    return text;
}

QString MD5Bytes(QByteArrayView bytes)
{
    MD5Digest digest;
    MD5String(bytes, digest);
    return MD5DigestToStr(digest);
}

QString MD5(const QString &text)
{
    return MD5Bytes(text.toUtf8());
}

QString MyMd5(const QString &text)
{
    return MD5(text);
}
