#pragma once
// Tests of stored secrets: the key of stored secrets (qx::SecretBox::KeyFilePath(), under the test's own
// XDG_CONFIG_HOME) damaged while a DamagedSecretKey lives, so that nothing can be protected or read back
// with it, as when the key file was cut short; put back as it was at the end (or at Restore()).
#include <QByteArray>
#include <QString>

namespace qx::test {

class DamagedSecretKey {
public:
    // Keeps the key's bytes (there may be no key yet) and writes five bytes in its place. Stops the
    // program when XDG_CONFIG_HOME is not set: the key would be the user's own.
    DamagedSecretKey();
    ~DamagedSecretKey();
    DamagedSecretKey(const DamagedSecretKey &) = delete;
    DamagedSecretKey &operator=(const DamagedSecretKey &) = delete;

    // The key as it was (none when there was none).
    void Restore();
    // What the cause of a failure says about this key: its path and its damage.
    static bool NamesTheDamage(const QString &cause);

private:
    QByteArray m_key;
    bool m_had = false;
    bool m_restored = false;
};

} // namespace qx::test
