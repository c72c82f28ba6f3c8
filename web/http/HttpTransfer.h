#pragma once
// The transfer under THttpClass, as its callers see it: the last answer's body, headers, MIME type and
// code, the settings of the next request and the proxy, and the cookies. The requests themselves run on
// the client's Fetcher (web/fetch), which owns the connection.
#include "web/fetch/Fetcher.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class THttpTransfer {
public:
    enum class ProxyKind { None, Http, Socks4, Socks5 };

    // Empties the document and the headers, range 0, MimeType "text/html".
    void Clear();

    QByteArray Document;
    QStringList Headers;
    QString MimeType = QStringLiteral("text/html");
    int ResultCode = 500; // 500 when no answer arrived
    QString TransferError;
    int32_t RangeEnd = 0;
    int Timeout = 90000;                      // ms: connecting, and no data for that long
    qint64 MaxBodySize = qx::kPageAnswerLimit; // a larger body ends the query with an error naming it
    // CA certificates (PEM file) a TLS peer may be signed by; empty for the system's bundle alone.
    QString CaFile;
    // Connections to a host go to another address ("HOST:PORT:TO-HOST:TO-PORT"); tests reach a
    // loopback server under a site's own host this way.
    QStringList ConnectTo;

    // Proxy: none, an HTTP proxy (CONNECT for https), SOCKS4 or SOCKS5.
    ProxyKind Proxy = ProxyKind::None;
    QString ProxyHost;
    QString ProxyPort;
    QString ProxyUser;
    QString ProxyPass;
    QString ProxyPassProblem; // qx::ProxyLease::passwordProblem

    // The Cookie header lines the transfer would send (for tests and the script host).
    QStringList CookieList() const { return m_fetcher.cookies(); }
    // Puts back cookie lines taken with CookieList (every other cookie is dropped).
    void SetCookieList(const QStringList &lines) { m_fetcher.setCookies(lines); }
    qx::Fetcher &Fetcher() { return m_fetcher; }

private:
    qx::Fetcher m_fetcher;
};
