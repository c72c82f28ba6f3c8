#include "SecretBox.h"

#include "foundation/core/AtomicFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace qx {

namespace {

const QLatin1String kPrefix("qxp1:");
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

std::mutex g_keyLock;

// Reads the key, creating it when `create` is set and there is none yet. Empty on failure, with the
// cause in `why` when the key could not be made.
QByteArray userKey(bool create, QString *why = nullptr)
{
    std::lock_guard<std::mutex> guard(g_keyLock);
    const QString path = SecretBox::KeyFilePath();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray key = file.read(kKeyBytes + 1);
        if (key.size() == kKeyBytes)
            return key;
        if (!create)
            return {};
    }
    if (!create)
        return {};
    QByteArray key(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeyBytes) != 1)
        return {};
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::setPermissions(QFileInfo(path).absolutePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A key the disk cut short would seal secrets that no later start can open.
    if (!SaveFileAtomic(path, key, why, FileAccess::OwnerOnly))
        return {};
    return key;
}

} // namespace

QString SecretBox::KeyFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/quorvex/secret.key");
}

bool SecretBox::IsProtected(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

QString SecretBox::Protect(const QString &plain, bool *ok, QString *why)
{
    if (ok)
        *ok = true;
    if (plain.isEmpty())
        return plain;
    auto fail = [ok]() {
        if (ok)
            *ok = false;
        return QString();
    };
    const QByteArray key = userKey(true, why);
    if (key.isEmpty())
        return fail(); // never fall back to writing the secret in the clear
    const QByteArray data = plain.toUtf8();
    QByteArray nonce(kNonceBytes, '\0');
    const bool nonceMade = RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceBytes) == 1;
    QByteArray cipher(data.size(), '\0');
    QByteArray tag(kTagBytes, '\0');

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    bool sealed = nonceMade && ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
              && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1
              && EVP_EncryptInit_ex(ctx, nullptr, nullptr,
                                    reinterpret_cast<const unsigned char *>(key.constData()),
                                    reinterpret_cast<const unsigned char *>(nonce.constData())) == 1
              && EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(cipher.data()), &len,
                                   reinterpret_cast<const unsigned char *>(data.constData()),
                                   int(data.size())) == 1
              && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(cipher.data()) + len, &len) == 1
              && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!sealed)
        return fail();
    const QByteArray packed = nonce + cipher + tag;
    return kPrefix + QString::fromLatin1(
               packed.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString SecretBox::Unprotect(const QString &stored, bool *ok)
{
    if (ok)
        *ok = true;
    if (!IsProtected(stored))
        return stored;
    auto fail = [ok]() {
        if (ok)
            *ok = false;
        return QString();
    };
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(kPrefix.size()).toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes)
        return fail();
    const QByteArray key = userKey(false);
    if (key.isEmpty())
        return fail();
    const QByteArray &packed = decoded.decoded;
    const QByteArray nonce = packed.left(kNonceBytes);
    const QByteArray tag = packed.right(kTagBytes);
    const QByteArray cipher = packed.mid(kNonceBytes, packed.size() - kNonceBytes - kTagBytes);
    QByteArray plain(cipher.size(), '\0');

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    bool good = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
                && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1
                && EVP_DecryptInit_ex(ctx, nullptr, nullptr,
                                      reinterpret_cast<const unsigned char *>(key.constData()),
                                      reinterpret_cast<const unsigned char *>(nonce.constData())) == 1
                && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(plain.data()), &len,
                                     reinterpret_cast<const unsigned char *>(cipher.constData()),
                                     int(cipher.size())) == 1
                && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes,
                                       const_cast<char *>(tag.constData())) == 1
                && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(plain.data()) + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!good)
        return fail();
    return QString::fromUtf8(plain);
}

} // namespace qx
