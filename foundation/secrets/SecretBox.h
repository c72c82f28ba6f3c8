#pragma once
// Protected form of stored secrets (proxy passwords, service keys).
//
// A secret is enciphered with AES-256-GCM under a random per-user key that lives in a 0600 file in the
// user's config folder ($XDG_CONFIG_HOME/quorvex/secret.key, else ~/.config/quorvex/secret.key), created
// the first time a secret is protected. It is never kept in the program or in the data folder, so a
// copied data folder carries no readable passwords.
//
// The key is made only when there is no key file at all, and put in place whole and only if no other
// process made one meanwhile (that one is then used), so programs saving their first secrets at once
// share one key. A key file that is there but cannot be read (too many open files, an I/O error, cut
// short, a link to a file that is not there) is an error with its cause and is never replaced: every
// secret sealed with it would be lost. The causes read in the program's language (SecretStrings.h).
//
// The protected text is "qxp1:" + base64url(nonce | ciphertext | tag): it never contains the list
// separator "(:|:)", "=" or a line break. A value without the prefix is a plain value from an older file
// and reads as it stands.
#include <QString>

namespace qx {

class SecretBox {
public:
    // The protected text of `plain` ("" for ""). When the key cannot be read or made, or enciphering
    // fails, the answer is "" and `ok` false: a secret is never written in the clear. `why` gets the
    // cause (the key file named, the system's words).
    static QString Protect(const QString &plain, bool *ok = nullptr, QString *why = nullptr);
    // The plain text of a protected value, or the value itself when it is not protected. A protected
    // value that cannot be opened (no key, a key that cannot be read, another user's key, damaged text)
    // gives the empty text, `ok` false and the cause in `why`: a caller never uses that empty text as
    // the secret.
    static QString Unprotect(const QString &stored, bool *ok = nullptr, QString *why = nullptr);
    static bool IsProtected(const QString &stored);
    // Where the key is kept.
    static QString KeyFilePath();
};

} // namespace qx
