#pragma once
// Trust in what the update server sends: the index counts only with a valid Ed25519 signature under
// the maker's public key, and each file only with the SHA-256 and size the signed index names.
//
// The public key is built in (the CMake option QUORVEX_UPDATE_KEY names its PEM file at build time)
// and kept as the endpoints entry "UpdatePublicKey" with that value, so a test or a private mirror can
// name another. Without a key the program takes in no update at all.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qx {

inline constexpr char kUpdateKeyEndpoint[] = "UpdatePublicKey";

// The key built into this program: the base64 of its SubjectPublicKeyInfo (one line), or empty.
QString BuiltInUpdateKey();
// The key in force: the endpoints entry when a settings store is set, else the built-in one.
QString UpdatePublicKey();

// True when `signature` (64 raw bytes) is a valid Ed25519 signature over exactly `data` under `key`
// (a PEM text, or the base64 of the key's SubjectPublicKeyInfo).
[[nodiscard]] bool VerifyEd25519(QByteArrayView data, QByteArrayView signature, const QString &key);
// Whether `key` reads as an Ed25519 public key at all.
bool IsUsableUpdateKey(const QString &key);

// Lower-case hex SHA-256 of `data`.
QString Sha256Hex(QByteArrayView data);
// The same of a file read in pieces; empty when it cannot be read.
QString FileSha256Hex(const QString &path);
// 64 lower-case hex digits.
bool IsSha256Hex(const QString &text);

} // namespace qx
