#include "DataFolderClaim.h"

#include "foundation/ipc/MessagesResiver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QThread>

namespace qx {

TDataFolderLock::TDataFolderLock(const QString &dataRoot)
    : m_root(dataRoot), m_path(QDir(dataRoot).filePath(QStringLiteral("quorvex.lock"))), m_lock(std::make_unique<QLockFile>(m_path))
{
    // Only a lock whose process is gone is stale, never one that is merely old.
    m_lock->setStaleLockTime(0);
}

TDataFolderLock::~TDataFolderLock() = default;

bool TDataFolderLock::Held() const { return m_lock->isLocked(); }

DataFolderClaim TDataFolderLock::Claim(const QString &receiverTitle, int answerMs)
{
    if (m_lock->tryLock(0))
        return DataFolderClaim::Owner;
    // A folder that cannot hold the lock file at all is no sign of another copy: the start goes on and
    // reports the folder's own trouble.
    if (m_lock->error() != QLockFile::LockFailedError)
        return DataFolderClaim::Owner;
    const QString word = QString::fromLatin1(kAppShowMainWindow);
    QDeadlineTimer deadline(answerMs);
    do {
        const int left = int(qMax<qint64>(1, qMin<qint64>(1000, deadline.remainingTime())));
        if (SendMessageToApp(receiverTitle, word, left, m_root))
            return DataFolderClaim::HandedOver;
        // The other program may have ended meanwhile, or not yet opened its receiver.
        if (m_lock->tryLock(0))
            return DataFolderClaim::Owner;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return DataFolderClaim::InUse;
}

} // namespace qx
