/*
 * Uploads files over FTP, with or without TLS, on one libcurl handle whose connection is kept
 * between transfers. Connect must come first: it creates the handle and logs in, and Upload throws
 * without it. Every transfer runs the same way: setCommon resets the options, the caller adds its
 * own, then perform blocks until the end. Meanwhile the libcurl callbacks feed the client's last
 * reply, data socket and acknowledged byte count, which progress reports and error messages are
 * built from. A failed result goes through fail, which throws it as an FtpError.
 */
#include "FtpClient.h"

#include "FtpStrings.h"

#include <curl/curl.h>

#include <QFile>
#include <QUrl>

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qx {

namespace {

CURL *easy(void *p) { return static_cast<CURL *>(p); }

// Names and folders go into FTP commands: a line break would end the command early.
bool hasControl(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Owns a command list for libcurl. The text of a line is copied on append, but the list itself is
// not copied by curl_easy_setopt, so an SList must outlive the transfer that uses it.
struct SList {
    curl_slist *list = nullptr;
    ~SList() { curl_slist_free_all(list); }
    void add(const QByteArray &line) { list = curl_slist_append(list, line.constData()); }
};

// Closes the file on every way out of Upload, including the exception thrown by fail.
struct File {
    std::FILE *f = nullptr;
    ~File()
    {
        if (f)
            std::fclose(f);
    }
};

// Picks the results for which fail puts the account's TLS setting in front of the message.
bool tlsCode(int code)
{
    switch (code) {
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return true;
    default:
        return false;
    }
}

int xferinfo(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto *client = static_cast<FtpClient *>(self);
    // A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which fail
    // recognises.
    return client->OnProgress(int64_t(ulnow)) ? 0 : 1;
}

// Every socket the transfer opens; the last one is the data connection (the control connection was
// opened by Connect and is kept).
int sockopt(void *self, curl_socket_t fd, curlsocktype)
{
    static_cast<FtpClient *>(self)->SetDataSocket(int(fd));
    return CURL_SOCKOPT_OK;
}

// The server's reply lines reach the client (libcurl hands them over as incoming header data); what the
// client sends (its password among it) is never looked at.
int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self)
{
    if (type == CURLINFO_HEADER_IN) {
        QString line = QString::fromUtf8(data, qsizetype(size));
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        static_cast<FtpClient *>(self)->OnReply(line);
    }
    return 0;
}

} // namespace

FtpClient::FtpClient() : m_errorBuffer(new char[CURL_ERROR_SIZE]) { m_errorBuffer[0] = 0; }

FtpClient::~FtpClient()
{
    // libcurl may still use the error buffer and call back into this object during the cleanup, so
    // the buffer is freed only afterwards.
    Disconnect();
    delete[] m_errorBuffer;
}

QString FtpClient::TlsName(FtpTls tls)
{
    switch (tls) {
    case FtpTls::Off: return QStringLiteral("TLS off");
    case FtpTls::Try: return QStringLiteral("TLS when offered");
    case FtpTls::Require: return QStringLiteral("TLS required");
    }
    return QString();
}

// Each folder part is encoded by itself, so a "#" or "?" in a name does not end the path. Folder
// "/a b" and name "c#" give the path "/%2F/a%20b/c%23"; the leading %2F makes libcurl start at the
// server's root, while a folder without the slash counts from the login folder. An empty name
// leaves a URL ending in a slash, which stands for the folder itself.
QByteArray FtpClient::FileUrl(const FtpAccount &account, const QString &name)
{
    QByteArray host = account.Host.trimmed().toUtf8();
    // An IPv6 address needs brackets, or its colons would run into the port's.
    if (host.contains(':') && !host.startsWith('['))
        host = '[' + host + ']';
    QByteArray url = "ftp://" + host + ':' + QByteArray::number(account.Port) + '/';
    const QString folder = account.Folder.trimmed();
    if (folder.startsWith(QLatin1Char('/')))
        url += "%2F/";
    for (const QString &part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        url += QUrl::toPercentEncoding(part) + '/';
    url += QUrl::toPercentEncoding(name);
    return url;
}

void FtpClient::OnReply(const QString &line)
{
    // Lines without a three-digit code, such as the free text inside a multi-line reply, do not
    // replace the last coded one.
    if (line.size() >= 3 && line[0].isDigit() && line[1].isDigit() && line[2].isDigit())
        m_lastReply = line.left(512);
}

bool FtpClient::OnProgress(int64_t sent)
{
    if (m_abort)
        return false;
    // Handed to the connection is not yet at the server: what still waits in the socket's send queue
    // (unsent or not acknowledged by the server's end) is taken off.
    int queued = 0;
    // With 100000 bytes sent and 30000 queued, 70000 count as acknowledged. The queue can hold
    // more than sent, as TLS adds bytes of its own; the inner limit then gives 0 instead of a
    // negative count. The outer maximum keeps the count from going back within a transfer.
    if (m_dataSocket >= 0 && sent > 0 && ::ioctl(m_dataSocket, SIOCOUTQ, &queued) == 0)
        m_acknowledged = std::max(m_acknowledged, sent - std::min<int64_t>(sent, std::max(queued, 0)));
    if (m_progress)
        m_progress(m_acknowledged);
    // Read again because the progress callback may itself have asked for the abort.
    return !m_abort;
}

// Has to run before a transfer's own options are set, since the reset wipes them. libcurl copies
// the string options, so the temporary byte arrays here may go at once; the error buffer and this
// object are kept by pointer and must stay valid.
void FtpClient::setCommon(const QByteArray &url)
{
    CURL *c = easy(m_curl);
    curl_easy_reset(c); // options only: the connection stays
    m_errorBuffer[0] = 0;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, m_account.UserName.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_account.Password.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    // Try goes on unencrypted when the server refuses TLS; Require fails instead.
    long ssl = CURLUSESSL_NONE;
    if (m_account.Tls == FtpTls::Try)
        ssl = CURLUSESSL_TRY;
    else if (m_account.Tls == FtpTls::Require)
        ssl = CURLUSESSL_ALL;
    curl_easy_setopt(c, CURLOPT_USE_SSL, ssl);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_account.CaFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, m_account.CaFile.toLocal8Bit().constData());
    // libcurl calls xferinfo only with this switched off, and both progress and abort depend on
    // it.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &xferinfo);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, &sockopt);
    curl_easy_setopt(c, CURLOPT_SOCKOPTDATA, this);
    // Otherwise a refusal from an earlier transfer could end up in this one's error message.
    m_lastReply.clear();
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L); // feeds onDebug only
}

int FtpClient::perform() { return int(curl_easy_perform(easy(m_curl))); }

// Always throws. The message starts from libcurl's detailed text, or its general one when the
// buffer is empty, and the server's reply is joined before the password is masked, so the masking
// covers both. An empty password is left out because replacing an empty text would put asterisks
// between all the characters.
void FtpClient::fail(int code) const
{
    QString text = QString::fromUtf8(m_errorBuffer).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(CURLcode(code)));
    if (code == CURLE_ABORTED_BY_CALLBACK && m_abort)
        text = QStringLiteral("Transfer aborted");
    if (tlsCode(code))
        text = TlsName(m_account.Tls) + QStringLiteral(": ") + text;
    // A refusal in the server's own words: libcurl names only its code ("Failed FTP upload: 553").
    if (!m_lastReply.isEmpty() && (m_lastReply[0] == u'4' || m_lastReply[0] == u'5') && !m_abort) {
        // "Failed FTP upload: 553" with the reply "553 Not allowed" becomes "Failed FTP upload:
        // 553 Not allowed": the bare code is cut so that it does not appear twice.
        const QString code3 = m_lastReply.left(3);
        if (text.endsWith(code3))
            text.chop(3);
        else
            text += QStringLiteral(": ");
        text += m_lastReply;
    }
    // A server may echo what it was sent; the secrets never leave in a message.
    if (m_account.Password.size() >= 1)
        text.replace(m_account.Password, QStringLiteral("***"));
    throw FtpError(text.toStdString());
}

void FtpClient::Connect(const FtpAccount &account)
{
    Disconnect();
    m_account = account;
    // Upload does not clear this flag, so an abort requested after this point still holds for the
    // next upload.
    m_abort = false;
    if (hasControl(account.Host) || hasControl(account.Folder) || account.Host.trimmed().isEmpty())
        throw FtpError("Bad host or folder");
    m_curl = curl_easy_init();
    if (!m_curl)
        throw FtpError("Cannot start an FTP session");
    setCommon(FileUrl(m_account, QString()));
    // With no body asked for, the transfer only logs in and changes to the folder, so a wrong
    // password or missing folder shows up here and not at the first upload.
    curl_easy_setopt(easy(m_curl), CURLOPT_NOBODY, 1L);
    const int code = perform();
    if (code != CURLE_OK) {
        try {
            fail(code);
        } catch (...) {
            // Comes after fail has built its message, because closing the connection can bring
            // further replies that would replace the last one.
            Disconnect();
            throw;
        }
    }
}

void FtpClient::Disconnect()
{
    if (m_curl) {
        curl_easy_cleanup(easy(m_curl)); // sends QUIT on the connection it keeps
        m_curl = nullptr;
    }
}

// Stores the file under a temporary name and renames it once complete, so a broken transfer does
// not leave half a file under the final name; only a refused rename leads to storing in place. The
// name must be a bare one: it goes into the rename commands as it stands.
void FtpClient::Upload(const QString &localPath, const QString &remoteName, const Progress &progress)
{
    if (!m_curl)
        throw FtpError("Not connected");
    if (remoteName.isEmpty() || remoteName.contains(QLatin1Char('/')) || hasControl(remoteName))
        throw FtpError(QStringLiteral("Bad remote file name [%1]").arg(remoteName).toStdString());
    File file;
    file.f = std::fopen(QFile::encodeName(localPath).constData(), "rb");
    if (!file.f)
        throw FtpError(qx::ProgramText(qx::str::ftp_cannot_open_file, {localPath, QString::fromLocal8Bit(std::strerror(errno))})
                           .toStdString());
    std::fseek(file.f, 0, SEEK_END);
    const long size = std::ftell(file.f);
    std::rewind(file.f);
    m_progress = progress;
    // Drops the caller's callback on return and on exception, so it is not called once Upload is
    // over.
    struct ProgressReset {
        Progress &p;
        ~ProgressReset() { p = nullptr; }
    } reset{m_progress};

    auto store = [&](const QString &name, SList *post) {
        // A second attempt must send the file from its first byte again; libcurl reads from
        // wherever the file stands.
        std::rewind(file.f);
        setCommon(FileUrl(m_account, name));
        CURL *c = easy(m_curl);
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READDATA, file.f);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(size < 0 ? 0 : size));
        if (post)
            curl_easy_setopt(c, CURLOPT_POSTQUOTE, post->list);
        // Until sockopt reports a new socket, OnProgress must not query an old one; the count
        // restarts too, so progress falls back to 0 on a second attempt.
        m_dataSocket = -1;
        m_acknowledged = 0;
        const int code = perform();
        m_dataSocket = -1;
        return code;
    };

    // For "a.txt" the upload goes to "a.txt.qxpart", followed by RNFR a.txt.qxpart and RNTO a.txt.
    const QString temp = remoteName + QStringLiteral(".qxpart");
    SList rename;
    rename.add("RNFR " + temp.toUtf8());
    rename.add("RNTO " + remoteName.toUtf8());
    int code = store(temp, &rename);
    if (code == CURLE_QUOTE_ERROR && !m_abort) {
        // The file arrived but the server refused the rename: drop the temporary file, store in place.
        SList dele;
        dele.add("DELE " + temp.toUtf8());
        setCommon(FileUrl(m_account, QString()));
        curl_easy_setopt(easy(m_curl), CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy(m_curl), CURLOPT_QUOTE, dele.list);
        (void)perform();
        // Whether the delete worked does not matter here: the file is stored either way, and this
        // result replaces the first.
        code = store(remoteName, nullptr);
    }
    if (code != CURLE_OK)
        fail(code);
    // The server confirmed the file: all of it is there.
    if (m_progress)
        m_progress(size < 0 ? 0 : int64_t(size));
}

} // namespace qx
