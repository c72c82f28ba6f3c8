#include "HttpTransfer.h"

#include <curl/curl.h>
#include <mutex>

namespace {

std::once_flag g_curlInit;

QString trimmedLine(const char *data, size_t size)
{
    QString line = QString::fromLatin1(data, qsizetype(size));
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

} // namespace

struct THttpTransfer::Impl {
    CURL *easy = nullptr;
    CURLM *multi = nullptr;
    std::mutex wakeLock; // Abort may come from another thread while multi is in use
    bool bodyTooLarge = false;
    bool inBody = false;
};

struct TransferCallbacks {
    static size_t onHeader(char *data, size_t size, size_t n, void *user)
    {
        auto *t = static_cast<THttpTransfer *>(user);
        const size_t bytes = size * n;
        const QString line = trimmedLine(data, bytes);
        if (line.startsWith(QLatin1String("HTTP/"))) {
            // A new response (after an interim 1xx one): start its header list afresh.
            t->Headers.clear();
            t->Headers.append(line);
            return bytes;
        }
        if (!line.isEmpty()) {
            t->Headers.append(line);
            return bytes;
        }
        long code = 0;
        curl_easy_getinfo(t->d->easy, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 100 && code < 200)
            return bytes; // interim response: the real headers follow
        if (t->d->inBody)
            return bytes; // trailers
        t->d->inBody = true;
        t->ResultCode = int(code);
        t->MimeType = QStringLiteral("text/html");
        for (const QString &h : t->Headers) {
            if (h.startsWith(QLatin1String("content-type:"), Qt::CaseInsensitive)) {
                const QString value = h.mid(13).trimmed();
                if (!value.isEmpty())
                    t->MimeType = value;
                break;
            }
        }
        t->HeadersLoaded = true;
        if (t->OnStatus)
            t->OnStatus(QStringLiteral("HeadersLoaded"), QString::number(t->Document.size()));
        return t->m_abort ? 0 : bytes;
    }

    static size_t onBody(char *data, size_t size, size_t n, void *user)
    {
        auto *t = static_cast<THttpTransfer *>(user);
        const size_t bytes = size * n;
        if (t->m_abort)
            return 0;
        if (t->Document.size() + qint64(bytes) > t->MaxBodySize) {
            t->d->bodyTooLarge = true;
            return 0;
        }
        t->Document.append(data, qsizetype(bytes));
        if (t->OnStatus)
            t->OnStatus(QStringLiteral("ReadCount"), QString::number(bytes));
        return t->m_abort ? 0 : bytes;
    }

    static int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto *t = static_cast<THttpTransfer *>(user);
        return t->m_abort ? 1 : 0;
    }
};

THttpTransfer::THttpTransfer() : d(new Impl)
{
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    d->easy = curl_easy_init();
    d->multi = curl_multi_init();
    // Cookies live for the transfer's lifetime, scoped to their domain and path.
    curl_easy_setopt(d->easy, CURLOPT_COOKIEFILE, "");
}

THttpTransfer::~THttpTransfer()
{
    Abort();
    curl_multi_cleanup(d->multi);
    curl_easy_cleanup(d->easy);
    delete d;
}

void THttpTransfer::Clear()
{
    Document.clear();
    Headers.clear();
    MimeType = QStringLiteral("text/html");
    RequestMimeType = QStringLiteral("text/html");
    RangeEnd = 0;
}

void THttpTransfer::Abort()
{
    m_abort = true;
    std::lock_guard<std::mutex> guard(d->wakeLock);
    if (d->multi)
        curl_multi_wakeup(d->multi);
}

QStringList THttpTransfer::CookieList() const
{
    QStringList out;
    curl_slist *cookies = nullptr;
    curl_easy_getinfo(d->easy, CURLINFO_COOKIELIST, &cookies);
    for (curl_slist *c = cookies; c; c = c->next)
        out.append(QString::fromUtf8(c->data));
    curl_slist_free_all(cookies);
    return out;
}

bool THttpTransfer::HTTPMethod(const QString &method, const QString &url)
{
    m_abort = false;
    CURL *e = d->easy;
    d->bodyTooLarge = false;
    d->inBody = false;
    const QByteArray body = Document;
    Document.clear();
    Headers.clear();
    ResultCode = 500;
    TransferError.clear();
    TlsFailure = false;
    HeadersLoaded = false;

    const QByteArray urlBytes = url.toUtf8();
    const QByteArray methodBytes = method.toLatin1();
    const QByteArray agent = UserAgent.toUtf8();
    curl_easy_setopt(e, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, agent.isEmpty() ? nullptr : agent.constData());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, nullptr);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &TransferCallbacks::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &TransferCallbacks::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &TransferCallbacks::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");

    // The time-out bounds each wait for the network, not the whole transfer.
    const long timeoutMs = Timeout > 0 ? Timeout : 90000;
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, (timeoutMs + 999) / 1000));

    // Method and body.
    curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(e, CURLOPT_POST, 0L);
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
    if (!body.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.constData());
    }
    if (method == QLatin1String("HEAD"))
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    else if (method != QLatin1String("GET") || !body.isEmpty())
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, methodBytes.constData());

    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, "Keep-Alive: 300");
    headers = curl_slist_append(headers, "Connection: keep-alive");
    headers = curl_slist_append(headers, "Accept:");
    headers = curl_slist_append(headers, "Expect:");
    QByteArray contentType;
    if (!body.isEmpty()) {
        contentType = "Content-Type: " + RequestMimeType.toLatin1();
        headers = curl_slist_append(headers, contentType.constData());
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    QByteArray range;
    if (RangeEnd > 0)
        range = "0-" + QByteArray::number(RangeEnd);
    curl_easy_setopt(e, CURLOPT_RANGE, range.isEmpty() ? nullptr : range.constData());

    // Proxy: an empty proxy text keeps libcurl from taking one from the environment.
    const QByteArray proxyHost = ProxyHost.toUtf8();
    const QByteArray proxyUser = ProxyUser.toUtf8();
    const QByteArray proxyPass = ProxyPass.toUtf8();
    curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, nullptr);
    curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, nullptr);
    curl_easy_setopt(e, CURLOPT_HTTPPROXYTUNNEL, 0L);
    if (Proxy == ProxyKind::None || ProxyHost.trimmed().isEmpty()) {
        curl_easy_setopt(e, CURLOPT_PROXY, "");
    } else {
        curl_easy_setopt(e, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(e, CURLOPT_PROXYPORT, long(ProxyPort.trimmed().toInt()));
        long type = CURLPROXY_HTTP;
        if (Proxy == ProxyKind::Socks4)
            type = CURLPROXY_SOCKS4;
        else if (Proxy == ProxyKind::Socks5)
            type = CURLPROXY_SOCKS5_HOSTNAME;
        curl_easy_setopt(e, CURLOPT_PROXYTYPE, type);
        if (!ProxyUser.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxyPass.constData());
            curl_easy_setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        }
    }

    // Run on the multi handle so that Abort can wake a wait at once.
    CURLcode result = CURLE_OK;
    curl_multi_add_handle(d->multi, e);
    int running = 1;
    while (running && !m_abort) {
        if (curl_multi_perform(d->multi, &running) != CURLM_OK)
            break;
        if (!running)
            break;
        curl_multi_poll(d->multi, nullptr, 0, 200, nullptr);
    }
    int queued = 0;
    bool finished = false;
    while (CURLMsg *msg = curl_multi_info_read(d->multi, &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
            result = msg->data.result;
            finished = true;
        }
    }
    {
        std::lock_guard<std::mutex> guard(d->wakeLock);
        curl_multi_remove_handle(d->multi, e);
    }
    curl_slist_free_all(headers);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);

    if (m_abort && !(finished && result == CURLE_OK)) {
        TransferError = QStringLiteral("Aborted");
        return false;
    }
    if (d->bodyTooLarge) {
        TransferError = QStringLiteral("The response is larger than %1 bytes").arg(MaxBodySize);
        ResultCode = 500;
        return false;
    }
    if (!finished || result != CURLE_OK) {
        TransferError = QString::fromUtf8(curl_easy_strerror(result));
        TlsFailure = result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CONNECT_ERROR
                     || result == CURLE_SSL_CERTPROBLEM || result == CURLE_SSL_CACERT_BADFILE
                     || result == CURLE_SSL_ISSUER_ERROR;
        if (!d->inBody)
            ResultCode = 500;
        return false;
    }
    if (!d->inBody) {
        long code = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
        ResultCode = code ? int(code) : 500;
    }
    return true;
}
