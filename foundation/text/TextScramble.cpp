/*
 * Seals a text by encrypting its UTF-8 bytes, writing them as Base64 and spreading the characters
 * among random fillers; reading runs the same steps backwards. The name argument determines the
 * cipher key, while the settings affect only the scrambler layer. Sealing the same text twice
 * gives different results, since the initial vector and the fillers are random, so stored values
 * cannot be compared directly. Failures in the cipher and Base64 steps are thrown as exceptions.
 */
#include "TextScramble.h"

#include "foundation/core/Random.h"
#include "foundation/core/TextCodec.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kBlock = 8; // DES block and initial-vector size

// "=" counts as well: it occurs as padding, so the XOR byte must avoid it too.
bool isBase64Char(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

QByteArray md5(QByteArrayView data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(data.data(), size_t(data.size()), out, &size, EVP_md5(), nullptr))
        throw std::runtime_error("MD5 digest failed");
    return QByteArray(reinterpret_cast<const char *>(out), int(size));
}

// The two-key triple-DES key (K1 K2) of a name argument: the MD5 digest of the name's digest text.
// The third DES key of the EDE3 cipher repeats the first.
QByteArray cipherKey(const QString &name)
{
    // The second digest is taken over the 32 upper-case hexadecimal characters, not the 16 raw
    // bytes; lower case would give another key and make stored values unreadable.
    const QByteArray digestText = md5(name.toUtf8()).toHex().toUpper();
    const QByteArray key16 = md5(digestText);
    // 16 + 8 = 24 bytes, the key length the EDE3 cipher reads.
    return key16 + key16.left(8);
}

QByteArray toBase64(const QByteArray &bytes)
{
    // Four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
    // appends: 10 bytes need 4 * 4 + 1 = 17. The returned count leaves the NUL out.
    QByteArray out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
    out.truncate(n);
    return out;
}

QByteArray fromBase64(const QByteArray &text)
{
    if (text.size() % 4 != 0)
        throw std::runtime_error("protected text is not valid Base64");
    // EVP_DecodeBlock skips blanks at the ends by itself, so the strict check has to come first.
    for (char c : text)
        if (!isBase64Char(uint8_t(c)))
            throw std::runtime_error("protected text is not valid Base64");
    QByteArray out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(text.constData()), int(text.size()));
    if (n < 0)
        throw std::runtime_error("protected text is not valid Base64");
    // EVP_DecodeBlock counts padding as decoded zero bytes: "QQ==" yields 3, and taking off 2
    // leaves the one real byte.
    int padding = 0;
    if (text.endsWith("=="))
        padding = 2;
    else if (text.endsWith('='))
        padding = 1;
    out.truncate(n - padding);
    return out;
}

// Frees the context on the throwing paths as well.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Triple DES (EDE3 over K1 K2 K1), CBC, PKCS#7 padding; the random initial vector leads the output.
QByteArray cryptBytes(const QByteArray &key, const QByteArray &input, bool encrypt)
{
    QByteArray iv(kBlock, '\0');
    QByteArray body = input;
    if (encrypt) {
        if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), kBlock) != 1)
            throw std::runtime_error("no random bytes for the initial vector");
    } else {
        // The smallest input is the vector plus one block, because PKCS#7 pads even an empty text
        // to a full block.
        if (input.size() < 2 * kBlock || input.size() % kBlock != 0)
            throw std::runtime_error("protected text is not a whole number of cipher blocks");
        iv = input.left(kBlock);
        body = input.mid(kBlock);
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_cbc(), nullptr,
                                  reinterpret_cast<const unsigned char *>(key.constData()),
                                  reinterpret_cast<const unsigned char *>(iv.constData()), encrypt ? 1 : 0) != 1)
        throw std::runtime_error("triple DES is not available");
    QByteArray out(body.size() + 2 * kBlock, '\0');
    int n1 = 0, n2 = 0;
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    // When decrypting, the update holds back the last block until the final call has checked and
    // removed its padding, so the length is known only as n1 + n2.
    if (EVP_CipherUpdate(ctx.get(), dst, &n1, reinterpret_cast<const unsigned char *>(body.constData()),
                         int(body.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), dst + n1, &n2) != 1)
        throw std::runtime_error("protected text does not decrypt with this name");
    out.truncate(n1 + n2);
    return encrypt ? iv + out : out;
}

void checkSettings(const TScrambleSettings &settings)
{
    if (!settings.IsValid())
        throw std::invalid_argument("scrambler settings: filler count below 1 or unusable XOR byte");
}

} // namespace

bool TScrambleSettings::IsValid() const
{
    // A zero XOR byte would leave the characters unchanged, and the code of a Base64 character
    // would turn that character into NUL.
    return FillerCount >= 1 && FillerCount <= 64 && XorByte != 0 && !isBase64Char(XorByte);
}

QString ScrambleFieldName(const QString &fieldWord)
{
    return QString::fromLatin1(md5(fieldWord.toUtf8()).toHex().toUpper());
}

// For example, 10 bytes of text are padded to 16, grow to 24 with the vector, become 32 Base64
// characters and, with 3 fillers each, 128 stored characters.
QString CraptSourceText(const QString &name, const QString &text, const TScrambleSettings &settings)
{
    if (text.isEmpty())
        return {};
    checkSettings(settings);
    const QByteArray sealed = toBase64(cryptBytes(cipherKey(name), text.toUtf8(), true));
    if (sealed.isEmpty())
        return {};
    return CrapTextU(QString::fromLatin1(sealed), settings.FillerCount, settings.XorByte);
}

QString DeCraptSourceText(const QString &name, const QString &stored, const TScrambleSettings &settings)
{
    if (stored.isEmpty())
        return {};
    checkSettings(settings);
    const QString sealed = DeCrapTextU(stored, settings.FillerCount, settings.XorByte);
    for (QChar c : sealed)
        if (c.unicode() > 0x7F)
            throw std::runtime_error("protected text is not valid Base64");
    const QByteArray plain = cryptBytes(cipherKey(name), fromBase64(sealed.toLatin1()), false);
    return qx::DecodeText(plain);
}

QString CrapTextU(const QString &text, int fillerCount, uint8_t xorByte)
{
    if (text.isEmpty() || fillerCount < 0)
        return {};
    QString out;
    // Each character takes fillerCount + 1 places, its fillers first; a count of 0 leaves plain
    // XOR.
    out.reserve(text.size() * (fillerCount + 1));
    for (QChar c : text) {
        out += RandomWord(fillerCount);
        out += QChar(char16_t(c.unicode() ^ xorByte));
    }
    return out;
}

QString DeCrapTextU(const QString &text, int fillerCount, uint8_t xorByte)
{
    if (text.isEmpty() || fillerCount < 0)
        return {};
    QString out;
    const qsizetype step = qsizetype(fillerCount) + 1;
    out.reserve(text.size() / step);
    // With 3 fillers the step is 4 and the real characters sit at 3, 7, 11; an incomplete group at
    // the end is dropped.
    for (qsizetype i = step - 1; i < text.size(); i += step)
        out += QChar(char16_t(text.at(i).unicode() ^ xorByte));
    return out;
}

QString Decode(const QString &text, uint8_t xorByte)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(char16_t(c.unicode() ^ xorByte));
    return out;
}

QString RandomWord(int count)
{
    const QString &alphabet = Generat();
    QString out;
    for (int i = 0; i < count; ++i)
        out += alphabet.at(qx::RandomRange(0, int32_t(alphabet.size())));
    return out;
}

const QString &Generat()
{
    // Built on the first call, with initialization that is thread-safe by the language; the
    // returned reference stays valid until the program's static objects are destroyed.
    static const QString alphabet = [] {
        QString s;
        for (char16_t c = 0x21; c <= 0x7E; ++c)
            s += QChar(c);
        return s;
    }();
    return alphabet;
}
