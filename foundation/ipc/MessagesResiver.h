#pragma once
// Messages between this program and its companion monitor program. On Windows they were copy-data
// window messages sent to a window found by its title; here each receiver is a local socket named
// after that title, in a folder of the user's for each data folder:
//
//   $XDG_RUNTIME_DIR/quorvex/<folder key>/<title>   (else /tmp/quorvex-<uid>/quorvex/<folder key>/<title>;
//                                                    folders 0700, socket 0600)
//
// A receiver listens in the fallback folder /tmp/quorvex-<uid>/... as well, and a sender looks in both:
// a start without XDG_RUNTIME_DIR (through "su -") still finds the program of a desktop session, and
// the other way round.
//
// The folder key is the first 16 hex digits (lower case) of the SHA-256 of the data folder's
// canonical path (UTF-8, no trailing '/'). So a program and the companion it works with (both on the
// same data folder) find each other by the titles alone, and programs on two data folders never meet.
//
// A frame on the socket (all numbers little-endian):
//
//   "QXCD"  u32 dwData  u64 wParam  u32 cbData  cbData bytes
//
//   dwData 77139  text: the text's bytes (UTF-8; Windows-1251 is accepted) and one zero byte;
//                 the receiver takes the text up to the first zero byte
//   dwData 77138  stream: the stream's bytes
//   other         raw: handed over as it came
//
// After handling a frame the receiver answers with the result, an i64 (0). A sender waits for that
// answer (the handler has run) but never longer than its time-out. Frames that are not well formed
// (wrong marker, a length above kMaxFrameBytes, a body that does not arrive within the time-out) end
// the connection; nothing reaches the events.
//
// A send to a receiver of this same process calls its handler directly (in the receiver's thread).
#include <QByteArray>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <stdexcept>

class QLocalServer;
class QLocalSocket;

namespace qx::ipc {

inline constexpr uint32_t kTextFrame = 77139;
inline constexpr uint32_t kStreamFrame = 77138;
inline constexpr uint32_t kMaxFrameBytes = 16u * 1024 * 1024;
inline constexpr int kDefaultTimeoutMs = 5000;
// What a send returns when the receiver did not answer in time or the connection broke.
inline constexpr int64_t kNoAnswer = -1;

// The copy-data record: a code and its bytes (cbData is data.size()).
struct TCopyDataStruct {
    uint32_t dwData = 0;
    QByteArray data;
};

// The key of a data folder's socket folder.
QString DataFolderKey(const QString &dataRoot);
// The socket path of a receiver title (characters outside letters, digits, "_", "-" and "." become
// "_") for the data folder `dataRoot` (empty: the program's own, qx::DataRoot()). Makes the folders
// when they are missing.
QString SocketPathForTitle(const QString &title, const QString &dataRoot = QString());
// Every place a receiver of that title listens: the path above first, then the fallback folder's when it
// differs (folders whose owner is not the user are left out).
QStringList SocketPathsForTitle(const QString &title, const QString &dataRoot = QString());
// Whether a receiver with that title listens (the counterpart of finding a window by its title).
bool FindReceiver(const QString &title, const QString &dataRoot = QString());

// The frame bytes of a record (header and body).
QByteArray EncodeFrame(const TCopyDataStruct &record, uint64_t wParam);
// What the front of a receiver's buffer holds.
enum class FrameStatus { Incomplete, Complete, Invalid };
// Reads one frame from the front of `buffered`: Complete with the record and the bytes it took,
// Incomplete when more bytes must come first, Invalid for a wrong marker or a length above
// kMaxFrameBytes (the connection is then dropped).
[[nodiscard]] FrameStatus PeekFrame(QByteArrayView buffered, TCopyDataStruct *record, qsizetype *consumed);
// A text frame's body: the text and its terminating zero byte.
QByteArray TextFrameData(const QString &text);

// Sends a record to the receiver with that title and waits for its answer, at most `timeoutMs`.
// Returns the receiver's result, kNoAnswer on time-out or a broken connection, or false in `found`
// (when given) and kNoAnswer when no receiver listens under that title.
int64_t SendFrame(const QString &title, uint64_t wParam, const TCopyDataStruct &record,
                  int timeoutMs = kDefaultTimeoutMs, bool *found = nullptr, const QString &dataRoot = QString());

} // namespace qx::ipc

// Raised by the receiver's own send methods when no receiver listens under the target title.
class EMessageSendError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A receiver: listens under its title and turns incoming frames into events, which run in the
// thread the object lives in (the main thread).
class TMessagesResiver : public QObject {
    Q_OBJECT
public:
    explicit TMessagesResiver(QObject *parent = nullptr);
    ~TMessagesResiver() override;

    static constexpr char kDefaultTitle[] = "DefaultTestedTitleWND_App";

    // An empty title gives kDefaultTitle. A new title moves the receiver to that title's socket.
    void SetMessageTitle(const QString &title);
    QString MessageTitle() const { return m_title; }
    // Whether the receiver's socket is listening (false when another process holds the title).
    bool IsListening() const;

    std::function<void(const QString &value)> OnGetStringMessage;
    std::function<void(const QByteArray &stream)> OnGetStreamMessage;
    std::function<void(const qx::ipc::TCopyDataStruct &msg)> OnGetWMCOPYDATA;

    // Frames to the receiver with the title `target`; they raise EMessageSendError "No HWND found
    // for send.." when none listens. The result is the receiver's, or qx::ipc::kNoAnswer.
    int64_t SendStringMessage(const QString &target, uint64_t wParam, const QString &text,
                              int timeoutMs = qx::ipc::kDefaultTimeoutMs);
    int64_t SendStreamMessage(const QString &target, uint64_t wParam, const QByteArray &stream,
                              int timeoutMs = qx::ipc::kDefaultTimeoutMs);
    int64_t SendMessageX(const QString &target, uint64_t wParam, const qx::ipc::TCopyDataStruct &msg,
                         int timeoutMs = qx::ipc::kDefaultTimeoutMs);

    // Hands one record to the events, as a frame arriving would. Returns the result (0).
    int64_t Dispatch(const qx::ipc::TCopyDataStruct &record);

private:
    void listen();
    void stop();
    void onNewConnection(QLocalServer *server);
    void onReadyRead(QLocalSocket *socket);

    QString m_title;
    QStringList m_paths;               // where the servers listen, the runtime folder's first
    QList<QLocalServer *> m_servers;
};

// Sends a text frame to the receiver with that title (of the data folder `dataRoot`, empty: the
// program's own), waiting for it to be handled at most `timeoutMs`; no effect (false) when no receiver
// listens or it did not answer.
[[nodiscard]] bool SendMessageToApp(const QString &target, const QString &text, int timeoutMs = qx::ipc::kDefaultTimeoutMs,
                                    const QString &dataRoot = QString());
