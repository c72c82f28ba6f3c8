#pragma once
// Trust in what the update server sends: the index counts only with a valid Ed25519 signature under
// the maker's public key, and each file only with the SHA-256 and size the signed index names. The
// dictionary download trusts its signed index the same way, under the same key.
//
// The key comes from the build (the CMake option QUORVEX_UPDATE_KEY names its PEM file at build time)
// or, for a distribution's package, from a file only root can change (kDistributionKeyFiles: a regular
// file owned by root, in folders owned by root, none of them writable by group or others), which then
// takes the built-in key's place. Nothing a user can write (dataparam.ini and the rest of the data
// folder) adds a key or replaces one. Without a key the program takes in no update and no dictionary.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace qx {

// Where a distribution puts the key, the first file that passes the checks counting.
inline constexpr const char *kDistributionKeyFiles[] = {"/etc/quorvex/update-key.pem",
                                                        "/usr/share/quorvex/update-key.pem"};

// The key built into this program: the base64 of its SubjectPublicKeyInfo (one line), or empty.
QString BuiltInUpdateKey();
// What a trusted key file must be: owned by `owner` (root), as is every folder from it up to the one of
// `under` it lies in, none of them a link nor writable by group or others.
struct TrustedKeyFileRules {
    unsigned owner = 0;
    QStringList under = {QStringLiteral("/etc/"), QStringLiteral("/usr/share/")};
};
// The Ed25519 key in `path` when the file keeps the rules, else empty with the reason in `why`.
QString ReadTrustedKeyFile(const QString &path, const TrustedKeyFileRules &rules = {}, QString *why = nullptr);
// The key of the first distribution key file that keeps the rules, or empty.
QString DistributionUpdateKey();
// The key in force: the distribution's when it has one, else the built-in one.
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
