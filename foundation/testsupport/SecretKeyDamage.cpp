/*
 * Swaps the secret key file for five bytes while an object lives and puts the old state back once,
 * through Restore() or the destructor. Both ends ask SecretBox for the path anew, so
 * XDG_CONFIG_HOME must not change in between.
 */
#include "SecretKeyDamage.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/secrets/SecretBox.h"
#include "foundation/secrets/SecretStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qx::test {

DamagedSecretKey::DamagedSecretKey()
{
    // Never the key of the user running the tests.
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        qFatal("DamagedSecretKey: the test sets XDG_CONFIG_HOME to a folder of its own first");
    const QString path = SecretBox::KeyFilePath();
    m_had = QFileInfo::exists(path);
    if (m_had)
        (void)ReadWholeFile(path, m_key);
    QDir().mkpath(QFileInfo(path).absolutePath());
    (void)SaveFileAtomic(path, QByteArray("short"), nullptr, FileAccess::OwnerOnly);
}

DamagedSecretKey::~DamagedSecretKey() { Restore(); }

void DamagedSecretKey::Restore()
{
    if (m_restored)
        return;
    // Set so that the destructor, after an explicit Restore(), does not overwrite a key the test
    // has written since.
    m_restored = true;
    const QString path = SecretBox::KeyFilePath();
    if (m_had)
        (void)SaveFileAtomic(path, m_key, nullptr, FileAccess::OwnerOnly);
    else
        QFile::remove(path);
}

bool DamagedSecretKey::NamesTheDamage(const QString &cause)
{
    // The 5 is the length of "short" in the constructor; change both together.
    return cause.contains(ProgramText(str::secret_key_damaged, {SecretBox::KeyFilePath(), QStringLiteral("5"), QStringLiteral("32")}));
}

} // namespace qx::test
