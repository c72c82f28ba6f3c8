/*
 * Chooses the public key for updates and does the cryptographic checks with OpenSSL.
 * UpdatePublicKey prefers a key from the distribution's files, which ReadTrustedKeyFile accepts
 * only from folders and files that pass its ownership rules, and falls back to the one built in.
 * ReadKey is the common gate for a key's format, used both when a key file is read and when a
 * signature is verified. Failures come back as false or an empty string, so an empty digest means
 * that hashing failed.
 */
#include "UpdateTrust.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // With the PEM header and footer lines and all white space gone, both accepted forms are the
    // same base64 text.
    body.remove(QRegularExpression(QStringLiteral("-----[A-Z ]+-----")));
    body.remove(QRegularExpression(QStringLiteral("\\s")));
    // Decoding stops at a stray character and yields nothing, where the default mode would skip it
    // and decode a different key.
    auto decoded = QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

PkeyPtr ReadKey(const QString &key)
{
    const QByteArray der = KeyDer(key);
    if (der.isEmpty())
        return nullptr;
    // d2i_PUBKEY moves the pointer it is given past what it read, so it gets a separate one.
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    PkeyPtr pkey(d2i_PUBKEY(nullptr, &p, long(der.size())));
    // Other key types, RSA for instance, parse well here but are refused.
    if (!pkey || EVP_PKEY_get_id(pkey.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return pkey;
}

} // namespace

QString BuiltInUpdateKey() { return QString::fromLatin1(QX_UPDATE_PUBLIC_KEY); }

namespace {

// Whether `st` belongs to the owner and nobody else may change it.
QString OwnerProblem(const struct stat &st, const TrustedKeyFileRules &rules)
{
    if (st.st_uid != rules.owner)
        return QStringLiteral("not owned by the user with id %1").arg(rules.owner);
    // Mode 0644 passes; 0664 is refused for its group write bit.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("writable by group or others");
    return QString();
}

} // namespace

QString ReadTrustedKeyFile(const QString &path, const TrustedKeyFileRules &rules, QString *why)
{
    auto refuse = [why, &path](const QString &reason) {
        if (why)
            *why = path + QStringLiteral(": ") + reason;
        return QString();
    };
    const QString clean = QDir::cleanPath(path);
    QString base;
    for (const QString &folder : rules.under) {
        // The slash keeps a mere common prefix from counting: with the folder /etc/abc,
        // /etc/abcd/key is not under it.
        const QString root = QDir::cleanPath(folder) + u'/';
        if (clean.startsWith(root) && clean.size() > root.size())
            base = QDir::cleanPath(folder);
    }
    // The path must already be in its cleaned form, so one with ".." or a doubled slash is refused
    // even if it leads to a trusted folder.
    if (base.isEmpty() || clean != path)
        return refuse(QStringLiteral("not a plain path under a trusted folder"));
    // Every folder from the file's own up to the trusted one: a link or a folder someone else may
    // change would let that someone put another key in place.
    for (QString folder = clean.left(clean.lastIndexOf(u'/')); folder.size() >= base.size();
         folder = folder.left(folder.lastIndexOf(u'/'))) {
        // For the folder /etc/abc and the file /etc/abc/keys/k.pem this looks at /etc/abc/keys,
        // then at /etc/abc. lstat does not follow a link, so a linked folder fails the S_ISDIR
        // test.
        struct stat st {};
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
            return refuse(QStringLiteral("missing folder %1").arg(folder));
        if (!S_ISDIR(st.st_mode))
            return refuse(QStringLiteral("%1 is not a folder").arg(folder));
        const QString problem = OwnerProblem(st, rules);
        if (!problem.isEmpty())
            return refuse(folder + QStringLiteral(" is ") + problem);
        if (folder == base)
            break;
    }
    // O_NOFOLLOW refuses a link in place of the file itself, and O_NONBLOCK keeps the open from
    // hanging on a pipe that has no writer.
    const int fd = ::open(QFile::encodeName(clean).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return refuse(QStringLiteral("cannot be opened (missing, or a link)"));
    struct stat st {};
    QByteArray text;
    QString problem;
    // The checks use the open descriptor, not the path, so they concern the very file that is read
    // below even if the name is replaced meanwhile. The size limit also bounds the buffer.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        problem = QStringLiteral("not a regular file");
    else if (st.st_size > 16 * 1024)
        problem = QStringLiteral("too large for a key");
    else
        problem = OwnerProblem(st, rules);
    if (problem.isEmpty()) {
        text.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < text.size()) {
            // read may deliver less than asked, so it is repeated until the size is reached, the
            // file ends or an error occurs; the text is then cut to what arrived.
            const ssize_t n = ::read(fd, text.data() + got, size_t(text.size() - got));
            if (n <= 0)
                break;
            got += n;
        }
        text.truncate(got);
    }
    ::close(fd);
    if (!problem.isEmpty())
        return refuse(problem);
    const QString key = QString::fromLatin1(text).trimmed();
    if (!IsUsableUpdateKey(key))
        return refuse(QStringLiteral("holds no Ed25519 public key"));
    return key;
}

QString DistributionUpdateKey()
{
    // The order of the list is the priority: the first file with a usable key wins, and a refused
    // one is passed over without a message.
    for (const char *file : kDistributionKeyFiles) {
        const QString key = ReadTrustedKeyFile(QString::fromLatin1(file));
        if (!key.isEmpty())
            return key;
    }
    return QString();
}

QString UpdatePublicKey()
{
    const QString distribution = DistributionUpdateKey();
    return distribution.isEmpty() ? BuiltInUpdateKey() : distribution;
}

bool IsUsableUpdateKey(const QString &key) { return ReadKey(key) != nullptr; }

bool VerifyEd25519(QByteArrayView data, QByteArrayView signature, const QString &key)
{
    // An Ed25519 signature is exactly 64 raw bytes, not hex or base64.
    if (signature.size() != 64)
        return false;
    PkeyPtr pkey = ReadKey(key);
    if (!pkey)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // No digest is named because Ed25519 does its own hashing; OpenSSL requires null here.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // The data goes in as one piece, since OpenSSL offers no piecewise verification for Ed25519.
    // Only 1 means a match; failures may be 0 or negative.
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
    // toHex writes lower case, 64 digits for SHA-256, and the loader compares the text exactly.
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
    // Read in blocks of 65536 bytes, so the memory used does not grow with the file.
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        // A read error gives no digest at all, not the digest of the part read so far.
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
    // Capital letters are refused because digests computed here are in lower case and would never
    // equal such a text.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

} // namespace qx
