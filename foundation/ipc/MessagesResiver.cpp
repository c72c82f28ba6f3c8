/*
 * Runs the receiving end of the messages: it binds a local server to each path of its title, cuts
 * the arriving bytes into frames and answers each handled frame with 8 bytes. Dispatch is where
 * frames from sockets and direct sends within the process meet, and it picks the event by the
 * record's code. Changing the title closes all servers before new ones are bound. The send methods
 * wrap SendFrame and turn a missing receiver into an exception or a false result.
 */
#include "MessagesResiver.h"
#include "ReceiverRegistry.h"

#include "foundation/core/TextCodec.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>
#include <QtEndian>

using namespace qx::ipc;

namespace {

// Has to match the header EncodeFrame writes: 4 + 4 + 8 + 4 bytes.
constexpr qsizetype kHeaderBytes = 20;
constexpr char kNoHwnd[] = "No HWND found for send..";

} // namespace

TMessagesResiver::TMessagesResiver(QObject *parent) : QObject(parent)
{
    // m_title is still empty and so differs from the default title, which makes this call start
    // listening at once, before any event has been assigned.
    SetMessageTitle(QString());
}

TMessagesResiver::~TMessagesResiver()
{
    // Takes the object out of the shared map while it is still whole, so no other thread can find
    // it and post to it during destruction.
    stop();
}

void TMessagesResiver::SetMessageTitle(const QString &title)
{
    const QString wanted = title.isEmpty() ? QString::fromLatin1(kDefaultTitle) : title;
    if (wanted == m_title)
        return;
    m_title = wanted;
    stop();
    listen();
}

bool TMessagesResiver::IsListening() const
{
    // The first server stands for the first path, because listen() gives up when that one cannot
    // be bound.
    return !m_servers.isEmpty() && m_servers.first()->isListening();
}

void TMessagesResiver::stop()
{
    for (const QString &path : std::as_const(m_paths))
        UnregisterReceiver(path, this);
    // Accepted sockets are children of their server, so deleting it ends its open connections too.
    for (QLocalServer *server : std::as_const(m_servers)) {
        server->close();
        delete server;
    }
    m_servers.clear();
    m_paths.clear();
}

void TMessagesResiver::listen()
{
    const QStringList paths = SocketPathsForTitle(m_title);
    if (paths.isEmpty()) {
        qWarning() << "no private folder for the message socket of" << m_title;
        return;
    }
    for (const QString &path : paths) {
        auto *server = new QLocalServer(this);
        if (!server->listen(path)) {
            // A socket file left by a program that ended: take it over. One that answers belongs to
            // a running program, which keeps it.
            QLocalSocket probe;
            probe.connectToServer(path);
            const bool alive = probe.waitForConnected(500);
            probe.abort();
            // The order matters: the socket file is removed only after the probe got no answer,
            // and the second listen() needs it gone.
            if (alive || !QLocalServer::removeServer(path) || !server->listen(path)) {
                qWarning() << "message receiver cannot listen:" << path << server->errorString();
                delete server;
                // Without its first place the receiver does not listen at all.
                if (m_servers.isEmpty())
                    return;
                continue;
            }
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        m_servers << server;
        // Holds only paths that were really bound, so stop() unregisters just those.
        m_paths << path;
        RegisterReceiver(path, this);
        connect(server, &QLocalServer::newConnection, this, [this, server] { onNewConnection(server); });
    }
}

void TMessagesResiver::onNewConnection(QLocalServer *server)
{
    // Several connections may be waiting by the time one signal is handled.
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        // A connection that leaves a frame unfinished (or sends nothing) is dropped after this.
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        deadline->setInterval(kDefaultTimeoutMs);
        connect(deadline, &QTimer::timeout, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        deadline->start();
        // Bytes that came before readyRead was connected may bring no further signal, so they are
        // looked at right away.
        onReadyRead(socket);
    }
}

void TMessagesResiver::onReadyRead(QLocalSocket *socket)
{
    // Loops because one signal may bring several frames.
    while (socket->state() == QLocalSocket::ConnectedState && socket->bytesAvailable() > 0) {
        // Only the header is looked at before the whole frame is there.
        const QByteArray header = socket->peek(kHeaderBytes);
        TCopyDataStruct record;
        qsizetype consumed = 0;
        FrameStatus status = PeekFrame(header, &record, &consumed);
        // With a full header, Incomplete can only mean a missing body, and PeekFrame has already
        // held the length to kMaxFrameBytes. For a 3-byte body, 21 buffered bytes are fewer than
        // 23, so the frame stays in the buffer until the next readyRead.
        if (status == FrameStatus::Incomplete && header.size() == kHeaderBytes) {
            const quint32 size = qFromLittleEndian<quint32>(header.constData() + 16);
            if (socket->bytesAvailable() < kHeaderBytes + qsizetype(size))
                return; // the rest of the body is still on its way
            status = PeekFrame(socket->peek(kHeaderBytes + size), &record, &consumed);
        }
        if (status == FrameStatus::Invalid) {
            socket->abort();
            return;
        }
        if (status == FrameStatus::Incomplete)
            return;
        // Taken out before the handler runs: one that spins an event loop can lead back into this
        // method, which would otherwise meet the same frame again.
        socket->skip(consumed);
        // A handler may end the receiver (the main window closing); then nothing more is done here.
        QPointer<TMessagesResiver> self(this);
        // A handler that changes the title keeps the receiver but deletes this socket along with
        // its server.
        QPointer<QLocalSocket> alive(socket);
        const int64_t result = Dispatch(record);
        if (!self || !alive)
            return;
        char answer[8];
        qToLittleEndian<qint64>(result, answer);
        socket->write(answer, 8);
        // Each answered frame gives the connection a fresh kDefaultTimeoutMs for the next one.
        if (auto *deadline = socket->findChild<QTimer *>())
            deadline->start();
    }
}

// Exceptions stop here, so none reaches Qt's event loop or leaves a waiting sender's promise
// unset. The result is 0 even when a handler threw or no event is set.
int64_t TMessagesResiver::Dispatch(const TCopyDataStruct &record)
{
    try {
        // Chosen by code alone: a text or stream record whose event is not set is dropped and does
        // not go to OnGetWMCOPYDATA.
        if (record.dwData == kTextFrame) {
            if (OnGetStringMessage) {
                const qsizetype zero = record.data.indexOf('\0');
                OnGetStringMessage(qx::DecodeText(zero < 0 ? record.data : record.data.left(zero)));
            }
        } else if (record.dwData == kStreamFrame) {
            if (OnGetStreamMessage)
                OnGetStreamMessage(record.data);
        } else if (OnGetWMCOPYDATA) {
            OnGetWMCOPYDATA(record);
        }
    } catch (const std::exception &e) {
        qWarning() << "message handler failed:" << e.what();
    } catch (...) {
        qWarning() << "message handler failed";
    }
    return 0;
}

int64_t TMessagesResiver::SendMessageX(const QString &target, uint64_t wParam, const TCopyDataStruct &msg,
                                       int timeoutMs)
{
    // Stays false for an empty target, which therefore raises as a missing receiver does. A
    // time-out leaves it true and is returned as kNoAnswer.
    bool found = false;
    const int64_t result = target.isEmpty() ? kNoAnswer : SendFrame(target, wParam, msg, timeoutMs, &found);
    if (!found)
        throw EMessageSendError(kNoHwnd);
    return result;
}

int64_t TMessagesResiver::SendStringMessage(const QString &target, uint64_t wParam, const QString &text,
                                            int timeoutMs)
{
    return SendMessageX(target, wParam, TCopyDataStruct{kTextFrame, TextFrameData(text)}, timeoutMs);
}

int64_t TMessagesResiver::SendStreamMessage(const QString &target, uint64_t wParam, const QByteArray &stream,
                                            int timeoutMs)
{
    return SendMessageX(target, wParam, TCopyDataStruct{kStreamFrame, stream}, timeoutMs);
}

bool SendMessageToApp(const QString &target, const QString &text, int timeoutMs, const QString &dataRoot)
{
    if (target.isEmpty())
        return false;
    // The sender's "window" is this process.
    const uint64_t sender = uint64_t(QCoreApplication::applicationPid());
    return SendFrame(target, sender, TCopyDataStruct{kTextFrame, TextFrameData(text)}, timeoutMs, nullptr, dataRoot) !=
           kNoAnswer;
}
