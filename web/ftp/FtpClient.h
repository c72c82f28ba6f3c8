#pragma once
// An FTP client for uploads, on libcurl. One session (Connect .. Disconnect) keeps one easy handle, so
// the control connection is reused from file to file. Transfers are passive (EPSV, then PASV).
//
// The user name and password reach libcurl only as options, never inside a URL, and no text this class
// gives (errors included) carries them. A file is stored under "<name>.qxpart" and renamed into place
// when it arrived whole, so a broken transfer never leaves a truncated file under the live name; a
// server that refuses the rename gets the temporary file deleted and the file stored in place.
//
// Errors are thrown as qx::FtpError with libcurl's own message and, when the server refused, the
// server's own reply ("Failed FTP upload: 553 Quota exceeded."). Abort() may be called from any thread;
// it ends the transfer in hand and every later one until the next Connect().
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace qx {

enum class FtpTls : int {
    Off = 0,     // plain FTP
    Try = 1,     // TLS when the server offers it (AUTH TLS), else plain
    Require = 2, // TLS for control and data, or no session
};

struct FtpAccount {
    QString Host;
    int Port = 21;
    QString UserName;
    QString Password;
    QString Folder = QStringLiteral("/");
    FtpTls Tls = FtpTls::Try;
    // A CA bundle to check the server's certificate against instead of the system store (tests).
    QString CaFile;
};

class FtpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FtpClient {
public:
    // Bytes of the current file sent so far.
    using Progress = std::function<void(int64_t sent)>;

    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    // Logs in and checks that the folder exists (nothing is created). Throws on failure.
    void Connect(const FtpAccount &account);
    void Disconnect();
    bool Connected() const { return m_curl != nullptr; }
    void Abort() { m_abort = true; }
    bool Aborted() const { return m_abort.load(); }

    // Stores the local file under `remoteName` in the account's folder, replacing a file of that name.
    void Upload(const QString &localPath, const QString &remoteName, const Progress &progress = {});

    // The URL of a name in a folder: "ftp://host:port/", an absolute folder as "%2F", every part
    // percent-encoded. No user name, no password.
    static QByteArray FileUrl(const FtpAccount &account, const QString &name);
    // The text naming a TLS setting in error messages.
    static QString TlsName(FtpTls tls);

private:
    void setCommon(const QByteArray &url);
public:
    // Called by the transfer; false ends it.
    bool OnProgress(int64_t sent);
    // Called with each reply line of the server.
    void OnReply(const QString &line);

private:
    [[noreturn]] void fail(int code) const;
    int perform();

    void *m_curl = nullptr;
    FtpAccount m_account;
    char *m_errorBuffer;
    std::atomic<bool> m_abort{false};
    Progress m_progress;
    QString m_lastReply; // the server's last reply line of the current request
};

} // namespace qx
