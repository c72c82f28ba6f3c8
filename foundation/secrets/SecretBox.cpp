/*
 * Seals short texts with AES-256-GCM and opens them again, both under one 32-byte key kept in a
 * per-user file. Protect and Unprotect fetch that key through userKey, which reads the file anew
 * on each call and, for Protect alone, goes on to makeKey when the file is missing. A failure
 * travels up as an empty result, with its cause put into `why` by the function that met it. Both
 * sides share one layout, nonce then ciphertext then tag, so a change to it has to be made in
 * both.
 */
#include "SecretBox.h"

#include "SecretStrings.h"

#include "foundation/core/AtomicFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

namespace qx {

namespace {

// Part of the stored format: IsProtected looks for it and Unprotect cuts off exactly its length.
// With another prefix, values already saved would be taken for plain text.
const QLatin1String kPrefix("qxp1:");
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

// Holds off other threads of this process only; between processes it is CommitNew in makeKey that
// lets one key win.
std::mutex g_keyLock;

QString systemText(int err) { return QString::fromLocal8Bit(strerror(err)); }

void setWhy(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// Missing is the one answer that lets userKey make a new key.
enum class KeyFile { Read, Missing, Unreadable };

// The key as the file holds it. Missing only when there is no such file; anything else that keeps it
// from being read whole is Unreadable, with the cause.
KeyFile readKey(const QString &path, QByteArray &key, QString *why)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Kept at once, since the file queries below may change errno.
        const int err = errno;
        // A link that names no file is no missing key: the key may be where it points, out of reach
        // now (a disk not mounted), and a new key in its place would lose every secret sealed with it.
        const QFileInfo link(path);
        // open follows links, so a dangling link gives ENOENT just as an absent file does;
        // isSymLink looks at the link itself and tells the two apart.
        if (err == ENOENT && link.isSymLink()) {
            setWhy(why, ProgramText(str::secret_key_dangling, {path, link.symLinkTarget()}));
            return KeyFile::Unreadable;
        }
        if (err == ENOENT)
            return KeyFile::Missing;
        setWhy(why, ProgramText(str::secret_key_cannot_open, {path, systemText(err)}));
        return KeyFile::Unreadable;
    }
    // One byte more than a key, so that a longer file shows: a 40-byte file fills 33 bytes and is
    // refused, where a 32-byte buffer would pass its beginning off as a whole key.
    key = QByteArray(kKeyBytes + 1, '\0');
    qsizetype got = 0;
    int err = 0;
    // read may give fewer bytes than asked for, so the loop goes on until the buffer is full, the
    // file ends or an error comes.
    while (got < key.size()) {
        const ssize_t n = ::read(fd, key.data() + got, size_t(key.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    key.truncate(got);
    if (err != 0) {
        setWhy(why, ProgramText(str::secret_key_cannot_read, {path, systemText(err)}));
        return KeyFile::Unreadable;
    }
    if (got != kKeyBytes) {
        // Reading stops at 33 bytes, so the true size of a longer file is unknown and the message
        // says "more than 32".
        const QString found = got > kKeyBytes ? ProgramText(str::secret_key_more_than, {QString::number(kKeyBytes)})
                                              : QString::number(got);
        setWhy(why, ProgramText(str::secret_key_damaged, {path, found, QString::number(kKeyBytes)}));
        return KeyFile::Unreadable;
    }
    return KeyFile::Read;
}

// A new key put in place only when there still is no key file; when another process made one first,
// that one is read and used.
QByteArray makeKey(const QString &path, QString *why)
{
    QByteArray key(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeyBytes) != 1) {
        setWhy(why, str::secret_no_random_key);
        return {};
    }
    const QString folder = QFileInfo(path).absolutePath();
    QString error;
    if (!MakeFolders(folder, &error)) {
        setWhy(why, ProgramText(str::secret_folder_not_made, {folder, error}));
        return {};
    }
    // The folder is narrowed to its owner even when it was there before.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A key the disk cut short would seal secrets that no later start can open: it is written whole
    // beside its place first.
    AtomicFileWriter out(path, FileAccess::OwnerOnly);
    // The key is handed out only once it is in its place on disk; before that, nothing may be
    // sealed with it.
    if (out.Open() && out.Write(key) && out.CommitNew())
        return key;
    // Another process was first: the key made here is dropped, because a secret sealed with it
    // could not be opened with the one in the file.
    if (out.Error() == EEXIST) {
        QByteArray theirs;
        return readKey(path, theirs, why) == KeyFile::Read ? theirs : QByteArray();
    }
    setWhy(why, ProgramText(str::secret_key_not_made, {path, out.ErrorString()}));
    return {};
}

// The key, made first when `create` is set and there is no key file. Empty on failure, with the cause.
QByteArray userKey(bool create, QString *why)
{
    // Held over both the reading and the making, so two threads that find no file cannot each make
    // a key.
    std::lock_guard<std::mutex> guard(g_keyLock);
    const QString path = SecretBox::KeyFilePath();
    QByteArray key;
    switch (readKey(path, key, why)) {
    case KeyFile::Read:
        return key;
    // Ends here even when `create` is set, which keeps an existing but unreadable key from being
    // replaced.
    case KeyFile::Unreadable:
        return {};
    case KeyFile::Missing:
        break;
    }
    if (!create) {
        setWhy(why, ProgramText(str::secret_no_key_file, {path}));
        return {};
    }
    return makeKey(path, why);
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
    // An empty secret stays empty and counts as success; no key is read or made for it.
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
    // Fresh for each value: GCM loses its protection when a nonce is used twice under one key. It
    // also makes the same secret look different each time it is sealed.
    QByteArray nonce(kNonceBytes, '\0');
    const bool nonceMade = RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceBytes) == 1;
    QByteArray cipher(data.size(), '\0');
    QByteArray tag(kTagBytes, '\0');

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce given. The tag exists only after the final step. The first call that fails ends
    // the chain.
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
    // Accepts null, so it also serves the case where no context was made.
    EVP_CIPHER_CTX_free(ctx);
    if (!sealed) {
        setWhy(why, str::secret_not_enciphered);
        return fail();
    }
    // The nonce and tag are not secret and travel with the value. An 8-byte password packs to 12 +
    // 8 + 16 = 36 bytes, which is 48 characters of base64 and 53 with the prefix.
    const QByteArray packed = nonce + cipher + tag;
    return kPrefix + QString::fromLatin1(
               packed.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString SecretBox::Unprotect(const QString &stored, bool *ok, QString *why)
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
    // Without the abort flag Qt skips characters that are not base64, and damaged text would
    // decode to other bytes instead of being reported here.
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(kPrefix.size()).toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // 28 bytes is the least that holds a nonce and a tag; it also keeps the length of the
    // ciphertext below from going negative.
    if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes) {
        setWhy(why, str::secret_value_damaged);
        return fail();
    }
    // Never makes a key: a new one could not open a value sealed earlier.
    const QByteArray key = userKey(false, why);
    if (key.isEmpty())
        return fail();
    const QByteArray &packed = decoded.decoded;
    const QByteArray nonce = packed.left(kNonceBytes);
    const QByteArray tag = packed.right(kTagBytes);
    const QByteArray cipher = packed.mid(kNonceBytes, packed.size() - kNonceBytes - kTagBytes);
    QByteArray plain(cipher.size(), '\0');

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // Mirrors the sealing order, except that the tag is set before the final step, which checks
    // it. Until that step returns 1 the bytes in `plain` are unverified and must not be used.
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
    if (!good) {
        // A wrong key and an altered value fail the same tag check, so the message has to name
        // both.
        setWhy(why, ProgramText(str::secret_value_other_key, {SecretBox::KeyFilePath()}));
        return fail();
    }
    return QString::fromUtf8(plain);
}

} // namespace qx
