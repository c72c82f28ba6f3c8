#pragma once
// The words the companion stand-in (data/companion.py) has recorded, read once it has taken every
// connection made before the call. The stand-in takes one connection at a time, so on a loaded machine a
// word the program gave up waiting for can still be queued when the program ends. A word of the test's
// own, sent last and found in the log, says that every word before it is there.
#include "foundation/ipc/MessagesResiver.h"
#include "foundation/testsupport/WaitFor.h"

#include <QFile>
#include <QLocalSocket>
#include <QStringList>

namespace qx::test {

// The words in the stand-in's log as it stands, one a line.
inline QStringList CompanionWords(const QString &logPath)
{
    QFile f(logPath);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                       : QStringList();
}

inline QStringList CompanionWordsWhenDrained(const QString &socketPath, const QString &logPath)
{
    const QString marker = QStringLiteral("test:drained");
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(int(kWaitBound.count()))) {
        // Written, not answered: a mute stand-in never answers.
        socket.write(ipc::EncodeFrame(ipc::TCopyDataStruct{ipc::kTextFrame, ipc::TextFrameData(marker)}, 0));
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(kWaitBound.count()))) {
        }
        WaitFor([&] { return CompanionWords(logPath).contains(marker); });
    }
    QStringList got = CompanionWords(logPath);
    got.removeAll(marker);
    return got;
}

} // namespace qx::test
