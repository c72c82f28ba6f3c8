#include "UpdateTrust.h"

#include "web/captcha/Endpoints.h"

#include <QFile>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#ifndef QX_UPDATE_PUBLIC_KEY
#define QX_UPDATE_PUBLIC_KEY ""
#endif

namespace qx {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// The DER of a SubjectPublicKeyInfo from a PEM text or a bare base64 line.
QByteArray KeyDer(const QString &key)
{
    QString body = key;
    body.remove(QRegularExpression(QStringLiteral("-----[A-Z ]+-----")));
    body.remove(QRegularExpression(QStringLiteral("\\s")));
    auto decoded = QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

PkeyPtr ReadKey(const QString &key)
{
    const QByteArray der = KeyDer(key);
    if (der.isEmpty())
        return nullptr;
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    PkeyPtr pkey(d2i_PUBKEY(nullptr, &p, long(der.size())));
    if (!pkey || EVP_PKEY_get_id(pkey.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return pkey;
}

} // namespace

QString BuiltInUpdateKey() { return QString::fromLatin1(QX_UPDATE_PUBLIC_KEY); }

QString UpdatePublicKey() { return EndpointAddress(QLatin1String(kUpdateKeyEndpoint), BuiltInUpdateKey()); }

bool IsUsableUpdateKey(const QString &key) { return ReadKey(key) != nullptr; }

bool VerifyEd25519(QByteArrayView data, QByteArrayView signature, const QString &key)
{
    if (signature.size() != 64)
        return false;
    PkeyPtr pkey = ReadKey(key);
    if (!pkey)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.data()),
                            size_t(data.size())) == 1;
}

QString Sha256Hex(QByteArrayView data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), size_t(data.size()), digest, &length, EVP_sha256(), nullptr) != 1)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

QString FileSha256Hex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return QString();
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0)
            return QString();
        if (got == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), block.constData(), size_t(got)) != 1)
            return QString();
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

bool IsSha256Hex(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

} // namespace qx
