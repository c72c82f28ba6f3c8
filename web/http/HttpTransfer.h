#pragma once
// One HTTP transfer on libcurl: the layer under THttpClass. One request at a time, on the thread that
// calls HTTPMethod; Abort may come from any thread and ends the transfer at once.
//
// What the client relies on: the body in Document, the header lines (status line first) in Headers,
// the response's content type in MimeType ("text/html" when the response names none), the code in
// ResultCode (500 when no response arrives), cookies kept across the requests of one transfer (scoped
// to their domain and path), and a status hook that also reports when the headers are in and the MIME
// type is known, before the body is read.
//
// Redirects are never followed here: the client follows them itself. No proxy is taken from the
// environment. TLS peers are verified against the system's CA bundle.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>

class THttpTransfer {
public:
    enum class ProxyKind { None, Http, Socks4, Socks5 };
    // (reason, value text, loaded bytes)
    using StatusHook = std::function<void(const QString &reason, const QString &value)>;

    THttpTransfer();
    ~THttpTransfer();
    THttpTransfer(const THttpTransfer &) = delete;
    THttpTransfer &operator=(const THttpTransfer &) = delete;

    // Empties the document and the headers, range 0, MimeType "text/html".
    void Clear();
    // Sends the document as body when it is not empty. False when no response arrived (ResultCode 500,
    // the reason in TransferError).
    bool HTTPMethod(const QString &method, const QString &url);
    void Abort();
    bool Aborted() const { return m_abort; }

    QByteArray Document;
    QStringList Headers;
    QString MimeType = QStringLiteral("text/html");
    int ResultCode = 500;
    QString TransferError;
    // The last transfer failed because the server's TLS certificate or handshake was refused.
    bool TlsFailure = false;
    QString UserAgent;
    int32_t RangeEnd = 0;
    int Timeout = 90000;                   // ms: connecting, and no data for that long
    qint64 MaxBodySize = 512ll * 1024 * 1024; // a larger body ends the transfer with an error
    QString RequestMimeType = QStringLiteral("text/html");

    // Proxy: none, an HTTP proxy (CONNECT for https), SOCKS4 or SOCKS5.
    ProxyKind Proxy = ProxyKind::None;
    QString ProxyHost;
    QString ProxyPort;
    QString ProxyUser;
    QString ProxyPass;

    // Set when the response headers are in and MimeType is known; the client clears it.
    std::atomic<bool> HeadersLoaded{false};
    StatusHook OnStatus;

    // The Cookie header lines the transfer would send (for tests and the script host).
    QStringList CookieList() const;

private:
    struct Impl;
    Impl *d;
    std::atomic<bool> m_abort{false};
    friend struct TransferCallbacks;
};
