/*
 * Turns receiver titles into socket paths, packs and parses the frames sent over them, and carries
 * a record to its receiver. SendFrame first looks for the receiver in this process's own map and
 * connects to a socket only when none of the title's paths is there. The map is shared between
 * threads, so it is read and changed only under g_lock. A path is usable only when every folder
 * above the socket, from the base down, passes ownFolder; otherwise it comes back empty or is left
 * out.
 */
#include "MessagesResiver.h"
#include "ReceiverRegistry.h"

#include "foundation/core/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalSocket>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QtEndian>
#include <future>
#include <mutex>
#include <unistd.h>

namespace qx::ipc {

namespace {

// Also held while a call is posted to a receiver of another thread, so that receiver cannot
// unregister between being found and being posted to.
std::mutex g_lock;
QHash<QString, TMessagesResiver *> &receivers()
{
    static QHash<QString, TMessagesResiver *> map;
    return map;
}

// A folder of ours (0700); false when what is there is not ours.
bool ownFolder(const QString &dir)
{
    QDir().mkpath(dir);
    const QFileInfo info(dir);
    // isDir() follows links, so a link to a folder would pass it; isSymLink() is what turns such a
    // link down.
    if (!info.isDir() || info.isSymLink() || info.ownerId() != getuid())
        return false;
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// The private fallback base, for a session without a runtime folder.
QString fallbackBase()
{
    return QDir::tempPath() + QStringLiteral("/quorvex-") + QString::number(getuid());
}

// The base of the sockets: the session's runtime folder, else the private fallback.
QString runtimeBase()
{
    const QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A variable that names no existing folder counts as unset.
    return base.isEmpty() || !QFileInfo(base).isDir() ? fallbackBase() : base;
}

// The user's folder of the sockets of one data folder under `base`; empty when a folder on the way is
// not ours.
QString socketFolderIn(const QString &base, const QString &dataRoot)
{
    // Goes from the outside in: a level is made only after the one holding it has passed.
    if (!ownFolder(base))
        return QString();
    const QString folder = base + QStringLiteral("/quorvex");
    if (!ownFolder(folder))
        return QString();
    const QString scoped = folder + u'/' + DataFolderKey(dataRoot.isEmpty() ? qx::DataRoot() : dataRoot);
    return ownFolder(scoped) ? scoped : QString();
}

QString socketName(const QString &title)
{
    QString name;
    // The cut keeps the path within the 108 bytes Linux allows for a socket address. With /tmp and
    // user id 1000 the fallback folder takes 42 characters, and "/" plus 64 more gives 107,
    // leaving one byte for the terminating zero. "My App" becomes "My_App".
    for (QChar c : title.left(64))
        name += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' || c == u'-' || c == u'.' ? c : QChar(u'_');
    // "." and ".." would name the folder itself or its parent instead of a socket in it.
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QStringLiteral("_");
    return name;
}

} // namespace

QString DataFolderKey(const QString &dataRoot)
{
    // A link to the folder and the folder itself are one folder.
    const QFileInfo info(dataRoot);
    // Only an existing path can be resolved through links. A missing folder is keyed by its
    // cleaned absolute path, so "/a/b/" and "/a/./b" still share one key.
    QString path = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    if (path.isEmpty())
        path = QDir::cleanPath(dataRoot);
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(8).toHex());
}

QString SocketPathForTitle(const QString &title, const QString &dataRoot)
{
    const QString folder = socketFolderIn(runtimeBase(), dataRoot);
    return folder.isEmpty() ? QString() : folder + u'/' + socketName(title);
}

QStringList SocketPathsForTitle(const QString &title, const QString &dataRoot)
{
    QStringList paths;
    for (const QString &base : {runtimeBase(), fallbackBase()}) {
        const QString folder = socketFolderIn(base, dataRoot);
        const QString path = folder.isEmpty() ? QString() : folder + u'/' + socketName(title);
        // Without a runtime folder both bases are the same; dropping the repeat keeps a receiver
        // from binding one path twice.
        if (!path.isEmpty() && !paths.contains(path))
            paths << path;
    }
    return paths;
}

// Offsets in the header: marker 0, dwData 4, wParam 8, body length 16, body 20. The text "Hi" has
// a 3-byte body, so its frame is 23 bytes long.
QByteArray EncodeFrame(const TCopyDataStruct &record, uint64_t wParam)
{
    QByteArray out("QXCD", 4);
    char buf[8];
    qToLittleEndian<quint32>(record.dwData, buf);
    out.append(buf, 4);
    qToLittleEndian<quint64>(wParam, buf);
    out.append(buf, 8);
    qToLittleEndian<quint32>(quint32(record.data.size()), buf);
    out.append(buf, 4);
    out.append(record.data);
    return out;
}

// Writes to `record` and `consumed` only when it returns Complete. The wParam at offset 8 is
// passed over, since the record has no field for it.
FrameStatus PeekFrame(QByteArrayView buffered, TCopyDataStruct *record, qsizetype *consumed)
{
    constexpr qsizetype kHeader = 20;
    if (buffered.size() >= 4 && buffered.first(4) != QByteArrayView("QXCD", 4))
        return FrameStatus::Invalid;
    if (buffered.size() < kHeader)
        return FrameStatus::Incomplete;
    const quint32 size = qFromLittleEndian<quint32>(buffered.data() + 16);
    // Checked before the body is waited for, so a length that is too large is refused from the
    // header alone.
    if (size > kMaxFrameBytes)
        return FrameStatus::Invalid;
    // With a length of 3, a buffer of 20 bytes leaves 0 and is Incomplete; one of 23 leaves 3, and
    // 23 bytes are consumed.
    if (buffered.size() - kHeader < qsizetype(size))
        return FrameStatus::Incomplete;
    record->dwData = qFromLittleEndian<quint32>(buffered.data() + 4);
    record->data = buffered.sliced(kHeader, size).toByteArray();
    *consumed = kHeader + size;
    return FrameStatus::Complete;
}

QByteArray TextFrameData(const QString &text)
{
    QByteArray data = text.toUtf8();
    data.append('\0');
    return data;
}

void RegisterReceiver(const QString &path, TMessagesResiver *receiver)
{
    std::lock_guard guard(g_lock);
    receivers().insert(path, receiver);
}

void UnregisterReceiver(const QString &path, TMessagesResiver *receiver)
{
    std::lock_guard guard(g_lock);
    // Another receiver may have registered the path since; its entry must stay.
    if (receivers().value(path) == receiver)
        receivers().remove(path);
}

bool DispatchToOwnReceiver(const QString &path, const TCopyDataStruct &record, int timeoutMs, int64_t &result)
{
    std::unique_lock guard(g_lock);
    TMessagesResiver *r = receivers().value(path);
    if (!r)
        return false;
    // Queueing the call and waiting for it here would block the very thread that has to run it.
    // The time-out plays no part on this branch.
    if (r->thread() == QThread::currentThread()) {
        // Same thread: the handler runs now, without the lock (it may send messages itself).
        QPointer<TMessagesResiver> keep(r);
        guard.unlock();
        result = keep ? keep->Dispatch(record) : kNoAnswer;
        return true;
    }
    // Shared because the call may still run after the wait below has given up. The copy held here
    // also keeps the promise whole when the call is dropped, so the wait ends by time-out instead
    // of with a broken-promise exception.
    auto promise = std::make_shared<std::promise<int64_t>>();
    std::future<int64_t> answer = promise->get_future();
    // Posted while the receiver is known to be alive; dropped if it is deleted before it runs.
    QMetaObject::invokeMethod(
        r, [r, record, promise] { promise->set_value(r->Dispatch(record)); }, Qt::QueuedConnection);
    guard.unlock();
    if (answer.wait_for(std::chrono::milliseconds(std::max(0, timeoutMs))) == std::future_status::ready)
        result = answer.get();
    else
        result = kNoAnswer;
    return true;
}

bool FindReceiver(const QString &title, const QString &dataRoot)
{
    const QStringList paths = SocketPathsForTitle(title, dataRoot);
    {
        std::lock_guard guard(g_lock);
        for (const QString &path : paths)
            if (receivers().contains(path))
                return true;
    }
    // A socket file alone does not prove a listener, so a connection is tried, for up to a second
    // per path and with the lock already released.
    for (const QString &path : paths) {
        QLocalSocket probe;
        probe.connectToServer(path);
        const bool ok = probe.waitForConnected(1000);
        probe.abort();
        if (ok)
            return true;
    }
    return false;
}

int64_t SendFrame(const QString &title, uint64_t wParam, const TCopyDataStruct &record, int timeoutMs, bool *found,
                  const QString &dataRoot)
{
    // Set early so that an oversized record or a broken connection still counts as found; only
    // running out of paths at the end turns it to false.
    if (found)
        *found = true;
    if (record.data.size() > qsizetype(kMaxFrameBytes))
        return kNoAnswer;
    const QStringList paths = SocketPathsForTitle(title, dataRoot);
    int64_t result = kNoAnswer;
    for (const QString &path : paths)
        if (DispatchToOwnReceiver(path, record, timeoutMs, result))
            return result;

    QElapsedTimer clock;
    clock.start();
    // One time budget covers connecting, writing and waiting: if connecting took 1200 of 5000 ms,
    // 3800 are left for the rest.
    auto remaining = [&] { return int(std::max<qint64>(0, timeoutMs - clock.elapsed())); };

    // The receiver listens in the session's runtime folder and in the fallback folder; a program started
    // in another session (without XDG_RUNTIME_DIR, through "su -") is met in the one they share.
    for (const QString &path : paths) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(remaining())) {
            const auto error = socket.error();
            // These two errors mean nobody listens at this path, so the next is tried. Any other
            // failure, a time-out included, ends the send.
            if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
                continue;
            return kNoAnswer;
        }
        socket.write(EncodeFrame(record, wParam));
        while (socket.bytesToWrite() > 0)
            if (!socket.waitForBytesWritten(remaining()))
                return kNoAnswer;
        // The answer is one 8-byte number and may arrive in pieces.
        while (socket.bytesAvailable() < 8)
            if (!socket.waitForReadyRead(remaining()))
                return kNoAnswer;
        char buf[8];
        socket.read(buf, 8);
        socket.disconnectFromServer();
        return qFromLittleEndian<qint64>(buf);
    }
    if (found)
        *found = false;
    return kNoAnswer;
}

} // namespace qx::ipc
