#pragma once
// Protected form of stored secrets (proxy passwords, service keys).
//
// A secret is enciphered with AES-256-GCM under a random per-user key that lives in a 0600 file in the
// user's config folder ($XDG_CONFIG_HOME/quorvex/secret.key, else ~/.config/quorvex/secret.key), created
// the first time a secret is protected. It is never kept in the program or in the data folder, so a
// copied data folder carries no readable passwords.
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
    // system's cause when the key file could not be saved.
    static QString Protect(const QString &plain, bool *ok = nullptr, QString *why = nullptr);
    // The plain text of a protected value, or the value itself when it is not protected. A protected
    // value that cannot be opened (other user's key, damaged text) gives the empty text and `ok` false.
    static QString Unprotect(const QString &stored, bool *ok = nullptr);
    static bool IsProtected(const QString &stored);
    // Where the key is kept.
    static QString KeyFilePath();
};

} // namespace qx
