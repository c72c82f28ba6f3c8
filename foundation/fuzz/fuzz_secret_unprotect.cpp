// Stored secrets come back from files the user (or someone else) may have edited. The first byte picks
// the form: the text as stored, a protected text made of the bytes (so the deciphering is reached), or a
// secret protected and read back. Reading never crashes; a value that cannot be opened gives the empty
// text and `ok` false; a plain value reads as it stands; what was protected reads back the same.
#include "foundation/secrets/SecretBox.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A key of this run's own, in a private config folder.
bool UseOwnKey()
{
    static QTemporaryDir dir;
    static const bool ready = [] {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        bool ok = false;
        (void)qx::SecretBox::Protect(QStringLiteral("seed"), &ok);
        return ok;
    }();
    return ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || !UseOwnKey())
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    bool ok = false;
    switch (data[0] % 3) {
    case 0: {
        const QString stored = QString::fromUtf8(bytes);
        const QString plain = qx::SecretBox::Unprotect(stored, &ok);
        if (!qx::SecretBox::IsProtected(stored) && (!ok || plain != stored))
            std::abort();
        if (!ok && !plain.isEmpty())
            std::abort();
        break;
    }
    case 1: {
        const QString stored = QStringLiteral("qxp1:") +
                               QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        const QString plain = qx::SecretBox::Unprotect(stored, &ok);
        if (!ok && !plain.isEmpty())
            std::abort();
        break;
    }
    default: {
        const QString secret = QString::fromUtf8(bytes);
        const QString stored = qx::SecretBox::Protect(secret, &ok);
        if (!ok)
            std::abort();
        if (qx::SecretBox::Unprotect(stored, &ok) != secret || !ok)
            std::abort();
        break;
    }
    }
    return 0;
}
